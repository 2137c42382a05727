#pragma once

#include <vector>

struct spAnimation;
struct spAnimationState;
struct spAnimationStateData;
struct spEvent;
struct spSkeleton;

enum spEventType { SP_ANIMATION_START, SP_ANIMATION_END, SP_ANIMATION_COMPLETE, SP_ANIMATION_EVENT };

// `event` is set for SP_ANIMATION_EVENT only; `loopCount` for SP_ANIMATION_COMPLETE only.
typedef void (*spAnimationStateListener)(spAnimationState* state, int trackIndex, spEventType type,
                                         spEvent* event, int loopCount);

// One animation on a track: playing (current), fading out (previous of the current) or queued (next).
struct spTrackEntry {
    spAnimationState* state = nullptr;
    spTrackEntry* next = nullptr;
    spTrackEntry* previous = nullptr;
    spAnimation* animation = nullptr;
    bool loop = false;
    float delay = 0.f;
    float time = 0.f;
    float lastTime = -1.f;  // time of the last apply; negative before the first
    float endTime = 0.f;
    float timeScale = 1.f;
    float mixTime = 0.f, mixDuration = 0.f;
    spAnimationStateListener listener = nullptr;
    void* rendererObject = nullptr;

    // Internal: the signed step of the last update, and end and disposal bookkeeping.
    float lastStep = 0.f;
    bool ending = false;
    bool disposed = false;
};

// Tracks of animations applied to a skeleton, lowest track first, with cross-fades and listeners.
//
// An entry is current while it hears its start, events, completions and its end. Listeners may
// set, add and clear animations (also on the track being notified); entries they replace stay
// valid until the outermost state call returns.
struct spAnimationState {
    spAnimationStateData* data = nullptr;  // not owned
    float timeScale = 1.f;
    spAnimationStateListener listener = nullptr;
    void* rendererObject = nullptr;
    std::vector<spTrackEntry*> tracks;
    // Given to every new entry as its listener.
    spAnimationStateListener defaultEntryListener = nullptr;
    // Called for every entry just before it is freed (to free what its rendererObject holds).
    void (*disposeTrackEntry)(spAnimationState* state, spTrackEntry* entry) = nullptr;

    // Internal.
    int busy = 0;
    std::vector<spTrackEntry*> retired;

    int tracksCount() const { return static_cast<int>(tracks.size()); }
};

spAnimationState* spAnimationState_create(spAnimationStateData* data);
// Frees every entry; no end notifications.
void spAnimationState_dispose(spAnimationState* self);

// Advances every track by delta x the state's and the entry's time scales; a queued entry takes the
// track once the current entry's last applied time has reached the queued entry's delay.
void spAnimationState_update(spAnimationState* self, float delta);
// Poses the skeleton and notifies events and completions.
void spAnimationState_apply(spAnimationState* self, spSkeleton* skeleton);

void spAnimationState_clearTracks(spAnimationState* self);
void spAnimationState_clearTrack(spAnimationState* self, int trackIndex);

// Replaces what plays on the track (its queue is dropped). Null for a negative track or a null or
// unknown animation.
spTrackEntry* spAnimationState_setAnimation(spAnimationState* self, int trackIndex, spAnimation* animation,
                                            bool loop);
spTrackEntry* spAnimationState_setAnimationByName(spAnimationState* self, int trackIndex,
                                                  const char* animationName, bool loop);
// Queues after the track's last entry; a delay <= 0 counts from that entry's end minus the mix
// duration. On an empty track the animation starts at once.
spTrackEntry* spAnimationState_addAnimation(spAnimationState* self, int trackIndex, spAnimation* animation,
                                            bool loop, float delay);
spTrackEntry* spAnimationState_addAnimationByName(spAnimationState* self, int trackIndex,
                                                  const char* animationName, bool loop, float delay);
spTrackEntry* spAnimationState_getCurrent(const spAnimationState* self, int trackIndex);
