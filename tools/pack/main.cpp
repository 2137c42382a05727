/*
 * Passes the command-line arguments after the program name to PackBuilder::run.
 */
#include <string>
#include <vector>

#include "tools/PackBuilder.h"

int main(int argc, char** argv) {
    return PackBuilder::run(std::vector<std::string>(argv + 1, argv + argc));
}
