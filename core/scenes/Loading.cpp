/*
 * Changes from one screen to the next behind an overlay, in three phases: close, load and open.
 * gotoScene starts a change, and gotoPhase creates the overlay for the first phase and finds it
 * again by tag for the later ones. doLoading then picks one of three animation styles by the jump
 * type, and all three share the same loading path. The old screen's nodes are detached but held
 * until the new screen is ready, so they can be put back if it cannot be made. s_isLoading spans
 * the whole change and is cleared when the overlay is removed.
 */
#include "core/scenes/Loading.h"

#include <vector>

#include "core/day/GameManager.h"
#include "core/day/ProgressStore.h"
#include "core/scene/PBase.h"
#include "core/sound/Common.h"
#include "core/widgets/TQToolbar.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseCurveAction.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/CustomEventListener.h"
#include "engine/events/EventDispatcher.h"
#include "engine/node/Camera.h"
#include "engine/node/Scene.h"
#include "framework/layout/RZActionTimeline.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/skeleton/RZSkeletonDataCache.h"
#include "framework/utils/RZUtils.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Director;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

// Set in gotoPhase and cleared in onLoadScene3StepCompleted; in between, gotoScene refuses new
// changes.
bool Loading::s_isLoading = false;
int Loading::s_loadingType = 3;
// Shortest time in milliseconds from the start of the load phase until the new screen may appear.
// gotoScene sets it anew for each change.
int64_t Loading::s_min_wait_time = Loading::kMinWaitMs;

namespace {

// Jump types that the overlay reacts to. The choice of layout file and the choice of animation in
// doLoading both use them and have to agree, because each animation looks for nodes or timelines
// by name in its own layout.
constexpr int kJumpNewDay = 2;
constexpr int kJumpBack = 4;
constexpr int kJumpFinished = 5;
constexpr int kJumpIntoGame = 8;
// Lets createAndShowNextScene find and stop the give-up timer.
constexpr int kGiveUpActionTag = 36215;
const char* const kGameIntoCount = "game_into_count";

int jumpType() {
    return GameManager::getInstance()->getJumpType();
}

const char* layoutFileFor(int jump) {
    if (jump == kJumpNewDay) return "game/json/p042_past.json";
    if (jump == kJumpIntoGame) return "game/json/p046_loadingfix.json";
    return "game/json/p045_loading.json";
}

}  // namespace

Loading* Loading::gotoScene(GameNumber number, void* data) {
    // A second request (a bubble's pop reports twice) must not cut the running overlay's sound
    // or change its wait, so it is refused before anything else happens.
    if (s_isLoading) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils",
                         "Loading: a change is running; the change to screen %d is refused", number);
        return nullptr;
    }
    Common::sound.stopAll();
    RZUtils::stopBackgroundMusic();
    if (!PLoader::getLoader(number)) return nullptr;
    s_loadingType = 3;
    // Must be set before gotoPhase, since the load phase reads it both for the give-up time and
    // for the shortest wait.
    s_min_wait_time = jumpType() == kJumpNewDay ? kNewDayMinWaitMs : kMinWaitMs;
    return gotoPhase(number, data, kPhaseClose);
}

// The close phase is refused during a change, whereas load and open belong to the running change
// and pass. They need the overlay to be a child of the running scene still; without it they return
// null.
Loading* Loading::gotoPhase(GameNumber number, void* data, Phase phase) {
    if (s_isLoading && phase == kPhaseClose) return nullptr;
    engine::Scene* running = Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    s_isLoading = true;
    TQToolbar::setBackKeyEnabled(false);

    if (phase == kPhaseClose) {
        auto* overlay = new Loading();
        // After this the scene's child list is what keeps the overlay alive, so removing it from
        // its parent ends its life.
        overlay->autorelease();
        overlay->init(number, data, kPhaseClose);
        // On a running scene the enter handlers run at once and start the closing.
        running->addChild(overlay, kZOrder, kTag);
        return overlay;
    }

    auto* overlay = dynamic_cast<Loading*>(running->getChildByTag(kTag));
    if (!overlay) return nullptr;
    if (phase == kPhaseLoad) {
        overlay->dropScreenBefore();
        std::vector<Node*>& old = overlay->_screenBefore;
        for (Node* child : running->getChildren()) {
            // The overlay and the cameras stay in the scene; everything else counts as the old
            // screen.
            if (child == overlay || child->getTag() == kTag || dynamic_cast<engine::Camera*>(child)) continue;
            // Without this reference the removal below could destroy the node. Removal waits for a
            // second loop because it would change the child list being walked here.
            child->retain();
            old.push_back(child);
        }
        // Not cleaned up yet: it may have to come back.
        for (Node* child : old) child->removeFromParentAndCleanup(false);
    }
    overlay->_phase = phase;
    overlay->doLoading();
    return overlay;
}

