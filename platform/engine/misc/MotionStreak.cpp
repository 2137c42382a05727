/*
 * Draws a textured ribbon that trails a moving head and fades with age. Setting the position only
 * records the head, while the node itself stays at its parent's origin so that old points do not
 * move along. Each update ages the stored points and may append the head as a new one; draw then
 * turns the points into quads and queues a single command. _points and _pointState are parallel
 * arrays, oldest first, with a state of 1 for a new point and 0 for a faded one.
 */
#include "engine/misc/MotionStreak.h"

#include <algorithm>

#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"

namespace engine {
namespace {

// Far more than a ribbon of a few seconds at 60 frames a second ever holds.
constexpr size_t kMaxPoints = 4096;

}  // namespace

MotionStreak::MotionStreak() = default;

// Gives back the reference that setTexture took.
MotionStreak::~MotionStreak() {
    releaseAndNull(_texture);
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& textureFile) {
    // A failed set-up deletes the object directly, which is possible because autorelease is called
    // only after success.
    auto* streak = new MotionStreak();
    if (streak->init() && streak->initWithFade(fade, minSeg, stroke, color, textureFile)) {
        streak->autorelease();
        return streak;
    }
    delete streak;
    return nullptr;
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   Texture2D* texture) {
    auto* streak = new MotionStreak();
    if (streak->init() && streak->initWithFade(fade, minSeg, stroke, color, texture)) {
        streak->autorelease();
        return streak;
    }
    delete streak;
    return nullptr;
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& textureFile) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(textureFile);
    // A failed load stops here, before any field is changed.
    return texture && initWithFade(fade, minSeg, stroke, color, texture);
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                Texture2D* texture) {
    if (!texture) return false;
    // A fade of 0 would age points by infinity; the shortest sensible one is a frame.
    _fade = fade > 1.f / 60.f ? fade : 1.f / 60.f;
    // Negative lengths become 0. With a minimum of 0, every update that has a head adds a point,
    // even when the head stands still.
    _minSeg = minSeg > 0.f ? minSeg : 0.f;
    _stroke = stroke > 0.f ? stroke : 0.f;
    // Qualified on purpose: the setPosition of this class would move the head and leave the node
    // where it is.
    Node::setPosition(0.f, 0.f);
    setAnchorPoint(Vec2::ZERO);
    setIgnoreAnchorPointForPosition(true);
    setColor(color);
    setTexture(texture);
    reset();
    scheduleUpdate();
    return true;
}

