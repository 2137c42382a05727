#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "framework/base/RZBase.h"
#include "skeleton/SkeletonAnimation.h"

namespace engine {
class EventListener;
class Image;
class Node;
class Texture2D;
class Touch;
}  // namespace engine

struct spAnimation;
struct spAtlas;
struct spAttachment;
struct spBone;
struct spEventData;
struct spRegionAttachment;
struct spSkeletonData;
struct spSlot;
struct spTrackEntry;

class RZSkeletonData;

// The node's reference to its cache entry. A base listed before the skeleton node, so it lets go
// only after the skeleton made on the entry's data has been freed.
struct RZSkeletonDataHold {
    RZSkeletonData* heldData = nullptr;
    ~RZSkeletonDataHold();
};

// The framework's skeleton node: the runtime's skeleton node with the framework mix-in (touch
// gestures, saved properties, fades, clone). It plays and queues animations by name, remembers what
// each track last started, swaps slot pictures, moves nodes along with bones and fades single slots.
//
// Engine thread only. Data made through the skeleton-data cache is shared with every other node on
// the same file.
class RZSkeletonAnimation : private RZSkeletonDataHold, public skeleton::SkeletonAnimation, public RZBase {
public:
    // Through the skeleton-data cache; the scale is not used. Null when the files make no skeleton.
    static RZSkeletonAnimation* createWithFile(const std::string& skeletonDataFile,
                                               const std::string& atlasFile, float scale = 1.f);
    // `baseName` + ".json" and `baseName` + ".atlas".
    static RZSkeletonAnimation* createWithFile(const std::string& baseName, float scale = 1.f);
    // Parses the file with an atlas the caller keeps; the node owns the parsed data.
    static RZSkeletonAnimation* createWithFile(const std::string& skeletonDataFile, spAtlas* atlas,
                                               float scale);
    // Shares the cache entry and holds a reference to it.
    static RZSkeletonAnimation* createWithData(RZSkeletonData* skeletonData);
    // Shares data the caller keeps alive.
    static RZSkeletonAnimation* createWithData(spSkeletonData* skeletonData);

    ~RZSkeletonAnimation() override;

    void setSkeletonDataFile(const std::string& file) {
        _skeletonDataFile = file;
        setSourceName(file);
    }
    const std::string& getSkeletonDataFile() const { return _skeletonDataFile; }
    void setAtlasFile(const std::string& file) { _atlasFile = file; }
    const std::string& getAtlasFile() const { return _atlasFile; }
    bool isOwnsSkeletonData() const { return _ownsData; }
    // The cache entry the node draws, or null.
    RZSkeletonData* getRZSkeletonData() const { return heldData; }
    spSkeletonData* getSkeletonData() const { return _data; }

