/*
 * Builds a small scene on a virtual clock, turns script text into dispatcher touches and collects
 * what the nodes report. run parses a step and hands it to touch, which remembers the finger's
 * last place and whether it is down; the callbacks installed by the log methods append to record,
 * and recorded joins that into one line. The clock, the director and the moving touch id are
 * shared by the whole process, so SetUp puts them in a known state and TearDown hands them back.
 */
#include "RZTouchFixture.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"

using engine::Vec2;
using Code = engine::EventTouch::EventCode;

void RZTouchFixture::SetUp() {
    previousClock = engine::Clock::get();
    // The virtual clock goes in before the director is reset and the scene is built, so none of
    // that runs on the previous clock.
    engine::Clock::install(&clock);
    engine::Director* director = engine::Director::getInstance();
    director->resetForTests();
    RZBase::globalMovingTouchId = -1;
    scene = engine::Scene::create();
    director->runWithScene(scene);
    holder = engine::Node::create();
    holder->setPosition(100.f, 50.f);
    scene->addChild(holder);
    a = TestRZNode::create();
    a->setName("A");
    a->setPosition(100.f, 100.f);
    holder->addChild(a);
    b = TestRZNode::create();
    b->setName("B");
    b->setPosition(400.f, 100.f);
    holder->addChild(b);
    frame();
}

void RZTouchFixture::TearDown() {
    // Iterates over a copy because touch erases from down. The cancels must come before the
    // director is reset, while the nodes that hold these touches are still on stage.
    std::vector<int> left = down;
    for (int id : left) touch(static_cast<int>(Code::CANCELLED), id, where[id].x, where[id].y);
    engine::Director::getInstance()->resetForTests();
    RZBase::globalMovingTouchId = -1;
    // The clock is a member of this fixture, so leaving it installed would leave a dangling
    // pointer for the next test.
    engine::Clock::install(previousClock);
}

void RZTouchFixture::frame(int count) {
    for (int i = 0; i < count; ++i) {
        // The clock moves before the loop runs, so code that reads it during the frame sees the
        // same 1/60 s that the loop is given.
        clock.advanceSeconds(1.0 / 60.0);
        engine::Director::getInstance()->mainLoop(1.f / 60.f);
    }
}

// id must be 0 to 9, the size of where.
void RZTouchFixture::touch(int code, int id, float x, float y) {
    Vec2 point(x, y);
    where[id] = point;
    engine::Director::getInstance()->getEventDispatcher()->handleTouches(static_cast<Code>(code), 1, &id,
                                                                         &point);
    if (static_cast<Code>(code) == Code::BEGAN) down.push_back(id);
    if (static_cast<Code>(code) == Code::ENDED || static_cast<Code>(code) == Code::CANCELLED)
        down.erase(std::remove(down.begin(), down.end(), id), down.end());
}

void RZTouchFixture::run(const std::string& script) {
    std::stringstream steps(script);
    std::string step;
    while (std::getline(steps, step, ';')) {
        // For a blank step the search returns npos and erase clears the whole string, so a
        // trailing semicolon or stray spaces are skipped.
        step.erase(0, step.find_first_not_of(' '));
        if (step.empty()) continue;
        int id = 0, ms = 0;
        float x = 0.f, y = 0.f;
        switch (step[0]) {
            case 'b':
            case 'm':
                // ASSERT_EQ returns from run on a mismatch, so the remaining steps are not played.
                ASSERT_EQ(std::sscanf(step.c_str() + 1, "%d %f %f", &id, &x, &y), 3) << step;
                touch(static_cast<int>(step[0] == 'b' ? Code::BEGAN : Code::MOVED), id, x, y);
                break;
            case 'e':
            case 'c':
                ASSERT_EQ(std::sscanf(step.c_str() + 1, "%d", &id), 1) << step;
                touch(static_cast<int>(step[0] == 'e' ? Code::ENDED : Code::CANCELLED), id, where[id].x,
                      where[id].y);
                break;
            case 'w':
                ASSERT_EQ(std::sscanf(step.c_str() + 1, "%d", &ms), 1) << step;
                // Only time passes here, no frame is run. Widening before the multiplication keeps
                // long waits from overflowing int.
                clock.advanceMicros(static_cast<int64_t>(ms) * 1000);
                break;
            case 'f':
                frame();
                break;
            default:
                FAIL() << "bad step " << step;
        }
    }
}

namespace {
std::string fmt(const Vec2& p) {
    char text[64];
    // %g drops trailing zeros, so a whole position prints as 110,100, the form the expected texts
    // use.
    std::snprintf(text, sizeof text, "%g,%g", p.x, p.y);
    return text;
}
}  // namespace

void RZTouchFixture::logClick(TestRZNode* node) {
    node->setOnClick([this](engine::Node* n, RZTouchEvent*) { record.push_back(n->getName() + ":click"); });
}
void RZTouchFixture::logDoubleClick(TestRZNode* node) {
    node->setOnDoubleClick(
        [this](engine::Node* n, RZTouchEvent*) { record.push_back(n->getName() + ":dbl"); });
}
void RZTouchFixture::logMoving(TestRZNode* node) {
    node->setOnMoving([this](engine::Node* n, RZTouchEvent* e) {
        record.push_back(n->getName() + ":moving " + fmt(e->point));
    });
}
void RZTouchFixture::logMoveEnded(TestRZNode* node) {
    node->setOnMoveEnded(
        [this](engine::Node* n, RZTouchEvent*) { record.push_back(n->getName() + ":moveEnded"); });
}
void RZTouchFixture::logEnded(TestRZNode* node) {
    node->setOnTouchEnded(
        [this](engine::Node* n, RZTouchEvent*) { record.push_back(n->getName() + ":ended"); });
}
void RZTouchFixture::logCancelled(TestRZNode* node) {
    node->setOnTouchCancelled(
        [this](engine::Node* n, RZTouchEvent*) { record.push_back(n->getName() + ":cancelled"); });
}

std::string RZTouchFixture::recorded() const {
    std::string out;
    // The separator depends on out being non-empty, so the text has no leading space.
    for (const std::string& r : record) out += (out.empty() ? "" : " ") + r;
    return out;
}