// The blend mode follows the texture's alpha format, replacing whatever mode was set before. draw
// reads the same flag when it computes vertex colours, so the two must stay in step.
void MotionStreak::setTexture(Texture2D* texture) {
    setRetained(_texture, texture);
    _blendFunc = !texture || texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                              : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void MotionStreak::setPosition(const Vec2& position) {
    setPosition(position.x, position.y);
}

// Adds no point by itself; if the head moves several times between two updates, only the last
// position can become one.
void MotionStreak::setPosition(float x, float y) {
    _head.set(x, y);
    _headSet = true;
}

void MotionStreak::getPosition(float* x, float* y) const {
    if (x) *x = _head.x;
    if (y) *y = _head.y;
}

void MotionStreak::setPositionX(float x) {
    setPosition(x, _head.y);
}
void MotionStreak::setPositionY(float y) {
    setPosition(_head.x, y);
}

// Clearing the flag stops update from planting a point at the old head, so the next ribbon starts
// where the position is next set.
void MotionStreak::reset() {
    _points.clear();
    _pointState.clear();
    _headSet = false;
}

void MotionStreak::update(float dt) {
    // Evens out the arrays before they are indexed together; a point without a state gets 0 and
    // counts as faded.
    if (_pointState.size() != _points.size()) _pointState.resize(_points.size(), 0.f);
    // States fall from 1 to 0 over _fade seconds: with a fade of 0.5 and a step of 1/60, each
    // update takes off about 0.033, so a point lasts about 30 updates.
    const float age = dt / _fade;
    for (float& state : _pointState) state = std::max(0.f, state - age);
    if (!_headSet) return;

    const bool grow = _points.empty() || _points.back().distanceSquared(_head) >= _minSeg * _minSeg;
    // Faded points stay stored until the next point is due; draw skips the segments between them.
    if (!grow) return;
    // Room for the new point: faded ones go first (they are the oldest), then the oldest of all.
    size_t faded = 0;
    while (faded < _pointState.size() && _pointState[faded] <= 0.f) ++faded;
    // Makes room for exactly one more: with 4096 live points and none faded, this drops 4096 -
    // 4096 + 1 = 1, and the push below brings the count back to 4096.
    if (_points.size() - faded >= kMaxPoints) faded = _points.size() - kMaxPoints + 1;
    _points.erase(_points.begin(), _points.begin() + static_cast<long>(faded));
    _pointState.erase(_pointState.begin(), _pointState.begin() + static_cast<long>(faded));
    _points.push_back(_head);
    _pointState.push_back(1.f);
}

void MotionStreak::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || !_texture || _points.empty()) return;
    const size_t n = std::min(_points.size(), _pointState.size());
    // The ribbon's spine: the points, and the head itself unless in fast mode.
    std::vector<Vec2>& spine = _spine;
    // Both buffers are members, so their capacity is reused from one frame to the next.
    std::vector<float>& states = _spineState;
    spine.assign(_points.begin(), _points.begin() + static_cast<long>(n));
    states.assign(_pointState.begin(), _pointState.begin() + static_cast<long>(n));
    // Joins the ribbon to the head between stored points, borrowing the newest point's state. In
    // fast mode the ribbon ends at the last stored point and can lag behind the head.
    if (!_fastMode && _headSet && n > 0 && _points[n - 1] != _head) {
        spine.push_back(_head);
        states.push_back(states.back());
    }
    // A single point has no direction to build a side from, and `last` below would be 0 and used
    // as a divisor.
    if (spine.size() < 2) return;

    const bool premultiply = _texture->hasPremultipliedAlpha();
    auto colorAt = [&](float state) {
        float a = std::min(1.f, std::max(0.f, state)) * (_displayedOpacity / 255.f);
        float r = _displayedColor.r / 255.f, g = _displayedColor.g / 255.f, b = _displayedColor.b / 255.f;
        // Must match the blend mode chosen in setTexture: a red of 1 at alpha 0.5 is stored as 127
        // here, but as 255 for a texture with straight alpha.
        if (premultiply) r *= a, g *= a, b *= a;
        return Color4B(static_cast<uint8_t>(r * 255.f), static_cast<uint8_t>(g * 255.f),
                       static_cast<uint8_t>(b * 255.f), static_cast<uint8_t>(a * 255.f));
    };
    // Each point's offset to the ribbon's sides: across the mean direction of its two segments.
    const float half = _stroke / 2.f;
    // The first and last points have just one segment; the missing one stays a zero vector through
    // normalize and drops out of the sum. Going right, then up, the sum is (1,1) and the side
    // points along (-0.707, 0.707).
    auto sideAt = [&](size_t i) {
        Vec2 in = i > 0 ? spine[i] - spine[i - 1] : Vec2();
        Vec2 out = i + 1 < spine.size() ? spine[i + 1] - spine[i] : Vec2();
        in.normalize();
        out.normalize();
        Vec2 dir = in + out;
        // When the path doubles back, the two directions cancel and leave nothing to normalise, so
        // one segment's own direction is used.
        if (dir.lengthSquared() < 1e-6f) dir = out.lengthSquared() > 0.f ? out : in;
        dir.normalize();
        return Vec2(-dir.y, dir.x) * half;
    };

    _quads.clear();
    const float last = static_cast<float>(spine.size() - 1);
    Vec2 sidePrev = sideAt(0);
    for (size_t i = 0; i + 1 < spine.size(); ++i) {
        Vec2 sideNext = sideAt(i + 1);
        // A segment is dropped only when both ends have faded; with one live end it is drawn, and
        // blends out to nothing.
        if (states[i] > 0.f || states[i + 1] > 0.f) {
            const Color4B c0 = colorAt(states[i]), c1 = colorAt(states[i + 1]);
            // The texture's v runs from 0 at the oldest point to 1 at the newest: with 5 spine
            // points, segment 1 covers 0.25 to 0.5. It therefore stretches over the whole ribbon,
            // whatever the spacing of the points.
            const float v0 = i / last, v1 = (i + 1) / last;
            auto vertex = [](const Vec2& p, const Color4B& c, float u, float v) {
                V3F_C4B_T2F out;
                out.vertices = Vec3(p.x, p.y, 0.f);
                out.colors = c;
                out.texCoords = {u, v};
                return out;
            };
            V3F_C4B_T2F_Quad q;
            // bl-tr and tl-br are the diagonals, as the renderer's two triangles need.
            q.bl = vertex(spine[i] + sidePrev, c0, 0.f, v0);
            q.br = vertex(spine[i] - sidePrev, c0, 1.f, v0);
            q.tl = vertex(spine[i + 1] + sideNext, c1, 0.f, v1);
            q.tr = vertex(spine[i + 1] - sideNext, c1, 1.f, v1);
            _quads.push_back(q);
        }
        // Neighbouring quads share the same side offset at their common point, which keeps the
        // ribbon free of gaps at bends.
        sidePrev = sideNext;
    }
    if (_quads.empty()) return;
    // The command is handed a pointer into _quads, and the renderer a pointer to the command; both
    // are members, so they outlive this call.
    _command.init(_globalZOrder, _texture->getName(), getProgramState(), _blendFunc, _quads.data(),
                  _quads.size(), transform);
    renderer->addCommand(&_command);
}

}  // namespace engine
