#pragma once

namespace engine {

class EventListener;
class Event;
class Node;

// Routes touch, keyboard and custom events to listeners. The routing rules are stated in full here
// once the dispatcher is built.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void removeEventListener(EventListener* listener);
    // Called by Node: paused with the node off stage, resumed on stage, dropped when it is destroyed.
    void pauseEventListenersForTarget(Node* target);
    void resumeEventListenersForTarget(Node* target);
    void removeEventListenersForTarget(Node* target);

    void dispatchEvent(Event* event);
};

}  // namespace engine
