#pragma once

#include "engine/base/Ref.h"

namespace engine {

// Base of everything the event dispatcher routes. Events are made by whoever sends them, usually on
// the stack, and live only for the dispatch.
class Event : public Ref {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };

    explicit Event(Type type) : _type(type) {}
    ~Event() override;

    Type getType() const { return _type; }

private:
    Type _type;
};

}  // namespace engine
