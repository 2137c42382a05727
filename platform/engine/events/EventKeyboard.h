#pragma once

#include "engine/events/Event.h"

namespace engine {

// A device key going down or up.
class EventKeyboard : public Event {
public:
    // Only the keys the game reacts to are named; hosts may pass any other value through.
    enum class KeyCode { KEY_NONE = 0, KEY_BACK = 6, KEY_MENU = 18 };

    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), _code(code), _pressed(pressed) {}

    KeyCode getKeyCode() const { return _code; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _code;
    bool _pressed;
};

}  // namespace engine
