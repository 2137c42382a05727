#pragma once

#include <functional>
#include <vector>

#include "engine/events/EventListener.h"

namespace engine {

class Event;
class Touch;

// Sees every touch of every touch event, after the one-by-one listeners, whether they claimed or
// swallowed it. It cannot claim or swallow.
class MultiTouchListener : public EventListener {
public:
    static MultiTouchListener* create();

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

    ~MultiTouchListener() override;

private:
    MultiTouchListener() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}
};

}  // namespace engine
