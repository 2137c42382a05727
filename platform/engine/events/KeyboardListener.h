#pragma once

#include <functional>

#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListener.h"

namespace engine {

// Every keyboard listener hears every key; none can stop the others.
class KeyboardListener : public EventListener {
public:
    static KeyboardListener* create();

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

    ~KeyboardListener() override;

private:
    KeyboardListener() : EventListener(Type::KEYBOARD) {}
};

}  // namespace engine