bool Loading::init(GameNumber number, void* data, Phase phase) {
    if (!RZLayer::init()) return false;
    _gameNumber = number;
    _sceneData = data;
    _phase = phase;
    _phaseOneStart = 0;
    _startListener = nullptr;
    _completeListener = nullptr;

    // The overlay takes touches over the whole window and swallows them, so the screens beneath
    // cannot be tapped during the change.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    const engine::Size win = Director::getInstance()->getWinSize();
    setCustomizeTouchRect(engine::Rect(0.f, 0.f, win.width, win.height), false);

    const int jump = jumpType();
    _layout = RZLayerJson::create(layoutFileFor(jump));
    if (_layout) {
        // Starts transparent because doLoadingPast fades this layer in at the end of its open
        // phase.
        if (jump == kJumpNewDay)
            if (Node* fade = sub("fadeLayer")) fade->setOpacity(0);
        _layout->setIgnoreAnchorPointForPosition(false);
        _layout->setAnchorPoint(Vec2(0.5f, 0.f));
        _layout->setPosition(Vec2(win.width * 0.5f, 0.f));
        addChild(_layout);
    } else {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils",
                         "Loading: no overlay layout %s; changing without it", layoutFileFor(jump));
    }
    return true;
}

// Releases what an overlay destroyed in mid-change still holds: a new screen waiting out the
// shortest time, and the detached old nodes.
Loading::~Loading() {
    if (_nextScene) _nextScene->release();
    dropScreenBefore();
}

// The nodes were removed without cleanup, so it is done here before the reference from gotoPhase
// is given up. Swapping the list out first leaves the member empty, and a second call does
// nothing.
void Loading::dropScreenBefore() {
    std::vector<Node*> old;
    old.swap(_screenBefore);
    for (Node* child : old) {
        child->cleanup();
        child->release();
    }
}

// Undoes the detaching when there is no new screen to show, then ends the change as a successful
// one would.
void Loading::keepScreenBefore(const char* why) {
    engine::logPrint(engine::LogPriority::Warn, "RZUtils", "Loading: screen %d %s; the screen before stays",
                     _gameNumber, why);
    std::vector<Node*> old;
    // With the member emptied, the destructor's dropScreenBefore finds nothing and does not clean
    // up nodes that are back in use.
    old.swap(_screenBefore);
    engine::Scene* running = Director::getInstance()->getRunningScene();
    for (Node* child : old) {
        // Each node returns with its former z order and tag, so lookups by tag in the scene work
        // as before. The scene then owns it and the reference taken in gotoPhase can go.
        if (running) running->addChild(child, child->getLocalZOrder(), child->getTag());
        child->release();
    }
    onLoadScene3StepCompleted();
}

// Starts the first phase, as init has left _phase at kPhaseClose. Later phases are started by
// gotoPhase directly.
void Loading::onEnterTransitionDidFinish() {
    RZLayer::onEnterTransitionDidFinish();
    doLoading();
}

// Both listeners capture this overlay, so they must not stay registered once it has left the
// scene.
void Loading::onExit() {
    RZLayer::onExit();
    removePreloadListeners();
}

void Loading::removePreloadListeners() {
    engine::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (_startListener) dispatcher->removeEventListener(_startListener);
    if (_completeListener) dispatcher->removeEventListener(_completeListener);
    _startListener = nullptr;
    _completeListener = nullptr;
}

Node* Loading::sub(const char* name) const {
    return _layout ? _layout->getSubNode(name) : nullptr;
}

