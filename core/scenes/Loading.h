#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/scenes/PLoader.h"
#include "framework/layers/RZLayer.h"

namespace engine {
class CustomEventListener;
class Node;
}  // namespace engine
class RZLayerJson;

// The screen change. After the splash the running scene is never replaced: this overlay covers the
// window (swallowing every touch, the back key off), closes over the old screen, removes it, frees
// caches, preloads and builds the next screen through its registry entry, waits out a minimum
// time, puts the new screen under itself, opens and goes away. The jump type set on GameManager
// just before the change picks the look: night to morning for a new day (2), the repair curtain
// from the map into a game (8), the normal one otherwise. The screen before is only taken off the
// scene while the next one is made: when that one cannot be made, or its own layout cannot be
// read, the change ends with one line and the screen before comes back instead of an empty window.
class Loading : public RZLayer {
public:
    enum Phase {
        kPhaseClose = 0,  // added; closing over the old screen
        kPhaseLoad = 1,   // old screen gone, caches freed, the next one loading
        kPhaseOpen = 2,   // the next screen in place; opening, then gone
    };

    static constexpr int kTag = 36214;
    static constexpr int kZOrder = 99999;
    static constexpr int64_t kMinWaitMs = 1000;
    static constexpr int64_t kNewDayMinWaitMs = 2000;
    // How long past the minimum wait a change waits for preloads that never all report back.
    static constexpr int64_t kPreloadGiveUpMs = 10000;

    // Starts a change to `number`, handing `data` to its create function. Null, with nothing
    // changed, while another change runs (before any sound is touched, so the running overlay
    // keeps its sound) and for a number without a registry entry (then only the sounds stop).
    static Loading* gotoScene(GameNumber number, void* data);
    // One phase step; a phase-0 request while a change runs is refused (null).
    static Loading* gotoPhase(GameNumber number, void* data, Phase phase);

    // True from the first phase step of a change until its overlay has gone.
    static bool s_isLoading;
    // 3: an overlay over the running scene, the only mode in use.
    static int s_loadingType;
    static int64_t s_min_wait_time;

    bool init(GameNumber number, void* data, Phase phase);
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    ~Loading() override;

    Phase getPhase() const { return _phase; }
    GameNumber getGameNumber() const { return _gameNumber; }
    int getPreloadCount() const { return _preloadCount; }
    RZLayerJson* getLayout() const { return _layout; }

protected:
    Loading() = default;

private:
    void doLoading();
    void doLoadingNormal();
    void doLoadingFix();
    void doLoadingPast();
    void phaseOneStep();
    void releaseResources();
    void loadNextSceneResources();
    void loadNextSceneSound();
    engine::Node* createNextSceneNode();
    void createAndShowNextScene();
    void showNextScene(engine::Node* node);
    void onLoadScene3StepCompleted();
    void removePreloadListeners();
    // The next screen cannot be shown: the screen before goes back on the scene and the overlay
    // goes.
    void keepScreenBefore(const char* why);
    // The next screen is in place: the screen before is cleaned up and let go.
    void dropScreenBefore();

    // A named node of the overlay's layout, or null.
    engine::Node* sub(const char* name) const;
    // Plays a timeline of the layout once and calls `atEnd` at its last frame; a layout or name
    // that cannot play is logged and `atEnd` comes on the next frame, so a change never stalls on
    // a broken overlay file.
    void playTimelineThen(const char* name, const std::function<void()>& atEnd);

    GameNumber _gameNumber = 0;
    void* _sceneData = nullptr;
    Phase _phase = kPhaseClose;
    int64_t _phaseOneStart = 0;
    int _preloadCount = 0;
    engine::CustomEventListener* _startListener = nullptr;
    engine::CustomEventListener* _completeListener = nullptr;
    RZLayerJson* _layout = nullptr;
    // Set once the next screen is made, so neither a late completion nor the give-up timer makes a
    // second one.
    bool _sceneMade = false;
    // The next screen while it waits out the minimum time.
    engine::Node* _nextScene = nullptr;
    // What was on the scene before the change (retained, off the scene, paused) until the next
    // screen is shown.
    std::vector<engine::Node*> _screenBefore;
};
