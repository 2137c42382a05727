#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/node/Scene.h"
#include "support/Driver.h"
#include "support/FrameTimes.h"

namespace {

// Timing is read from the environment once a process, at the first stepped frame, so this test turns
// it on before anything steps; in a process where an earlier test stepped frames it cannot.
TEST(FrameTimes, EverySteppedFrameWritesOneLineWithTheTestTheLabelAndItsWallTime) {
    const std::string path = ::testing::TempDir() + "frame_times_test.tsv";
    std::remove(path.c_str());
    setenv("MIREL_FRAME_TIMES", path.c_str(), 1);
    testsupport::Driver driver;
    if (!driver.ready()) GTEST_SKIP() << "no headless GL";
    testsupport::FrameTimes* times = testsupport::FrameTimes::fromEnvironment();
    if (!times) GTEST_SKIP() << "frame timing was read before this test turned it on";
    int labelled = 0;
    driver.setFrameLabel([&labelled] { return "screen 7\tstage " + std::to_string(++labelled); });
    driver.run(engine::Scene::create());
    driver.step(3);
    std::fflush(nullptr);

    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);  // the run's frame and the three stepped
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string prefix =
            "FrameTimes.EverySteppedFrameWritesOneLineWithTheTestTheLabelAndItsWallTime\tscreen 7\tstage " +
            std::to_string(i + 1) + "\t";
        ASSERT_EQ(lines[i].compare(0, prefix.size(), prefix), 0) << lines[i];
        char* end = nullptr;
        const double ms = std::strtod(lines[i].c_str() + prefix.size(), &end);
        EXPECT_EQ(*end, '\0') << lines[i];
        EXPECT_GE(ms, 0.0) << lines[i];
    }
}

}  // namespace
