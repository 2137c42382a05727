#include <gtest/gtest.h>

#include <cstdio>

#include "engine/director/Director.h"
#include "support/Headless.h"

// Parsing on this thread (the engine thread) uploads page textures, so the engine runs on the
// headless host first, and the director (whose maker is the engine thread) exists before any worker
// starts, as in the game. Without GL only the worker-thread parsing can be checked.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!testsupport::host()) {
        std::fprintf(stderr, "no headless GL: running the worker-thread tests only\n");
        ::testing::GTEST_FLAG(filter) = "*Threads*";
    }
    engine::Director::getInstance();
    return RUN_ALL_TESTS();
}
