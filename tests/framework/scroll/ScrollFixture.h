#pragma once

#include <gtest/gtest.h>

#include "engine/node/Scene.h"
#include "framework/layers/RZLayer.h"
#include "framework/scroll/RZHScrollLayer.h"
#include "framework/scroll/RZVScrollLayer.h"
#include "support/Driver.h"

// A list the way a layout builds one: entries of `entry` points along the axis, edge to edge, in
// a window of `window` points whose lower-left corner is at (100, 100) of the scene. Horizontal
// lists are 200 high, vertical ones 200 wide; vertical entries run down from the top.
//
// With ten entries of 100 in a 400 window the list is 1000 long (three pages): a horizontal list
// scrolls x between -500 and 100, a vertical one y between 100 and 700.
class ScrollFixture : public ::testing::Test {
protected:
    static constexpr float kFirst = 100.f;

    void SetUp() override {
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
    }

    RZScrollLayer* makeList(bool horizontal, int count = 10, float entry = 100.f, float window = 400.f) {
        RZScrollLayer* list = horizontal ? static_cast<RZScrollLayer*>(RZHScrollLayer::create())
                                         : static_cast<RZScrollLayer*>(RZVScrollLayer::create());
        list->setName("list");
        list->setContentSize(horizontal ? engine::Size(window, 200.f) : engine::Size(200.f, window));
        list->setPosition(kFirst, kFirst);
        for (int i = 0; i < count; ++i) {
            RZLayer* cell = RZLayer::create();
            cell->setName("cell" + std::to_string(i));
            if (horizontal) {
                cell->setContentSize(engine::Size(entry, 200.f));
                cell->setPosition(static_cast<float>(i) * entry, 0.f);
            } else {
                cell->setContentSize(engine::Size(200.f, entry));
                cell->setPosition(0.f, window - static_cast<float>(i + 1) * entry);
            }
            list->addChild(cell);
        }
        list->initWithSubNodes(true);
        return list;
    }

    // Puts the list on stage (which shows its first page).
    RZScrollLayer* stage(RZScrollLayer* list) {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(list);
        driver.run(scene);
        return list;
    }

    static float along(RZScrollLayer* list) {
        return list->isHScrollbox() ? list->getPositionX() : list->getPositionY();
    }
    static engine::Vec2 axis(bool horizontal, float d) {
        return horizontal ? engine::Vec2(d, 0.f) : engine::Vec2(0.f, d);
    }
    // A point inside the window.
    static engine::Vec2 inside(RZScrollLayer* list) {
        const engine::Rect& r = list->getScrollRect();
        return engine::Vec2(r.getMidX(), r.getMidY());
    }

    testsupport::Driver driver;
};
