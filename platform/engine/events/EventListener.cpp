/*
 * Gives the listener base's virtual destructor its one out-of-line definition.
 */
#include "engine/events/EventListener.h"

namespace engine {

EventListener::~EventListener() = default;

}  // namespace engine
