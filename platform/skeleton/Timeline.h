#pragma once

#include <string>
#include <vector>

struct spAttachment;
struct spEvent;
struct spSkeleton;

enum spTimelineType {
    SP_TIMELINE_SCALE,
    SP_TIMELINE_ROTATE,
    SP_TIMELINE_TRANSLATE,
    SP_TIMELINE_COLOR,
    SP_TIMELINE_ATTACHMENT,
    SP_TIMELINE_EVENT,
    SP_TIMELINE_DRAWORDER,
    SP_TIMELINE_FFD,
    SP_TIMELINE_FLIPX,
    SP_TIMELINE_FLIPY
};

// Keys of one animated value. `apply` poses the skeleton at `time`, mixing with what is there by
// alpha (1 replaces); event timelines append the events in (lastTime, time] to `events` when given.
struct spTimeline {
    const spTimelineType type;

    explicit spTimeline(spTimelineType t) : type(t) {}
    virtual ~spTimeline() = default;
    spTimeline(const spTimeline&) = delete;
    spTimeline& operator=(const spTimeline&) = delete;
    virtual void apply(spSkeleton* skeleton, float lastTime, float time, std::vector<spEvent*>* events,
                       float alpha) const = 0;
    virtual int getFrameCount() const = 0;
};

// Interpolation from each key to the next: linear, stepped, or a Bezier curve from (0, 0) to (1, 1).
struct spCurveTimeline : spTimeline {
    explicit spCurveTimeline(spTimelineType t, int frameCount);
    void setLinear(int frameIndex);
    void setStepped(int frameIndex);
    void setCurve(int frameIndex, float cx1, float cy1, float cx2, float cy2);
    // Eased progress in [0, 1] between key frameIndex and the next one.
    float getCurvePercent(int frameIndex, float percent) const;

private:
    std::vector<float> _curves;  // per key: kind, cx1, cy1, cx2, cy2
};

// Bone rotation keys: (time, angle) pairs; angles add to the setup rotation.
struct spRotateTimeline : spCurveTimeline {
    int boneIndex = 0;
    std::vector<float> frames;
    explicit spRotateTimeline(int frameCount);
    void setFrame(int frameIndex, float time, float angle);
    void apply(spSkeleton*, float, float, std::vector<spEvent*>*, float) const override;
    int getFrameCount() const override { return static_cast<int>(frames.size() / 2); }
};

// Bone translation (added to the setup position) or scale (multiplying the setup scale):
// (time, x, y) triples.
struct spTranslateTimeline : spCurveTimeline {
    int boneIndex = 0;
    std::vector<float> frames;
    explicit spTranslateTimeline(int frameCount, spTimelineType t = SP_TIMELINE_TRANSLATE);
    void setFrame(int frameIndex, float time, float x, float y);
    void apply(spSkeleton*, float, float, std::vector<spEvent*>*, float) const override;
    int getFrameCount() const override { return static_cast<int>(frames.size() / 3); }
};

struct spScaleTimeline : spTranslateTimeline {
    explicit spScaleTimeline(int frameCount) : spTranslateTimeline(frameCount, SP_TIMELINE_SCALE) {}
    void apply(spSkeleton*, float, float, std::vector<spEvent*>*, float) const override;
};

// Slot colour keys: (time, r, g, b, a).
struct spColorTimeline : spCurveTimeline {
    int slotIndex = 0;
    std::vector<float> frames;
    explicit spColorTimeline(int frameCount);
    void setFrame(int frameIndex, float time, float r, float g, float b, float a);
    void apply(spSkeleton*, float, float, std::vector<spEvent*>*, float) const override;
    int getFrameCount() const override { return static_cast<int>(frames.size() / 5); }
};

// Which attachment a slot shows; an empty name shows none.
struct spAttachmentTimeline : spTimeline {
    int slotIndex = 0;
    std::vector<float> frames;
    std::vector<std::string> attachmentNames;
    explicit spAttachmentTimeline(int frameCount);
    void setFrame(int frameIndex, float time, const char* attachmentName);
    void apply(spSkeleton*, float, float, std::vector<spEvent*>*, float) const override;
    int getFrameCount() const override { return static_cast<int>(frames.size()); }
};

struct spEventTimeline : spTimeline {
    std::vector<float> frames;
    std::vector<spEvent*> events;  // owned, one per key
    explicit spEventTimeline(int frameCount);
    ~spEventTimeline() override;
    // Takes ownership of the event.
    void setFrame(int frameIndex, float time, spEvent* event);
    void apply(spSkeleton*, float, float, std::vector<spEvent*>*, float) const override;
    int getFrameCount() const override { return static_cast<int>(frames.size()); }
};

// Draw order keys: slot indices in drawing order, or empty for the setup order.
struct spDrawOrderTimeline : spTimeline {
    std::vector<float> frames;
    std::vector<std::vector<int>> drawOrders;
    explicit spDrawOrderTimeline(int frameCount);
    void setFrame(int frameIndex, float time, std::vector<int> drawOrder);
    void apply(spSkeleton*, float, float, std::vector<spEvent*>*, float) const override;
    int getFrameCount() const override { return static_cast<int>(frames.size()); }
};

// Free-form deformation of one mesh attachment of one slot: whole vertex arrays per key.
struct spFFDTimeline : spCurveTimeline {
    int slotIndex = 0;
    const spAttachment* attachment = nullptr;
    std::vector<float> frames;
    std::vector<std::vector<float>> frameVertices;
    explicit spFFDTimeline(int frameCount);
    void setFrame(int frameIndex, float time, std::vector<float> vertices);
    void apply(spSkeleton*, float, float, std::vector<spEvent*>*, float) const override;
    int getFrameCount() const override { return static_cast<int>(frames.size()); }
};

// Bone flip keys: (time, 0 or 1).
struct spFlipTimeline : spTimeline {
    int boneIndex = 0;
    std::vector<float> frames;
    spFlipTimeline(int frameCount, bool x);
    void setFrame(int frameIndex, float time, bool flip);
    void apply(spSkeleton*, float, float, std::vector<spEvent*>*, float) const override;
    int getFrameCount() const override { return static_cast<int>(frames.size() / 2); }
};
