/*
 * Runs the enciphering tool end to end: a plain file goes in, FileEncipher writes the enciphered
 * one, and the engine's FileUtils must return the original bytes once deciphering is switched on.
 * Each test works in a temporary folder that is also the engine's resource root. The decipher
 * switch, the log capture and the environment variable belong to the whole process, so TearDown
 * resets them before the next test. A test enciphers first and only then turns on deciphering,
 * with the key it wants to try.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/ResourceKeySetting.h"
#include "core/TQDecryptFileUtils.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "tools/FileEncipher.h"

namespace {

// Reads the bytes as they lie on disk, going around FileUtils, so the result does not depend on
// the decipher switch.
std::string readStored(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Sources written by the test, enciphered by the tool, read back by the game's normal file calls.
class EncipherTool : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/mirel_encipher_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _dir = std::string(pattern) + "/";
        // With the root set here, a bare name such as "particle.plist" resolves inside the
        // temporary folder.
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(_dir);
        engine::LogSink::setCapture(true);
    }

    void TearDown() override {
        TQDecryptFileUtils::getInstance()->setDecryptEnabled(false, nullptr);
        engine::LogSink::takeRecords();
        engine::LogSink::setCapture(false);
        // rmdir removes only an empty folder, so the files have to go first.
        for (const std::string& name : engine::FileUtils::getInstance()->listFiles(_dir)) {
            std::remove((_dir + name).c_str());
        }
        rmdir(_dir.c_str());
        unsetenv(ResourceKeySetting::kEnvironmentVariable);
    }

    std::string write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(_dir + name, std::ios::binary) << bytes;
        return _dir + name;
    }

    std::string _dir;
};

const char* kPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<plist version=\"1.0\"><dict><key>maxParticles</key><integer>40</integer>"
    "<key>textureFileName</key><string>star.png</string></dict></plist>\n";

}  // namespace

TEST_F(EncipherTool, EncipheredFilesOpenThroughTheNormalFileCalls) {
    // The explicit length of 18 keeps the three zero bytes; without it the string would end at the
    // first of them.
    const std::string binary = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18);
    EXPECT_EQ(FileEncipher::run({write("src.plist", kPlist), _dir + "particle.plist"}), 0);
    EXPECT_EQ(FileEncipher::run({write("src.png", binary), _dir + "image.png"}), 0);
    // Enciphering makes a file three bytes longer, and its plain text must no longer be found in
    // the stored bytes.
    EXPECT_EQ(readStored(_dir + "particle.plist").size(), std::string(kPlist).size() + 3);
    EXPECT_EQ(readStored(_dir + "particle.plist").find("maxParticles"), std::string::npos);

    ASSERT_TRUE(
        TQDecryptFileUtils::getInstance()->setDecryptEnabled(true, ResourceKeySetting::read().c_str()));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const engine::ValueMap particle = files->getValueMapFromFile("particle.plist");
    ASSERT_EQ(particle.count("maxParticles"), 1u);
    EXPECT_EQ(particle.at("maxParticles").asInt(), 40);
    EXPECT_EQ(particle.at("textureFileName").asString(), "star.png");
    const engine::Data image = files->getDataFromFile("image.png");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.getBytes()), image.getSize()), binary);
}

TEST_F(EncipherTool, TheKeySettingIsSharedWithTheGame) {
    ASSERT_EQ(setenv(ResourceKeySetting::kEnvironmentVariable, "Another-Studio-Key-0123", 1), 0);
    ASSERT_EQ(FileEncipher::run({write("src.plist", kPlist), _dir + "particle.plist"}), 0);

    // Deciphered with the built-in key the file is garbage; with the configured one it reads.
    ASSERT_TRUE(
        TQDecryptFileUtils::getInstance()->setDecryptEnabled(true, ResourceKeySetting::defaultKey().c_str()));
    EXPECT_NE(engine::FileUtils::getInstance()->getStringFromFile("particle.plist"), kPlist);
    engine::Data wrong = engine::FileUtils::getInstance()->getDataFromFile("particle.plist");
    EXPECT_NE(std::string(reinterpret_cast<const char*>(wrong.getBytes()), wrong.getSize()), kPlist);

    ASSERT_TRUE(
        TQDecryptFileUtils::getInstance()->setDecryptEnabled(true, ResourceKeySetting::read().c_str()));
    // The same file is read again under the other key, so this also fails if the earlier, wrongly
    // deciphered bytes are served a second time.
    engine::Data right = engine::FileUtils::getInstance()->getDataFromFile("particle.plist");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(right.getBytes()), right.getSize()), kPlist);
    EXPECT_EQ(engine::LogSink::countContaining("Another-Studio-Key"), 0u);
}

TEST_F(EncipherTool, FailuresLeaveNoOutput) {
    // The tool returns 2 when arguments are missing and 1 when the work itself fails. IN and OUT
    // are placeholders, since the real paths are known only once the folder exists.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {"no arguments", {}, 2},
        {"one argument", {"only"}, 2},
        {"missing input", {"/nonexistent/mirel/in.json", "OUT"}, 1},
        {"unwritable output", {"IN", "/nonexistent/mirel/out.json"}, 1},
    };
    const std::string input = write("in.json", "{}");
    for (Case& c : cases) {
        for (std::string& a : c.args) {
            if (a == "IN") a = input;
            if (a == "OUT") a = _dir + "out.json";
        }
        EXPECT_EQ(FileEncipher::run(c.args), c.exitCode) << c.name;
        EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist("out.json")) << c.name;
    }
    // Comparing the whole listing also catches a temporary file left behind under a name the test
    // does not know.
    EXPECT_EQ(engine::FileUtils::getInstance()->listFiles(_dir), std::vector<std::string>{"in.json"});
    EXPECT_FALSE(FileEncipher::encipherFile(input, _dir + "out.json", ""));
}

// The tool writes beside its output first; a file that already has that name is not its to take.
TEST_F(EncipherTool, KeepsAFileNamedLikeItsTemporary) {
    const std::string input = write("in.json", "{}");
    write("out.json.part", "keep");
    ASSERT_EQ(FileEncipher::run({input, _dir + "out.json"}), 0);
    EXPECT_EQ(readStored(_dir + "out.json.part"), "keep");
    // "{}" is two bytes, and enciphering adds three.
    EXPECT_EQ(readStored(_dir + "out.json").size(), 2u + 3u);
    // Enciphering in place, as the pack builder does.
    write("in.json.part", "keep too");
    ASSERT_TRUE(FileEncipher::encipherFile(input, input, ResourceKeySetting::defaultKey()));
    EXPECT_EQ(readStored(_dir + "in.json.part"), "keep too");
    EXPECT_EQ(readStored(input).size(), 2u + 3u);
    // Four files are expected: in.json, out.json and the two .part files. A leftover temporary
    // would make a fifth.
    EXPECT_EQ(engine::FileUtils::getInstance()->listFiles(_dir).size(), 4u);
}
