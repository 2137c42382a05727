/*
 * Keeps the registered listeners and runs each event through them before returning. Host input
 * becomes an event in handleTouches or handleKey, and dispatchEvent gives it a Walk, which lends
 * the nesting level a list for the listeners of that event. Callbacks may add, remove or pause
 * listeners and dispatch again, so usable is asked just before each listener's turn. A removal
 * takes effect at once in _listeners and _nodeListeners, while the release waits for the outermost
 * Walk to end, because lists may still hold the pointer. Touch objects stay in _activeTouches from
 * began until ended or cancelled.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/CustomEventListener.h"
#include "engine/events/EventCustom.h"
#include "engine/events/KeyboardListener.h"
#include "engine/events/MultiTouchListener.h"
#include "engine/events/SingleTouchListener.h"
#include "engine/events/Touch.h"
#include "engine/node/Node.h"

namespace engine {

const char* const EventDispatcher::EVENT_COME_TO_FOREGROUND = "engine_come_to_foreground";

namespace {

Vec2 designToUI(const Vec2& p) {
    return Director::getInstance()->convertToUI(p);
}

bool nodeRunning(const Node* node) {
    return node->isRunning();
}

}  // namespace

// One dispatch in progress: holds the nesting level's ordered list and the serial limit that keeps
// listeners added meanwhile out of this event.
struct EventDispatcher::Walk {
    // With _nextSerial at 8, serials 1 to 7 can take part; a listener added by a callback gets 8
    // and fails the comparison in usable.
    explicit Walk(EventDispatcher& dispatcher) : owner(dispatcher), serialLimit(dispatcher._nextSerial) {
        size_t level = static_cast<size_t>(owner._dispatchDepth);
        // One push is enough because the depth grows by one at a time. The vectors sit behind
        // unique_ptr so that an outer walk's list pointer survives _scratch growing in a nested
        // dispatch.
        if (owner._scratch.size() <= level)
            owner._scratch.push_back(std::make_unique<std::vector<EventListener*>>());
        list = owner._scratch[level].get();
        ++owner._dispatchDepth;
    }
    ~Walk() {
        // The list must be left empty here, since dispatchCustom appends without clearing. It also
        // drops its pointers before the deferred releases can free the listeners.
        list->clear();
        if (--owner._dispatchDepth == 0) owner.releaseDeferred();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    EventDispatcher& owner;
    std::uint64_t serialLimit;
    std::vector<EventListener*>* list = nullptr;
};

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    // Works on a copy because unregister erases from _listeners.
    std::vector<EventListener*> listeners = _listeners;
    for (EventListener* listener : listeners) unregister(listener);
    releaseDeferred();
    for (Touch* touch : _activeTouches) touch->release();
    _activeTouches.clear();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // Without this check the listener would be stored as a fixed one with priority 0, and collect
    // would sort it ahead of the positive priorities.
    if (!node) {
        log("EventDispatcher: scene-graph listener %p added without a node", static_cast<void*>(listener));
        return;
    }
    addListener(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    addListener(listener, nullptr, fixedPriority);
}

CustomEventListener* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> callback) {
    CustomEventListener* listener = CustomEventListener::create(name, std::move(callback));
    // The priority only has to be nonzero to be accepted: dispatchCustom follows the order of
    // addition and does not read it.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addListener(EventListener* listener, Node* node, int fixedPriority) {
    if (!listener) {
        log("EventDispatcher: null listener");
        return;
    }
    if (listener->_registered) {
        log("EventDispatcher: listener %p is already registered", static_cast<void*>(listener));
        return;
    }
    // A listener removed and added again within one dispatch still has its earlier retain waiting
    // in _deferredRelease. This second retain keeps it alive past that release, and the new serial
    // below keeps it out of the walk under way.
    listener->retain();
    listener->_registered = true;
    listener->_paused = false;
    listener->_node = node;
    listener->_fixedPriority = fixedPriority;
    listener->_serial = _nextSerial++;
    _listeners.push_back(listener);
    if (node) _nodeListeners[node].push_back(listener);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || !listener->_registered) {
        log("EventDispatcher: setPriority on a listener that is not registered");
        return;
    }
    if (listener->_node) {
        log("EventDispatcher: setPriority on a scene-graph listener is ignored");
        return;
    }
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    // Takes effect at the next collect; a walk already under way keeps its sorted list.
    listener->_fixedPriority = fixedPriority;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->_registered) return;
    // A listener registered with another dispatcher is not ours to drop.
    if (std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end()) return;
    unregister(listener);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    // Gathered first because unregister erases from _listeners, which would upset the loop over
    // it.
    std::vector<EventListener*> doomed;
    for (EventListener* listener : _listeners) {
        if (listener->_type == EventListener::Type::CUSTOM &&
            static_cast<CustomEventListener*>(listener)->getEventName() == name)
            doomed.push_back(listener);
    }
    for (EventListener* listener : doomed) unregister(listener);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target) {
    auto it = _nodeListeners.find(target);
    if (it == _nodeListeners.end()) return;
    // Marks only the listeners on the target itself; those of its children are filed under their
    // own nodes.
    for (EventListener* listener : it->second) listener->_paused = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* target) {
    auto it = _nodeListeners.find(target);
    if (it == _nodeListeners.end()) return;
    for (EventListener* listener : it->second) listener->_paused = false;
}

void EventDispatcher::removeEventListenersForTarget(Node* target) {
    auto it = _nodeListeners.find(target);
    if (it == _nodeListeners.end()) return;
    // A copy, because unregister erases from this very vector and removes the map entry once it is
    // empty.
    std::vector<EventListener*> doomed = it->second;
    for (EventListener* listener : doomed) unregister(listener);
}

// The listener must belong to this dispatcher: the erase below does not check that the search
// found it. The flag is cleared first, so a second call does nothing and running walks skip the
// listener from now on.
void EventDispatcher::unregister(EventListener* listener) {
    if (!listener->_registered) return;
    listener->_registered = false;
    _listeners.erase(std::find(_listeners.begin(), _listeners.end(), listener));
    if (listener->_node) {
        auto it = _nodeListeners.find(listener->_node);
        if (it != _nodeListeners.end()) {
            auto& list = it->second;
            list.erase(std::find(list.begin(), list.end(), listener));
            if (list.empty()) _nodeListeners.erase(it);
        }
        // The node may be destroyed before a deferred release runs, so the listener must not keep
        // its address.
        listener->_node = nullptr;
    }
    if (listener->_type == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<SingleTouchListener*>(listener)->releaseClaim(nullptr);
    // A walk in progress may still hold the pointer; it skips unregistered listeners.
    if (_dispatchDepth > 0)
        _deferredRelease.push_back(listener);
    else
        listener->release();
}

void EventDispatcher::releaseDeferred() {
    // A release can run a destructor that removes further listeners or dispatches again. Swapping
    // the list out keeps the iteration valid while _deferredRelease changes, and the loop repeats
    // until nothing new has arrived.
    while (!_deferredRelease.empty()) {
        std::vector<EventListener*> pending;
        pending.swap(_deferredRelease);
        for (EventListener* listener : pending) listener->release();
    }
}

bool EventDispatcher::usable(const EventListener* listener, std::uint64_t serialLimit) {
    // The registration test cannot be left to the node test: unregister clears _node, so a removed
    // scene-graph listener would pass the last line as if it had fixed priority.
    if (!listener->_registered || listener->_serial >= serialLimit) return false;
    if (!listener->_enabled || listener->_paused) return false;
    return !listener->_node || nodeRunning(listener->_node);
}

// Order is worked out afresh from the live node tree on each call, so a node that moved or changed
// its z needs no notice to the dispatcher. Nodes that are not running are left out before their
// root is looked up.
void EventDispatcher::collect(EventListener::Type type, std::vector<EventListener*>& out) {
    out.clear();
    _roots.clear();
    for (EventListener* listener : _listeners) {
        if (listener->_type != type) continue;
        if (Node* node = listener->_node) {
            if (!nodeRunning(node)) continue;
            Node* root = node;
            while (root->getParent()) root = root->getParent();
            if (std::find(_roots.begin(), _roots.end(), root) == _roots.end()) _roots.push_back(root);
        }
        out.push_back(listener);
    }
    // Normally one root, the running scene; should there be more, the later one draws on top.
    std::uint64_t index = 0;
    // The index runs on across roots: if the first has 5 nodes, the second starts at 6, so at
    // equal global z its listeners are asked first.
    for (Node* root : _roots) numberInDrawOrder(root, index);

    // Bands put fixed priorities -5 and -1 first, then the scene-graph listeners, then fixed 1 and
    // 3. Priorities are compared only within a band.
    auto band = [](const EventListener* l) { return l->_node ? 1 : (l->_fixedPriority < 0 ? 0 : 2); };
    std::sort(out.begin(), out.end(), [&band](const EventListener* a, const EventListener* b) {
        int ba = band(a), bb = band(b);
        if (ba != bb) return ba < bb;
        if (ba == 1) {
            // Topmost first: the renderer draws by global z, then in visit order.
            if (a->_sortGlobalZ != b->_sortGlobalZ) return a->_sortGlobalZ > b->_sortGlobalZ;
            if (a->_sortDrawIndex != b->_sortDrawIndex) return a->_sortDrawIndex > b->_sortDrawIndex;
        } else if (a->_fixedPriority != b->_fixedPriority) {
            return a->_fixedPriority < b->_fixedPriority;
        }
        // Serials are unique among registered listeners, so no two compare equal and std::sort,
        // which is not stable, still gives one definite order.
        return a->_serial < b->_serial;
    });
}

// The index is passed by reference and counts every node, with or without listeners. A parent with
// children at local z -1 and 2 yields 1 for the first child, 2 for itself and 3 for the second, so
// touches are offered to 3, 2, then 1.
void EventDispatcher::numberInDrawOrder(Node* node, std::uint64_t& index) {
    // The same walk as Node::visit, without skipping hidden nodes: visibility does not take touches
    // away.
    node->sortAllProtectedChildren();
    node->sortAllChildren();
    const std::vector<Node*>& guarded = node->getProtectedChildren();
    const std::vector<Node*>& children = node->getChildren();
    size_t p = 0, c = 0;
    // Relies on the sorting just done: the scan stops at the first child whose local z is not
    // negative, and the loops after the node carry on from p and c.
    for (; p < guarded.size() && guarded[p]->getLocalZOrder() < 0; ++p) numberInDrawOrder(guarded[p], index);
    for (; c < children.size() && children[c]->getLocalZOrder() < 0; ++c)
        numberInDrawOrder(children[c], index);
    ++index;
    auto it = _nodeListeners.find(node);
    if (it != _nodeListeners.end()) {
        // Every listener of the node gets the same index and global z, which leaves their order to
        // the serial.
        for (EventListener* listener : it->second) {
            listener->_sortDrawIndex = index;
            listener->_sortGlobalZ = node->getGlobalZOrder();
        }
    }
    for (; p < guarded.size(); ++p) numberInDrawOrder(guarded[p], index);
    for (; c < children.size(); ++c) numberInDrawOrder(children[c], index);
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) return;
    // Has to live until the handlers return, as they iterate its list and its destructor starts
    // the deferred releases.
    Walk walk(*this);
    // The type tag alone decides the cast, so an event tagged TOUCH must really be an EventTouch,
    // and likewise for the others.
    switch (event->getType()) {
        case Event::Type::TOUCH:
            dispatchTouchEvent(static_cast<EventTouch*>(event), walk);
            break;
        case Event::Type::KEYBOARD:
            dispatchKeyboardEvent(static_cast<EventKeyboard*>(event), walk);
            break;
        case Event::Type::CUSTOM:
            dispatchCustom(static_cast<EventCustom*>(event), walk);
            break;
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    EventCustom event(name);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event, Walk& walk) {
    using Code = EventTouch::EventCode;
    const Code code = event->getEventCode();
    const bool ending = code == Code::ENDED || code == Code::CANCELLED;
    std::vector<EventListener*>& list = *walk.list;

    collect(EventListener::Type::TOUCH_ONE_BY_ONE, list);
    // Cleared once per event, not per touch: two fingers beginning in one batch leave the offers
    // of both, told apart by touchId.
    if (code == Code::BEGAN) _beganOffers.clear();
    for (Touch* touch : event->getTouches()) {
        if (!touch) continue;
        for (EventListener* l : list) {
            if (!usable(l, walk.serialLimit)) continue;
            auto* listener = static_cast<SingleTouchListener*>(l);
            if (code == Code::BEGAN) {
                // With no onTouchBegan there is no claim, so the listener gets no later phase of
                // this touch either, and no offer is recorded.
                if (!listener->onTouchBegan) continue;
                // Read before the callback, which may unregister the listener and so detach it
                // from its node.
                Node* answering = listener->answersFor ? listener->answersFor : listener->getAssociatedNode();
                bool claimed = listener->onTouchBegan(touch, event);
                _beganOffers.push_back({touch->getID(), answering, claimed && listener->_registered});
                // A listener that removed itself while answering does not keep the touch.
                if (!claimed || !listener->_registered) continue;
                listener->claim(touch);
                if (listener->_swallowTouches) break;
                continue;
            }
            if (!listener->hasClaimed(touch)) continue;
            const auto& handler = code == Code::MOVED   ? listener->onTouchMoved
                                  : code == Code::ENDED ? listener->onTouchEnded
                                                        : listener->onTouchCancelled;
            // The handler is a reference into the listener. If the listener removes itself during
            // the call, the deferred release keeps that function alive until the call is over.
            if (handler) handler(touch, event);
            // A claimer further down can exist, for example when nodes were reordered after the
            // touch began; it does not hear this event.
            if (listener->_registered && listener->_swallowTouches) break;
        }
        if (ending) {
            // Goes through _listeners rather than the sorted list, since a claimer may have been
            // passed over: disabled, paused, off stage, or below a swallowing one. Its claim must
            // not outlast the touch.
            for (EventListener* l : _listeners) {
                if (l->_type == EventListener::Type::TOUCH_ONE_BY_ONE)
                    static_cast<SingleTouchListener*>(l)->releaseClaim(touch);
            }
        }
    }

    const std::vector<Touch*>& touches = event->getTouches();
    if (touches.empty()) return;
    // Collected again because the callbacks above may have changed listeners or nodes. A listener
    // they added can appear in this list, but the serial limit still keeps it out.
    collect(EventListener::Type::TOUCH_ALL_AT_ONCE, list);
    for (EventListener* l : list) {
        if (!usable(l, walk.serialLimit)) continue;
        auto* listener = static_cast<MultiTouchListener*>(l);
        const auto& handler = code == Code::BEGAN   ? listener->onTouchesBegan
                              : code == Code::MOVED ? listener->onTouchesMoved
                              : code == Code::ENDED ? listener->onTouchesEnded
                                                    : listener->onTouchesCancelled;
        if (handler) handler(touches, event);
    }
}

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard* event, Walk& walk) {
    std::vector<EventListener*>& list = *walk.list;
    collect(EventListener::Type::KEYBOARD, list);
    for (EventListener* l : list) {
        if (!usable(l, walk.serialLimit)) continue;
        auto* listener = static_cast<KeyboardListener*>(l);
        const auto& handler = event->isPressed() ? listener->onKeyPressed : listener->onKeyReleased;
        if (handler) handler(event->getKeyCode(), event);
    }
}

void EventDispatcher::dispatchCustom(EventCustom* event, Walk& walk) {
    std::vector<EventListener*>& list = *walk.list;
    // Matches are copied out before the first callback, as callbacks may change _listeners. No
    // sorting follows, so order of addition stands.
    for (EventListener* listener : _listeners) {
        if (listener->_type == EventListener::Type::CUSTOM &&
            static_cast<CustomEventListener*>(listener)->getEventName() == event->getEventName())
            list.push_back(listener);
    }
    for (EventListener* l : list) {
        // The node test applies here too: a custom listener attached to a node that is not running
        // hears nothing.
        if (!usable(l, walk.serialLimit)) continue;
        auto* listener = static_cast<CustomEventListener*>(l);
        if (listener->onEvent) listener->onEvent(event);
    }
}

Touch* EventDispatcher::findActiveTouch(int id) const {
    for (Touch* touch : _activeTouches)
        if (touch->getID() == id) return touch;
    return nullptr;
}

// Runs in steps: cancel stale touches, build the batch, dispatch it, then forget the fingers that
// ended. Ended touches stay in _activeTouches during the dispatch, so a nested batch from a
// listener can still find them.
void EventDispatcher::handleTouches(EventTouch::EventCode code, int count, const int ids[],
                                    const Vec2 points[]) {
    using Code = EventTouch::EventCode;
    if (count <= 0) return;
    if (!ids || !points) {
        log("EventDispatcher: touch batch of %d without ids or points", count);
        return;
    }

    if (code == Code::BEGAN) {
        // A finger reported down twice lost its end somewhere; end the old touch properly so its
        // claimers are not left holding it forever.
        std::vector<Touch*> stale;
        for (int i = 0; i < count; ++i) {
            Touch* old = findActiveTouch(ids[i]);
            // An id listed twice must put its old touch here only once.
            if (old && std::find(stale.begin(), stale.end(), old) == stale.end()) stale.push_back(old);
        }
        if (!stale.empty()) {
            log("EventDispatcher: touch began again while down; cancelling the old one");
            EventTouch cancel(Code::CANCELLED, stale);
            dispatchEvent(&cancel);
            for (Touch* touch : stale) {
                auto it = std::find(_activeTouches.begin(), _activeTouches.end(), touch);
                if (it != _activeTouches.end()) _activeTouches.erase(it);
                touch->release();
            }
        }
    }

    std::vector<Touch*> local;
    // The member batch and _hostEvent belong to the outermost call. A listener that calls back in
    // gets a local batch and event, since reusing the members would overwrite the touches still
    // being dispatched.
    std::vector<Touch*>& batch = _inHostBatch ? local : _batch;
    batch.clear();
    for (int i = 0; i < count; ++i) {
        const int id = ids[i];
        bool duplicate = false;
        for (Touch* touch : batch) duplicate = duplicate || touch->getID() == id;
        // The first entry for an id wins: ids 4, 7, 4 give two touches, and the third point is
        // ignored.
        if (duplicate) continue;
        const Vec2 ui = designToUI(points[i]);
        Touch* touch = nullptr;
        if (code == Code::BEGAN) {
            touch = new Touch();
            // The list takes over the reference from new, so there is no retain here.
            _activeTouches.push_back(touch);
        } else {
            touch = findActiveTouch(id);
            if (!touch) continue;
        }
        touch->setTouchInfo(id, ui.x, ui.y);
        batch.push_back(touch);
    }
    // Happens, for instance, when a move names only fingers that are not down.
    if (batch.empty()) return;

    // A listener may end these touches through a nested batch; keep them alive for this one.
    for (Touch* touch : batch) touch->retain();
    if (_inHostBatch) {
        EventTouch event(code, batch);
        dispatchEvent(&event);
    } else {
        _inHostBatch = true;
        _hostEvent.setEventCode(code);
        _hostEvent.setTouches(batch);
        dispatchEvent(&_hostEvent);
        // Emptied before the releases below, so the event kept between batches does not point at
        // touches that are gone.
        _hostEvent.setTouches({});
        _inHostBatch = false;
    }

    if (code == Code::ENDED || code == Code::CANCELLED) {
        for (Touch* touch : batch) {
            auto it = std::find(_activeTouches.begin(), _activeTouches.end(), touch);
            if (it == _activeTouches.end()) continue;  // already ended by a nested batch
            _activeTouches.erase(it);
            touch->release();
        }
    }
    // Pairs with the retain before the dispatch. For an ended touch held only by the dispatcher,
    // the count goes from 1 to 2, back to 1 when it leaves _activeTouches, and to 0 here.
    for (Touch* touch : batch) touch->release();
}

// No key state is kept, so a key reported down twice is dispatched as two presses.
void EventDispatcher::handleKey(EventKeyboard::KeyCode code, bool pressed) {
    EventKeyboard event(code, pressed);
    dispatchEvent(&event);
}

}  // namespace engine
