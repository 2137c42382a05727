/*
 * Enciphers one file with a key and stores the result under another name. run checks the
 * arguments, fetches the key and turns the result of encipherFile into an exit code. encipherFile
 * holds the whole content in memory, writes it to a temporary file and renames that to the output
 * as its last step.
 */
#include "tools/FileEncipher.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/ResourceCipher.h"
#include "core/ResourceKeySetting.h"
#include "engine/base/Log.h"

namespace {

void fail(const char* what, const std::string& path) {
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s %s", "FileEncipher", what, path.c_str());
}

}  // namespace

bool FileEncipher::encipherFile(const std::string& input, const std::string& output, const std::string& key) {
    ResourceCipher::Table table;
    // Checked before a file is opened, so an unusable key leaves the disk untouched.
    if (!ResourceCipher::buildTable(key, table)) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "FileEncipher",
                         "the resource key is empty or not printable ASCII");
        return false;
    }
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        fail("cannot read", input);
        return false;
    }
    // The extra parentheses round the first argument keep this from being parsed as a function
    // declaration.
    const std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        fail("cannot read", input);
        return false;
    }
    const std::string stored = ResourceCipher::encipher(table, plain);

    // A name beside the output that nothing holds yet, so no file of the user's is overwritten.
    std::string temporary = output + ".part";
    std::error_code ec;
    // symlink_status does not follow links, so even a link that points nowhere counts as taken.
    // The names tried are output.part, output.part1, output.part2 and so on.
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(temporary, ec)); ++n) {
        temporary = output + ".part" + std::to_string(n);
    }
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(stored.data(), static_cast<std::streamsize>(stored.size()));
        // Closing flushes what is still buffered, so the check after it also catches a write that
        // fails this late, as on a full disk.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            fail("cannot write", output);
            return false;
        }
    }
    // The output name is first touched here, when the content is complete and closed; if the
    // rename fails, the temporary file is removed.
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        fail("cannot write", output);
        return false;
    }
    return true;
}

int FileEncipher::run(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr,
                     "usage: mirel_encipher INPUT OUTPUT\n"
                     "  the key is read from %s (default: the game's built-in key)\n",
                     ResourceKeySetting::kEnvironmentVariable);
        return 2;
    }
    return encipherFile(args[0], args[1], ResourceKeySetting::read()) ? 0 : 1;
}
