/*
 * Wraps a skeleton animation node and adds shared or owned data, nodes that follow bones, slot
 * alpha fades and replaceable slot pictures. Creation records `_data` and `_ownsData` before
 * initWithData; clone later uses them to choose how to copy. In a frame, update lets the base
 * class advance the animation, then moves the bound nodes to the new bone pose, then steps the
 * fades. Pictures made by setSlotTexture are kept with their atlas in `_slotPictures` until
 * disposeSlotAttachment or the destructor frees them. Bound nodes are not retained; a listener
 * tied to the node tells when it has gone.
 */
#include "framework/skeleton/RZSkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/CustomEventListener.h"
#include "engine/events/EventDispatcher.h"
#include "engine/math/Mat4.h"
#include "engine/node/Node.h"
#include "engine/textures/Image.h"
#include "engine/textures/SlotAttachmentTextures.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "framework/skeleton/RZSkeletonData.h"
#include "framework/skeleton/RZSkeletonDataCache.h"
#include "skeleton/Runtime.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// The lookup key under which the Texture2D overload of setSlotTexture registers its texture, so
// that the path overload finds it as if it were an image path.
const char* const kSlotTextureKey = "_slotTextureKey_";
// The event name of the listeners that watch bound nodes; nothing ever posts it.
const char* const kBindingWatchEvent = "_rzSkeletonBindingWatch";
const float kPi = 3.14159265358979323846f;

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

// Sum of the rotations and products of the scales of a node and all its ancestors.
struct Chain {
    float rotation = 0.f;
    float scaleX = 1.f;
    float scaleY = 1.f;
};

// The walk starts at the node itself, so a caller that wants only what lies above a node passes
// its parent. Rotation 10 under a parent at 20, with x scales 2 and 0.5, gives rotation 30 and
// scaleX 1; null gives the neutral values.
Chain chainOf(const Node* node) {
    Chain c;
    for (; node; node = node->getParent()) {
        c.rotation += node->getRotation();
        c.scaleX *= node->getScaleX();
        c.scaleY *= node->getScaleY();
    }
    return c;
}

// The fraction is cut off, not rounded, and the result is then clamped: 0.5 gives 127, 1.2 gives
// 306 and so 255, and a negative alpha gives 0.
int alphaToOpacity(float a) {
    return std::min(255, std::max(0, static_cast<int>(a * 255.f)));
}

}  // namespace

// ---- creation

RZSkeletonAnimation::RZSkeletonAnimation() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

RZSkeletonAnimation::~RZSkeletonAnimation() {
    // Pictures first: the skeleton's slots may still show them, and the base frees the skeleton.
    for (spSlot* slot : getSkeleton() ? getSkeleton()->slots : std::vector<spSlot*>()) {
        for (const SlotPicture& p : _slotPictures) {
            if (slot->attachment == p.attachment) spSlot_setAttachment(slot, nullptr);
        }
    }
    for (SlotPicture& p : _slotPictures) {
        // The attachment goes before its atlas, because the region it draws belongs to that atlas.
        spAttachment_dispose(p.attachment);
        spAtlas_dispose(p.atlas);
    }
    // bindNodeToBone took a reference on the listener, so it has to be unregistered and released
    // here as well.
    for (Binding& b : _bindings) releaseWatch(b);
}

// Gives back the reference taken in initWithRZData. As this is not part of the animation's own
// destructor body, the shared data is still held while that body empties the slots.
RZSkeletonDataHold::~RZSkeletonDataHold() {
    engine::releaseAndNull(heldData);
}

RZSkeletonAnimation* RZSkeletonAnimation::createWithFile(const std::string& skeletonDataFile,
                                                         const std::string& atlasFile, float) {
    // The cache supplies the data, so nodes made from the same entry share it; the node then keeps
    // the entry alive through initWithRZData.
    RZSkeletonData* data = RZSkeletonDataCache::getInstance()->addSkeletonData(skeletonDataFile, atlasFile);
    RZSkeletonAnimation* node = data ? createWithData(data) : nullptr;
    if (node) node->setSourceName(skeletonDataFile);
    return node;
}

RZSkeletonAnimation* RZSkeletonAnimation::createWithFile(const std::string& baseName, float scale) {
    return createWithFile(baseName + ".json", baseName + ".atlas", scale);
}

