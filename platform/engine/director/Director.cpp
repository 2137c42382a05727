/*
 * Drives each frame and carries scenes from request to exit. A requested scene is held as pending
 * with its own reference, becomes the running one inside mainLoop after the updates, and gives
 * that reference up when it exits. Requests for a new scene or for the end only set state that
 * mainLoop acts on at a fixed point, so the callback that asked can finish first. Projection and
 * viewport follow the design size of the current view, so setOpenGLView computes both again.
 */
#include "engine/director/Director.h"

#include <GLES2/gl2.h>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/GLView.h"
#include "engine/director/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/label/FontAtlasCache.h"
#include "engine/node/Scene.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/textures/TextureCache.h"

namespace engine {

namespace {
constexpr float kLongestFrame = 0.2f;
constexpr float kStandInFrame = 1.f / 60.f;
// The dt right after a scene change (the change and the new scene's first draw) and one more (what
// the new scene loads on its first updates).
constexpr int kLoadFrames = 2;
constexpr char kViewName[] = "Mirel Game";
}  // namespace

Director* Director::getInstance() {
    // Lives for the process: nodes keep pointers to its services until the very end.
    static Director* instance = new Director();
    return instance;
}

// Runs while getInstance's static is being initialised, so nothing called from here may call
// getInstance. Each matrix stack gets one entry, because the matrix methods use back() without a
// check. setProjection comes last: it reads the size from the view and writes to the stacks.
Director::Director() {
    _renderer = new Renderer();
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _eventDispatcher = new EventDispatcher();
    _textureCache = new TextureCache();
    _modelViewStack.reserve(64);
    _projectionStack.reserve(8);
    _textureStack.reserve(8);
    _modelViewStack.emplace_back();
    _projectionStack.emplace_back();
    _textureStack.emplace_back();
    _openGLView = new GLView(kViewName);
    setProjection(Projection::_2D);
}

void Director::setOpenGLView(GLView* view) {
    if (!view) {
        log("Director::setOpenGLView: null view");
        return;
    }
    setRetained(_openGLView, view);
    setProjection(_projection);
}

Size Director::getWinSize() const {
    return _openGLView->getDesignResolutionSize();
}
Size Director::getVisibleSize() const {
    return _openGLView->getVisibleSize();
}
Vec2 Director::getVisibleOrigin() const {
    return _openGLView->getVisibleOrigin();
}

void Director::setProjection(Projection projection) {
    _projection = projection;
    const Size size = getWinSize();
    loadMatrix(MatrixStackType::PROJECTION,
               Mat4::createOrthographicOffCenter(0.f, size.width, 0.f, size.height, -1024.f, 1024.f));
    loadIdentityMatrix(MatrixStackType::MODELVIEW);
    setViewport();
}

void Director::setAnimationInterval(float interval) {
    if (!(interval > 0.f)) {
        log("Director::setAnimationInterval: %g is not an interval", interval);
        return;
    }
    _animationInterval = interval;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director::runWithScene: null scene");
        return;
    }
    if (_runningScene || _nextScene) {
        log("Director::runWithScene: a scene is already running; use replaceScene");
        return;
    }
    // This reference moves to _runningScene in applyNextScene and is released in exitRunningScene.
    scene->retain();
    _nextScene = scene;
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director::replaceScene: null scene");
        return;
    }
    // Asking for the running scene cancels a pending change: with A running and B pending,
    // replaceScene(A) drops B and A goes on undisturbed.
    if (scene == _runningScene) {
        // Replacing a scene by itself would clean it up and leave it running with nothing scheduled.
        releaseAndNull(_nextScene);
        return;
    }
    setRetained(_nextScene, scene);
}

void Director::exitRunningScene() {
    Scene* old = _runningScene;
    if (!old) return;
    // Cleared before the callbacks, so getRunningScene returns null during them and a nested call
    // finds nothing to exit. The release comes last because it may destroy the scene.
    _runningScene = nullptr;
    old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
    old->release();
}

