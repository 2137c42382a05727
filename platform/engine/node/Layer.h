#pragma once

#include "engine/node/Node.h"

namespace engine {

// A full-screen container: covers the design area, anchored at its centre, positioned by its
// lower-left corner.
class Layer : public Node {
public:
    static Layer* create();

    bool init() override;

protected:
    Layer();
};

}  // namespace engine
