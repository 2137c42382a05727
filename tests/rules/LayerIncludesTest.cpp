#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The layering rules are the build's: a layer's code sees its own headers and the API headers of the
// layers it links, nothing else. Each case compiles one include with the include path of that
// layer's own sources (what the build gives them) and checks that it is found or not.

namespace {

struct Compiled {
    bool ok = false;
    std::string output;
};

// Preprocesses `#include "header"` as code of `layer` would.
Compiled includeAs(const std::string& layer, const std::string& header) {
    const std::string dir = MIREL_RULES_DIR;
    const std::string source = dir + "/probe_" + layer + ".cpp", log = dir + "/probe_" + layer + ".log";
    std::ofstream(source) << "#include \"" << header << "\"\n";
    std::string command = std::string("'") + MIREL_CXX + "' -std=c++17 -E -o /dev/null";
    std::ifstream list(dir + "/" + layer + ".includes");
    for (std::string include; std::getline(list, include);)
        if (!include.empty()) command += " -I'" + include + "'";
    command += " '" + source + "' > '" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    Compiled result;
    result.ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(log);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}

}  // namespace

TEST(LayerIncludes, LayersReachTheirOwnHeadersAndTheApiBelowOnly) {
    struct Case {
        const char* layer;
        const char* header;
        bool reachable;
    } cases[] = {
        // A layer's own internal header and the API below it.
        {"framework", "framework/base/RZBaseHelpers.h", true},
        {"framework", "engine/renderer/Renderer.h", true},
        {"framework", "engine/renderer/RenderState.h", true},
        {"framework", "skeleton/SkeletonAnimation.h", true},
        {"core", "framework/layers/RZLayer.h", true},
        {"core", "tables/GameTemplate.h", true},
        {"tools", "core/ResourceCipher.h", true},
        // Another layer's internals.
        {"framework", "engine/renderer/GLState.h", false},
        {"framework", "engine/renderer/ProgramCache.h", false},
        {"skeleton", "engine/renderer/GLState.h", false},
        {"core", "engine/renderer/GLState.h", false},
        {"core", "framework/base/RZBaseHelpers.h", false},
        {"tools", "core/TQDecryptFileUtilsImpl.h", false},
        {"app", "engine/label/FontAtlas.h", false},
        // Upward, or sideways into a layer not linked.
        {"engine", "skeleton/SkeletonAnimation.h", false},
        {"tables", "framework/layers/RZLayer.h", false},
        {"framework", "core/ResourceCipher.h", false},
        {"skeleton", "timeline/Timeline.h", false},
        // The repository root is on no layer's path.
        {"framework", "platform/engine/renderer/GLState.h", false},
        {"core", "tests/support/Driver.h", false},
    };
    for (const Case& c : cases) {
        const Compiled r = includeAs(c.layer, c.header);
        if (c.reachable) {
            EXPECT_TRUE(r.ok) << c.layer << " code cannot include " << c.header << ":\n" << r.output;
        } else {
            EXPECT_FALSE(r.ok) << c.layer << " code reaches " << c.header;
            // Refused because it is not there, not for some other fault.
            EXPECT_NE(r.output.find("No such file or directory"), std::string::npos)
                << c.layer << " / " << c.header << ":\n"
                << r.output;
        }
    }
}

// An include path written relative to the file ("../../platform/engine/renderer/GLState.h") would go
// round the include paths, so layer code names every header from its layer folder.
TEST(LayerIncludes, NoLayerCodeIncludesByRelativePath) {
    namespace fs = std::filesystem;
    const fs::path root = MIREL_SOURCE_DIR;
    std::vector<std::string> found;
    for (const char* folder : {"platform", "tables", "framework", "core", "town", "games", "app", "tools"}) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".hpp" && ext != ".c" && ext != ".cpp"))
                continue;
            std::ifstream in(entry.path());
            int number = 0;
            for (std::string line; std::getline(in, line);) {
                ++number;
                const size_t hash = line.find_first_not_of(" \t");
                if (hash == std::string::npos || line[hash] != '#' ||
                    line.find("include", hash) == std::string::npos)
                    continue;
                if (line.find("\"../") != std::string::npos || line.find("/../") != std::string::npos ||
                    line.find("\"./") != std::string::npos)
                    found.push_back(fs::relative(entry.path(), root).generic_string() + ":" +
                                    std::to_string(number) + ": " + line);
            }
        }
    }
    std::string listed;
    for (const std::string& f : found) listed += "  " + f + "\n";
    EXPECT_TRUE(found.empty()) << listed;
}
