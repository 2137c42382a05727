/*
 * Makes autoreleased tasks, so whoever keeps one must retain it.
 */
#include "core/day/EEvent.h"

#include <new>

EEvent* EEvent::create() {
    EEvent* event = new (std::nothrow) EEvent();
    if (event) event->autorelease();
    return event;
}
