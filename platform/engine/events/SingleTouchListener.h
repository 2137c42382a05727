#pragma once

#include <functional>
#include <vector>

#include "engine/events/EventListener.h"

namespace engine {

class Event;
class Touch;

// Sees touches one at a time. Answering true from onTouchBegan claims the touch: its later moves
// and its end reach this listener. A swallowing listener keeps a touch it claims from the listeners
// after it.
class SingleTouchListener : public EventListener {
public:
    static SingleTouchListener* create();

    // Takes effect at once, also for touches already claimed.
    void setSwallowTouches(bool swallow) { _swallowTouches = swallow; }
    bool isSwallowTouches() const { return _swallowTouches; }

    // Whether this listener holds a claim on `touch`.
    bool hasClaimed(const Touch* touch) const;

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // The node it answers for, when that is not its scene-graph node (a fixed-priority owner);
    // what EventDispatcher::getLastBeganOffers names it by.
    Node* answersFor = nullptr;

    ~SingleTouchListener() override;

private:
    friend class EventDispatcher;

    SingleTouchListener() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    void claim(Touch* touch);
    // Drops the claim on `touch`, or every claim when it is null.
    void releaseClaim(const Touch* touch);

    bool _swallowTouches = false;
    // Retained, so a claim never outlives the touch it names.
    std::vector<Touch*> _claimed;
};

}  // namespace engine
