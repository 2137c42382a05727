#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {
class Node;
}

// Makes the node given at creation visible (not the action's target). The node is held until the
// action goes, so a node removed meanwhile is never touched after it died.
class RZActionShow : public engine::ActionInstant {
public:
    static RZActionShow* create(engine::Node* node);

    ~RZActionShow() override;
    RZActionShow* clone() const override;
    RZActionShow* reverse() const override;
    void update(float t) override;

protected:
    explicit RZActionShow(engine::Node* node);

private:
    engine::Node* _node;
};
