#pragma once

#include <vector>

namespace engine {
class Action;
class Node;
}  // namespace engine

// One named animation of a first-generation layout: per node, the action that plays its key
// frames. Both are retained by the record, so a node the screen has since removed from the layout
// can still be played or stopped safely (it just is no longer on the screen).
class RZJsonAnimation {
public:
    RZJsonAnimation() = default;
    RZJsonAnimation(const RZJsonAnimation&) = delete;
    RZJsonAnimation& operator=(const RZJsonAnimation&) = delete;
    ~RZJsonAnimation();

    // Retains both.
    void add(engine::Node* node, engine::Action* action);

    std::vector<engine::Node*> nodes;
    std::vector<engine::Action*> actions;
    // Seconds: the latest key-frame time over all its nodes.
    float duration = 0.f;
    bool loop = false;
};
