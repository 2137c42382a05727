/*
 * Creates autoreleased keyboard listeners; a caller that keeps one unregistered must retain it.
 */
#include "engine/events/KeyboardListener.h"

namespace engine {

KeyboardListener* KeyboardListener::create() {
    auto* listener = new KeyboardListener();
    listener->autorelease();
    return listener;
}

KeyboardListener::~KeyboardListener() = default;

}  // namespace engine
