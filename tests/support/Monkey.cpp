/*
 * Plays seeded random taps, drags and back presses on a running game, and fails on logged errors
 * or on a screen that no longer responds. After each action runMonkey steps frames, collects the
 * captured log lines and looks for progress: a touch taken, another running scene or a newly
 * opened screen. When progress stays away too long, it taps the nodes that say they take touches
 * before it reports a soft lock. The environment readers let a run be changed without rebuilding,
 * and give the caller's fallback when their variable is unset or empty.
 */
#include "support/Monkey.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "framework/base/RZBase.h"
#include "framework/utils/RZUtils.h"
#include "support/Probe.h"

namespace testsupport {

using engine::Vec2;

int monkeyTouches(int fallback) {
    const char* text = std::getenv("MIREL_MONKEY_TOUCHES");
    if (!text || !*text) return fallback;
    const int n = std::atoi(text);
    // atoi gives 0 for text that does not start with a number, so "abc", "0" and "-5" all use the
    // fallback.
    return n > 0 ? n : fallback;
}

uint32_t monkeySeed(uint32_t fallback) {
    const char* text = std::getenv("MIREL_MONKEY_SEED");
    if (!text || !*text) return fallback;
    // Zero is a usable seed, so there is no range check as for the number of touches.
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
}

float monkeyBackShare(float fallback) {
    const char* text = std::getenv("MIREL_MONKEY_BACK_SHARE");
    if (!text || !*text) return fallback;
    const float share = std::strtof(text, nullptr);
    // Written as a range that must hold, so NaN fails it as well and gives the fallback.
    return share >= 0.f && share <= 1.f ? share : fallback;
}

bool isErrorLine(int priority, const std::string& message) {
    // The priority alone is enough. Lower priorities are judged by their words, so an info line
    // saying "Cannot open" counts too, and so does a harmless "0 errors" unless the caller allows
    // it.
    if (priority >= static_cast<int>(engine::LogPriority::Error)) return true;
    std::string lower(message);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"error", "failed", "cannot", "missing", "unknown", "invalid"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

namespace {

// Where a child would try when nothing seems to answer: the centres of the framework nodes on stage
// that are enabled, shown, inside the area and take touches.
void collectTakers(engine::Node* node, const engine::Rect& area, std::vector<Vec2>& out) {
    // A hidden node ends the search for its whole subtree. A visible node that is disabled or
    // takes no touches is only left out itself, and its children are still searched.
    if (!node || !node->isVisible()) return;
    RZBase* base = RZBase::convertToRZBase(node);
    if (base && base->isEnabled() && (base->isClickAble() || base->isMoveAble())) {
        const Vec2 at = Driver::pointOf(node);
        if (area.containsPoint(at)) out.push_back(at);
    }
    for (engine::Node* child : node->getChildren()) collectTakers(child, area, out);
}

}  // namespace

::testing::AssertionResult runMonkey(Driver& driver, const MonkeyOptions& options) {
    if (!driver.ready()) return ::testing::AssertionFailure() << "no headless GL";
    // A child's fingers land on the window, nowhere else.
    const engine::Rect window = driver.visibleWindow();
    engine::Rect area = options.area;
    // An area without a size stands for the whole window. Any other is cut to the part that lies
    // in the window.
    if (area.size.width <= 0.f || area.size.height <= 0.f) {
        area = window;
    } else {
        // The overlap runs from the larger of the low edges to the smaller of the high ones. An
        // area from -50 to 200 in a window from 0 to 1000 leaves 0 to 200.
        const float left = std::max(area.getMinX(), window.getMinX());
        const float bottom = std::max(area.getMinY(), window.getMinY());
        const float right = std::min(area.getMaxX(), window.getMaxX());
        const float top = std::min(area.getMaxY(), window.getMaxY());
        if (right <= left || top <= bottom)
            return ::testing::AssertionFailure() << "the monkey's area is outside the visible window";
        area = engine::Rect(left, bottom, right - left, top - bottom);
    }
    // One generator supplies the choice of action, the points, the drag lengths and the shuffle.
    // An extra draw anywhere changes everything after it, so a seed noted earlier would then play
    // a different run.
    std::mt19937 random(options.seed);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    auto somewhere = [&] {
        return Vec2(area.origin.x + unit(random) * area.size.width,
                    area.origin.y + unit(random) * area.size.height);
    };

    engine::LogSink::setCapture(true, false);
    // Throws away what was captured before the run, so that older lines are not blamed on the
    // first action.
    engine::LogSink::takeRecords();
    std::vector<std::string> errors;
    // Takes the waiting records, so each is judged once. A line is excused when it contains one of
    // the allowed texts, and after 20 kept errors further ones are dropped, which bounds the
    // failure message.
    auto collect = [&](int action) {
        for (const engine::LogRecord& record : engine::LogSink::takeRecords()) {
            const bool allowed = std::any_of(
                options.allowed.begin(), options.allowed.end(),
                [&](const std::string& a) { return record.message.find(a) != std::string::npos; });
            if (!allowed && isErrorLine(static_cast<int>(record.priority), record.message) &&
                errors.size() < 20)
                errors.push_back("action " + std::to_string(action) + ": " + record.tag + ": " +
                                 record.message);
        }
    };

    // The soft-lock watch: game time since a touch was last taken or the screen changed.
    uint64_t taken = RZBase::takenTouchCount();
    engine::Scene* shown = engine::Director::getInstance()->getRunningScene();
    // Without the callback the count stays 0 and never counts as progress.
    auto opened = [&options] { return options.screensOpened ? options.screensOpened() : 0; };
    int screens = opened();
    int64_t lastProgress = RZUtils::millisecond();
    std::string softLock;

    for (int i = 0; i < options.actions; ++i) {
        const float pick = unit(random);
        // One draw picks the action by slices. With a back share of 0.1 and a drag share of 0.2, a
        // draw below 0.1 presses back, one from there up to 0.3 drags, and the rest tap.
        if (pick < options.backShare) {
            driver.pressKey(Driver::KeyCode::KEY_BACK);
        } else if (pick < options.backShare + options.dragShare) {
            const Vec2 from = somewhere();
            const Vec2 to = somewhere();
            // The number of moves varies from 2 upwards, so drags differ in speed: a draw of 0.5
            // gives 2 + 6 = 8.
            driver.drag(from, to, 2 + static_cast<int>(unit(random) * 12.f));
        } else {
            driver.tap(somewhere());
        }
        driver.step(options.frameStep);
        // Runs before the log is collected, so whatever it logs is counted under the same action.
        if (options.afterEach) options.afterEach(i);
        collect(i);
        engine::Scene* now = engine::Director::getInstance()->getRunningScene();
        if (RZBase::takenTouchCount() != taken || now != shown || opened() != screens) {
            taken = RZBase::takenTouchCount();
            shown = now;
            screens = opened();
            lastProgress = RZUtils::millisecond();
        } else if (RZUtils::millisecond() - lastProgress > kSoftLockMs) {
            // Random fingers miss small things: before calling it a lock, a tap on each thing that
            // says it answers (a few dozen at most).
            std::vector<Vec2> takers;
            collectTakers(now, area, takers);
            std::shuffle(takers.begin(), takers.end(), random);
            // Cut after the shuffle, so the 40 that remain are a random choice, not the first ones
            // in tree order.
            if (takers.size() > 40) takers.resize(40);
            for (const Vec2& at : takers) {
                driver.tap(at);
                driver.step(options.frameStep);
                // Stops at the first touch taken. It may have changed the screen, and the other
                // points were gathered from the screen before it.
                if (RZBase::takenTouchCount() != taken) break;
            }
            // Errors caused by these extra taps are reported under the action that led to them.
            collect(i);
            if (RZBase::takenTouchCount() != taken) {
                taken = RZBase::takenTouchCount();
                lastProgress = RZUtils::millisecond();
                // The remembered scene and screen count are not refreshed here, so a screen opened
                // by the extra tap is noticed as progress after the next action.
                continue;
            }
            softLock = "soft lock: no touch taken for " + std::to_string(kSoftLockMs / 1000) +
                       " s of game time, up to action " + std::to_string(i) + ", nor by a tap on any of " +
                       std::to_string(takers.size()) + " things that answer; the screen:\n" +
                       describeTree(now, 5);
            break;
        }
    }
    // Reached both after the last action and after a soft lock, so capturing does not carry on
    // into later tests.
    engine::LogSink::setCapture(false);
    if (errors.empty() && softLock.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    if (!softLock.empty()) failure << softLock << " with seed " << options.seed << ". ";
    // Both kinds of failure can appear in one message. Since collecting stops at 20, a count of 20
    // means at least that many.
    failure << errors.size() << " error line(s) with seed " << options.seed << ":";
    for (const std::string& e : errors) failure << "\n  " << e;
    return failure;
}

}  // namespace testsupport
