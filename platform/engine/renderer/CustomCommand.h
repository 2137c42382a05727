#pragma once

#include <functional>

#include "engine/renderer/RenderCommand.h"

namespace engine {

// Runs a function at its place in the queue. It ends the current batch; GL state the function
// changes is the function's business (the renderer forgets its cached state afterwards).
class CustomCommand : public RenderCommand {
public:
    CustomCommand() : RenderCommand(Type::Custom) {}
    explicit CustomCommand(float globalOrder, std::function<void()> function = {})
        : RenderCommand(Type::Custom), func(std::move(function)) {
        _globalOrder = globalOrder;
    }

    void init(float globalOrder) { _globalOrder = globalOrder; }
    void init(float globalOrder, std::function<void()> function) {
        _globalOrder = globalOrder;
        func = std::move(function);
    }

    // Copied when the command is added.
    std::function<void()> func;
};

}  // namespace engine
