/*
 * Creates one-by-one touch listeners and keeps the list of touches each has claimed, holding one
 * reference per touch from claim to release.
 */
#include "engine/events/SingleTouchListener.h"

#include <algorithm>

#include "engine/events/Touch.h"

namespace engine {

SingleTouchListener* SingleTouchListener::create() {
    auto* listener = new SingleTouchListener();
    listener->autorelease();
    return listener;
}

SingleTouchListener::~SingleTouchListener() {
    releaseClaim(nullptr);
}

bool SingleTouchListener::hasClaimed(const Touch* touch) const {
    return std::find(_claimed.begin(), _claimed.end(), touch) != _claimed.end();
}

void SingleTouchListener::claim(Touch* touch) {
    // A second entry would add a reference that releasing by touch drops only once.
    if (hasClaimed(touch)) return;
    touch->retain();
    _claimed.push_back(touch);
}

void SingleTouchListener::releaseClaim(const Touch* touch) {
    if (!touch) {
        std::vector<Touch*> claimed;
        // The list is emptied before the releases, so no claim is still listed once its reference
        // is gone.
        claimed.swap(_claimed);
        for (Touch* t : claimed) t->release();
        return;
    }
    auto it = std::find(_claimed.begin(), _claimed.end(), touch);
    if (it == _claimed.end()) return;
    Touch* t = *it;
    _claimed.erase(it);
    t->release();
}

}  // namespace engine