    int getRZInstanceType() const override { return kTypeSkeleton; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;
    void onAnimationStateEvent(int trackIndex, spEventType type, spEvent* event, int loopCount) override;
    void onTrackEntryEvent(int trackIndex, spEventType type, spEvent* event, int loopCount) override;

    // ---- Animations
    // Replaces what plays on the track; a running reverse play turns forward again. Null for an
    // unknown name.
    spTrackEntry* playAnimation(const std::string& name, bool loop, int trackIndex = 0);
    // Queued after the track's current animation.
    spTrackEntry* addAnimation(const std::string& name, bool loop, int trackIndex = 0, float delay = 0.f);
    void stopAnimation(int trackIndex = 0);
    void stopAllAnimation();
    spAnimation* getAnimation(const std::string& name) const;
    spEventData* getEvent(const std::string& name) const;
    // True when nothing plays on the track or its time has reached the animation's end.
    bool isSkeletonAniCompleted(int trackIndex = 0) const;
    // The animation current on the track, "" when none.
    std::string getPlayingAnimationName(int trackIndex = 0) const;
    // The animation the track last started, kept after it ends; "" when none started.
    std::string getAnimationName(int trackIndex = 0) const;
    bool isAnimationLoop(int trackIndex = 0) const;
    // The track is not used: mixes belong to animation pairs.
    void setAnimationMix(const std::string& from, const std::string& to, float duration, int trackIndex = 0);
    // The same duration for every ordered pair of two different names.
    void setAnimationMix(const char* const* names, int count, float duration, int trackIndex = 0);
    void pauseAllAnimation() { setTimeScale(0.f); }
    void resumeAllAnimation(float scale = 1.f) { setTimeScale(scale); }
    void pauseAnimation(spTrackEntry* entry);
    void resumeAnimation(spTrackEntry* entry, float scale = 1.f);
    void seekAnimation(spTrackEntry* entry, float seconds);
    // Plays on track 0 from (almost) the end towards the start; the next playAnimation turns it
    // forward again.
    spTrackEntry* playAnimationReverse(const std::string& name, bool loop);
    // The time of the first key of an event timeline whose event has the name (and, when
    // `stringValue` is given, that string). `timelineIndex` -1 searches every timeline. -1 when
    // nothing matches.
    float getAnimationEventTime(const std::string& animationName, const std::string& eventName,
                                const char* stringValue = nullptr, int timelineIndex = -1) const;

    // ---- Slots and bones
    void setSlotOpacity(const std::string& slotName, int opacity);
    // 255 for an unknown slot.
    int getSlotOpacity(const std::string& slotName) const;
    void slotFadeTo(const std::string& slotName, float duration, int opacity);
    void slotFadeIn(const std::string& slotName, float duration) { slotFadeTo(slotName, duration, 255); }
    void slotFadeOut(const std::string& slotName, float duration) { slotFadeTo(slotName, duration, 0); }
    void stopSlotFadeTo(const std::string& slotName);
    void stopSlotFadeTo(spSlot* slot);
    void clearSlotFadeTo();

    // In the skeleton's coordinates: the root bone's world position plus the slot's bone's (or the
    // bone's). Zero for an unknown slot or bone.
    engine::Vec2 getSlotPosition(const spSlot* slot) const;
    engine::Vec2 getSlotPosition(const std::string& slotName) const;
    engine::Vec2 getSlotWorldPosition(const std::string& slotName) const;
    engine::Vec2 getBonePosition(const spBone* bone) const;
    engine::Vec2 getBonePosition(const std::string& boneName) const;
    engine::Vec2 getBoneWorldPosition(const std::string& boneName) const;
    // The bone's origin in the unit square of the slot's region attachment; false (and the point
    // untouched) when the slot shows no region.
    bool getSlotAnchorPoint(const spSlot* slot, engine::Vec2& anchor) const;
    // (0.5, 0.5) when the slot shows no region.
    engine::Vec2 getSlotAnchorPoint(const std::string& slotName) const;
    // Anchor as above, the region's size, the node's position plus the slot position, and the slot
    // bone's local rotation. False when the slot shows no region.
    bool getSlotInfo(const spSlot* slot, engine::Vec2& anchor, engine::Vec2& position, engine::Size& size,
                     float& rotation) const;
    bool getSlotInfo(const std::string& slotName, engine::Vec2& anchor, engine::Vec2& position,
                     engine::Size& size, float& rotation) const;

    // Each update places the node (which keeps its own parent) over the bone plus the offset,
    // optionally turned and scaled with it. The node is not retained; a binding whose node is
    // destroyed is dropped. False for an unknown bone.
    bool bindNodeToBone(engine::Node* node, const std::string& boneName,
                        const engine::Vec2& offset = engine::Vec2::ZERO, bool followRotation = false,
                        float rotationOffset = 0.f, bool followScale = false, float scaleFactor = 1.f);
    // Removes the node's first binding.
    void removeBindNode(engine::Node* node);

    // ---- Slot pictures
    // Shows the image over the box of the slot's setup picture (flipped: upside down). The image
    // comes from the slot-attachment texture map, else from the texture cache. Nothing changes for
    // an unknown slot, an image that does not load, or a slot without a region picture to take the
    // box from.
    void setSlotTexture(const std::string& slotName, const std::string& imagePath,
                        const std::string& pixelFormat, bool flipped);
    void setSlotTexture(const std::string& slotName, engine::Texture2D* texture, bool flipped);
    // Disposes the slot's picture and leaves the slot empty.
    void clearSlotTexture(const std::string& slotName);
    // When the slot shows one of this node's pictures: disposes it and empties the slot.
    void disposeSlotAttachment(spSlot* slot);
    // Overwrites the attachment's pixels inside its atlas page (all transparent without an image).
    // The attachment is the named one, else the slot's current one, else its setup one. False for
    // an unknown slot, no region or mesh attachment, an image that is not RGBA of the region's size,
    // or a region stored turned in its page.
    bool setSlotAttachmentTexture(const std::string& slotName, const std::string& attachmentName,
                                  engine::Image* image);
    bool setSlotAttachmentTexture(const std::string& slotName, const std::string& attachmentName,
                                  const std::string& imageFile);

    // ---- Bounds and touch
    // Turned nodes: the node-space bounds through the node's transform; else the drawn bounds.
    engine::Rect getBoundingBox() const override;
    // The drawn bounds in the node's own space.
    engine::Rect getContentRectInNode() override { return contentRectInNode(); }
    engine::Rect getContentRectInWorld() override;
    engine::Size getContentScaleSize() override { return getBoundingBox().size; }
    // A touch box of this size around the skeleton's origin, placed by the anchor point.
    void setTouchAbleSize(const engine::Size& size);
    // The custom touch box when one is set, else the drawn bounds.
    bool containsTouchLocation(engine::Touch* touch) override;

    // ---- Copies
    // A node on the same data with the same file names, node properties (with `withEvents` also
    // the callbacks and touch settings), opacity and colour, and copies of the children.
    RZBase* clone(bool withEvents, bool withPlainNodes) override;
    // A node sharing this node's skeleton data (through its cache entry when it has one), with the
    // file names and, when asked, the node properties, opacity and colour. No children.
    RZSkeletonAnimation* cloneWithSkeletonData(bool copyProperties, bool withEvents);

    // A skeleton has no sprite texture or image variants: these do nothing.
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    void loadSpriteTextureAddSuffix(const char*, const char*, bool) override {}
    void loadSpriteTextureRemoveSuffix(const char*, bool) override {}

protected:
    RZSkeletonAnimation();
    bool initWithRZData(RZSkeletonData* skeletonData);
    bool initWithSharedData(spSkeletonData* skeletonData);
    bool initWithOwnedData(spSkeletonData* skeletonData);

private:
    struct SlotPicture {
        spAtlas* atlas;
        spAttachment* attachment;
    };
    struct Binding {
        engine::Node* node;
        spBone* root;
        spBone* bone;
        engine::Vec2 offset;
        bool followRotation;
        float rotationOffset;
        bool followScale;
        float scaleFactor;
        // Registered on the bound node: the dispatcher unregisters it when that node is destroyed.
        engine::EventListener* watch;
    };
    struct SlotFade {
        spSlot* slot;
        float speed;
        float target;
    };

    engine::Rect contentRectInNode() const;
    spBone* rootBone() const;
    spRegionAttachment* regionOf(const spSlot* slot) const;
    void updateBindings();
    void updateFades(float dt);
    static void releaseWatch(Binding& binding);

    std::string _skeletonDataFile;
    std::string _atlasFile;
    bool _ownsData = false;
    spSkeletonData* _data = nullptr;
    std::vector<SlotPicture> _slotPictures;
    std::vector<Binding> _bindings;
    std::vector<SlotFade> _fades;
    std::map<int, std::string> _trackNames;
};
