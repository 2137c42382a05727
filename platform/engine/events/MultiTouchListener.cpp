/*
 * Creates autoreleased listeners for whole touch batches, which live on only while something
 * retains them.
 */
#include "engine/events/MultiTouchListener.h"

namespace engine {

MultiTouchListener* MultiTouchListener::create() {
    auto* listener = new MultiTouchListener();
    listener->autorelease();
    return listener;
}

MultiTouchListener::~MultiTouchListener() = default;

}  // namespace engine
