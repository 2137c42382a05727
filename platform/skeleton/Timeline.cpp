/*
 * Samples keyed tracks and writes the result into bones, slots, the draw order or a list of fired
 * events. Setters fill storage sized by the constructors, so a frame index must be below the frame
 * count, and key times must ascend for the binary search. Pose tracks leave the skeleton alone
 * before their first key and hold the last key after the end. Curve tracks ease between two keys
 * and move the current value toward the result by alpha; attachment, draw order and flip tracks
 * switch at a key and ignore alpha. Event tracks look at the interval since the previous time
 * instead.
 */
#include "skeleton/Timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "skeleton/Attachment.h"
#include "skeleton/Bone.h"
#include "skeleton/BoneData.h"
#include "skeleton/Event.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Slot.h"

namespace {

// Stored as a float at the start of each key's curve record, so a zero-filled record means linear.
enum CurveKind { CURVE_LINEAR = 0, CURVE_STEPPED = 1, CURVE_BEZIER = 2 };
constexpr int kCurveStride = 5;

// First key whose time is greater than `time`, for keys `stride` floats apart.
int findNextKey(const std::vector<float>& frames, float time, int stride) {
    // The result is the number of keys at or before the time, from 0 to the key count. With keys
    // at 0, 1 and 2, time 1 gives 2: a key hit exactly counts as reached, and the result minus one
    // is the current key.
    int count = static_cast<int>(frames.size()) / stride;
    int low = 0, high = count;
    while (low < high) {
        int mid = (low + high) / 2;
        if (frames[static_cast<size_t>(mid * stride)] > time)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// Shortest way round, in (-180, 180].
float wrapDegrees(float degrees) {
    // fmod keeps the sign and stays inside (-360, 360), so one correction is enough: 350 becomes
    // -10, and -180 becomes 180.
    degrees = std::fmod(degrees, 360.f);
    if (degrees > 180.f)
        degrees -= 360.f;
    else if (degrees <= -180.f)
        degrees += 360.f;
    return degrees;
}

// One coordinate of a cubic Bezier whose end points are 0 and 1. The term of the first end point
// is zero and drops out, and the last one leaves t cubed.
float bezier(float p1, float p2, float t) {
    float u = 1.f - t;
    return 3.f * u * u * t * p1 + 3.f * u * t * t * p2 + t * t * t;
}

// Progress between key `prev` (at frames[prev * stride]) and the next one.
float keyPercent(const std::vector<float>& frames, int next, int stride, float time) {
    // Needs a key on both sides, so next must be from 1 to the key count minus 1. Callers deal
    // with times before the first key and after the last one beforehand.
    float prevTime = frames[static_cast<size_t>((next - 1) * stride)];
    float nextTime = frames[static_cast<size_t>(next * stride)];
    float span = nextTime - prevTime;
    if (span <= 0.f) return 1.f;
    return std::min(1.f, std::max(0.f, (time - prevTime) / span));
}

}  // namespace

// The zero fill makes every key linear until a setter changes its kind.
spCurveTimeline::spCurveTimeline(spTimelineType t, int frameCount)
    : spTimeline(t), _curves(static_cast<size_t>(std::max(0, frameCount) * kCurveStride), 0.f) {}

// Changes only the kind. Control values from an earlier setCurve stay in the record but are no
// longer read.
void spCurveTimeline::setLinear(int frameIndex) {
    _curves[static_cast<size_t>(frameIndex * kCurveStride)] = CURVE_LINEAR;
}

void spCurveTimeline::setStepped(int frameIndex) {
    _curves[static_cast<size_t>(frameIndex * kCurveStride)] = CURVE_STEPPED;
}

void spCurveTimeline::setCurve(int frameIndex, float cx1, float cy1, float cx2, float cy2) {
    float* c = &_curves[static_cast<size_t>(frameIndex * kCurveStride)];
    c[0] = CURVE_BEZIER;
    // Keeping the x controls inside [0, 1] keeps x(t) monotonic, so it can be inverted.
    c[1] = std::min(1.f, std::max(0.f, cx1));
    // The y controls are not clamped, so eased progress may overshoot: with both at 2, the curve
    // is at 1.625 when t is 0.5.
    c[2] = cy1;
    c[3] = std::min(1.f, std::max(0.f, cx2));
    c[4] = cy2;
}

float spCurveTimeline::getCurvePercent(int frameIndex, float percent) const {
    size_t i = static_cast<size_t>(frameIndex * kCurveStride);
    // A key without a curve record is treated as linear.
    if (i >= _curves.size()) return percent;
    const float* c = &_curves[i];
    switch (static_cast<int>(c[0])) {
        case CURVE_STEPPED:
            // Holds the key's value for the whole span. The jump comes when the search moves on to
            // the next key.
            return 0.f;
        case CURVE_BEZIER: {
            // Invert x(t) by bisection, then read y(t).
            float lo = 0.f, hi = 1.f, t = percent;
            // Each pass halves the interval, so 24 passes narrow t to about 0.00000006, close to
            // what a float can resolve near 1.
            for (int k = 0; k < 24; ++k) {
                t = (lo + hi) * 0.5f;
                if (bezier(c[1], c[3], t) < percent)
                    lo = t;
                else
                    hi = t;
            }
            return bezier(c[2], c[4], (lo + hi) * 0.5f);
        }
        default:
            return percent;
    }
}

// --- rotate

spRotateTimeline::spRotateTimeline(int frameCount)
    : spCurveTimeline(SP_TIMELINE_ROTATE, frameCount), frames(static_cast<size_t>(frameCount * 2), 0.f) {}

void spRotateTimeline::setFrame(int frameIndex, float time, float angle) {
    frames[static_cast<size_t>(frameIndex * 2)] = time;
    frames[static_cast<size_t>(frameIndex * 2 + 1)] = angle;
}

void spRotateTimeline::apply(spSkeleton* skeleton, float, float time, std::vector<spEvent*>*,
                             float alpha) const {
    // Before the first key the bone keeps whatever rotation it already has.
    if (frames.empty() || time < frames[0]) return;
    spBone* bone = skeleton->bones[static_cast<size_t>(boneIndex)];
    float angle;
    int next = findNextKey(frames, time, 2);
    if (next >= getFrameCount()) {
        angle = frames[frames.size() - 1];
    } else {
        // Keys are (time, angle) pairs, so the float just before the next key's time is the
        // current key's angle.
        float prevAngle = frames[static_cast<size_t>(next * 2 - 1)];
        float percent = getCurvePercent(next - 1, keyPercent(frames, next, 2, time));
        // Wrapping the difference turns the short way: from 350 to 10 the step is 20, not -340, so
        // halfway gives 360 rather than 180.
        angle = prevAngle + wrapDegrees(frames[static_cast<size_t>(next * 2 + 1)] - prevAngle) * percent;
    }
    // Wrapped again because the bone's present rotation may be more than half a turn from the
    // target. With setup 10, key angle 30, a bone at 0 and alpha 0.5, the bone moves to 20.
    bone->rotation += wrapDegrees(bone->data->rotation + angle - bone->rotation) * alpha;
}

// --- translate and scale

spTranslateTimeline::spTranslateTimeline(int frameCount, spTimelineType t)
    : spCurveTimeline(t, frameCount), frames(static_cast<size_t>(frameCount * 3), 0.f) {}

void spTranslateTimeline::setFrame(int frameIndex, float time, float x, float y) {
    float* f = &frames[static_cast<size_t>(frameIndex * 3)];
    f[0] = time, f[1] = x, f[2] = y;
}

namespace {

// Shared by translation and scale, which both store (time, x, y) triples. On false, x and y are
// left unset, so callers must return without reading them.
template <typename T>
bool sampleXY(const T& tl, float time, float& x, float& y) {
    const std::vector<float>& frames = tl.frames;
    if (frames.empty() || time < frames[0]) return false;
    int next = findNextKey(frames, time, 3);
    if (next >= tl.getFrameCount()) {
        // Past the last key, the final triple's values are held.
        x = frames[frames.size() - 2];
        y = frames[frames.size() - 1];
        return true;
    }
    const float* p = &frames[static_cast<size_t>((next - 1) * 3)];
    const float* n = p + 3;
    float percent = tl.getCurvePercent(next - 1, keyPercent(frames, next, 3, time));
    x = p[1] + (n[1] - p[1]) * percent;
    y = p[2] + (n[2] - p[2]) * percent;
    return true;
}

}  // namespace

void spTranslateTimeline::apply(spSkeleton* skeleton, float, float time, std::vector<spEvent*>*,
                                float alpha) const {
    float x, y;
    if (!sampleXY(*this, time, x, y)) return;
    spBone* bone = skeleton->bones[static_cast<size_t>(boneIndex)];
    // Key values are offsets from the setup position: with setup 5, key 10, a bone at 5 and alpha
    // 0.5, the target is 15 and the bone moves to 10.
    bone->x += (bone->data->x + x - bone->x) * alpha;
    bone->y += (bone->data->y + y - bone->y) * alpha;
}

void spScaleTimeline::apply(spSkeleton* skeleton, float, float time, std::vector<spEvent*>*,
                            float alpha) const {
    float x, y;
    if (!sampleXY(*this, time, x, y)) return;
    spBone* bone = skeleton->bones[static_cast<size_t>(boneIndex)];
    // Key values are factors of the setup scale, so 1 means unchanged; setup 2 with key 1.5 aims
    // for 3.
    bone->scaleX += (bone->data->scaleX * x - bone->scaleX) * alpha;
    bone->scaleY += (bone->data->scaleY * y - bone->scaleY) * alpha;
}

// --- colour

spColorTimeline::spColorTimeline(int frameCount)
    : spCurveTimeline(SP_TIMELINE_COLOR, frameCount), frames(static_cast<size_t>(frameCount * 5), 0.f) {}

void spColorTimeline::setFrame(int frameIndex, float time, float r, float g, float b, float a) {
    float* f = &frames[static_cast<size_t>(frameIndex * 5)];
    f[0] = time, f[1] = r, f[2] = g, f[3] = b, f[4] = a;
}

void spColorTimeline::apply(spSkeleton* skeleton, float, float time, std::vector<spEvent*>*,
                            float alpha) const {
    if (frames.empty() || time < frames[0]) return;
    float c[4];
    int next = findNextKey(frames, time, 5);
    if (next >= getFrameCount()) {
        // The last four floats are the final key's colour; its time sits just before them.
        std::copy(frames.end() - 4, frames.end(), c);
    } else {
        const float* p = &frames[static_cast<size_t>((next - 1) * 5)];
        const float* n = p + 5;
        float percent = getCurvePercent(next - 1, keyPercent(frames, next, 5, time));
        for (int i = 0; i < 4; ++i) c[i] = p[i + 1] + (n[i + 1] - p[i + 1]) * percent;
    }
    spSlot* slot = skeleton->slots[static_cast<size_t>(slotIndex)];
    // Keyed colours are absolute. Unlike the bone tracks, this one does not combine them with the
    // setup value.
    slot->r += (c[0] - slot->r) * alpha;
    slot->g += (c[1] - slot->g) * alpha;
    slot->b += (c[2] - slot->b) * alpha;
    slot->a += (c[3] - slot->a) * alpha;
}

// --- attachment

spAttachmentTimeline::spAttachmentTimeline(int frameCount)
    : spTimeline(SP_TIMELINE_ATTACHMENT),
      frames(static_cast<size_t>(frameCount), 0.f),
      attachmentNames(static_cast<size_t>(frameCount)) {}

void spAttachmentTimeline::setFrame(int frameIndex, float time, const char* attachmentName) {
    frames[static_cast<size_t>(frameIndex)] = time;
    // Null is stored as an empty name, which apply reads as showing nothing.
    attachmentNames[static_cast<size_t>(frameIndex)] = attachmentName ? attachmentName : "";
}

void spAttachmentTimeline::apply(spSkeleton* skeleton, float, float time, std::vector<spEvent*>*,
                                 float) const {
    if (frames.empty() || time < frames[0]) return;
    // Names cannot be blended, so the latest key reached decides. The early return above
    // guarantees that there is one.
    int key = findNextKey(frames, time, 1) - 1;
    const std::string& name = attachmentNames[static_cast<size_t>(key)];
    spSlot* slot = skeleton->slots[static_cast<size_t>(slotIndex)];
    spAttachment* attachment =
        name.empty() ? nullptr : spSkeleton_getAttachmentForSlotIndex(skeleton, slotIndex, name.c_str());
    // Setting the same attachment again would drop its deform vertices.
    if (slot->attachment != attachment) spSlot_setAttachment(slot, attachment);
}

// --- events

spEventTimeline::spEventTimeline(int frameCount)
    : spTimeline(SP_TIMELINE_EVENT),
      frames(static_cast<size_t>(frameCount), 0.f),
      events(static_cast<size_t>(frameCount), nullptr) {}

// Fired lists receive these same pointers without owning them, so they must not be used after the
// timeline is gone.
spEventTimeline::~spEventTimeline() {
    for (spEvent* e : events) delete e;
}

void spEventTimeline::setFrame(int frameIndex, float time, spEvent* event) {
    frames[static_cast<size_t>(frameIndex)] = time;
    // The stored event is freed first, so the new one must be a different object.
    delete events[static_cast<size_t>(frameIndex)];
    events[static_cast<size_t>(frameIndex)] = event;
}

void spEventTimeline::apply(spSkeleton* skeleton, float lastTime, float time, std::vector<spEvent*>* fired,
                            float alpha) const {
    if (!fired || frames.empty()) return;
    if (lastTime > time) {
        // Wrapped past the end of a loop: the rest of the old loop, then the start of the new one.
        apply(skeleton, lastTime, std::numeric_limits<float>::max(), fired, alpha);
        // Keys at exactly lastTime do not fire, so a value below zero lets a key at time 0 fire in
        // the new loop. With keys at 0, 0.5 and 1, going from 0.9 to 0.1 fires the key at 1 and
        // then the key at 0.
        lastTime = -1.f;
    } else if (lastTime >= frames.back()) {
        return;
    }
    if (time < frames[0]) return;
    // The search skips a key at lastTime itself, which the previous call already fired when it
    // ended there. Adjoining intervals therefore fire each key once.
    int key = lastTime < frames[0] ? 0 : findNextKey(frames, lastTime, 1);
    int count = getFrameCount();
    for (; key < count && time >= frames[static_cast<size_t>(key)]; ++key)
        fired->push_back(events[static_cast<size_t>(key)]);
}

// --- draw order

spDrawOrderTimeline::spDrawOrderTimeline(int frameCount)
    : spTimeline(SP_TIMELINE_DRAWORDER),
      frames(static_cast<size_t>(frameCount), 0.f),
      drawOrders(static_cast<size_t>(frameCount)) {}

void spDrawOrderTimeline::setFrame(int frameIndex, float time, std::vector<int> drawOrder) {
    frames[static_cast<size_t>(frameIndex)] = time;
    drawOrders[static_cast<size_t>(frameIndex)] = std::move(drawOrder);
}

void spDrawOrderTimeline::apply(spSkeleton* skeleton, float, float time, std::vector<spEvent*>*,
                                float) const {
    if (frames.empty() || time < frames[0]) return;
    int key = findNextKey(frames, time, 1) - 1;
    const std::vector<int>& order = drawOrders[static_cast<size_t>(key)];
    // An empty list stands for the setup order, and a list whose length differs from the slot
    // count falls back to it as well.
    if (order.empty() || order.size() != skeleton->slots.size()) {
        skeleton->drawOrder = skeleton->slots;
        return;
    }
    // Entries are slot indices by drawing position, and each must be a valid slot: 2, 0, 1 draws
    // slot 2 first.
    skeleton->drawOrder.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        skeleton->drawOrder[i] = skeleton->slots[static_cast<size_t>(order[i])];
}

// --- free-form deformation

spFFDTimeline::spFFDTimeline(int frameCount)
    : spCurveTimeline(SP_TIMELINE_FFD, frameCount),
      frames(static_cast<size_t>(frameCount), 0.f),
      frameVertices(static_cast<size_t>(frameCount)) {}

void spFFDTimeline::setFrame(int frameIndex, float time, std::vector<float> vertices) {
    frames[static_cast<size_t>(frameIndex)] = time;
    frameVertices[static_cast<size_t>(frameIndex)] = std::move(vertices);
}

void spFFDTimeline::apply(spSkeleton* skeleton, float, float time, std::vector<spEvent*>*,
                          float alpha) const {
    spSlot* slot = skeleton->slots[static_cast<size_t>(slotIndex)];
    // Offsets fit only the mesh they were keyed for. When an attachment track changes the slot in
    // the same pass, it must be applied before this one.
    if (slot->attachment != attachment || frames.empty() || time < frames[0]) return;
    // The first key sets the vertex count, and every other key must hold at least as many floats.
    size_t count = frameVertices[0].size();
    std::vector<float>& out = slot->attachmentVertices;
    if (out.size() != count) {
        // Nothing to blend with yet.
        out.assign(count, 0.f);
        // Mixing up from the zeros at alpha 0.5 would show only half of the deformation, so the
        // first result is taken whole.
        alpha = 1.f;
    }
    int next = findNextKey(frames, time, 1);
    if (next >= getFrameCount()) {
        const std::vector<float>& last = frameVertices.back();
        for (size_t i = 0; i < count; ++i) out[i] += (last[i] - out[i]) * alpha;
        return;
    }
    const std::vector<float>& p = frameVertices[static_cast<size_t>(next - 1)];
    const std::vector<float>& n = frameVertices[static_cast<size_t>(next)];
    float percent = getCurvePercent(next - 1, keyPercent(frames, next, 1, time));
    for (size_t i = 0; i < count; ++i) {
        // Each float is eased between the two keys first, and only then mixed with the slot's
        // current value.
        float v = p[i] + (n[i] - p[i]) * percent;
        out[i] += (v - out[i]) * alpha;
    }
}

// --- flips

spFlipTimeline::spFlipTimeline(int frameCount, bool x)
    : spTimeline(x ? SP_TIMELINE_FLIPX : SP_TIMELINE_FLIPY),
      frames(static_cast<size_t>(frameCount * 2), 0.f) {}

void spFlipTimeline::setFrame(int frameIndex, float time, bool flip) {
    frames[static_cast<size_t>(frameIndex * 2)] = time;
    frames[static_cast<size_t>(frameIndex * 2 + 1)] = flip ? 1.f : 0.f;
}

void spFlipTimeline::apply(spSkeleton* skeleton, float, float time, std::vector<spEvent*>*, float) const {
    if (frames.empty() || time < frames[0]) return;
    int key = findNextKey(frames, time, 2) - 1;
    // The setter writes exactly 0 or 1, so comparing with zero is exact.
    bool flip = frames[static_cast<size_t>(key * 2 + 1)] != 0.f;
    spBone* bone = skeleton->bones[static_cast<size_t>(boneIndex)];
    // One class serves both axes; the type chosen in the constructor picks the flag, and the other
    // flag is left untouched.
    if (type == SP_TIMELINE_FLIPX)
        bone->flipX = flip;
    else
        bone->flipY = flip;
}
