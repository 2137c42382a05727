#pragma once

#include <string>

#include "skeleton/EventData.h"

// One key of an event timeline: the event and the values it carries at that key.
struct spEvent {
    const spEventData* data = nullptr;
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;
};
