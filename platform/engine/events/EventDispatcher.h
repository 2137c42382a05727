#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListener.h"
#include "engine/events/EventTouch.h"
#include "engine/math/Vec2.h"

namespace engine {

class CustomEventListener;
class EventCustom;
class EventListener;
class Node;
class Touch;

// Routes touch, keyboard and custom events to listeners, on the engine thread.
//
// Order. Listeners of one kind are walked in this order: fixed priority below 0, lowest first; then
// scene-graph listeners from the topmost drawn node down, that is the reverse of the draw order
// (the walk of Node::visit, protected children included: children sorted by local z with ties in
// order of arrival, children with z < 0 drawn before their parent; then a stable sort by global z,
// as the renderer does); then fixed priority above 0, lowest first. Equal
// fixed priorities go in the order the listeners were added; so do several listeners of one node.
//
// Touches, one by one, for each touch of the event:
// - began: each one-by-one listener in order is asked; true claims the touch. A claim by a
//   swallowing listener ends the walk for that touch; false or a non-swallowing claim lets the next
//   listener try.
// - moved, ended, cancelled: only the listeners that claimed that touch, in the same order; a
//   swallowing claimer ends the walk. Ended and cancelled end every claim on the touch.
// - A system cancel arrives as cancelled and reaches onTouchCancelled.
// Touches, all at once: after the one-by-one walk of the same event, every all-at-once listener, in
// the same order, gets every touch of the event, claimed and swallowed ones included. These
// listeners cannot swallow.
// The dispatcher does no hit testing; listeners test the touch against their node themselves.
//
// Keyboard: every keyboard listener hears every key event, in the order above; nothing stops the
// walk. Custom events: synchronous, the listeners of that name in the order they were added.
//
// Skipping: disabled listeners; paused ones; scene-graph listeners whose node is not running
// (visibility is not checked). A listener added during a dispatch takes part from the next event;
// one removed during a dispatch is skipped from that moment, and its claims are dropped.
// Destroying a node removes its scene-graph listeners; fixed-priority listeners stay until their
// owner removes them.
class EventDispatcher {
public:
    // Posted by the host when the app returns to the foreground (the GL context may have been lost).
    static const char* const EVENT_COME_TO_FOREGROUND;

    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Scene-graph priority on `node` (priority 0). The listener is not retained by the node.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addSceneGraphListener(EventListener* listener, Node* node) {
        addEventListenerWithSceneGraphPriority(listener, node);
    }
    // `fixedPriority` must not be 0: that value means scene-graph priority.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void addFixedPriorityListener(EventListener* listener, int fixedPriority) {
        addEventListenerWithFixedPriority(listener, fixedPriority);
    }
    // A fixed-priority listener named `name`, priority 1. The returned listener is the handle for
    // removeEventListener; the dispatcher holds it until then.
    CustomEventListener* addCustomEventListener(const std::string& name,
                                                std::function<void(EventCustom*)> callback);

    // Moves a fixed-priority listener; scene-graph listeners and priority 0 are refused.
    void setPriority(EventListener* listener, int fixedPriority);

    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(const std::string& name);
    // Called by Node: paused with the node off stage, resumed on stage, dropped when it is destroyed.
    void pauseEventListenersForTarget(Node* target);
    void resumeEventListenersForTarget(Node* target);
    void removeEventListenersForTarget(Node* target);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

    // Host entry for a batch of touches: `count` touches with their ids and design-space points
    // (y up). The dispatcher keeps one Touch per finger from began to ended or cancelled, so
    // listeners see the same object throughout. Moves and ends of unknown ids are dropped; a began
    // for an id that is still down first cancels the stale touch.
    void handleTouches(EventTouch::EventCode code, int count, const int ids[], const Vec2 points[]);
    // Host entry for a key going down or up.
    void handleKey(EventKeyboard::KeyCode code, bool pressed);

    // What the last touch that began was offered to: each one-by-one listener asked, in the
    // dispatch order (topmost first), as the node it answers for (its scene-graph node, or
    // SingleTouchListener::answersFor; null when a fixed-priority listener names none), and whether
    // it claimed the touch. The walk ends at a swallowing claim. The engine leaves hit testing to
    // the listeners, so this is where a touch there went. Nodes are as they were then: they may
    // have gone since.
    struct Offer {
        int touchId;
        Node* node;
        bool claimed;
    };
    const std::vector<Offer>& getLastBeganOffers() const { return _beganOffers; }

    // Listeners currently registered (removed ones excluded), in order of addition.
    size_t getListenerCount() const { return _listeners.size(); }

private:
    struct Walk;

    void addListener(EventListener* listener, Node* node, int fixedPriority);
    void unregister(EventListener* listener);
    void releaseDeferred();

    // Fills `out` with the registered listeners of `type`, in dispatch order.
    void collect(EventListener::Type type, std::vector<EventListener*>& out);
    static bool usable(const EventListener* listener, std::uint64_t serialLimit);

    void dispatchTouchEvent(EventTouch* event, Walk& walk);
    void dispatchKeyboardEvent(EventKeyboard* event, Walk& walk);
    void dispatchCustom(EventCustom* event, Walk& walk);

    // Numbers the nodes of `node`'s subtree in draw order, and stamps their listeners with it.
    void numberInDrawOrder(Node* node, std::uint64_t& index);

    Touch* findActiveTouch(int id) const;

    // Retained; order of addition.
    std::vector<EventListener*> _listeners;
    std::unordered_map<Node*, std::vector<EventListener*>> _nodeListeners;
    std::uint64_t _nextSerial = 1;

    // Removed while a dispatch was running: released once the outermost dispatch returns.
    int _dispatchDepth = 0;
    std::vector<EventListener*> _deferredRelease;
    // One ordered list per nesting level, kept between dispatches so a dispatch does not allocate.
    std::vector<std::unique_ptr<std::vector<EventListener*>>> _scratch;
    std::vector<Node*> _roots;

    // Fingers down, retained, as the host reported them.
    std::vector<Touch*> _activeTouches;
    // Reused by handleTouches so a drag does not allocate per move.
    std::vector<Touch*> _batch;
    EventTouch _hostEvent;
    // Kept between events, so a touch does not allocate once it has grown.
    std::vector<Offer> _beganOffers;
    bool _inHostBatch = false;
};

}  // namespace engine
