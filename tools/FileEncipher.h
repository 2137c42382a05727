#pragma once

#include <string>
#include <vector>

// Enciphers resource files the way the game's file layer deciphers them.
class FileEncipher {
public:
    // Writes the enciphered form of `input` to `output` (through a temporary file, so a failed
    // run leaves no half-written output). False, with one log line, when the key is not usable or
    // a file cannot be read or written.
    static bool encipherFile(const std::string& input, const std::string& output, const std::string& key);

    // The command line of mirel_encipher (arguments after the program name): INPUT OUTPUT.
    // Returns the process exit code: 0 done, 1 failed, 2 usage.
    static int run(const std::vector<std::string>& args);
};
