#pragma once

#include "engine/renderer/RenderCommand.h"

namespace engine {

// A sub-queue that runs, sorted on its own, at the group's place in its parent queue: what a render
// texture draws between its begin and end. Each time the group is added the renderer gives it a
// fresh queue; `Renderer::pushGroup(getRenderQueueID())` sends the following commands there.
class GroupCommand : public RenderCommand {
public:
    GroupCommand() : RenderCommand(Type::Group) {}
    void init(float globalOrder) { _globalOrder = globalOrder; }
    int getRenderQueueID() const { return _renderQueueID; }

private:
    friend class Renderer;
    int _renderQueueID = -1;
};

}  // namespace engine