RZSkeletonAnimation* RZSkeletonAnimation::createWithFile(const std::string& skeletonDataFile, spAtlas* atlas,
                                                         float scale) {
    if (!atlas) return nullptr;
    spSkeletonJson* json = spSkeletonJson_create(atlas);
    // The scale must be set before the file is read, since the reader applies it to the lengths as
    // it parses them.
    json->scale = scale;
    spSkeletonData* data = spSkeletonJson_readSkeletonDataFile(json, skeletonDataFile.c_str());
    spSkeletonJson_dispose(json);
    if (!data) return nullptr;
    auto* node = new RZSkeletonAnimation();
    // The data was read for this node alone, so it is handed over as owned, unlike data that comes
    // from the cache.
    if (node->initWithOwnedData(data)) {
        node->setSourceName(skeletonDataFile);
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

RZSkeletonAnimation* RZSkeletonAnimation::createWithData(RZSkeletonData* skeletonData) {
    // The check has to come before initWithRZData, which uses the pointer without testing it.
    if (!skeletonData) return nullptr;
    auto* node = new RZSkeletonAnimation();
    if (node->initWithRZData(skeletonData)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

RZSkeletonAnimation* RZSkeletonAnimation::createWithData(spSkeletonData* skeletonData) {
    auto* node = new RZSkeletonAnimation();
    if (node->initWithSharedData(skeletonData)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// Retains the entry before its raw data is passed on, so the data that `_data` points to stays
// alive for as long as this node holds the entry.
bool RZSkeletonAnimation::initWithRZData(RZSkeletonData* skeletonData) {
    engine::setRetained(heldData, skeletonData);
    return initWithSharedData(skeletonData->getSkeletonData());
}

bool RZSkeletonAnimation::initWithSharedData(spSkeletonData* skeletonData) {
    _data = skeletonData;
    // Marks the data as belonging to someone else. The same answer goes to initWithData as false,
    // and clone reads the flag to decide whether the data can be shared.
    _ownsData = false;
    return initWithData(skeletonData, false, nullptr);
}

bool RZSkeletonAnimation::initWithOwnedData(spSkeletonData* skeletonData) {
    _data = skeletonData;
    _ownsData = true;
    return initWithData(skeletonData, true, nullptr);
}

// ---- life cycle

void RZSkeletonAnimation::onEnter() {
    doOnEnter();
    SkeletonAnimation::onEnter();
}

void RZSkeletonAnimation::onEnterTransitionDidFinish() {
    SkeletonAnimation::onEnterTransitionDidFinish();
}

void RZSkeletonAnimation::onExit() {
    doOnExit();
    SkeletonAnimation::onExit();
}

// ---- frame

void RZSkeletonAnimation::update(float dt) {
    // An animation listener may drop the node's last reference (an effect that takes itself away
    // when it completes); the bindings and fades after it still need the node.
    retain();
    // The base class goes first because it poses the bones: updateBindings reads their world
    // values, and running it earlier would leave the bound nodes one frame behind.
    SkeletonAnimation::update(dt);
    updateBindings();
    // A zero or negative step leaves the fades where they are, so a fade cannot run backwards.
    if (dt > 0.f) updateFades(dt);
    // This may drop the last reference and destroy the node, so nothing after it may touch a
    // member.
    release();
}

// Can be called again on the same binding, because the pointer is null after the first call. The
// listener may already have left the dispatcher along with its node, hence the test before
// removing it; the reference held by the binding is released in both cases.
void RZSkeletonAnimation::releaseWatch(Binding& binding) {
    if (!binding.watch) return;
    if (binding.watch->isRegistered()) dispatcher()->removeEventListener(binding.watch);
    engine::releaseAndNull(binding.watch);
}

void RZSkeletonAnimation::updateBindings() {
    if (_bindings.empty()) return;
    // A bound node that has been destroyed takes its binding with it.
    for (auto it = _bindings.begin(); it != _bindings.end();) {
        // The listener was registered against the node, so it drops out of the dispatcher when the
        // node is destroyed. Testing it avoids touching `it->node`, which may be a dead pointer by
        // now; the loop below does use that pointer, so this pass must come first.
        if (!it->watch->isRegistered()) {
            releaseWatch(*it);
            // erase returns the following element, which is why the iterator is advanced only in
            // the other branch.
            it = _bindings.erase(it);
        } else {
            ++it;
        }
    }
    const Chain self = chainOf(this);
    for (const Binding& b : _bindings) {
        Node* parent = b.node->getParent();
        // A node without a parent has no space to be placed in. It is passed over for this frame
        // but stays bound, and follows the bone again once it is added somewhere.
        if (!parent) continue;
        // The offset is added in this node's own space, so it is scaled and turned with the node
        // but not with the bone. A root at (0, 0), a bone at (30, 40) and an offset of (0, 10)
        // give (30, 50).
        Vec2 local(b.root->worldX + b.bone->worldX + b.offset.x,
                   b.root->worldY + b.bone->worldY + b.offset.y);
        // The point goes through world space because the bound node may sit anywhere in the scene,
        // and setPosition expects coordinates of its parent.
        b.node->setPosition(parent->convertToNodeSpace(convertToWorldSpace(local)));
        if (!b.followRotation && !b.followScale) continue;
        // Taken from the parent and not from the bound node, whose own rotation and scale are the
        // values about to be set.
        const Chain other = chainOf(parent);
        if (b.followRotation) {
            // Bone angles count the opposite way to node angles, hence the minus signs. What the
            // parent chain already adds is taken off again: bone 30, root 0, offset 0, this chain
            // 10 and the parent chain 5 give -25.
            b.node->setRotation(-b.bone->worldRotation - b.root->worldRotation + b.rotationOffset +
                                self.rotation - other.rotation);
        }
        if (b.followScale) {
            // Dividing by the parent chain cancels the scale the node inherits anyway: bone and
            // root at 1, this chain at 2, the parent chain at 0.5 and a factor of 1 give 4, which
            // shows as 2 on screen.
            b.node->setScaleX(b.bone->worldScaleX * b.root->worldScaleX * self.scaleX / other.scaleX *
                              b.scaleFactor);
            b.node->setScaleY(b.bone->worldScaleY * b.root->worldScaleY * self.scaleY / other.scaleY *
                              b.scaleFactor);
        }
    }
}

void RZSkeletonAnimation::updateFades(float dt) {
    if (_fades.empty()) return;
    bool finishedAny = false;
    for (SlotFade& f : _fades) {
        // The step starts from the slot's present alpha, not from a stored start value, so a
        // change made by setSlotOpacity during a fade is carried on from. At speed -0.5 and a step
        // of 0.5 seconds, alpha 1 becomes 0.75.
        float a = f.slot->a + f.speed * dt;
        // The sign of the speed tells from which side the target is approached, so a step that
        // overshoots lands exactly on the target.
        if ((f.speed > 0.f && a >= f.target) || (f.speed < 0.f && a <= f.target)) {
            a = f.target;
            f.speed = 0.f;  // finished
            finishedAny = true;
        }
        f.slot->a = a;
    }
    // Finished fades are removed after the loop, as erasing inside it would invalidate the
    // iteration.
    if (finishedAny) {
        _fades.erase(
            std::remove_if(_fades.begin(), _fades.end(), [](const SlotFade& f) { return f.speed == 0.f; }),
            _fades.end());
    }
}

void RZSkeletonAnimation::onAnimationStateEvent(int trackIndex, spEventType type, spEvent* event,
                                                int loopCount) {
    SkeletonAnimation::onAnimationStateEvent(trackIndex, type, event, loopCount);
    // Only a start changes the remembered name. Stopping a track does not erase it, so
    // getAnimationName still answers with the last animation started there, while
    // getPlayingAnimationName returns an empty string for an empty track.
    if (type != SP_ANIMATION_START) return;
    spTrackEntry* entry = getCurrent(trackIndex);
    if (entry && entry->animation) _trackNames[trackIndex] = entry->animation->name;
}

void RZSkeletonAnimation::onTrackEntryEvent(int trackIndex, spEventType type, spEvent* event, int loopCount) {
    SkeletonAnimation::onTrackEntryEvent(trackIndex, type, event, loopCount);
}

// ---- animations

spTrackEntry* RZSkeletonAnimation::playAnimation(const std::string& name, bool loop, int trackIndex) {
    // playAnimationReverse leaves the time scale negative. Only the sign is turned, so the speed
    // is kept: -2 becomes 2.
    if (getTimeScale() < 0.f) setTimeScale(-getTimeScale());
    return setAnimation(trackIndex, name, loop);
}

spTrackEntry* RZSkeletonAnimation::addAnimation(const std::string& name, bool loop, int trackIndex,
                                                float delay) {
    return SkeletonAnimation::addAnimation(trackIndex, name, loop, delay);
}

void RZSkeletonAnimation::stopAnimation(int trackIndex) {
    clearTrack(trackIndex);
}
void RZSkeletonAnimation::stopAllAnimation() {
    clearTracks();
}

spAnimation* RZSkeletonAnimation::getAnimation(const std::string& name) const {
    return spSkeletonData_findAnimation(_data, name.c_str());
}

spEventData* RZSkeletonAnimation::getEvent(const std::string& name) const {
    return spSkeletonData_findEvent(_data, name.c_str());
}

// An empty track counts as completed. The loop flag is not looked at, so a looping entry is
// reported as completed too once its time has reached one full duration.
bool RZSkeletonAnimation::isSkeletonAniCompleted(int trackIndex) const {
    spTrackEntry* entry = getCurrent(trackIndex);
    return !entry || !entry->animation || entry->time >= entry->animation->duration;
}

std::string RZSkeletonAnimation::getPlayingAnimationName(int trackIndex) const {
    spTrackEntry* entry = getCurrent(trackIndex);
    return entry && entry->animation ? entry->animation->name : std::string();
}

std::string RZSkeletonAnimation::getAnimationName(int trackIndex) const {
    auto it = _trackNames.find(trackIndex);
    return it == _trackNames.end() ? std::string() : it->second;
}

bool RZSkeletonAnimation::isAnimationLoop(int trackIndex) const {
    // The index is checked against the number of tracks first; a track that exists but holds no
    // entry then gives false below.
    if (trackIndex < 0 || trackIndex >= getState()->tracksCount()) return false;
    spTrackEntry* entry = getCurrent(trackIndex);
    return entry && entry->loop;
}

void RZSkeletonAnimation::setAnimationMix(const std::string& from, const std::string& to, float duration,
                                          int) {
    setMix(from, to, duration);
}

// Sets the mix for both directions of a pair, since going from one animation to another is
// separate from going back: three names make six calls. Null names are skipped, and a count of
// zero or less does nothing.
void RZSkeletonAnimation::setAnimationMix(const char* const* names, int count, float duration,
                                          int trackIndex) {
    if (!names) return;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            if (i != j && names[i] && names[j]) setAnimationMix(names[i], names[j], duration, trackIndex);
        }
    }
}

// Stops this entry alone; other tracks and the node's own time scale go on. The old speed is not
// stored, so resumeAnimation has to be given the one to continue with.
void RZSkeletonAnimation::pauseAnimation(spTrackEntry* entry) {
    if (entry) entry->timeScale = 0.f;
}

void RZSkeletonAnimation::resumeAnimation(spTrackEntry* entry, float scale) {
    if (entry) entry->timeScale = scale;
}

// The time is set as given, without clamping or wrapping, and no pose is applied here; the
// skeleton shows the new time only after a later update.
void RZSkeletonAnimation::seekAnimation(spTrackEntry* entry, float seconds) {
    if (entry) entry->time = seconds;
}

spTrackEntry* RZSkeletonAnimation::playAnimationReverse(const std::string& name, bool loop) {
    spTrackEntry* entry = playAnimation(name, loop, 0);
    if (!entry) return nullptr;
    // With the scale at 1, the seconds passed to update below are the seconds the animation
    // advances, whatever speed was set before.
    setTimeScale(1.f);
    float duration = entry->animation->duration;
    // Winds the entry forward to just before its end, so that it has something to play back. For a
    // duration of 2 that is 1.99 seconds; a loop is wound on by 10000 durations, to about
    // 19999.99, to leave that many passes to run backwards. The 0.01 keeps a single pass short of
    // its end.
    update((loop ? duration * 10000.f : duration) - 0.01f);
    // Must come after the update above, which would otherwise run the animation towards negative
    // time.
    setTimeScale(-1.f);
    return entry;
}

// Returns the key time of the first match, going through the timelines in order and then through
// their keys. Every kind of miss gives -1: an unknown animation, a bad timeline index, or no event
// that fits.
float RZSkeletonAnimation::getAnimationEventTime(const std::string& animationName,
                                                 const std::string& eventName, const char* stringValue,
                                                 int timelineIndex) const {
    const spAnimation* animation = getAnimation(animationName);
    if (!animation) return -1.f;
    const int count = static_cast<int>(animation->timelines.size());
    // An index outside the animation's timelines matches nothing.
    if (timelineIndex != -1 && (timelineIndex < 0 || timelineIndex >= count)) return -1.f;
    // An index of -1 searches all the timelines, any other just that one. An animation without
    // timelines makes `last` -1, so the loop does not run.
    int first = timelineIndex == -1 ? 0 : timelineIndex;
    int last = timelineIndex == -1 ? count - 1 : timelineIndex;
    for (int i = first; i <= last; ++i) {
        const spTimeline* timeline = animation->timelines[i];
        if (!timeline || timeline->type != SP_TIMELINE_EVENT) continue;
        const auto* events = static_cast<const spEventTimeline*>(timeline);
        // Events and frames are parallel arrays, where frames[k] is the time of events[k]; the
        // loop stops at the shorter one.
        for (size_t k = 0; k < events->events.size() && k < events->frames.size(); ++k) {
            const spEvent* e = events->events[k];
            if (!e || !e->data || e->data->name != eventName) continue;
            // A null `stringValue` accepts any event of that name, while a given one must match
            // exactly.
            if (stringValue && e->stringValue != stringValue) continue;
            return events->frames[k];
        }
    }
    return -1.f;
}

// ---- slots and bones

spBone* RZSkeletonAnimation::rootBone() const {
    // The reader refuses skeletons without a "root" bone, and it is always the first.
    spBone* root = findBone("root");
    return root ? root : getSkeleton()->root;
}

// Maps 0..255 to 0..1 without clamping; an unknown slot is ignored. A fade running on the slot is
// not stopped and continues from this value at its old speed.
void RZSkeletonAnimation::setSlotOpacity(const std::string& slotName, int opacity) {
    if (spSlot* slot = findSlot(slotName)) slot->a = static_cast<float>(opacity) / 255.f;
}

int RZSkeletonAnimation::getSlotOpacity(const std::string& slotName) const {
    spSlot* slot = findSlot(slotName);
    // An unknown slot reads as fully opaque.
    return slot ? alphaToOpacity(slot->a) : 255;
}

void RZSkeletonAnimation::slotFadeTo(const std::string& slotName, float duration, int opacity) {
    spSlot* slot = findSlot(slotName);
    if (!slot || duration <= 0.f) return;
    if (static_cast<int>(slot->a * 255.f) == opacity) return;
    // Dropping the earlier fade keeps two of them from pulling the same slot in different
    // directions.
    stopSlotFadeTo(slot);
    float target = static_cast<float>(opacity) / 255.f;
    // The speed is alpha per second: from 1 to opacity 51 in 2 seconds the target is 0.2 and the
    // speed -0.4.
    _fades.push_back(SlotFade{slot, (target - slot->a) / duration, target});
}

void RZSkeletonAnimation::stopSlotFadeTo(const std::string& slotName) {
    stopSlotFadeTo(findSlot(slotName));
}

// The slot keeps the alpha it has reached; it neither jumps to the target nor returns to the
// start. Null is accepted, so the overload by name can pass on a failed lookup.
void RZSkeletonAnimation::stopSlotFadeTo(spSlot* slot) {
    if (!slot) return;
    _fades.erase(
        std::remove_if(_fades.begin(), _fades.end(), [slot](const SlotFade& f) { return f.slot == slot; }),
        _fades.end());
}

void RZSkeletonAnimation::clearSlotFadeTo() {
    _fades.clear();
}

// A slot has no position of its own, so its bone's is used; a picture's offset within the slot is
// not included.
Vec2 RZSkeletonAnimation::getSlotPosition(const spSlot* slot) const {
    return slot ? getBonePosition(slot->bone) : Vec2::ZERO;
}

Vec2 RZSkeletonAnimation::getSlotPosition(const std::string& slotName) const {
    return getSlotPosition(findSlot(slotName));
}

// An unknown slot gives the world position of this node's origin, because the lookup falls back to
// the zero vector.
Vec2 RZSkeletonAnimation::getSlotWorldPosition(const std::string& slotName) const {
    return convertToWorldSpace(getSlotPosition(slotName));
}

Vec2 RZSkeletonAnimation::getBonePosition(const spBone* bone) const {
    if (!bone) return Vec2::ZERO;
    const spBone* root = rootBone();
    // The same sum as in updateBindings, so a node bound without an offset sits at the point
    // reported here.
    return Vec2(root->worldX + bone->worldX, root->worldY + bone->worldY);
}

Vec2 RZSkeletonAnimation::getBonePosition(const std::string& boneName) const {
    return getBonePosition(findBone(boneName));
}

Vec2 RZSkeletonAnimation::getBoneWorldPosition(const std::string& boneName) const {
    return convertToWorldSpace(getBonePosition(boneName));
}

// Takes the picture the slot shows now and, if it shows none, the one from the setup pose. The
// type is checked before the cast: a mesh on show gives null and does not fall back to the setup
// picture.
spRegionAttachment* RZSkeletonAnimation::regionOf(const spSlot* slot) const {
    if (!slot) return nullptr;
    spAttachment* attachment = slot->attachment;
    if (!attachment && !slot->data->attachmentName.empty()) {
        attachment = getAttachment(slot->data->name, slot->data->attachmentName);
    }
    return attachment && attachment->type == SP_ATTACHMENT_REGION
               ? static_cast<spRegionAttachment*>(attachment)
               : nullptr;
}

// Expresses the bone's origin as an anchor within the picture. `anchor` is left untouched when the
// slot has no region picture, which lets the overload by name preset the centre.
bool RZSkeletonAnimation::getSlotAnchorPoint(const spSlot* slot, Vec2& anchor) const {
    const spRegionAttachment* a = regionOf(slot);
    if (!a) return false;
    float r = a->rotation * kPi / 180.f;
    float c = std::cos(r), s = std::sin(r);
    // Seen from the picture's centre the bone lies at (-x, -y); this turns that point into the
    // picture's own axes, divides by the scaled size and adds 0.5 for the centre. Unrotated, x 20
    // and width 100 give 0.3; turned by 90 degrees, x 20 and height 50 give an anchor y of 0.9.
    anchor.x = (-a->x * c - a->y * s) / (a->width * a->scaleX) + 0.5f;
    anchor.y = (-a->y * c + a->x * s) / (a->height * a->scaleY) + 0.5f;
    return true;
}

Vec2 RZSkeletonAnimation::getSlotAnchorPoint(const std::string& slotName) const {
    Vec2 anchor(0.5f, 0.5f);
    getSlotAnchorPoint(findSlot(slotName), anchor);
    return anchor;
}

bool RZSkeletonAnimation::getSlotInfo(const spSlot* slot, Vec2& anchor, Vec2& position, Size& size,
                                      float& rotation) const {
    const spRegionAttachment* a = regionOf(slot);
    if (!a) return false;
    getSlotAnchorPoint(slot, anchor);
    size = Size(a->width, a->height);
    // The position is in the parent's space, found by plain addition, so this node's scale and
    // rotation play no part in it. The size above is likewise without the attachment's scale, and
    // the rotation below is the bone's own, not its world rotation.
    position = getPosition() + getSlotPosition(slot);
    rotation = slot->bone->rotation;
    return true;
}

bool RZSkeletonAnimation::getSlotInfo(const std::string& slotName, Vec2& anchor, Vec2& position, Size& size,
                                      float& rotation) const {
    return getSlotInfo(findSlot(slotName), anchor, position, size, rotation);
}

bool RZSkeletonAnimation::bindNodeToBone(Node* node, const std::string& boneName, const Vec2& offset,
                                         bool followRotation, float rotationOffset, bool followScale,
                                         float scaleFactor) {
    spBone* bone = findBone(boneName);
    if (!node || !bone) return false;
    auto* watch = engine::CustomEventListener::create(kBindingWatchEvent, nullptr);
    // The binding keeps its own reference, so the listener can still be asked after the dispatcher
    // has let go of it.
    watch->retain();
    // Ties the listener's registration to the life of `node`; updateBindings relies on this to
    // notice a destroyed node.
    dispatcher()->addEventListenerWithSceneGraphPriority(watch, node);
    _bindings.push_back(Binding{node, rootBone(), bone, offset, followRotation, rotationOffset, followScale,
                                scaleFactor, watch});
    return true;
}

void RZSkeletonAnimation::removeBindNode(Node* node) {
    for (auto it = _bindings.begin(); it != _bindings.end(); ++it) {
        // Only the first binding of the node is removed, so a node bound to two bones needs two
        // calls. Returning at once also avoids using the iterator after the erase.
        if (it->node == node) {
            releaseWatch(*it);
            _bindings.erase(it);
            return;
        }
    }
}

// ---- slot pictures

void RZSkeletonAnimation::disposeSlotAttachment(spSlot* slot) {
    if (!slot || !slot->attachment) return;
    for (auto it = _slotPictures.begin(); it != _slotPictures.end(); ++it) {
        // Only pictures listed in `_slotPictures` were made by this node. Any other attachment
        // belongs to the skeleton data, and is left in place and not freed.
        if (it->attachment != slot->attachment) continue;
        // The slot is emptied first so that it never points to a freed attachment, and the atlas
        // goes last because the attachment's region lies in it.
        spSlot_setAttachment(slot, nullptr);
        spAttachment_dispose(it->attachment);
        spAtlas_dispose(it->atlas);
        _slotPictures.erase(it);
        return;
    }
}

void RZSkeletonAnimation::clearSlotTexture(const std::string& slotName) {
    spSlot* slot = findSlot(slotName);
    if (!slot) return;
    disposeSlotAttachment(slot);
    // Empties the slot also when its attachment came from the skeleton data, which
    // disposeSlotAttachment leaves alone.
    spSlot_setAttachment(slot, nullptr);
}

void RZSkeletonAnimation::setSlotTexture(const std::string& slotName, const std::string& imagePath,
                                         const std::string& pixelFormat, bool flipped) {
    spSlot* slot = findSlot(slotName);
    if (!slot) return;

    // The box to stretch the picture over: the setup picture, else what the slot shows now.
    spAttachment* placement = nullptr;
    if (!slot->data->attachmentName.empty()) placement = getAttachment(slotName, slot->data->attachmentName);
    if (!placement) placement = slot->attachment;
    if (!placement || placement->type != SP_ATTACHMENT_REGION) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "setSlotTexture",
                         ("no region picture to place the image in slot " + slotName).c_str());
        return;
    }
    // The path becomes a line of atlas text, so a line break in it would change the atlas.
    if (imagePath.empty() || imagePath.find_first_of("\r\n") != std::string::npos ||
        pixelFormat.find_first_of("\r\n") != std::string::npos) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "setSlotTexture", "bad image path");
        return;
    }
    // Registered textures take precedence over image files, which is how the Texture2D overload
    // passes its texture in.
    engine::Texture2D* texture = engine::_getSlotAttachmentTexture(imagePath);
    if (!texture) texture = engine::Director::getInstance()->getTextureCache()->addImage(imagePath);
    if (!texture) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "setSlotTexture",
                         imagePath.c_str());
        return;
    }
    // The page hook looks the texture up by the page path again: keep it findable under that path
    // while the atlas is parsed, whichever way it was found.
    bool mapped = engine::_getSlotAttachmentTexture(imagePath) != nullptr;
    if (!mapped) engine::_addSlotAttachmentTexture(imagePath, texture);

    const Size& size = texture->getContentSize();
    char line[96];
    // Builds a one-page atlas in memory: the page path, its settings, then a single region
    // covering the whole image. This way the normal atlas loader makes the attachment, with the
    // page and region that drawing expects.
    std::string text = "\n" + imagePath + "\nformat: " + pixelFormat + "\n";
    text += "filter: Linear,Linear\nrepeat: none\nrzattachment\n  rotate: false\n  xy: 0, 0\n";
    std::snprintf(line, sizeof line, "  size: %f, %f\n", size.width, size.height);
    text += line;
    if (!flipped) {
        std::snprintf(line, sizeof line, "  orig: %f, %f\n", size.width, size.height);
        text += line;
        text += "  offset: 0, 0\n  index: -1\n";
    } else {
        // A negative original height with an equally negative offset turns the picture upside down
        // within the same box: for a height of 64, the edges at -32 and 32 trade places.
        std::snprintf(line, sizeof line, "  orig: %f, %f\n", size.width, -size.height);
        text += line;
        std::snprintf(line, sizeof line, "  offset: 0, %f\n  index: -1\n", -size.height);
        text += line;
    }
    spAtlas* atlas = spAtlas_create(text.c_str(), static_cast<int>(text.size()), "", nullptr);
    // Only an entry added above is taken out again; one that was registered by a caller stays for
    // that caller to remove.
    if (!mapped) engine::_removeSlotAttachmentTexture(imagePath);
    if (!atlas) return;
    spAtlasAttachmentLoader* loader = spAtlasAttachmentLoader_create(atlas);
    spAttachment* made = spAttachmentLoader_createAttachment(loader, nullptr, SP_ATTACHMENT_REGION,
                                                             "rzattachment", "rzattachment");
    // The loader is needed only to make the attachment, but the atlas must live on, as the
    // attachment draws from its region.
    spAttachmentLoader_dispose(loader);
    if (!made) {
        spAtlas_dispose(atlas);
        return;
    }

    // Only now is the old picture let go, so a failure above leaves the slot as it was.
    disposeSlotAttachment(slot);
    const auto* from = static_cast<const spRegionAttachment*>(placement);
    auto* to = static_cast<spRegionAttachment*>(made);
    to->x = from->x;
    to->y = from->y;
    to->scaleX = from->scaleX;
    to->scaleY = from->scaleY;
    to->rotation = from->rotation;
    to->width = from->width;
    to->height = from->height;
    // Works out the corner offsets from the position, scale, rotation and size just set, so it has
    // to follow them.
    spRegionAttachment_updateOffset(to);
    spSlot_setAttachment(slot, made);
    // Recording the pair is what lets disposeSlotAttachment and the destructor free it later.
    _slotPictures.push_back(SlotPicture{atlas, made});
}

