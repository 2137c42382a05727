#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestRZNode.h"
#include "engine/base/Clock.h"
#include "engine/node/Scene.h"

// A running scene on the director (no GL needed) with two framework nodes, A and B, inside a plain
// holder at (100, 50): A covers world x 200..300, B 500..600, both y 150..250. Touches go in
// through the dispatcher's host entry; the virtual clock moves only when told.
class RZTouchFixture : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Runs a script of steps separated by ';':
    //   "b0 250 200" finger 0 down at a world point; "m0 265 200" moves it; "e0" lifts it where it
    //   is; "c0" cancels it; "w250" moves the clock 250 ms; "f" steps one 1/60 s frame.
    void run(const std::string& script);
    void frame(int count = 1);
    void touch(int code, int id, float x, float y);

    // Installs callbacks that write "<name>:<what>" into `record`.
    void logClick(TestRZNode* node);
    void logDoubleClick(TestRZNode* node);
    void logMoving(TestRZNode* node);
    void logMoveEnded(TestRZNode* node);
    void logEnded(TestRZNode* node);
    void logCancelled(TestRZNode* node);
    std::string recorded() const;

    engine::VirtualClock clock;
    engine::Clock* previousClock = nullptr;
    engine::Scene* scene = nullptr;
    engine::Node* holder = nullptr;
    TestRZNode* a = nullptr;
    TestRZNode* b = nullptr;
    std::vector<std::string> record;
    std::vector<int> down;
    std::vector<engine::Vec2> where = std::vector<engine::Vec2>(10);
};
