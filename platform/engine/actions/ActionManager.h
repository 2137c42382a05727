#pragma once

namespace engine {

class Action;
class Node;

// Steps every running action once a frame; removes an action once it is done. Actions of paused
// targets do not step. Engine thread only.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    // Retains the action; `paused` is true for targets that are not running.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    int getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);
};

}  // namespace engine