// Calls atEnd after the named timeline, or through a zero delay action if the layout or timeline
// is absent. The change therefore goes on without its animation instead of stopping with the
// overlay in place.
void Loading::playTimelineThen(const char* name, const std::function<void()>& atEnd) {
    RZActionTimeline* clone = nullptr;
    if (_layout && _layout->getActionTimeline() && _layout->getActionTimeline()->isAnimationInfoExists(name))
        clone = _layout->playAnimation(name, false, false, nullptr, nullptr);
    if (clone) {
        clone->setLastFrameCallFunc(atEnd);
        return;
    }
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "Loading: the overlay has no timeline \"%s\"",
                     name);
    runAction(Sequence::create(DelayTime::create(0.f), CallFunc::create(atEnd), nullptr));
}

// The jump type is read afresh in each phase. For a back or finished jump the close phase also
// resets the stored counter once it has reached 3: a 2 is left alone, a 3 or 4 becomes 0.
void Loading::doLoading() {
    const int jump = jumpType();
    if (_phase == kPhaseClose) {
        const std::string store = RZUtils::getPlatformStoreName();
        engine::log("morvanel.....%s1111", store.c_str());
        if ((jump == kJumpBack || jump == kJumpFinished) && ProgressStore::readInt(kGameIntoCount, 0) >= 3) {
            engine::log("morvanel.....%s2222", store.c_str());
            ProgressStore::writeInt(kGameIntoCount, 0);
        }
    }
    if (jump == kJumpNewDay)
        doLoadingPast();
    else if (jump == kJumpIntoGame)
        doLoadingFix();
    else
        doLoadingNormal();
}

void Loading::doLoadingNormal() {
    const GameNumber number = _gameNumber;
    void* data = _sceneData;
    Node* runner = sub("loadingLayer");
    if (!runner) runner = this;
    switch (_phase) {
        case kPhaseClose:
            Common::sound.clearAll();
            Common::sound.play("Common:loding2");
            if (_layout && _layout->getActionTimeline() &&
                _layout->getActionTimeline()->isAnimationInfoExists("running"))
                _layout->playAnimation("running", false, true, nullptr, nullptr);
            // The callback captures the number and data, not the overlay, which gotoPhase looks up
            // again in the running scene.
            runner->runAction(Sequence::create(
                DelayTime::create(0.5f),
                CallFunc::create([number, data] { gotoPhase(number, data, kPhaseLoad); }), nullptr));
            break;
        case kPhaseLoad:
            phaseOneStep();
            break;
        case kPhaseOpen:
            Common::sound.stop("Common:loding2");
            runner->runAction(Sequence::create(
                DelayTime::create(0.1f), CallFunc::create([this] { onLoadScene3StepCompleted(); }), nullptr));
            break;
    }
}

void Loading::doLoadingFix() {
    const GameNumber number = _gameNumber;
    void* data = _sceneData;
    switch (_phase) {
        case kPhaseClose:
            Common::sound.clearAll();
            Common::sound.play("Common:loding");
            playTimelineThen("close", [number, data] { gotoPhase(number, data, kPhaseLoad); });
            break;
        case kPhaseLoad:
            // Asked quietly: a back press mid-change can change the jump type, and then this
            // phase runs over the normal overlay, which has no tool.
            if (auto* tool =
                    dynamic_cast<RZSkeletonAnimation*>(_layout ? _layout->findSubNode("tool") : nullptr))
                tool->playAnimation("aniIdle", false, 0);
            phaseOneStep();
            break;
        case kPhaseOpen:
            playTimelineThen("open", [this] { onLoadScene3StepCompleted(); });
            break;
    }
}

