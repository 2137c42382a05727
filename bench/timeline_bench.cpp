// One frame of a layout timeline on a busy screen: N nodes, each with tweened position, scale,
// opacity and colour timelines of several key frames plus a visibility timeline, played as a loop
// at 1/60 s. Each iteration is one step of the whole timeline.
#include <benchmark/benchmark.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/node/Node.h"
#include "timeline/ActionTimeline.h"
#include "timeline/AlphaFrame.h"
#include "timeline/ColorFrame.h"
#include "timeline/PositionFrame.h"
#include "timeline/ScaleFrame.h"
#include "timeline/Timeline.h"
#include "timeline/VisibleFrame.h"

namespace {

using namespace timeline;

constexpr int kKeyFrames = 8;
constexpr int kSpan = 15;

// Builds one timeline for the node: make(k) supplies the typed frame with its value, and the index
// and tween type are set here, so all tracks share the same key positions: 0, 15, 30 up to 105.
// The tween types cycle through 0 to 3.
template <typename Make>
Timeline* track(engine::Node* node, Make make) {
    Timeline* t = Timeline::create();
    for (int k = 0; k < kKeyFrames; ++k) {
        Frame* f = make(k);
        f->setFrameIndex(k * kSpan);
        f->setTweenType(k % 4);
        t->addFrame(f);
    }
    t->setNode(node);
    return t;
}

void BM_TimelineStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Node* root = engine::Node::create();
    // Retained before the pool is cleared below; the matching release comes after the loop.
    root->retain();
    ActionTimeline* action = ActionTimeline::create();
    action->retain();
    // 15 * 7 = 105, the index of the last key frame.
    action->setDuration(kSpan * (kKeyFrames - 1));
    for (int i = 0; i < count; ++i) {
        engine::Node* node = engine::Node::create();
        root->addChild(node);
        action->addTimeline(track(node, [](int k) {
            auto* f = PositionFrame::create();
            f->setPosition(engine::Vec2(10.f * k, 5.f * (k % 3)));
            return f;
        }));
        action->addTimeline(track(node, [](int k) {
            auto* f = ScaleFrame::create();
            f->setScale(1.f + 0.1f * (k % 2));
            return f;
        }));
        action->addTimeline(track(node, [](int k) {
            auto* f = AlphaFrame::create();
            // Runs from 255 down to 255 - 140 = 115, so the cast never wraps.
            f->setAlpha(static_cast<uint8_t>(255 - 20 * k));
            return f;
        }));
        action->addTimeline(track(node, [](int k) {
            auto* f = ColorFrame::create();
            f->setColor(engine::Color3B(255, static_cast<uint8_t>(30 * k), 0));
            return f;
        }));
        action->addTimeline(track(node, [](int k) {
            auto* f = VisibleFrame::create();
            f->setVisible(k % 2 == 0);
            // Visibility is on or off, with no values between two keys to tween through.
            f->setTween(false);
            return f;
        }));
    }
    // Empties the pool of what the setup left in it, outside the timed loop. It must follow the
    // retains and the addChild and addTimeline calls.
    engine::AutoreleasePool::getInstance()->clear();
    // Looping keeps the timeline playing however many iterations the library picks.
    action->gotoFrameAndPlay(0, true);
    for (auto _ : state) action->step(1.f / 60.f);
    // An item is one timeline stepped once: 20 nodes with 5 timelines each make 100 items an
    // iteration.
    state.SetItemsProcessed(state.iterations() * count * 5);
    action->release();
    root->release();
}
BENCHMARK(BM_TimelineStep)->Arg(20)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
