/*
 * Pins down the text, file name and file copy helpers of RZUtils, largely through tables of inputs
 * and expected results that a loop feeds to the helper. Several outputs are seeded with known
 * values first, so that appending, overwriting and leaving alone can be told apart. The two file
 * tests work in fresh temporary directories, and the one that redirects the engine's writable path
 * puts the old path back at its end. The last test instead compares formatted dates with the
 * fixture's clock.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ClockFixture.h"
#include "engine/files/FileUtils.h"
#include "framework/utils/RZUtils.h"
#include "support/Golden.h"

namespace {

using Texts = std::vector<std::string>;

TEST(RZUtilsTextTest, SplitAtAnyDelimiter) {
    struct Case {
        const char* text;
        const char* delimiters;
        Texts pieces;
    };
    // The empty piece before a delimiter is kept and the one after the last delimiter is dropped,
    // so "," gives one empty piece and not two. Empty text also gives one empty piece rather than
    // none, which callers that count pieces have to expect.
    const Case cases[] = {
        {"a,,b,", ",", {"a", "b"}},  // runs count once, no empty last piece
        {",a", ",", {"", "a"}},      // a leading delimiter gives an empty first piece
        {",,a", ",", {"", "a"}},          {"", ",", {""}},       {",", ",", {""}},
        {"a|b,c", "|,", {"a", "b", "c"}}, {"abc", ",", {"abc"}},
    };
    for (const Case& c : cases) {
        // The entry already in the vector must survive: split appends, so a caller that reuses a
        // vector has to clear it first.
        Texts out{"kept"};
        RZUtils::split(std::string(c.text), c.delimiters, out);
        Texts expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << '"' << c.text << '"';
        Texts fromC;
        RZUtils::split(c.text, c.delimiters, fromC);
        EXPECT_EQ(fromC, c.pieces) << '"' << c.text << '"';
    }
}

TEST(RZUtilsTextTest, ReplaceFirstAndAll) {
    std::string s = "a-b-c";
    // This form edits the string in place and returns whether the text was found. The form used at
    // the end of the block takes a literal and returns the changed string instead.
    EXPECT_TRUE(RZUtils::replace(s, "-", "+"));
    EXPECT_EQ(s, "a+b-c");
    EXPECT_FALSE(RZUtils::replace(s, "x", "y"));
    EXPECT_EQ(RZUtils::replace("a-b-c", "-", ""), "ab-c");

    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* result;
    };
    // For "aab" the first replacement gives "ab", which matches again and becomes "b". With "ab"
    // -> "abab" the same rescan would never end, so each of the two original occurrences is
    // replaced once, giving eight characters.
    const Case cases[] = {
        {"a-b-c", "-", "+", "a+b+c"},
        {"aab", "ab", "b", "b"},     // searched again from the start: new occurrences go too
        {"xax", "a", "aa", "xaax"},  // a replacement holding the searched text: one pass, and it ends
        {"abab", "ab", "abab", "abababab"},
        {"abc", "", "z", "abc"},  // nothing to search for
        {"abc", "d", "z", "abc"},
    };
    for (const Case& c : cases) {
        std::string in = c.text;
        // The result is true even for the rows where nothing matches, so unlike replace it can't
        // be used to learn whether the text changed.
        EXPECT_TRUE(RZUtils::replaceAll(in, c.from, c.to));
        EXPECT_EQ(in, c.result) << c.text << " " << c.from << " -> " << c.to;
        EXPECT_EQ(RZUtils::replaceAll(c.text, c.from, c.to), c.result);
    }
}

TEST(RZUtilsTextTest, PrefixesSuffixesAndPadding) {
    EXPECT_TRUE(RZUtils::startWith("abc", ""));
    EXPECT_TRUE(RZUtils::startWith("abc", "ab"));
    EXPECT_FALSE(RZUtils::startWith("ab", "abc"));
    // The suffix occurs at index 1 and again at index 5. A check that looked only at the first
    // occurrence would refuse this name.
    EXPECT_TRUE(RZUtils::endWith("a.png.png", ".png"));
    EXPECT_FALSE(RZUtils::endWith("a.png.jpg", ".png"));
    // The text is one character shorter than the suffix, so a start position computed as 3 - 4
    // must not wrap round to a huge unsigned index.
    EXPECT_FALSE(RZUtils::endWith("png", ".png"));
    EXPECT_TRUE(RZUtils::equals("abc", "abc"));
    EXPECT_FALSE(RZUtils::equals("abc", "abd"));

    std::string s = "frame";
    // The last argument is a minimum width: 7 in width 3 is padded to "007", while 42 in width 1
    // keeps both digits.
    RZUtils::stringAddInt(s, 7, 3);
    EXPECT_EQ(s, "frame007");
    EXPECT_EQ(RZUtils::stringAddInt("p", 42, 1), "p42");
}

TEST(RZUtilsTextTest, ParsePositionsIntegersAndColours) {
    float x = 1.f, y = 2.f;
    RZUtils::parsePositionCString("(12.5,-3)", x, y);
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, -3.f);
    // Fresh values, unlike the 12.5 in the text, make an untouched output visible. A caller can
    // therefore preset defaults and parse over them.
    x = 1.f, y = 2.f;
    RZUtils::parsePositionString("(12.5)", x, y);
    EXPECT_FLOAT_EQ(x, 1.f) << "no comma leaves the outputs";
    EXPECT_FLOAT_EQ(y, 2.f);
    // A lone bracket and a null pointer are accepted too, and x keeps its value through both
    // calls.
    RZUtils::parsePositionCString("(", x, y);
    RZUtils::parsePositionCString(nullptr, x, y);
    EXPECT_FLOAT_EQ(x, 1.f);

    struct IntCase {
        const char* text;
        std::vector<int> values;
    };
    // Text without digits still takes up a place, so " 4,x,9" keeps 9 at the third position. A
    // trailing comma adds no extra 0, and empty text adds nothing, unlike split, which yields one
    // empty piece.
    const IntCase ints[] = {
        {"3,12,7", {3, 12, 7}}, {"", {}}, {"5", {5}},
        {" 4,x,9", {4, 0, 9}},  // leading spaces skipped, no digits give 0
        {"1,2,", {1, 2}},
    };
    for (const IntCase& c : ints) {
        std::vector<int> out{-1};
        RZUtils::parseIntString(c.text, out);
        std::vector<int> expected{-1};
        expected.insert(expected.end(), c.values.begin(), c.values.end());
        EXPECT_EQ(out, expected) << '"' << c.text << '"';
    }

    struct ColorCase {
        const char* text;
        engine::Color3B color;
    };
    // A missing component discards the whole colour: "255|128" becomes black, not 255, 128, 0.
    // Out-of-range numbers wrap to a byte, so 256 gives 0 and -1 gives 255.
    const ColorCase colors[] = {
        {"255|128|0", {255, 128, 0}}, {"255|128", {0, 0, 0}}, {"256|-1|7", {0, 255, 7}},  // low byte kept
    };
    for (const ColorCase& c : colors) {
        engine::Color3B got = RZUtils::parseColorString(c.text);
        EXPECT_EQ(got.r, c.color.r) << c.text;
        EXPECT_EQ(got.g, c.color.g) << c.text;
        EXPECT_EQ(got.b, c.color.b) << c.text;
    }
}

TEST(RZUtilsTextTest, FileNameHelpers) {
    EXPECT_EQ(RZUtils::getFilePath("a/b/c.png"), "a/b/");
    EXPECT_EQ(RZUtils::getFilePath("c.png"), "");
    EXPECT_EQ(RZUtils::getFileName("a/b/c.png"), "c.png");
    EXPECT_EQ(RZUtils::getFileName("c.png"), "c.png");

    struct NoCase {
        const char* path;
        int number;
    };
    // A number is found only when the path has a "/" and a "." after it; otherwise the answer is
    // -1. Reading stops at the first character that is no digit, so "007b" gives 7.
    const NoCase numbers[] = {
        {"a/12.png", 12}, {"a/007b.png", 7}, {"12.png", -1}, {"a/12", -1}, {"a.b/12", -1}};
    for (const NoCase& c : numbers) EXPECT_EQ(RZUtils::getFileNameNo(c.path), c.number) << c.path;

    struct SuffixCase {
        const char* name;
        const char* suffix;
        const char* removed;
    };
    // The last row shows that the cut runs from the suffix to the ".", not just over the suffix
    // itself: "_" in "a_1.png" takes the "1" along.
    const SuffixCase suffixes[] = {
        {"a/b_hd.png", "_hd", "a/b.png"},
        {"b_hd.png", "_hd", "b.png"},
        {"a_hd/b.png", "_hd", "a_hd/b.png"},  // only the name after the last "/" counts
        {"b_hd", "_hd", "b_hd"},              // no "."
        {"b.png_hd", "_hd", "b.png_hd"},      // after the "."
        {"a_1.png", "_", "a.png"},
    };
    for (const SuffixCase& c : suffixes)
        EXPECT_EQ(RZUtils::removeFileSuffix(c.name, c.suffix), c.removed) << c.name;

    EXPECT_EQ(RZUtils::addFileSuffix("a.png", "_", 2), "a_2.png");
    // An existing suffix is replaced, not added to, so numbering a name twice gives "a_2.png" and
    // not "a_1_2.png".
    EXPECT_EQ(RZUtils::addFileSuffix("a_1.png", "_", 2), "a_2.png");
    EXPECT_EQ(RZUtils::addFileSuffix("bin.png", "_s", ""), "bin_s.png");
    // Without a "." there is no place to insert the suffix, and the name comes back unchanged.
    EXPECT_EQ(RZUtils::addFileSuffix("bin", "_s", ""), "bin");

    // A null extension stands for ".png". The number is padded to the given width of 2.
    EXPECT_EQ(RZUtils::createFileName("f", 3, 2, nullptr), "f03.png");
    EXPECT_EQ(RZUtils::createFileName("f", 3, 2, ".jpg"), "f03.jpg");
    EXPECT_EQ(RZUtils::createFileNameSuffix("f", 1, 2, 2), "f01-02.png");

    // After the prefix come the count, the first number and the digit width, so 3, 9, 3 gives 009,
    // 010 and 011. The caller owns the list and gives it back to deleteFileList with the same
    // count.
    char** list = RZUtils::createFileList("ani/frame", 3, 9, 3);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0], "ani/frame009.png");
    EXPECT_STREQ(list[2], "ani/frame011.png");
    RZUtils::deleteFileList(list, 3);
    // A prefix longer than the customary 100 bytes is kept whole.
    std::string longPrefix(150, 'p');
    list = RZUtils::createFileList(longPrefix.c_str(), 1, 0, 2);
    EXPECT_EQ(std::string(list[0]), longPrefix + "00.png");
    RZUtils::deleteFileList(list, 1);
}

TEST(RZUtilsTextTest, FoldersAndFileCopies) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The writable path belongs to the shared FileUtils object, so it is remembered here and
    // restored as the last step; later tests would otherwise write below this test's directory.
    std::string previous = files->getWritablePath();
    std::string root = testsupport::freshTempDir("rzutils_folders");
    files->setWritablePath(root);

    EXPECT_EQ(RZUtils::getWritableFolderPath(nullptr), root);
    EXPECT_EQ(RZUtils::getWritableFolderPath(""), root);
    // Both levels are created on the way, and the result ends in "/" so that a file name can be
    // appended directly. A slash already given is not doubled, as the caches path shows.
    std::string deep = RZUtils::getWritableFolderPath("shots/day1");
    EXPECT_EQ(deep, root + "shots/day1/");
    EXPECT_TRUE(files->isDirectoryExist(deep));
    EXPECT_EQ(RZUtils::getCachesFolderPath("shots/"), root + "shots/");

    // The bytes include a leading zero, a carriage return and line feed pair, 26 and values above
    // 127. A copy that used C strings or text mode could shorten or alter them.
    const unsigned char bytes[] = {0, 255, 13, 10, 26, 128, 0, 7};
    {
        // The inner scope closes the stream, so the bytes are flushed to disk before the copy
        // reads them.
        std::ofstream out(root + "from.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    EXPECT_TRUE(RZUtils::fileExists(root + "from.bin"));
    EXPECT_TRUE(RZUtils::copyFile(root + "from.bin", deep + "to.bin"));
    std::ifstream in(deep + "to.bin", std::ios::binary);
    std::vector<char> copied((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(copied.size(), sizeof bytes);
    EXPECT_EQ(std::memcmp(copied.data(), bytes, sizeof bytes), 0);
    EXPECT_FALSE(RZUtils::copyFile(root + "missing.bin", deep + "x.bin"));

    // The result works the other way round from copyFile: 0 means deleted, and a file that is
    // already gone gives something else.
    EXPECT_EQ(RZUtils::deleteFile(deep + "to.bin"), 0);
    EXPECT_FALSE(RZUtils::fileExists(deep + "to.bin"));
    EXPECT_NE(RZUtils::deleteFile(deep + "to.bin"), 0);
    files->setWritablePath(previous);
}

namespace {

// A file that can't be opened also yields an empty string, so a test expecting no bytes has to
// check separately that the file exists.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(RZUtilsTextTest, FileCopiesOfEmptyFilesAndOntoThemselves) {
    std::string root = testsupport::freshTempDir("rzutils_copies");
    { std::ofstream(root + "empty.png", std::ios::binary); }
    {
        // The target starts out longer than the source, so leftover bytes would show if the copy
        // did not truncate it.
        std::ofstream out(root + "stale.png", std::ios::binary);
        out << "older and longer";
    }
    // An empty source is copied like any other: the target ends up empty and the copy succeeded.
    EXPECT_TRUE(RZUtils::copyFile(root + "empty.png", root + "stale.png"));
    EXPECT_TRUE(RZUtils::fileExists(root + "stale.png"));
    EXPECT_EQ(fileBytes(root + "stale.png"), "");

    // A file copied onto itself, by the same or another spelling of its path, keeps its bytes.
    {
        std::ofstream out(root + "shot.png", std::ios::binary);
        out << "picture bytes";
    }
    EXPECT_TRUE(RZUtils::copyFile(root + "shot.png", root + "shot.png"));
    EXPECT_EQ(fileBytes(root + "shot.png"), "picture bytes");
    // The two strings differ although they name one file, so comparing paths as text is not
    // enough. Opening the target for writing would empty the source before it was read.
    EXPECT_TRUE(RZUtils::copyFile(root + "shot.png", root + "./shot.png"));
    EXPECT_EQ(fileBytes(root + "shot.png"), "picture bytes");
}

using RZUtilsLocalTime = VirtualClockTest;

// The expected text is built from the same clock and the same local zone as the helper uses, so
// the test holds in whatever time zone the machine is set to.
TEST_F(RZUtilsLocalTime, DatesComeFromTheHostClock) {
    time_t seconds = static_cast<time_t>(clock.nowMicros() / 1000000);
    struct tm parts {};
    localtime_r(&seconds, &parts);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y%m%d%H%M%S", &parts);
    EXPECT_EQ(RZUtils::getSystemYMDHMS(), expected);
    // Year, month and day fill the first 8 of the 14 characters; hours, minutes and seconds fill
    // the other 6.
    EXPECT_EQ(RZUtils::getSystemYMD(), std::string(expected).substr(0, 8));
    EXPECT_EQ(RZUtils::getSystemYMDHMS().size(), 14u);
}

}  // namespace