// Moves the moon up to the point_up node and fades the night in, then on opening moves the moon
// back while the sun rises to the same point. Nodes absent from the layout are skipped, and plain
// delays of equal length keep the phases going.
void Loading::doLoadingPast() {
    const GameNumber number = _gameNumber;
    void* data = _sceneData;
    Node* moon = sub("moon");
    Node* pointUp = sub("point_up");
    const Vec2 up = pointUp ? pointUp->getPosition() : Vec2();
    // Fading in takes 0.5 s of delay plus 2 s, the same 2.5 s as the moon's move.
    auto fadeNight = [this](bool in) {
        for (const char* name : {"night_bg", "night_jokul"}) {
            Node* node = sub(name);
            if (!node) continue;
            if (in)
                node->runAction(Sequence::create(engine::Show::create(), DelayTime::create(0.5f),
                                                 engine::FadeIn::create(2.f), nullptr));
            else
                node->runAction(engine::FadeOut::create(2.f));
        }
    };
    switch (_phase) {
        case kPhaseClose: {
            Common::sound.clearAll();
            Common::sound.play("P042:001");
            Common::sound.play("Common:night", 0.f, 0.5f, false, nullptr, 1.f);
            auto next = CallFunc::create([number, data] { gotoPhase(number, data, kPhaseLoad); });
            if (moon) {
                // Stores the starting place before the move, because the open phase sends the moon
                // back to it.
                if (RZBase* base = RZBase::convertToRZBase(moon)) base->saveCurrentPosition();
                moon->runAction(Sequence::create(DelayTime::create(0.5f),
                                                 engine::EaseSineOut::create(engine::MoveTo::create(2.f, up)),
                                                 next, nullptr));
            } else {
                // Matches the moon's 0.5 s delay and 2 s move, so loading starts at the same
                // moment without a moon.
                runAction(Sequence::create(DelayTime::create(2.5f), next, nullptr));
            }
            fadeNight(true);
            break;
        }
        case kPhaseLoad:
            phaseOneStep();
            break;
        case kPhaseOpen: {
            if (moon) {
                RZBase* base = RZBase::convertToRZBase(moon);
                const Vec2 saved = base ? base->getSavedPosition() : moon->getPosition();
                moon->runAction(engine::EaseSineOut::create(engine::MoveTo::create(2.f, saved)));
            }
            fadeNight(false);
            Common::sound.stop("Common:night");
            Common::sound.play("Common:morning");
            // Runs after 2 + 2 + 1 = 5 s with a sun and after a plain 5 s without one. The fade
            // layer below needs 4.5 + 0.5 s and so is fully opaque just as the overlay is removed.
            auto done = CallFunc::create([this] { onLoadScene3StepCompleted(); });
            if (Node* sun = sub("sun"))
                sun->runAction(Sequence::create(engine::Show::create(), DelayTime::create(2.f),
                                                engine::EaseSineOut::create(engine::MoveTo::create(2.f, up)),
                                                DelayTime::create(1.f), done, nullptr));
            else
                runAction(Sequence::create(DelayTime::create(5.f), done, nullptr));
            if (Node* fade = sub("fadeLayer"))
                fade->runAction(
                    Sequence::create(DelayTime::create(4.5f), engine::FadeIn::create(0.5f), nullptr));
            break;
        }
    }
}

// The clock starts before the 0.1 s delay, so the delay and the loading itself both count towards
// the shortest wait. Unused data is released ahead of loading; the old screen's nodes are still
// held then, and go later in showNextScene.
void Loading::phaseOneStep() {
    _phaseOneStart = RZUtils::millisecond();
    runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
                                   releaseResources();
                                   loadNextSceneResources();
                                   loadNextSceneSound();
                               }),
                               nullptr));
}

void Loading::releaseResources() {
    RZSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    RZUtils::releaseLastScreenShot();
    Director::getInstance()->purgeCachedData();
}

void Loading::loadNextSceneSound() {
    Common::loadCommonEffect();
}

