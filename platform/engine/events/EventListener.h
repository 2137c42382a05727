#pragma once

#include <cstdint>

#include "engine/base/Ref.h"

namespace engine {

class Node;

// What every listener shares. A listener is registered with one dispatcher at a time, either with a
// fixed priority (never 0) or with scene-graph priority on a node (priority 0, ordered by where the
// node is drawn). The dispatcher holds a reference while it is registered.
class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };

    ~EventListener() override;

    Type getType() const { return _type; }

    // A disabled listener is skipped but keeps its place and its claims.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // Set while the node of a scene-graph listener is off stage.
    bool isPaused() const { return _paused; }
    bool isRegistered() const { return _registered; }
    // The node of a scene-graph listener; null for fixed priority.
    Node* getAssociatedNode() const { return _node; }
    // 0 for a scene-graph listener.
    int getFixedPriority() const { return _fixedPriority; }

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    friend class EventDispatcher;

    Type _type;
    bool _enabled = true;
    bool _paused = false;
    bool _registered = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    // Registration order; also tells the listeners that joined during a dispatch.
    std::uint64_t _serial = 0;
    // Filled by the dispatcher while it orders scene-graph listeners.
    float _sortGlobalZ = 0.f;
    std::uint64_t _sortDrawIndex = 0;
};

}  // namespace engine
