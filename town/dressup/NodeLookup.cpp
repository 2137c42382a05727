/*
 * Walks a node's tree by recursion; the first match returns through all levels at once, leaving
 * later siblings unvisited.
 */
#include "town/dressup/NodeLookup.h"

#include "engine/node/Node.h"

namespace NodeLookup {

engine::Node* findBelow(engine::Node* from, const std::string& name) {
    if (!from) return nullptr;
    for (engine::Node* child : from->getChildren()) {
        if (child->getName() == name) return child;
        if (engine::Node* found = findBelow(child, name)) return found;
    }
    return nullptr;
}

}  // namespace NodeLookup
