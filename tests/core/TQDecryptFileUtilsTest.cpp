/*
 * Reads small files through the engine with deciphering on and off and compares what comes back.
 * The files are written once per suite under a temporary resource root; each test that needs
 * deciphering turns it on itself, and TearDown turns it off, so the engine's own layer is back for
 * the next one. Data reads decipher the files that end in the marker, while text reads give the
 * stored bytes. An unusable key makes the switch return false and leaves the engine's layer in
 * place.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/ResourceCipher.h"
#include "core/ResourceKeySetting.h"
#include "core/TQDecryptFileUtils.h"
#include "engine/base/Log.h"
#include "engine/files/Data.h"
#include "engine/files/FileUtils.h"

namespace {

const std::string kMarker("\xAF\x54\x51", 3);
const char kPlainBytes[] = "{\"name\": \"loadingLayer\"}\n\x89PNG\r\n\x1a\n\0\xff";
// The length comes from the array because the text holds a zero byte, where a plain C string would
// end.
const std::string kPlain(kPlainBytes, sizeof kPlainBytes - 1);

// Missing data and data of size 0 both give an empty string, so a test that must tell them apart
// asks isNull().
std::string toString(const engine::Data& data) {
    return data.getBytes() ? std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize()) : "";
}

// A resource folder with one file per case, installed as the engine's resource root.
class DecryptFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/mirel_decrypt_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_root = std::string(pattern) + "/";
        ResourceCipher::Table table;
        ASSERT_TRUE(ResourceCipher::buildTable(ResourceKeySetting::defaultKey(), table));
        write("enciphered.json", ResourceCipher::encipher(table, kPlain));
        write("marker_only.bin", kMarker);
        write("wrong_marker.bin", "abc\xAF\x54\x52");
        write("two_bytes.bin", "\x54\x51");
        write("plain.txt", kPlain);
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(s_root);
    }

    static void TearDownTestSuite() {
        for (const std::string& name : s_files) std::remove((s_root + name).c_str());
        // The derived fixture shares these statics and runs as a suite of its own, so the list has
        // to be empty before the next setup fills it.
        s_files.clear();
        rmdir(s_root.c_str());
    }

    // Runs after a failed ASSERT too, so a test that stops early doesn't leave deciphering on for
    // the next.
    void TearDown() override { TQDecryptFileUtils::getInstance()->setDecryptEnabled(false, nullptr); }

    static void write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything reads it.
        std::ofstream(s_root + name, std::ios::binary) << bytes;
        s_files.push_back(name);
    }

    static std::string dataOf(const std::string& name) {
        return toString(engine::FileUtils::getInstance()->getDataFromFile(name));
    }

    static std::string s_root;
    static std::vector<std::string> s_files;
};

std::string DecryptFiles::s_root;
std::vector<std::string> DecryptFiles::s_files;

// GoogleTest takes this as a separate suite, so the folder and its files are made anew for it.
class DecryptFilesThreads : public DecryptFiles {};

}  // namespace

TEST_F(DecryptFiles, DataReadsDecipherOnlyFilesWithTheMarker) {
    // Read while deciphering is off, this gives the stored bytes to compare with the text read and
    // with the read after switching off.
    const std::string storedEnciphered = dataOf("enciphered.json");
    ASSERT_TRUE(
        TQDecryptFileUtils::getInstance()->setDecryptEnabled(true, ResourceKeySetting::defaultKey().c_str()));
    EXPECT_EQ(engine::FileUtils::getInstance(), TQDecryptFileUtils::getInstance()->getFileUtilsInstance());

    struct Case {
        const char* file;
        std::string expected;
    } cases[] = {
        {"enciphered.json", kPlain},   {"marker_only.bin", ""}, {"wrong_marker.bin", "abc\xAF\x54\x52"},
        {"two_bytes.bin", "\x54\x51"}, {"plain.txt", kPlain},
    };
    for (const Case& c : cases) EXPECT_EQ(dataOf(c.file), c.expected) << c.file;

    // Text reads return the bytes as stored.
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile("enciphered.json"), storedEnciphered);
    // Without this difference the text check above would prove nothing.
    EXPECT_NE(storedEnciphered, kPlain);

    // An unreadable file gives the base's empty data, untouched.
    engine::LogSink::setCapture(true);
    engine::Data missing = engine::FileUtils::getInstance()->getDataFromFile("no_such_file.png");
    // Drains whatever the failed read logged; its wording isn't judged here.
    engine::LogSink::takeRecords();
    engine::LogSink::setCapture(false);
    EXPECT_TRUE(missing.isNull());

    // Switched off, the engine's own layer reads the stored bytes again.
    ASSERT_TRUE(TQDecryptFileUtils::getInstance()->setDecryptEnabled(false, nullptr));
    EXPECT_NE(engine::FileUtils::getInstance(), TQDecryptFileUtils::getInstance()->getFileUtilsInstance());
    EXPECT_EQ(dataOf("enciphered.json"), storedEnciphered);
}

TEST_F(DecryptFiles, ThePlainDataBufferIsShrunkNotCopied) {
    ResourceCipher::Table table;
    ASSERT_TRUE(ResourceCipher::buildTable(ResourceKeySetting::defaultKey(), table));
    ASSERT_TRUE(
        TQDecryptFileUtils::getInstance()->setDecryptEnabled(true, ResourceKeySetting::defaultKey().c_str()));
    engine::Data data;
    // The 6 is "abc" plus the three marker bytes. The enciphered string is a temporary that lives
    // until the end of this statement.
    data.copy(reinterpret_cast<const unsigned char*>(ResourceCipher::encipher(table, "abc").data()), 6);
    const unsigned char* bytes = data.getBytes();
    // Deciphers within the same buffer: the size drops from 6 to 3 while the address stays, so a
    // pointer taken before the call still holds.
    TQDecryptFileUtils::getInstance()->decryptData(data);
    EXPECT_EQ(data.getBytes(), bytes);
    EXPECT_EQ(toString(data), "abc");

    engine::Data empty;
    // Data without a buffer must pass through and stay null.
    TQDecryptFileUtils::getInstance()->decryptData(empty);
    EXPECT_TRUE(empty.isNull());
}

TEST_F(DecryptFiles, UnusableKeysAreRefusedWithoutInstallingAnything) {
    // The last two keys contain "secret", so a record that quoted the key would be caught below.
    struct Case {
        const char* name;
        const char* key;
    } cases[] = {
        {"null", nullptr}, {"empty", ""}, {"not ascii", "k\xC3\xA9y-secret"}, {"control", "key\x01secret"}};
    for (const Case& c : cases) {
        engine::LogSink::setCapture(true);
        EXPECT_FALSE(TQDecryptFileUtils::getInstance()->setDecryptEnabled(true, c.key)) << c.name;
        const auto records = engine::LogSink::takeRecords();
        engine::LogSink::setCapture(false);
        ASSERT_EQ(records.size(), 1u) << c.name;
        EXPECT_NE(records[0].message.find("refused"), std::string::npos) << records[0].message;
        EXPECT_EQ(records[0].message.find("secret"), std::string::npos) << records[0].message;
        // The engine must not have switched to the deciphering layer after a refusal, so reads go
        // on as before.
        EXPECT_NE(engine::FileUtils::getInstance(), TQDecryptFileUtils::getInstance()->getFileUtilsInstance())
            << c.name;
    }
}

TEST_F(DecryptFiles, EnablingNeverLogsTheKey) {
    engine::LogSink::setCapture(true);
    ASSERT_TRUE(
        TQDecryptFileUtils::getInstance()->setDecryptEnabled(true, ResourceKeySetting::defaultKey().c_str()));
    // A real read belongs inside the capture, so messages from deciphering are covered as well as
    // those from enabling.
    EXPECT_EQ(dataOf("enciphered.json"), kPlain);
    EXPECT_EQ(engine::LogSink::countContaining(ResourceKeySetting::defaultKey()), 0u);
    engine::LogSink::takeRecords();
    engine::LogSink::setCapture(false);
}

// Preloader workers and the texture loader read through the layer at once.
TEST_F(DecryptFilesThreads, ReadersOnSeveralThreadsAtOnce) {
    // Done before any thread starts, because it swaps the instance that all readers share.
    ASSERT_TRUE(
        TQDecryptFileUtils::getInstance()->setDecryptEnabled(true, ResourceKeySetting::defaultKey().c_str()));
    // Workers only count mismatches; the test's own thread judges the sum after the joins.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    // Four threads with 50 rounds of two files make 400 reads, mixing the deciphering path with
    // the plain one.
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&wrong] {
            for (int i = 0; i < 50; ++i) {
                if (dataOf("enciphered.json") != kPlain) ++wrong;
                if (dataOf("plain.txt") != kPlain) ++wrong;
            }
        });
    }
    // The workers hold a reference to the local counter, so they must end before it is read and
    // goes out of scope.
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0);
}
