#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

// Steps every running action once a frame; removes an action once it is done. Actions of paused
// targets do not step. Engine thread only.
//
// Targets are not owned: a node removes its actions when it is destroyed. While a target's actions
// step, the manager holds a reference to the target and to the stepping action, so a callback that
// removes the node or stops its actions cannot destroy either in mid-step.
//
// Anything may change during `update`: actions added during the pass (to any target) get their first
// step in the same pass, after the target's earlier actions; removed actions are stopped at once and
// step no more; done actions are stopped and removed right after their step. Removing an action
// always calls its `stop`.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    // Retains the action and starts it on the target. `paused` is true for targets that are not
    // running; it applies when the target has no actions yet, later pauses follow pauseTarget and
    // resumeTarget. An action already running on the target is not added twice.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // The first action with the tag; INVALID_TAG matches nothing.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // Null when the target runs no action with the tag.
    Action* getActionByTag(int tag, const Node* target) const;
    int getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;
        // Removed actions leave a null slot while a pass runs; slots are compacted after it.
        std::vector<Action*> actions;
        bool paused = false;
        // All actions removed during a pass; the target may be gone, so it is not touched again.
        bool dead = false;
    };
    struct Added {
        Element* element;
        Action* action;
        bool stepped;
    };

    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    Element* find(const Node* target) const;
    // Takes the action out of slot `index` and stops and releases it.
    void detach(Element* element, size_t index);
    void stepOne(Element* element, size_t index, float dt);
    void markStepped(const Action* action);
    void compact();

    std::vector<Element*> _elements;  // in order of first action
    std::unordered_map<const Node*, Element*> _byTarget;
    std::vector<Added> _added;  // actions added while a pass runs
    bool _updating = false;
    bool _holes = false;  // null slots left by this pass
};

}  // namespace engine
