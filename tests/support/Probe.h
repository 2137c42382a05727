#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "support/Driver.h"

namespace engine {
class Node;
}

namespace testsupport {

// What a player would see of a node, read without pixels.

// The node's content rectangle in world space (the box round its four transformed corners).
engine::Rect worldRect(const engine::Node* node);
// Whether `inner` lies within `outer`, give or take half a pixel of rounding (a node wholly in the
// window: `liesWithin(driver.visibleWindow(), worldRect(node))`).
bool liesWithin(const engine::Rect& outer, const engine::Rect& inner);
// Visible itself and through every ancestor, and on the running scene: what a player can see.
bool isShown(const engine::Node* node);
// The opacity the node is drawn with (its own times its ancestors' where they cascade).
int opacityOf(const engine::Node* node);
// Names of what animates the node now: for a skeleton the animation of every track that has one
// (track order), for a layout the named range its running timeline plays ("" for a whole-timeline
// play). Empty when nothing runs.
std::vector<std::string> runningAnimations(const engine::Node* node);
bool isPlaying(const engine::Node* node, const std::string& animation);

// One line for failure messages: name, type, shown or not, opacity, world rectangle, animations.
std::string describe(const engine::Node* node);
// The tree below `node`, one line per node, indented; `depth` levels (0 is the node alone).
std::string describeTree(const engine::Node* node, int depth = 3);

// A node at `path` below `from` (see Driver::find), of type T. Fails the test, naming what was
// found instead, when nothing is there or it is of another type.
template <class T = engine::Node>
T* findIn(engine::Node* from, const std::string& path) {
    engine::Node* node = Driver::find(from, path);
    if (!node) {
        ADD_FAILURE() << "no node at \"" << path << "\" under " << describe(from);
        return nullptr;
    }
    T* typed = dynamic_cast<T*>(node);
    if (!typed)
        ADD_FAILURE() << "the node at \"" << path << "\" is not of the asked type: " << describe(node);
    return typed;
}

// A slot's middle in world space: the centre of its bounding-box polygon when it shows one, else
// its bone's position. False when the node is not a skeleton or has no such slot.
bool slotWorldCentre(const engine::Node* skeleton, const std::string& slot, engine::Vec2& out);

}  // namespace testsupport
