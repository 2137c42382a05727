#pragma once

#include <string>

namespace engine {
class Node;
}

// Names in a layout repeat from one page to the next ("label", "targetLayer", "target_01"), so the
// room looks a name up inside the node it belongs to rather than in the whole layout.
namespace NodeLookup {

// The first node below `from` (depth first, a node before its children) with that name; null
// when there is none or `from` is null.
engine::Node* findBelow(engine::Node* from, const std::string& name);

template <class T>
T* findBelowAs(engine::Node* from, const std::string& name) {
    return dynamic_cast<T*>(findBelow(from, name));
}

}  // namespace NodeLookup
