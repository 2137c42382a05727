/*
 * Ties an event name, fixed at construction, to a public callback that may be replaced or left
 * empty; the dispatcher matches the name and then calls the callback.
 */
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/events/EventListener.h"

namespace engine {

class EventCustom;

// Hears the custom events of one name.
class CustomEventListener : public EventListener {
public:
    static CustomEventListener* create(const std::string& eventName,
                                       std::function<void(EventCustom*)> callback);

    const std::string& getEventName() const { return _eventName; }

    std::function<void(EventCustom*)> onEvent;

    ~CustomEventListener() override;

private:
    // Private, so that instances come from create, already autoreleased.
    CustomEventListener(const std::string& eventName, std::function<void(EventCustom*)> callback)
        : EventListener(Type::CUSTOM), onEvent(std::move(callback)), _eventName(eventName) {}

    std::string _eventName;
};

}  // namespace engine