// Makes the next screen at once if its loader has no preload function. Otherwise it runs the
// preload and waits for the last completion event, with a timer as fallback.
void Loading::loadNextSceneResources() {
    PLoader* loader = PLoader::getLoader(_gameNumber);
    PLoader::AsyncLoadSceneSelector preload = loader ? loader->getAsyncLoadSceneSelector() : nullptr;
    if (!preload) {
        createAndShowNextScene();
        return;
    }
    _preloadCount = 0;
    engine::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // Drops listeners from an earlier call before their pointers are overwritten.
    removePreloadListeners();
    // Registered ahead of preload(), so that starts reported during that call are counted as well.
    _startListener = dispatcher->addCustomEventListener(RZLayerJsonPreload::START_NOTIFICATION,
                                                        [this](engine::EventCustom*) { ++_preloadCount; });
    _completeListener = dispatcher->addCustomEventListener(RZLayerJsonPreload::COMPLETE_NOTIFICATION,
                                                           [this](engine::EventCustom*) {
                                                               // Tests the count before lowering it, so the last
                                                               // open preload triggers the screen. With two
                                                               // started, the first completion sees 2 and does
                                                               // nothing, and the second sees 1 and goes on.
                                                               if (_preloadCount-- == 1)
                                                                   createAndShowNextScene();
                                                           });
    preload();
    // Nothing is queued any more, so there is no completion to wait for.
    if (RZLayerJsonPreload::getInstance()->getTaskCount() <= 0) {
        createAndShowNextScene();
        return;
    }
    // A completion that never comes (lost, or a stray one that made the count skip its last step)
    // must not leave the overlay over the window for good.
    const int64_t giveUpAt = _phaseOneStart + s_min_wait_time + kPreloadGiveUpMs;
    // The timer runs from the start of the load phase, so time already spent is taken off. A
    // moment that has passed gives a zero delay.
    const int64_t wait = giveUpAt - RZUtils::millisecond();
    auto giveUp = Sequence::create(
        DelayTime::create(wait > 0 ? static_cast<float>(wait) / 1000.f : 0.f), CallFunc::create([this] {
            if (_sceneMade) return;
            engine::logPrint(engine::LogPriority::Debug, "RZUtils",
                             "Loading: %d preload(s) of screen %d never reported back; "
                             "showing it without them",
                             _preloadCount, _gameNumber);
            createAndShowNextScene();
        }),
        nullptr);
    giveUp->setTag(kGiveUpActionTag);
    runAction(giveUp);
}

Node* Loading::createNextSceneNode() {
    PLoader* loader = PLoader::getLoader(_gameNumber);
    PLoader::CreateSceneSelector create = loader ? loader->getCreateSceneSelector() : nullptr;
    return create ? create(_sceneData) : nullptr;
}

// The completion event, an empty queue and the give-up timer can each lead here, and _sceneMade
// lets just the first through. A screen that is null or has an unreadable layout brings the old
// one back.
void Loading::createAndShowNextScene() {
    if (_sceneMade) return;
    _sceneMade = true;
    stopActionByTag(kGiveUpActionTag);
    Node* node = createNextSceneNode();
    if (!node) {
        keepScreenBefore("was not made");
        return;
    }
    if (auto* screen = dynamic_cast<PBase*>(node); screen && screen->hasUnreadableLayout()) {
        // Made but empty: its layout did not read. It is let go unshown (autoreleased).
        const std::string why =
            "cannot be shown: its layout " + screen->getUnreadableLayout() + " cannot be read";
        keepScreenBefore(why.c_str());
        return;
    }
    // The new screen has no parent during the wait, so this reference keeps it alive until
    // showNextScene or the destructor releases it.
    node->retain();
    _nextScene = node;
    const int64_t elapsed = RZUtils::millisecond() - _phaseOneStart;
    if (elapsed < s_min_wait_time) {
        // Waits out the remainder: with a minimum of 1000 ms and 400 ms elapsed, the screen
        // appears after another 0.6 s.
        const float wait = static_cast<float>(s_min_wait_time - elapsed) / 1000.f;
        runAction(Sequence::create(DelayTime::create(wait),
                                   CallFunc::create([this] { showNextScene(_nextScene); }), nullptr));
    } else {
        showNextScene(node);
    }
}

// Gives up the old screen for good, puts the new one at z order 0 and starts the open phase. From
// here on there is no way back to the old nodes.
void Loading::showNextScene(Node* node) {
    if (!node) return;
    dropScreenBefore();
    if (engine::Scene* running = Director::getInstance()->getRunningScene()) running->addChild(node, 0);
    // Cleared so that the destructor does not release the screen a second time; the release at the
    // end of this method settles the reference.
    _nextScene = nullptr;
    gotoPhase(_gameNumber, _sceneData, kPhaseOpen);
    node->release();
}

void Loading::onLoadScene3StepCompleted() {
    // Removal from the parent may drop the last other reference, so the overlay holds itself until
    // the final line. After that release it may be destroyed, and no member may be used.
    retain();
    removeFromParent();
    s_isLoading = false;
    TQToolbar::setBackKeyEnabled(true);
    release();
}