// Needs a pending scene; mainLoop checks for one. The pending pointer is emptied before any
// callback runs, so a replaceScene made in onExit or onEnter stays pending until the next frame.
void Director::applyNextScene() {
    Scene* next = _nextScene;
    _nextScene = nullptr;
    exitRunningScene();
    _runningScene = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::stopAnimation() {
    _animationStopped = true;
}

void Director::startAnimation() {
    _animationStopped = false;
    _nextDeltaTimeZero = true;
}

void Director::pause() {
    _paused = true;
}

void Director::resume() {
    if (!_paused) return;
    _paused = false;
    _nextDeltaTimeZero = true;
}

void Director::end() {
    _endRequested = true;
}

void Director::purgeCachedData() {
    // Frames first: they hold their sheets' textures.
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    // Font atlases hold their pages' textures too.
    FontAtlasCache::removeUnusedFontAtlases();
    _textureCache->removeUnusedTextures();
    FileUtils::getInstance()->purgeCachedEntries();
}

void Director::setViewport() {
    const Size size = getWinSize();
    _openGLView->setViewPortInPoints(0.f, 0.f, size.width, size.height);
}

void Director::pushMatrix(MatrixStackType type) {
    std::vector<Mat4>& s = stack(type);
    s.push_back(s.back());
}

void Director::popMatrix(MatrixStackType type) {
    std::vector<Mat4>& s = stack(type);
    if (s.size() <= 1) {
        log("Director::popMatrix: more pops than pushes");
        return;
    }
    s.pop_back();
}

void Director::loadIdentityMatrix(MatrixStackType type) {
    stack(type).back().setIdentity();
}

void Director::loadMatrix(MatrixStackType type, const Mat4& matrix) {
    stack(type).back() = matrix;
}

void Director::multiplyMatrix(MatrixStackType type, const Mat4& matrix) {
    Mat4& top = stack(type).back();
    // The new matrix goes on the right: loading A and then multiplying by B leaves A * B.
    top = top * matrix;
}

// The reference points into the stack's storage, so a later push may invalidate it; copy the
// matrix to keep it.
const Mat4& Director::getMatrix(MatrixStackType type) const {
    return stack(type).back();
}

// The same flip as convertToUI, so each undoes the other: at height 768, y 100 becomes 668 and 668
// becomes 100.
Vec2 Director::convertToGL(const Vec2& uiPoint) const {
    return Vec2(uiPoint.x, getWinSize().height - uiPoint.y);
}

Vec2 Director::convertToUI(const Vec2& glPoint) const {
    return Vec2(glPoint.x, getWinSize().height - glPoint.y);
}

void Director::mainLoop(float dt) {
    if (_animationStopped) {
        AutoreleasePool::getInstance()->clear();
    } else {
        if (_nextDeltaTimeZero) {
            dt = 0.f;
            _nextDeltaTimeZero = false;
        } else if (dt > kLongestFrame) {
            // With 0.5 s measured, an ordinary frame advances by 0.2 s and a load frame by 1/60 s;
            // 0.15 s passes unchanged in both.
            dt = _loadFramesLeft > 0 ? kStandInFrame : kLongestFrame;
        }
        // A frame uses up one whether it was long or not: a scene change in frame 10 sets 2, which
        // covers frames 11 and 12, and frame 13 is ordinary again.
        if (_loadFramesLeft > 0)
            --_loadFramesLeft;
        else if (dt < 0.f) {
            dt = 0.f;
        }
        _deltaTime = dt;
        // Draw statistics count one frame, renders from input handlers and timers included.
        _renderer->clearDrawStats();

        // Scheduler::update runs posted functions again, so what the input pump posts still runs
        // in this frame, unless the director is paused.
        _scheduler->runPostedFunctions();
        if (_inputPump) _inputPump();
        if (!_paused) {
            _scheduler->update(dt);
            _actionManager->update(dt);
        }

        if (_nextScene) {
            applyNextScene();
            // This frame's draw and the next frame's dt both carry the new scene's loading.
            _loadFramesLeft = kLoadFrames;
        }

        if (_sceneDrawHeld) {
            _renderer->render();
        } else {
            drawScene();
        }
        ++_totalFrames;

        // Drained after the draw, so objects autoreleased during the updates last until the frame
        // is rendered.
        AutoreleasePool::getInstance()->clear();
    }

    if (_endRequested) {
        _endRequested = false;
        if (_endHook) {
            _endHook();
        } else {
            releaseAndNull(_nextScene);
            exitRunningScene();
            stopAnimation();
        }
    }
}

void Director::drawScene() {
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (_runningScene) {
        // A copy, since pushes during the visit may move the stack's storage.
        const Mat4 root = getMatrix(MatrixStackType::MODELVIEW);
        _runningScene->visit(_renderer, root, 0);
    }
    _renderer->render();
}

void Director::resetForTests() {
    releaseAndNull(_nextScene);
    exitRunningScene();
    _scheduler->unscheduleAll();
    _scheduler->setTimeScale(1.f);
    _actionManager->removeAllActions();
    _renderer->clear();
    _inputPump = nullptr;
    _endHook = nullptr;
    _animationStopped = false;
    _paused = false;
    _nextDeltaTimeZero = false;
    _loadFramesLeft = 0;
    _endRequested = false;
    _deltaTime = 0.f;
    _totalFrames = 0;
    _displayStats = false;
    _sceneDrawHeld = false;
    _animationInterval = 1.f / 60.f;
    _modelViewStack.resize(1);
    _projectionStack.resize(1);
    _textureStack.resize(1);
    _openGLView->release();
    _openGLView = new GLView(kViewName);
    AutoreleasePool::getInstance()->clear();
    // setProjection resets the tops of the other two stacks only, so the texture matrix is reset
    // here. The new view must already be in place, because setProjection reads its design size.
    _textureStack.back().setIdentity();
    setProjection(Projection::_2D);
}

}  // namespace engine
