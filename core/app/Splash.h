#pragma once

#include <cstdint>

#include "engine/node/Layer.h"

namespace engine {
class Scene;
}

// The first scene. It shows the splash picture over the whole window (nothing when the pack has
// none); on its first tick it builds the day and the home page, and it shows the home page no sooner
// than 3 s after it started (at once when building took longer), then tells the platform that the
// first real scene is up. After it the running scene is never replaced.
class Splash : public engine::Layer {
public:
    static constexpr int64_t kMinimumMs = 3000;
    static constexpr int kFirstSceneUpAction = 14;
    static constexpr const char* kPicture = "game/splash/splash.png";

    static engine::Scene* createScene();

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onCreateNextScene(float dt);
    void onGotoNextScene(float dt);
    ~Splash() override;

    int64_t getStartTime() const { return _startTime; }

protected:
    Splash() = default;

private:
    void addPicture();

    int64_t _startTime = 0;
    engine::Scene* _nextScene = nullptr;
};
