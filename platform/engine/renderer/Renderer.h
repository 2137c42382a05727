#pragma once

#include <cstdint>

namespace engine {

class RenderCommand;

// The command queue filled by Node::visit and run by render(). Commands run in global-z order, then
// submission order.
class Renderer {
public:
    Renderer();
    ~Renderer();

    void addCommand(RenderCommand* command);
    // Runs the queue now and empties it. Callable outside the frame.
    void render();
    // Drops queued commands without running them.
    void clear();
};

}  // namespace engine
