#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "engine/node/Node.h"

namespace engine {
class RenderTexture;
class Sprite;
class SpriteBatchNode;
}  // namespace engine

// A batch of sprites of one texture that move for a while after they are laid and then lie still
// for good, such as the blobs a cement knife smears over a hole. A smear lays a blob every few
// hundredths of a second, and a batch that drew every blob every frame made the frame slower the
// longer the child smeared (hundreds of blended blobs took a software rasteriser from 15 to 65 ms a
// frame). Here a sprite, `settleSeconds` of game time after it was added (longer than its own
// animations), is drawn once into a picture under the batch and leaves the batch. Sprites settle in
// the order they came, so later ones still lie over earlier ones, live or settled.
//
// The node stands at its parent's origin over `area` (the parent's content, say); the picture
// covers the area and `margin` points around it, as far as a sprite reaches past the area. A
// sprite that reaches past the picture when it is due stays in the batch, so nothing is cut.
// The picture is made when the first sprite settles, at the screen's pixels per point there and
// lined up with the screen's pixels, so drawing it resamples nothing while the node stays put.
// Settling runs from the node's update, so it pauses with the node as the sprites' actions do.
class SettlingBatch : public engine::Node {
public:
    static SettlingBatch* create(const std::string& texture, const engine::Size& area, float margin,
                                 float settleSeconds);
    ~SettlingBatch() override;

    // Adds `sprite` to the batch at `localZOrder` (later sprites should take higher ones) and
    // queues it to settle. False when the batch refuses it (another texture) or the node has no
    // picture to settle into (the sprite is then drawn live for good).
    bool addSprite(engine::Sprite* sprite, int localZOrder);

    engine::SpriteBatchNode* getBatch() const { return _batch; }
    engine::RenderTexture* getPicture() const { return _picture; }
    float getMargin() const { return _margin; }
    // Sprites still drawn by the batch, and sprites drawn into the picture so far.
    size_t getLiveCount() const;
    size_t getSettledCount() const { return _settled; }

    void update(float dt) override;

protected:
    SettlingBatch() = default;
    bool init(const std::string& texture, const engine::Size& area, float margin, float settleSeconds);

private:
    struct Waiting {
        engine::Sprite* sprite;  // retained while it waits
        float dueAt;             // on the node's own clock
    };
    // Whether the sprite, as it stands now in the batch, lies wholly on the picture.
    bool fitsPicture(engine::Sprite* sprite) const;
    // Makes the picture at the node's place on the screen now; false (logged) when it cannot be.
    bool makePicture();

    engine::SpriteBatchNode* _batch = nullptr;
    // Draws the sprites that settle in one frame into the picture, with the live batch's texture,
    // blend and program, so a settled sprite looks as it did in the batch. Off the tree.
    engine::SpriteBatchNode* _stamp = nullptr;
    engine::RenderTexture* _picture = nullptr;
    std::deque<Waiting> _waiting;
    float _margin = 0.f;
    float _settleSeconds = 0.f;
    // Picture texels per point, and where the area's lower-left corner lies in the picture.
    engine::Vec2 _texelsPerPoint{1.f, 1.f};
    engine::Vec2 _cornerInPicture;
    float _clock = 0.f;
    size_t _settled = 0;
    bool _toldMargin = false;
    bool _noPicture = false;
};
