// Costs of the framework's nodes on the headless host:
//   - the frame time of 1,000 RZSprite nodes that keep moving and scaling away from their saved
//     position and scale and being restored to them by timed actions (the way screens stage parts);
//   - dispatching one touch (down and up) through 500 clickable framework nodes, to a point on no
//     node (every listener tests it) and to the node that is tested last.
//
//   framework_bench [--sprites N] [--touchNodes N] [--frames F] [--touches T]
//
// Frame figures are the director's whole frame (input, scheduler, actions, visit, render) with
// glFinish, as thread CPU time and as wall time; the fastest frame is printed too, since other
// work on a shared machine disturbs the averages.

#include <GLES2/gl2.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventTouch.h"
#include "engine/node/Scene.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "framework/sprites/RZSprite.h"
#include "support/Headless.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

double seconds(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

Texture2D* solidTexture() {
    std::vector<uint8_t> px(16 * 16 * 4, 200);
    Image image;
    image.initWithRawData(px.data(), px.size(), 16, 16, 8, true);
    auto* texture = new Texture2D();
    texture->initWithImage(&image);
    texture->autorelease();
    return texture;
}

Scene* freshScene() {
    Director* director = Director::getInstance();
    director->resetForTests();
    testsupport::useDirectorFrames();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    return scene;
}

void frameBench(int sprites, int frames) {
    Scene* scene = freshScene();
    Texture2D* texture = solidTexture();
    for (int i = 0; i < sprites; ++i) {
        RZSprite* sprite = RZSprite::createWithTexture(texture, "bench");
        sprite->setPosition(20.f + static_cast<float>(i % 40) * 33.f,
                            20.f + static_cast<float>(i / 40) * 29.f);
        scene->addChild(sprite);
        sprite->saveCurrentProperties();
        // Phases spread so the restores do not all fall on one frame.
        const float offset = static_cast<float>(i % 16) * 0.05f;
        sprite->runAction(RepeatForever::create(
            Sequence::create(DelayTime::create(offset), MoveBy::create(0.3f, Vec2(10.f, 5.f)),
                             ScaleTo::create(0.2f, 1.3f), CallFunc::create([sprite] {
                                 sprite->restoreSavedPosition(0.2f);
                                 sprite->restoreSavedScale(0.2f);
                                 sprite->restoreSavedOpacity(0.f);
                             }),
                             DelayTime::create(0.8f - offset))));
    }
    Director* director = Director::getInstance();
    for (int i = 0; i < 30; ++i) director->mainLoop(kFrame);  // warm up: pool, sorting, first steps
    glFinish();

    double cpu = 0.0, wall = 0.0, fastest = 1e9;
    for (int i = 0; i < frames; ++i) {
        const double c0 = seconds(CLOCK_THREAD_CPUTIME_ID), w0 = seconds(CLOCK_MONOTONIC);
        director->mainLoop(kFrame);
        glFinish();
        const double c1 = seconds(CLOCK_THREAD_CPUTIME_ID), w1 = seconds(CLOCK_MONOTONIC);
        cpu += c1 - c0;
        wall += w1 - w0;
        if (w1 - w0 < fastest) fastest = w1 - w0;
    }
    std::printf("framework frame bench: %d RZSprite nodes restoring saved position and scale, %d frames\n",
                sprites, frames);
    std::printf("  frame, this thread's CPU  %8.3f ms\n", cpu * 1e3 / frames);
    std::printf("  frame, wall (with GL)     %8.3f ms\n", wall * 1e3 / frames);
    std::printf("  fastest frame, wall       %8.3f ms\n", fastest * 1e3);
}

void touchBench(int nodes, int touches) {
    Scene* scene = freshScene();
    Texture2D* texture = solidTexture();
    int clicks = 0;
    RZSprite* first = nullptr;
    for (int i = 0; i < nodes; ++i) {
        RZSprite* sprite = RZSprite::createWithTexture(texture, "bench");
        sprite->setPosition(20.f + static_cast<float>(i % 40) * 33.f,
                            20.f + static_cast<float>(i / 40) * 29.f);
        sprite->setOnClick([&clicks](Node*, RZTouchEvent*) { ++clicks; });
        scene->addChild(sprite);
        if (!first) first = sprite;
    }
    Director* director = Director::getInstance();
    director->mainLoop(kFrame);  // sorted and drawn once, so hit tests see world transforms
    EventDispatcher* dispatcher = director->getEventDispatcher();

    struct Target {
        const char* what;
        Vec2 point;
    };
    // The first child is drawn first, so the dispatcher reaches its listener last.
    const Target targets[] = {{"a point on no node", Vec2(1350.f, 760.f)},
                              {"the node tested last", first->getPosition()}};
    std::printf(
        "framework touch bench: one touch down and up through %d clickable RZSprite nodes, %d touches\n",
        nodes, touches);
    for (const Target& t : targets) {
        clicks = 0;
        int id = 0;
        const double c0 = seconds(CLOCK_THREAD_CPUTIME_ID);
        for (int i = 0; i < touches; ++i) {
            dispatcher->handleTouches(EventTouch::EventCode::BEGAN, 1, &id, &t.point);
            dispatcher->handleTouches(EventTouch::EventCode::ENDED, 1, &id, &t.point);
        }
        const double c1 = seconds(CLOCK_THREAD_CPUTIME_ID);
        std::printf("  %-22s %8.2f us per touch  (%d clicks)\n", t.what, (c1 - c0) * 1e6 / touches, clicks);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int sprites = 1000, touchNodes = 500, frames = 300, touches = 2000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--sprites"))
            sprites = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--touchNodes"))
            touchNodes = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--frames"))
            frames = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--touches"))
            touches = std::atoi(argv[i + 1]);
    }
    if (sprites <= 0 || touchNodes <= 0 || frames <= 0 || touches <= 0) {
        std::fprintf(stderr, "usage: %s [--sprites N] [--touchNodes N] [--frames F] [--touches T]\n",
                     argv[0]);
        return 2;
    }
    if (!testsupport::host()) {
        std::fprintf(stderr, "framework_bench: no headless GL\n");
        return 1;
    }
    frameBench(sprites, frames);
    touchBench(touchNodes, touches);
    Director::getInstance()->resetForTests();
    return 0;
}