void RZSkeletonAnimation::setSlotTexture(const std::string& slotName, engine::Texture2D* texture,
                                         bool flipped) {
    if (!texture) return;
    // The key is registered only for the length of this call. The path overload sees that it is
    // already mapped and leaves it, so it is removed here.
    engine::_addSlotAttachmentTexture(kSlotTextureKey, texture);
    setSlotTexture(slotName, kSlotTextureKey, "RGBA8888", flipped);
    engine::_removeSlotAttachmentTexture(kSlotTextureKey);
}

// Overwrites the pixels of the attachment's region inside its page texture, so whatever else draws
// from that region changes too. The attachment is sought by name first, then as the one on show,
// then as the setup picture. A null image fills the region with zeros.
bool RZSkeletonAnimation::setSlotAttachmentTexture(const std::string& slotName,
                                                   const std::string& attachmentName, engine::Image* image) {
    spSlot* slot = findSlot(slotName);
    if (!slot) return false;
    spAttachment* attachment = nullptr;
    if (!attachmentName.empty()) attachment = getAttachment(slotName, attachmentName);
    if (!attachment) attachment = slot->attachment;
    if (!attachment && !slot->data->attachmentName.empty())
        attachment = getAttachment(slotName, slot->data->attachmentName);
    if (!attachment) return false;

    spAtlasRegion* region = nullptr;
    switch (attachment->type) {
        case SP_ATTACHMENT_REGION:
            region =
                static_cast<spAtlasRegion*>(static_cast<spRegionAttachment*>(attachment)->rendererObject);
            break;
        case SP_ATTACHMENT_MESH:
            region = static_cast<spAtlasRegion*>(static_cast<spMeshAttachment*>(attachment)->rendererObject);
            break;
        case SP_ATTACHMENT_SKINNED_MESH:
            region = static_cast<spAtlasRegion*>(
                static_cast<spSkinnedMeshAttachment*>(attachment)->rendererObject);
            break;
        default:
            return false;
    }
    if (!region || !region->page || region->width <= 0 || region->height <= 0) return false;
    // The rectangle is written row by row from the image as it stands: a region stored turned in
    // its page, or pixels of another size or layout, would land in the wrong place or be read past
    // their end.
    if (region->rotate) return false;
    // Four bytes per pixel, so 64 by 32 needs 8192. The casts come before the multiplication so
    // that it is done in size_t and not in int.
    const size_t bytes = static_cast<size_t>(region->width) * static_cast<size_t>(region->height) * 4u;
    if (image && (image->getWidth() != region->width || image->getHeight() != region->height ||
                  image->getDataLen() != bytes || !image->getData())) {
        return false;
    }
    // A page read on a worker gets its texture at its first use on this thread.
    auto* texture = static_cast<engine::Texture2D*>(spAtlasPage_getTexture(region->page));
    if (!texture) return false;

    std::vector<unsigned char> zeros;
    const unsigned char* pixels = image ? image->getData() : nullptr;
    if (!pixels) {
        zeros.assign(bytes, 0);
        pixels = zeros.data();
    }
    // u and v are fractions of the page, and the upload needs pixels: u 0.25 on a page 1024 wide
    // gives x 256.
    const int x = static_cast<int>(region->u * static_cast<float>(region->page->width));
    const int y = static_cast<int>(region->v * static_cast<float>(region->page->height));
    texture->updateSubImage(x, y, region->width, region->height, pixels);
    return true;
}

