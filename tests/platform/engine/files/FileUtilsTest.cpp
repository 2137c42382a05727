/*
 * Checks file lookup, reading, writing, property list parsing and delegate replacement in
 * FileUtils against real files in a temporary tree. FileUtils is reached through one shared
 * instance, so the fixture points it at the tree before each test and resets it afterwards. Tests
 * write files, ask for them by relative or absolute name, and use logged() to count the log lines
 * a failure leaves. A subclass that inverts bytes shows which reads go through an installed
 * delegate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempTree.h"
#include "engine/base/Log.h"
#include "engine/files/Data.h"
#include "engine/files/FileUtils.h"

using namespace engine;

namespace {

// Each test gets a new fixture object and therefore its own tree, but the FileUtils instance and
// the log capture switch outlive it. Whatever a test changes on them has to be undone in TearDown.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fu = FileUtils::getInstance();
        fu->setDefaultResourceRootPath(tree.root());
        fu->setSearchPaths({});
    }
    // Runs after a failed ASSERT too, so a test that stops halfway does not leave its delegate or
    // search paths to the next one.
    void TearDown() override {
        FileUtils::setDelegate(nullptr);
        fu->setSearchPaths({});
        fu->setDefaultResourceRootPath("");
        LogSink::setCapture(false);
    }
    // Runs `body` with the log captured and returns the lines it logged.
    template <typename F>
    std::vector<LogRecord> logged(F body) {
        LogSink::setCapture(true);
        // Drops records left from before, so the count covers `body` alone.
        LogSink::takeRecords();
        body();
        std::vector<LogRecord> lines = LogSink::takeRecords();
        LogSink::setCapture(false);
        return lines;
    }
    // Strips the tree's root from a resolved path, so expectations don't depend on where the tree
    // lies. Anything that doesn't begin with the root comes back unchanged, which keeps "" for not
    // found. The root has to end in "/", or the results would start with one.
    std::string relativeOf(const std::string& full) {
        return full.compare(0, tree.root().size(), tree.root()) == 0 ? full.substr(tree.root().size()) : full;
    }

    TempTree tree;
    // Fetched in SetUp before a test installs a delegate, so it keeps pointing at the platform
    // instance. Not owned here.
    FileUtils* fu = nullptr;
};

// Turns every byte around, so a file read without the delegate is visibly not the original.
class FlippingFileUtils : public FileUtils {
public:
    // Reads through the base class and inverts the bytes in place. Inversion undoes itself: '<' is
    // 0x3C, is stored by flipped() as 0xC3 and comes back as 0x3C. An empty result skips the loop
    // but still counts as a read.
    Data getDataFromFile(const std::string& filename) const override {
        ++reads;
        Data data = FileUtils::getDataFromFile(filename);
        for (size_t i = 0; i < data.getSize(); ++i)
            data.getBytes()[i] = static_cast<unsigned char>(~data.getBytes()[i]);
        return data;
    }
    // Mutable because the counting happens in a const override.
    mutable int reads = 0;
};

std::string flipped(std::string s) {
    for (char& c : s) c = static_cast<char>(~static_cast<unsigned char>(c));
    return s;
}

}  // namespace

// The same name is written in several folders with overlapping coverage, so each lookup has one
// right winner: "both.txt" exists in all three places, "second.txt" in two and "only-root.txt" in
// one.
TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderThenTheRoot) {
    tree.write("both.txt", "root");
    tree.write("zh-cn/both.txt", "zh");
    tree.write("extra/both.txt", "extra");
    tree.write("extra/second.txt", "extra");
    tree.write("second.txt", "root");
    tree.write("only-root.txt", "root");
    tree.write("zh-cn/sub/deep.png", "zh");
    tree.write("folder/inner.txt", "x");
    fu->setSearchPaths({"extra/"});
    fu->addSearchPath("zh-cn", true);  // a missing "/" is added
    // The `true` put "zh-cn" ahead of "extra/". The list returns the entry as it was given; the
    // added slash shows only in resolved names such as "zh-cn/both.txt".
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"zh-cn", "extra/"}));

    struct Case {
        const char* name;
        const char* found;  // relative to the root, "" for not found
    } cases[] = {
        {"both.txt", "zh-cn/both.txt"},
        {"second.txt", "extra/second.txt"},
        {"only-root.txt", "only-root.txt"},
        {"sub/deep.png", "zh-cn/sub/deep.png"},
        {"missing.txt", ""},
        {"folder", ""},  // a folder is not a file
        {"", ""},
    };
    for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from the cache
        for (const Case& c : cases) {
            EXPECT_EQ(relativeOf(fu->fullPathForFilename(c.name)), c.found) << c.name << " pass " << pass;
            // Existence has to agree with the lookup, so the expected value is derived from
            // `found` instead of being listed separately.
            EXPECT_EQ(fu->isFileExist(c.name), *c.found != '\0') << c.name;
        }
    }

    // Absolute names stand for themselves.
    EXPECT_EQ(fu->fullPathForFilename(tree.path("extra/both.txt")), tree.path("extra/both.txt"));
    EXPECT_EQ(fu->fullPathForFilename(tree.path("nope.txt")), "");

    // Changing the paths drops what the cache learnt under the old ones.
    fu->setSearchPaths({});
    // This name resolved to "zh-cn/both.txt" above, so a stale cache entry would show here.
    EXPECT_EQ(relativeOf(fu->fullPathForFilename("both.txt")), "both.txt");
    fu->setSearchPaths({tree.path("extra")});  // absolute search path
    EXPECT_EQ(relativeOf(fu->fullPathForFilename("both.txt")), "extra/both.txt");
}

TEST_F(FileUtilsTest, DataReadsAreExactAndMissingFilesLogOnce) {
    // The explicit length keeps the zero bytes. Without it the string would end at the first one
    // and be empty. The count is 4 escaped bytes, a space, 6 letters and a final zero, 12 in all.
    std::string bytes("\x00\x01\xff\x80 binary\x00", 12);
    tree.write("bin.dat", bytes);
    tree.write("empty.dat", "");
    Data data = fu->getDataFromFile("bin.dat");
    ASSERT_EQ(data.getSize(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), data.getSize()), bytes);
    EXPECT_EQ(fu->getStringFromFile("bin.dat"), bytes);
    EXPECT_EQ(fu->getFileSize("bin.dat"), 12);
    // An empty file yields null Data, just as a missing one does, so isNull alone can't tell the
    // two apart.
    EXPECT_TRUE(fu->getDataFromFile("empty.dat").isNull());
    EXPECT_EQ(fu->getFileSize("missing.dat"), -1);

    // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
    // types, and the braced list needs a single one.
    for (auto read : {+[](FileUtils* f) { return f->getDataFromFile("missing.dat").isNull(); },
                      +[](FileUtils* f) { return f->getStringFromFile("missing.dat").empty(); }}) {
        bool empty = false;
        std::vector<LogRecord> lines = logged([&] { empty = read(fu); });
        EXPECT_TRUE(empty);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].message.find("missing.dat"), std::string::npos);
    }

    // Moving and shrinking keep the same bytes in place.
    unsigned char* where = data.getBytes();
    // The buffer changes owner without being copied, so `where` stays valid and the source is left
    // null.
    Data moved = std::move(data);
    EXPECT_EQ(moved.getBytes(), where);
    EXPECT_TRUE(data.isNull());
    moved.setSize(4);
    EXPECT_EQ(moved.getBytes(), where);
    EXPECT_EQ(moved.getSize(), 4u);
    // Growing would expose bytes beyond the buffer's content, so the request for 100 is ignored
    // and the size stays 4.
    moved.setSize(100);
    EXPECT_EQ(moved.getSize(), 4u) << "a size can only shrink";
}

TEST_F(FileUtilsTest, WritesReplaceWholeFilesAndFoldersAreMadeLevelByLevel) {
    std::string folder = tree.path("a/b/c");
    EXPECT_TRUE(fu->createDirectory(folder));
    EXPECT_TRUE(fu->isDirectoryExist(folder));
    // A relative folder name is resolved against the resource root, so this finds the middle level
    // made by the call above.
    EXPECT_TRUE(fu->isDirectoryExist("a/b"));
    EXPECT_TRUE(fu->createDirectory(folder + "/")) << "an existing folder is fine";
    struct stat st;
    ASSERT_EQ(stat(tree.path("a/b").c_str(), &st), 0);
    // The process mask can only be read by setting it, so it is set to 0 and put back at once. The
    // expected mode follows from it: a mask of 022 leaves 0755, while 077 leaves 0700.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0755u & ~mask);

    std::string file = folder + "/save.txt";
    EXPECT_TRUE(fu->writeStringToFile("first, longer text", file));
    // The second text is shorter on purpose: 6 characters over 18 would leave a tail if the file
    // were overwritten without being replaced.
    EXPECT_TRUE(fu->writeStringToFile("second", file));
    EXPECT_EQ(fu->getStringFromFile(file), "second");
    EXPECT_EQ(fu->listFiles(folder), std::vector<std::string>{"save.txt"}) << "no leftover part file";
    Data d;
    const unsigned char raw[] = {0, 1, 2};
    d.copy(raw, 3);
    EXPECT_TRUE(fu->writeDataToFile(d, tree.path("a/raw.bin")));
    EXPECT_EQ(fu->getFileSize(tree.path("a/raw.bin")), 3);
    // Listing gives bare names of files and folders alike, one level deep: "c" inside "b" does not
    // appear.
    EXPECT_EQ(fu->listFiles(tree.path("a")), (std::vector<std::string>{"b", "raw.bin"}));

    // Writing does not create missing parent folders. It returns false and logs one line, so
    // callers must use createDirectory first.
    std::vector<LogRecord> lines =
        logged([&] { EXPECT_FALSE(fu->writeStringToFile("x", tree.path("no/such/dir/f.txt"))); });
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_TRUE(fu->removeFile(file));
    // Removing a file that is already gone reports false.
    EXPECT_FALSE(fu->removeFile(file));
    EXPECT_FALSE(fu->isFileExist(file));

    fu->setWritablePath(tree.path("w"));
    EXPECT_EQ(fu->getWritablePath(), tree.path("w/"));
}

TEST_F(FileUtilsTest, PropertyListsReadEveryKindInKeyOrder) {
    // The keys are written out of alphabetical order, so the order check below can't pass merely
    // by keeping the file's order.
    tree.write("all.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>zeta</key><string>中文 &amp; more</string>
    <key>count</key><integer>-42</integer>
    <key>ratio</key><real>0.125</real>
    <key>yes</key><true/>
    <key>no</key><false/>
    <key>when</key><date>2024-01-02T03:04:05Z</date>
    <key>blob</key><data>AAEC</data>
    <key>empty</key><string/>
    <key>bodies</key>
    <dict>
        <key>b</key><dict><key>anchorpoint</key><string>{0.5,0.5}</string></dict>
        <key>a</key><array><integer>1</integer><real>2.5</real><array/></array>
    </dict>
</dict>
</plist>)");
    ValueMap map = fu->getValueMapFromFile("all.plist");
    std::string keys;
    for (const auto& kv : map) keys += kv.first + ",";
    // Only top-level keys are joined; those inside "bodies" stay in their own map.
    EXPECT_EQ(keys, "blob,bodies,count,empty,no,ratio,when,yes,zeta,");
    EXPECT_EQ(map["zeta"].asString(), "中文 & more");
    EXPECT_EQ(map["count"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(map["count"].asInt(), -42);
    EXPECT_DOUBLE_EQ(map["ratio"].asDouble(), 0.125);
    EXPECT_EQ(map["yes"], Value(true));
    EXPECT_EQ(map["no"], Value(false));
    EXPECT_EQ(map["when"].asString(), "2024-01-02T03:04:05Z");
    // Dates and data blocks are kept as their text. The base64 is not decoded, so a caller wanting
    // the bytes must do that.
    EXPECT_EQ(map["blob"].asString(), "AAEC");
    // A self-closing string still creates its key, with an empty string as value.
    EXPECT_EQ(map["empty"], Value(""));
    const ValueMap& bodies = map["bodies"].asValueMap();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies.begin()->first, "a");
    const ValueVector& a = bodies.at("a").asValueVector();
    ASSERT_EQ(a.size(), 3u);
    // Numbers keep the kind of their element: integer for 1, real for 2.5. The empty array stays
    // an array and is not dropped.
    EXPECT_EQ(a[0], Value(1));
    EXPECT_EQ(a[1], Value(2.5));
    EXPECT_EQ(a[2].getType(), Value::Type::VECTOR);
    EXPECT_EQ(bodies.at("b").asValueMap().at("anchorpoint").asString(), "{0.5,0.5}");

    // This document has neither an XML declaration nor a DOCTYPE, and must be read all the same.
    tree.write(
        "list.plist",
        "<plist><array><string>p</string><dict><key>k</key><integer>3</integer></dict></array></plist>");
    ValueVector list = fu->getValueVectorFromFile("list.plist");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].asString(), "p");
    EXPECT_EQ(list[1].asValueMap().at("k").asInt(), 3);
}

TEST_F(FileUtilsTest, BrokenPropertyListsGiveEmptyResultsAndOneLogLine) {
    // The 400 nested arrays are balanced, so only their depth can be refused. If they were
    // accepted, the outer array would hold one element and the result would not be empty.
    std::string deep = "<plist>";
    for (int i = 0; i < 400; ++i) deep += "<array>";
    for (int i = 0; i < 400; ++i) deep += "</array>";
    deep += "</plist>";
    struct Case {
        const char* file;
        std::string text;  // not written when empty and the name says "missing"
        // Picks the reader. "array-as-map" and "map-as-array" are well formed and fail only
        // because the root is of the other kind.
        bool asMap;
    } cases[] = {
        {"missing.plist", "", true},
        {"empty.plist", "", true},
        {"binary.plist", std::string("bplist00\xd1\x01\x02", 11), true},
        {"garbage.plist", "not xml at all <<<", true},
        {"truncated.plist", "<plist><dict><key>a</key><string>x</str", true},
        {"mismatch.plist", "<plist><dict><key>a</key></array></plist>", true},
        {"array-as-map.plist", "<plist><array/></plist>", true},
        {"map-as-array.plist", "<plist><dict/></plist>", false},
        {"no-body.plist", "<plist></plist>", false},
        {"deep.plist", deep, false},
    };
    for (const Case& c : cases) {
        // Only "missing.plist" is left unwritten. "empty.plist" is created with no bytes, so an
        // absent file and a zero-length one are both covered.
        if (std::string(c.file) != "missing.plist") tree.write(c.file, c.text);
        bool empty = false;
        std::vector<LogRecord> lines = logged([&] {
            empty = c.asMap ? fu->getValueMapFromFile(c.file).empty()
                            : fu->getValueVectorFromFile(c.file).empty();
        });
        EXPECT_TRUE(empty) << c.file;
        // Exactly one line is wanted, so the reading and the parsing step must not both report the
        // same failure. The assertion also guards the access to lines[0].
        ASSERT_EQ(lines.size(), 1u) << c.file;
        EXPECT_NE(lines[0].message.find(c.file), std::string::npos) << lines[0].message;
    }
}

TEST_F(FileUtilsTest, DelegateReplacesTheDataReadUntilRemoved) {
    // Stored inverted, so the list can be parsed only when the read goes through the delegate.
    tree.write("zh-cn/conf.plist", flipped("<plist><dict><key>k</key><string>v</string></dict></plist>"));
    fu->setSearchPaths({"zh-cn/"});
    FileUtils* platform = FileUtils::getInstance();

    FlippingFileUtils flipping;
    // This object is built directly and not obtained from getInstance, so the test calls init
    // itself before installing it.
    ASSERT_TRUE(flipping.init());
    FileUtils::setDelegate(&flipping);
    FileUtils* installed = FileUtils::getInstance();
    EXPECT_EQ(installed, &flipping);
    // The configuration carries over: the delegate finds files along the same search paths.
    EXPECT_EQ(installed->getSearchPaths(), std::vector<std::string>{"zh-cn/"});
    ValueMap map = installed->getValueMapFromFile("conf.plist");
    EXPECT_EQ(map["k"].asString(), "v");
    // The property list reader fetches its bytes through the virtual getDataFromFile, and does so
    // once per list.
    EXPECT_EQ(flipping.reads, 1);
    Data data = installed->getDataFromFile("conf.plist");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), 7), "<plist>");
    // Text reads take the bytes as stored.
    EXPECT_EQ(installed->getStringFromFile("conf.plist").substr(0, 7), flipped("<plist>"));
    // Still 2 after the text read: getStringFromFile does not pass through the override, so a
    // delegate that decodes data has no effect on it.
    EXPECT_EQ(flipping.reads, 2);

    FileUtils::setDelegate(nullptr);
    EXPECT_EQ(FileUtils::getInstance(), platform);
    // The platform instance sees the inverted bytes, which are no property list, so the result is
    // empty with one log line. The read count stays at 2.
    std::vector<LogRecord> lines =
        logged([&] { EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile("conf.plist").empty()); });
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(flipping.reads, 2);

    {
        // A delegate that goes away while installed takes itself out.
        FlippingFileUtils shortLived;
        // The delegate is not owned by FileUtils, and here it is destroyed at the closing brace
        // while installed. Its destruction has to clear the registration, or getInstance would
        // return a dangling pointer.
        FileUtils::setDelegate(&shortLived);
    }
    EXPECT_EQ(FileUtils::getInstance(), platform);
}
