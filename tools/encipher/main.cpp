/*
 * Hands the command-line arguments, without the program name, to FileEncipher::run.
 */
#include <string>
#include <vector>

#include "tools/FileEncipher.h"

int main(int argc, char** argv) {
    return FileEncipher::run(std::vector<std::string>(argv + 1, argv + argc));
}
