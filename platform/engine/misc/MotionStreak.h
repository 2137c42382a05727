#pragma once

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/node/Node.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

class Texture2D;

// A ribbon that trails its position. Setting the position moves the ribbon's head, not the node:
// the node stays put and the ribbon's points lie in its parent's space. Each update ages every
// point by dt / fade (a point's fade state runs from 1 when it is made to 0 when it has faded) and,
// once the head is at least minSeg away from the newest point, adds a point there. The ribbon is
// stroke wide, the texture running along it, its opacity following each point's fade state.
//
// Faded points stay (at state 0, drawing nothing) until the ribbon next grows a point, so an owner
// can tell a ribbon that has faded out (points, every one at 0) from one that never started (no
// points). Fast mode draws the ribbon to its newest point only; otherwise the last stretch reaches
// the head itself.
class MotionStreak : public Node {
public:
    // Null when the texture cannot be loaded (the texture cache logs why).
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& textureFile);
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                Texture2D* texture);

    virtual bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                              const std::string& textureFile);
    virtual bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                              Texture2D* texture);

    // The head. The node's own position stays where it is.
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    const Vec2& getPosition() const override { return _head; }
    void getPosition(float* x, float* y) const override;
    void setPositionX(float x) override;
    float getPositionX() const override { return _head.x; }
    void setPositionY(float y) override;
    float getPositionY() const override { return _head.y; }

    void setFastMode(bool fastMode) { _fastMode = fastMode; }
    bool isFastMode() const { return _fastMode; }
    // Drops every point; the ribbon starts again at the next position set.
    void reset();
    // The ribbon's colour (the node's colour).
    void tintWithColor(const Color3B& color) { setColor(color); }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    virtual void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }

    size_t getNumberOfPoints() const { return _points.size(); }
    float getPointState(size_t index) const { return index < _pointState.size() ? _pointState[index] : 0.f; }
    const Vec2& getPointAt(size_t index) const { return _points[index]; }

    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    ~MotionStreak() override;

protected:
    MotionStreak();

    // Oldest first. A subclass may change the states (and drop points from both vectors alike).
    std::vector<Vec2> _points;
    std::vector<float> _pointState;

    float _fade = 1.f;
    float _minSeg = 1.f;
    float _stroke = 1.f;
    bool _fastMode = false;
    bool _headSet = false;
    Vec2 _head;
    Texture2D* _texture = nullptr;  // retained
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    // Scratch of the drawing, kept to spare a frame its allocations.
    std::vector<Vec2> _spine;
    std::vector<float> _spineState;
    std::vector<V3F_C4B_T2F_Quad> _quads;
    QuadCommand _command;
};

}  // namespace engine
