#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

// The one pool of the engine thread. The director drains it once a frame, after drawing, so objects
// made with `create` during start-up are released at the end of the first frame.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Releases every queued object once. Objects autoreleased while draining wait for the next drain.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
    std::vector<Ref*> _draining;
};

}  // namespace engine
