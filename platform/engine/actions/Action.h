#pragma once

#include <cstddef>

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. The action manager starts an action on its target
// (`startWithTarget`), steps it once a frame until `isDone`, then stops it (`stop`). Composite
// actions drive their parts through `update` with the part's own progress instead.
//
// `clone` and `reverse` return new autoreleased actions that have not been started; the tag is not
// copied. Classes without their own version log an assertion line and return null.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override;

    virtual Action* clone() const;
    virtual Action* reverse() const;

    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    // Drops the target. The action may be started again later, on any node.
    virtual void stop();
    // One frame of `dt` seconds.
    virtual void step(float dt);
    // Applies progress t (0 at the start, 1 at the end; eases may overshoot).
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    // The node the action was started on; kept after `stop`.
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    // Logs the assertion line of an operation that this class does not provide; returns null.
    static std::nullptr_t unsupported(const char* operation);

    // Changes whenever the action is started or stopped. A composite compares it across a call into
    // a part: a callback inside that part may stop or restart the composite, and the composite must
    // not carry on with stale state.
    unsigned runId() const { return _runId; }

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;

private:
    int _tag = INVALID_TAG;
    unsigned _runId = 0;
};

}  // namespace engine
