/*
 * Makes custom-event listeners and hands them out autoreleased, so one lasts only if somebody
 * retains it, as registering with the dispatcher does.
 */
#include "engine/events/CustomEventListener.h"

namespace engine {

CustomEventListener* CustomEventListener::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    auto* listener = new CustomEventListener(eventName, std::move(callback));
    listener->autorelease();
    return listener;
}

CustomEventListener::~CustomEventListener() = default;

}  // namespace engine
