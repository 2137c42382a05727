#include "core/effects/SettlingBatch.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteBatchNode.h"

using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

SettlingBatch* SettlingBatch::create(const std::string& texture, const Size& area, float margin,
                                     float settleSeconds) {
    auto* node = new SettlingBatch();
    if (!node->init(texture, area, margin, settleSeconds)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool SettlingBatch::init(const std::string& texture, const Size& area, float margin, float settleSeconds) {
    if (!Node::init()) return false;
    _margin = margin > 0.f ? margin : 0.f;
    _settleSeconds = settleSeconds;
    setContentSize(area);
    _batch = engine::SpriteBatchNode::create(texture);
    if (!_batch) return false;
    addChild(_batch, 0);
    _stamp = engine::SpriteBatchNode::createWithTexture(_batch->getTexture());
    if (!_stamp) return false;
    _stamp->retain();
    scheduleUpdate();
    return true;
}

bool SettlingBatch::makePicture() {
    // Where the picture's lower-left corner (the area's, less the margin) and a point's step along
    // each axis land on the screen, in frame pixels.
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const Vec2 scale = view ? Vec2(view->getScaleX(), view->getScaleY()) : Vec2(1.f, 1.f);
    const Vec2 offset = view ? view->getViewPortRect().origin : Vec2::ZERO;
    auto toPixels = [&](const Vec2& local) {
        const Vec2 world = convertToWorldSpace(local);
        return Vec2(world.x * scale.x + offset.x, world.y * scale.y + offset.y);
    };
    const Vec2 corner = toPixels(Vec2(-_margin, -_margin));
    const Vec2 alongX = toPixels(Vec2(1.f - _margin, -_margin)) - corner;
    const Vec2 alongY = toPixels(Vec2(-_margin, 1.f - _margin)) - corner;
    // A node turned or flipped on screen has no pixels to line up with: the picture is drawn in
    // points, as the batch's space is.
    const bool upright =
        std::fabs(alongX.y) < 1e-3f && std::fabs(alongY.x) < 1e-3f && alongX.x > 0.f && alongY.y > 0.f;
    _texelsPerPoint = upright ? Vec2(alongX.x, alongY.y) : Vec2(1.f, 1.f);
    // The picture starts that fraction of a pixel below and left of the corner, so its texels
    // fall on whole pixels.
    const Vec2 shift =
        upright ? Vec2(corner.x - std::floor(corner.x), corner.y - std::floor(corner.y)) : Vec2::ZERO;
    const Size area = getContentSize();
    const int width = static_cast<int>(std::ceil((area.width + 2.f * _margin) * _texelsPerPoint.x + shift.x));
    const int height =
        static_cast<int>(std::ceil((area.height + 2.f * _margin) * _texelsPerPoint.y + shift.y));
    if (width > 0 && height > 0 && width <= 4096 && height <= 4096)
        _picture = engine::RenderTexture::create(width, height);
    if (!_picture) {
        engine::log("SettlingBatch: no %d x %d picture; its sprites stay in the batch", width, height);
        return false;
    }
    _picture->setIgnoreAnchorPointForPosition(true);
    _picture->setAnchorPoint(Vec2::ZERO);  // scaled about its corner
    _picture->setScale(1.f / _texelsPerPoint.x, 1.f / _texelsPerPoint.y);
    _picture->setPosition(
        Vec2(-_margin - shift.x / _texelsPerPoint.x, -_margin - shift.y / _texelsPerPoint.y));
    _cornerInPicture = Vec2(_margin * _texelsPerPoint.x + shift.x, _margin * _texelsPerPoint.y + shift.y);
    // Under the batch, so settled sprites lie under the live ones.
    addChild(_picture, -1);
    return true;
}

SettlingBatch::~SettlingBatch() {
    for (Waiting& w : _waiting) w.sprite->release();
    if (_stamp) _stamp->release();
}

bool SettlingBatch::addSprite(Sprite* sprite, int localZOrder) {
    if (!sprite || !_batch) return false;
    const size_t before = _batch->getChildrenCount();
    _batch->addChild(sprite, localZOrder);
    if (_batch->getChildrenCount() == before || sprite->getParent() != _batch) return false;
    if (_noPicture) return false;
    sprite->retain();
    _waiting.push_back({sprite, _clock + _settleSeconds});
    return true;
}

size_t SettlingBatch::getLiveCount() const {
    return _batch ? _batch->getChildrenCount() : 0;
}

bool SettlingBatch::fitsPicture(Sprite* sprite) const {
    const Rect box = sprite->getBoundingBox();
    const Size area = getContentSize();
    return box.getMinX() >= -_margin && box.getMinY() >= -_margin && box.getMaxX() <= area.width + _margin &&
           box.getMaxY() <= area.height + _margin;
}

void SettlingBatch::update(float dt) {
    _clock += dt;
    if (_waiting.empty() || _waiting.front().dueAt > _clock) return;
    if (!_picture && !makePicture()) {
        // Drawn live for good, as a plain batch would.
        _noPicture = true;
        for (Waiting& w : _waiting) w.sprite->release();
        _waiting.clear();
        unscheduleUpdate();
        return;
    }
    // Every sprite due this frame goes into the stamp in the order it came, then all are drawn into
    // the picture in one pass.
    int order = 0;
    while (!_waiting.empty() && _waiting.front().dueAt <= _clock) {
        Sprite* sprite = _waiting.front().sprite;
        _waiting.pop_front();
        if (sprite->getParent() == _batch) {
            if (fitsPicture(sprite)) {
                _batch->removeChild(sprite, true);
                _stamp->addChild(sprite, order++);
            } else if (!_toldMargin) {
                _toldMargin = true;
                engine::log(
                    "SettlingBatch: a sprite reaches past the %.0f-point margin; it stays in the batch",
                    _margin);
            }
        }
        sprite->release();
    }
    if (order == 0) return;
    _stamp->setBlendFunc(_batch->getBlendFunc());
    _stamp->setProgramState(_batch->getProgramState());
    _stamp->setPosition(_cornerInPicture);
    _stamp->setScale(_texelsPerPoint.x, _texelsPerPoint.y);
    _picture->begin();
    static_cast<engine::Node*>(_stamp)->visit();  // from the picture's own matrix
    _picture->end();
    // Now, while the stamp still holds the sprites: the queue is empty outside a frame's draw.
    engine::Director::getInstance()->getRenderer()->render();
    _stamp->removeAllChildren();
    _settled += static_cast<size_t>(order);
}
