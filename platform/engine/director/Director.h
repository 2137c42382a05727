#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/math/Mat4.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

enum class MatrixStackType { MODELVIEW, PROJECTION, TEXTURE };

// Owns the frame loop, the running scene and the engine's services. Engine thread only.
//
// One frame, mainLoop(dt):
//   1. functions posted with Scheduler::runOnEngineThread;
//   2. the host's input pump (touches, keys, bridge answers);
//   3. unless paused: the scheduler's tick, then the action manager;
//   4. a pending scene replacement: the old scene exits and cleans up, the new one enters;
//   5. the running scene is visited (unless scene drawing is held back) and the renderer runs its
//      queue;
//   6. the autorelease pool is drained;
//   7. a pending end() is carried out.
// Game time: a dt above 0.2 s advances the game by 0.2 s, so when every frame is slow (a software
// renderer, a busy machine) flights, bursts and timers keep their real length as far as 0.2 s a
// frame allows, rather than crawling at 1/60 s a frame. The two frames after a scene change are the
// exception: their time went to loading the scene (its pictures, its first draw), not to play, so a
// dt above 0.2 s there counts as 1/60 s and a new screen opens without skipping its start. The
// first dt after startAnimation or resume is 0 (the time away was not play either). While the
// animation is stopped a frame only drains the pool.
class Director {
public:
    enum class Projection { _2D };

    static Director* getInstance();

    // The window's geometry. A 1363 x 768 view is made at start; hosts install their own.
    GLView* getOpenGLView() const { return _openGLView; }
    void setOpenGLView(GLView* view);
    // The design resolution (content scale 1, so points are pixels).
    Size getWinSize() const;
    Size getWinSizeInPixels() const { return getWinSize(); }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // Orthographic over the design area, y up; resets the model-view matrix and the viewport.
    void setProjection(Projection projection);
    Projection getProjection() const { return _projection; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    bool isDisplayStats() const { return _displayStats; }
    void setAnimationInterval(float interval);
    float getAnimationInterval() const { return _animationInterval; }

    // Scenes change at the start of the next frame's drawing, never inside a callback.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }

    void stopAnimation();
    void startAnimation();
    bool isAnimationRunning() const { return !_animationStopped; }
    // Paused: the scheduler and actions stand still; drawing goes on.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }

    // Ends the engine at the end of the current frame. With an end hook installed the hook runs
    // instead (the headless host records the request); otherwise the running scene exits and the
    // animation stops.
    void end();
    void setEndHook(std::function<void()> hook) { _endHook = std::move(hook); }

    // Drops what the caches hold for nobody else (textures only the cache holds, and so on).
    void purgeCachedData();

    // Restores the standard GL viewport (the view's viewport rectangle).
    void setViewport();

    void pushMatrix(MatrixStackType type);
    // Popping the last matrix of a stack is refused and logged.
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& matrix);
    void multiplyMatrix(MatrixStackType type, const Mat4& matrix);
    const Mat4& getMatrix(MatrixStackType type) const;

    // Between design space (y up) and UI space (y down).
    Vec2 convertToGL(const Vec2& uiPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;

    Renderer* getRenderer() const { return _renderer; }
    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    TextureCache* getTextureCache() const { return _textureCache; }

    // The host's delivery of queued input, run once a frame before the scheduler.
    void setInputPump(std::function<void()> pump) { _inputPump = std::move(pump); }

    void mainLoop(float dt);
    // Clears the screen, visits the running scene and runs the renderer's queue, as a frame's
    // step 5 does, without advancing anything.
    void drawScene();
    // Headless runs that read pixels only now and then (the game's scripted playthroughs) hold the
    // scene's drawing back: every frame still updates and still runs what the updates queued on the
    // renderer (render textures draw then), and whoever reads the screen calls drawScene first.
    void setSceneDrawHeld(bool held) { _sceneDrawHeld = held; }
    bool isSceneDrawHeld() const { return _sceneDrawHeld; }
    float getDeltaTime() const { return _deltaTime; }
    uint64_t getTotalFrames() const { return _totalFrames; }
    void setNextDeltaTimeZero(bool zero) { _nextDeltaTimeZero = zero; }

    // For tests: the running and pending scenes exit and go, every timer and action is dropped, the
    // pool is drained, hooks are removed and the view, matrices and flags return to their start
    // values. The service objects stay the same instances.
    void resetForTests();

private:
    Director();
    void applyNextScene();
    void exitRunningScene();
    // Inline: every node's visit goes through here twice.
    std::vector<Mat4>& stack(MatrixStackType type) {
        return type == MatrixStackType::MODELVIEW    ? _modelViewStack
               : type == MatrixStackType::PROJECTION ? _projectionStack
                                                     : _textureStack;
    }
    const std::vector<Mat4>& stack(MatrixStackType type) const {
        return const_cast<Director*>(this)->stack(type);
    }

    GLView* _openGLView = nullptr;
    Projection _projection = Projection::_2D;
    bool _displayStats = false;
    bool _sceneDrawHeld = false;
    float _animationInterval = 1.f / 60.f;

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;

    bool _animationStopped = false;
    bool _paused = false;
    bool _nextDeltaTimeZero = false;
    int _loadFramesLeft = 0;  // frames after a scene change whose long dt counts as 1/60 s
    bool _endRequested = false;
    float _deltaTime = 0.f;
    uint64_t _totalFrames = 0;

    std::vector<Mat4> _modelViewStack;
    std::vector<Mat4> _projectionStack;
    std::vector<Mat4> _textureStack;

    Renderer* _renderer = nullptr;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    TextureCache* _textureCache = nullptr;

    std::function<void()> _inputPump;
    std::function<void()> _endHook;
};

}  // namespace engine
