/*
 * Appends one tab-separated line of test name, label and wall time for each recorded frame,
 * through a single process-wide recorder created on first request.
 */
#include "support/FrameTimes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace testsupport {

FrameTimes* FrameTimes::fromEnvironment() {
    static std::unique_ptr<FrameTimes> instance;
    // Remembers the attempt, not its success, so an unset variable or a failed open gives null
    // from then on without a second try.
    static bool tried = false;
    if (!tried) {
        tried = true;
        const char* path = std::getenv("MIREL_FRAME_TIMES");
        if (path && *path) {
            // Appended, so one file gathers the frames of several test programs.
            if (std::FILE* file = std::fopen(path, "a"))
                instance.reset(new FrameTimes(file));
            else
                std::fprintf(stderr, "frame times: cannot open %s\n", path);
        }
    }
    return instance.get();
}

FrameTimes::~FrameTimes() {
    std::fclose(_file);
}

void FrameTimes::record(const std::string& label, double wallMs) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Keeps the first column filled when no test is running.
    std::string name = "-";
    if (test) {
        name = std::string(test->test_suite_name()) + "." + test->name();
    }
    std::fprintf(_file, "%s\t%s\t%.3f\n", name.c_str(), label.empty() ? "-" : label.c_str(), wallMs);
}

}  // namespace testsupport
