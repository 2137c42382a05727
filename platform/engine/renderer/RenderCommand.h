#pragma once

namespace engine {

// Something the renderer runs in order: by global z, ties by submission order.
class RenderCommand {
public:
    enum class Type { Quad, Custom, Group };

    virtual ~RenderCommand() = default;
    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }

protected:
    explicit RenderCommand(Type type) : _type(type) {}
    Type _type;
    float _globalOrder = 0.f;
};

}  // namespace engine
