#pragma once

#include <vector>

#include "core/scenes/PLoader.h"

namespace engine {
class Node;
}

// How every screen is made by the scene change, the same for all of them: construct, keep the
// caller's data, autorelease (the running scene will own it), init (its result ignored: a screen
// whose set-up failed is still shown, empty), and hand it over.
template <class Screen>
engine::Node* createScreenNode(void* data) {
    auto* screen = new Screen();
    screen->setSceneData(data);
    screen->autorelease();
    screen->init();
    return screen;
}

namespace ScreenRegistry {

// The layout files a screen queues on the preloader when a change to it starts, in order; empty
// for a number that has none.
const std::vector<const char*>& layoutsOf(GameNumber number);
// Queues those layouts (no user data, no completion callback): images, nested layouts and
// skeletons come with them.
void preloadLayouts(GameNumber number);
// The numbers that have an entry in this process, in order.
std::vector<GameNumber> registeredNumbers();

}  // namespace ScreenRegistry

// A repair game's (or the dress-up room's) two entry functions under the names the registry looks
// for. One line in the game's own source: MIREL_SCREEN_ENTRY(P001).
#define MIREL_SCREEN_ENTRY(Class)                       \
    engine::Node* Class##_createSceneNode(void* data) { \
        return createScreenNode<Class>(data);           \
    }                                                   \
    void Class##_asyncLoadSceneResource() {             \
        Class::asyncLoadSceneResource();                \
    }
