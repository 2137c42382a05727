#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {
class Node;
}

// Makes the node given at creation invisible (not the action's target). The node is held until the
// action goes, so a node removed meanwhile is never touched after it died.
class RZActionHide : public engine::ActionInstant {
public:
    static RZActionHide* create(engine::Node* node);

    ~RZActionHide() override;
    RZActionHide* clone() const override;
    RZActionHide* reverse() const override;
    void update(float t) override;

protected:
    explicit RZActionHide(engine::Node* node);

private:
    engine::Node* _node;
};
