#pragma once

#include "engine/math/Color.h"
#include "engine/node/Node.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

class Sprite;

// Shows part of a sprite's picture as a bar that grows with the percentage.
//
// Bar: along each axis whose change rate is 1 the visible part is percentage / 100 of the picture;
// an axis with rate 0 always shows whole (rates between mix the two). The visible part grows from
// the midpoint: (0, y) fills from the left, (1, y) from the right, (x, 0) from the bottom, 0.5 from
// the centre outwards. The timer has the sprite's content size and draws with its own colour and
// opacity and the sprite's texture and blend.
class ProgressTimer : public Node {
public:
    enum class Type { BAR };

    // Null for a null sprite. The sprite is retained, not added as a child.
    static ProgressTimer* create(Sprite* sprite);
    virtual bool initWithSprite(Sprite* sprite);

    void setType(Type type) { _type = type; }
    Type getType() const { return _type; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return _midpoint; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return _barChangeRate; }
    // Clamped to 0 .. 100 (a value that is not a number counts as 0).
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }
    Sprite* getSprite() const { return _sprite; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // What will be drawn (node space), for tests.
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    bool isEmpty() const { return _empty; }

    ~ProgressTimer() override;

protected:
    ProgressTimer();

    void updateColor() override;
    void updateBar();

    Sprite* _sprite = nullptr;  // retained
    Type _type = Type::BAR;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1.f, 1.f};
    float _percentage = 0.f;
    V3F_C4B_T2F_Quad _quad;
    bool _empty = true;
    QuadCommand _command;
};

}  // namespace engine
