#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/node/Node.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/QuadPieces.h"
#include "engine/renderer/VertexTypes.h"
#include "skeleton/AnimationState.h"

struct spAtlas;
struct spAttachment;
struct spBone;
struct spRegionAttachment;
struct spSkeleton;
struct spSkeletonData;
struct spSlot;

namespace skeleton {

// A node that poses, animates and draws one skeleton. Every frame: the animation state advances by
// dt x the node's time scale, poses the skeleton and notifies; then the world transforms are
// updated. Drawing goes through the engine's renderer in the skeleton's draw order.
class SkeletonAnimation : public engine::Node {
public:
    using StartListener = std::function<void(int trackIndex)>;
    using EndListener = std::function<void(int trackIndex)>;
    using CompleteListener = std::function<void(int trackIndex, int loopCount)>;
    using EventListener = std::function<void(int trackIndex, spEvent* event)>;

    // Shares data the caller keeps alive.
    static SkeletonAnimation* createWithData(spSkeletonData* skeletonData);
    // Parses the JSON file with an atlas the caller keeps alive; the node owns the parsed data.
    static SkeletonAnimation* createWithFile(const std::string& skeletonDataFile, spAtlas* atlas,
                                             float scale = 1.f);
    // Parses the atlas and the JSON file; the node owns both.
    static SkeletonAnimation* createWithFile(const std::string& skeletonDataFile,
                                             const std::string& atlasFile, float scale = 1.f);

    ~SkeletonAnimation() override;

    void update(float dt) override;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    // In the parent's space: the position plus the extent of the drawn attachments scaled by the
    // node's scale (rotation ignored); a zero box at the position when nothing is drawn.
    engine::Rect getBoundingBox() const override;

    virtual void setBlendFunc(const engine::BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    virtual const engine::BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    // Skeleton.
    spSkeleton* getSkeleton() const { return _skeleton; }
    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // A bone, slot, skin or animation that the skeleton lacks is one error line naming the source
    // file and the name: a game that looks a name up expects its resources to have it. The has*
    // forms ask quietly, for lookups of names that may be missing.
    spBone* findBone(const std::string& boneName) const;
    spSlot* findSlot(const std::string& slotName) const;
    bool hasBone(const std::string& boneName) const;
    bool hasSlot(const std::string& slotName) const;
    bool hasSkin(const std::string& skinName) const;
    bool hasAnimation(const std::string& animationName) const;
    // The file the skeleton was read from, for those error lines.
    void setSourceName(const std::string& name) { _sourceName = name; }
    const std::string& getSourceName() const { return _sourceName; }
    // False when there is no skin of that name; "" clears the skin.
    bool setSkin(const std::string& skinName);
    spAttachment* getAttachment(const std::string& slotName, const std::string& attachmentName) const;
    // "" empties the slot; false for an unknown slot or attachment.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    // Animation state.
    spAnimationState* getState() const { return _state; }
    // False when either animation is unknown.
    bool setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration);
    // Null for an unknown animation.
    spTrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    spTrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0.f);
    spTrackEntry* getCurrent(int trackIndex = 0) const;
    void clearTracks();
    void clearTrack(int trackIndex = 0);

    // Listeners for every entry of the node.
    void setStartListener(const StartListener& listener) { _startListener = listener; }
    void setEndListener(const EndListener& listener) { _endListener = listener; }
    void setCompleteListener(const CompleteListener& listener) { _completeListener = listener; }
    void setEventListener(const EventListener& listener) { _eventListener = listener; }
    // Listeners for one entry; they run before the node's.
    void setTrackStartListener(spTrackEntry* entry, const StartListener& listener);
    void setTrackEndListener(spTrackEntry* entry, const EndListener& listener);
    void setTrackCompleteListener(spTrackEntry* entry, const CompleteListener& listener);
    void setTrackEventListener(spTrackEntry* entry, const EventListener& listener);

    // What the state reports for every entry (runs the node's listeners) and for the entry that is
    // current on the track (runs its own listeners).
    virtual void onAnimationStateEvent(int trackIndex, spEventType type, spEvent* event, int loopCount);
    virtual void onTrackEntryEvent(int trackIndex, spEventType type, spEvent* event, int loopCount);

    SkeletonAnimation(const SkeletonAnimation&) = delete;
    SkeletonAnimation& operator=(const SkeletonAnimation&) = delete;

protected:
    SkeletonAnimation();
    // Builds the skeleton and the state on the data; `ownsData` hands the data (and `ownedAtlas`) to
    // the node.
    bool initWithData(spSkeletonData* skeletonData, bool ownsData, spAtlas* ownedAtlas);

private:
    struct EntryListeners {
        StartListener start;
        EndListener end;
        CompleteListener complete;
        EventListener event;
    };
    static EntryListeners* entryListeners(spTrackEntry* entry);
    static void stateListener(spAnimationState*, int, spEventType, spEvent*, int);
    static void entryListener(spAnimationState*, int, spEventType, spEvent*, int);
    static void disposeEntry(spAnimationState*, spTrackEntry*);

    void flushQuads(engine::Renderer* renderer, const engine::Mat4& transform);
    // Queues a region's quad as engine::QuadPieces when that is sound and worth it: its opaque
    // pieces as a command of their own at the region's place in the drawing order, its partial
    // pieces into the batch. False leaves the quad to the caller.
    bool drawInPieces(engine::Renderer* renderer, const engine::Mat4& transform,
                      const engine::Texture2D& texture, const spRegionAttachment* attachment,
                      const engine::V3F_C4B_T2F_Quad& quad);

    void logMissing(const char* what, const std::string& name) const;

    spSkeletonData* _skeletonData = nullptr;
    std::string _sourceName;
    bool _ownsSkeletonData = false;
    spAtlas* _atlas = nullptr;  // owned when set
    spSkeleton* _skeleton = nullptr;
    spAnimationStateData* _stateData = nullptr;
    spAnimationState* _state = nullptr;
    float _timeScale = 1.f;
    engine::BlendFunc _blendFunc = engine::BlendFunc::ALPHA_PREMULTIPLIED;

    StartListener _startListener;
    EndListener _endListener;
    CompleteListener _completeListener;
    EventListener _eventListener;

    // Drawing buffers, kept between frames.
    std::vector<float> _worldVertices;
    std::vector<engine::V3F_C4B_T2F_Quad> _quads;
    engine::QuadCommand _quadCommand;
    unsigned _batchTexture = 0;
    engine::BlendFunc _batchBlend;
    // This draw's transform and projection lie along the window's axes (see drawInPieces).
    bool _alignedDraw = false;
    // Pieces of the large regions drawn so far, made on their first draw; scratch of drawInPieces.
    std::unordered_map<const spRegionAttachment*, engine::QuadPieces> _regionPieces;
    std::vector<engine::V3F_C4B_T2F_Quad> _opaquePieces;
};

}  // namespace skeleton