bool RZSkeletonAnimation::setSlotAttachmentTexture(const std::string& slotName,
                                                   const std::string& attachmentName,
                                                   const std::string& imageFile) {
    auto* image = new engine::Image();
    bool ok =
        image->initWithImageFile(imageFile) && setSlotAttachmentTexture(slotName, attachmentName, image);
    image->release();
    return ok;
}

// ---- bounds

Rect RZSkeletonAnimation::getBoundingBox() const {
    // For a turned node, the untransformed content box is put through the node's full transform,
    // giving the upright box that encloses it in the parent's space.
    if (getRotation() != 0.f)
        return engine::RectApplyTransform(contentRectInNode(), getNodeToParentTransform());
    return SkeletonAnimation::getBoundingBox();
}

// Takes the base class's box, which includes position and scale, back into this node's own space.
// With position 100, scale -2 and a box from 60 to 100, the far edge gives 100 - 100 = 0, and the
// width 40 / 2 = 20, so the content runs from 0 to 20.
Rect RZSkeletonAnimation::contentRectInNode() const {
    Rect box = SkeletonAnimation::getBoundingBox();
    const float sx = getScaleX(), sy = getScaleY();
    // A negative scale mirrors the content, so the box's far edge is the one that becomes the near
    // edge in node space; the sign is turned below, once the position is off.
    if (sx < 0.f) box.origin.x += box.size.width;
    if (sy < 0.f) box.origin.y += box.size.height;
    box.origin.x -= getPositionX();
    box.origin.y -= getPositionY();
    if (sx < 0.f) box.origin.x = -box.origin.x;
    if (sy < 0.f) box.origin.y = -box.origin.y;
    // An axis scaled to zero cannot be undone and is left undivided.
    if (sx != 0.f) {
        box.origin.x /= std::fabs(sx);
        box.size.width /= std::fabs(sx);
    }
    if (sy != 0.f) {
        box.origin.y /= std::fabs(sy);
        box.size.height /= std::fabs(sy);
    }
    return box;
}

