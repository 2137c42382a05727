#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "support/Golden.h"

namespace rzskeltest {

inline std::string fixture(const char* name) { return std::string(MIREL_FIXTURES_DIR) + "/skeleton/" + name; }

// A private copy of the hero skeleton (JSON, atlas and both pages) in a fresh folder, so a test may
// break or delete the files. Returns the folder (ending in "/").
inline std::string copyHero(const std::string& name) {
    std::string dir = testsupport::freshTempDir(name);
    for (const char* file : {"hero.json", "hero.atlas", "hero.png", "hero2.png"}) {
        std::filesystem::copy_file(fixture(file), dir + file);
    }
    return dir;
}

// Captures log lines for the life of the object.
struct LogLines {
    LogLines() {
        engine::LogSink::setCapture(true);
        engine::LogSink::takeRecords();
    }
    ~LogLines() { engine::LogSink::setCapture(false); }
    // Messages logged under the tag since the last call.
    std::vector<std::string> take(const char* tag = "RZUtils") {
        std::vector<std::string> out;
        for (const engine::LogRecord& r : engine::LogSink::takeRecords()) {
            if (r.tag == tag && r.priority == engine::LogPriority::Debug) out.push_back(r.message);
        }
        return out;
    }
};

}  // namespace rzskeltest