Rect RZSkeletonAnimation::getContentRectInWorld() {
    Rect box = getBoundingBox();
    Node* parent = getParent();
    // The bounding box is in the parent's space, so the parent's transform takes it to the world;
    // without a parent it is returned as it is.
    return parent ? engine::RectApplyTransform(box, parent->getNodeToWorldTransform()) : box;
}

void RZSkeletonAnimation::setTouchAbleSize(const Size& size) {
    const Vec2& anchor = getAnchorPoint();
    // Places the rectangle around the node's origin by the anchor: 100 by 40 with an anchor of
    // (0.5, 0.5) starts at (-50, -20).
    setCustomizeTouchRect(Rect(-size.width * anchor.x, -size.height * anchor.y, size.width, size.height),
                          true);
}

bool RZSkeletonAnimation::containsTouchLocation(engine::Touch* touch) {
    if (!touch) return false;
    // A rectangle set by hand takes precedence over the skeleton's content. Otherwise the touch is
    // brought into node space, so the node's scale and rotation are already accounted for.
    if (_customizeTouchRectSet) return RZBase::containsTouchLocation(touch);
    return contentRectInNode().containsPoint(convertTouchToNodeSpace(touch));
}

// ---- copies

RZBase* RZSkeletonAnimation::clone(bool withEvents, bool withPlainNodes) {
    RZSkeletonAnimation* copy = nullptr;
    if (RZSkeletonData* entry = getRZSkeletonData()) {
        copy = createWithData(entry);
    } else if (_ownsData) {
        // Owned data belongs to this node alone and cannot be shared with the copy, so the copy is
        // loaded anew from the files.
        copy = createWithFile(_skeletonDataFile, _atlasFile, 1.f);
    } else {
        // Neither owned nor held through an entry: both nodes use the same raw data, which its
        // real owner must keep alive for the two of them.
        copy = createWithData(_data);
    }
    if (!copy) return nullptr;
    copy->setSkeletonDataFile(_skeletonDataFile);
    copy->setAtlasFile(_atlasFile);
    copyProperties(this, copy, withEvents);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    cloneSubNodes(this, copy, withEvents, withPlainNodes);
    return copy;
}

RZSkeletonAnimation* RZSkeletonAnimation::cloneWithSkeletonData(bool copyNodeProperties, bool withEvents) {
    // Data from the cache is shared through its entry, so the copy keeps it alive after this node
    // and its entry have been purged.
    RZSkeletonData* entry = getRZSkeletonData();
    RZSkeletonAnimation* copy = entry ? createWithData(entry) : createWithData(_data);
    if (!copy) return nullptr;
    copy->setSkeletonDataFile(_skeletonDataFile);
    copy->setAtlasFile(_atlasFile);
    // Without this flag the copy gets only the skeleton and its file names. Child nodes are not
    // copied in either case, unlike in clone.
    if (copyNodeProperties) {
        copyProperties(this, copy, withEvents);
        copy->setOpacity(getOpacity());
        copy->setColor(getColor());
    }
    return copy;
}
