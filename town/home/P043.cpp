/*
 * Plays the home page's intro as a small state machine and leads on to the map. init loads the
 * layout, parks the toolbar out of sight and sets _step to 2; update acts on _step once, drops it
 * to 1 while an animation runs, and the animation's complete listener sets the next number. A tap
 * ends the intro early by stopping update and putting the skeletons into their idles. _introOver
 * and _playPressed are one-way flags, so neither the skip nor the change to the map runs twice.
 */
#include "town/home/P043.h"

#include "core/app/CommonPlatform.h"
#include "core/day/GameManager.h"
#include "core/scenes/Loading.h"
#include "core/sound/Common.h"
#include "core/widgets/TQToolbar.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/utils/RZUtils.h"
#include "skeleton/Event.h"
#include "skeleton/EventData.h"
#include "town/entry/ScreenEntry.h"
#include "town/home/ToolBarAndDialog.h"

using namespace engine;

namespace {

const char* const kLayout = "game/json/p043_homepage.json";
constexpr GameNumber kMap = 0;
constexpr int kJumpHomeToMap = 1;

void logStep(const char* text) {
    logPrint(LogPriority::Debug, "RZUtils", "%s: %s", "init", text);
}

// Plays `first` once on track 0 with `then` queued after it, looping.
void playThen(RZSkeletonAnimation* skeleton, const char* first, const char* then) {
    if (!skeleton) return;
    skeleton->playAnimation(first, false, 0);
    skeleton->addAnimation(then, true, 0);
}

std::string trackName(RZSkeletonAnimation* skeleton) {
    return skeleton ? skeleton->getAnimationName(0) : std::string();
}

}  // namespace

P043::~P043() = default;

void P043::asyncLoadSceneResource() {
    // 15 is this page's key in the registry's table, and its one layout there is the same path as
    // kLayout; change both together, or the preload fetches a file that init does not load.
    ScreenRegistry::preloadLayouts(15);
}

bool P043::init() {
    logStep("Homepage Initialization Begins.");
    if (!PBase::init()) return false;
    RZUtils::randomize();
    scheduleUpdate();
    logStep("Homepage Json Init Begins.");
    // The layout comes before the lookups below, which need it. Without one the pointers stay
    // null, and the later steps test each before using it.
    initSceneJson(kLayout);
    initOthers();
    logStep("Hompage Json Init Ends.");
    if (_sceneLayout) {
        _title = _sceneLayout->getSubSkeleton("homepagetitleAnim");
        _hero = _sceneLayout->getSubSkeleton("vimsyAnim");
        _playButton = _sceneLayout->getSubSkeleton("okButtonAnim");
        _touchLayer = _sceneLayout->getSubLayer("fullscreenTouchLayer");
        _buttonLayer = _sceneLayout->getSubLayer("btnLayer");
    }
    logStep("Homepage Json Anim Init Ends.");
    doHomePage();
    logStep("Homepage Initialization Ends.");
    return true;
}

void P043::onEnter() {
    PBase::onEnter();
}

void P043::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    Common::showKorvanSignInButton();
}

void P043::onExit() {
    PBase::onExit();
    RZUtils::hideMoreGameButton();
}

void P043::initOthers() {
    initToolBarAndDialog();
}

void P043::initToolBarAndDialog() {
    // The order matters: create stores the page, initToolbar adds the buttons at their final
    // places, and restoreToolBarPosition then records those places and moves the buttons off.
    _toolbar = ToolBarAndDialog::create(this);
    _toolbar->initToolbar();
    _toolbar->restoreToolBarPosition();
}

void P043::doHomePage() {
    if (_touchLayer) _touchLayer->setEnabled(true, true);
    // Handlers are bound only after half a second, so a tap before that neither skips the intro
    // nor presses play.
    runAction(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { wireControls(); }), nullptr));
    _step = 2;
}

void P043::wireControls() {
    if (_playButton) {
        _playButton->noClickMoveEffect();
        // Touching the button shrinks the whole button layer to 0.8; onPlay brings it back through
        // 1.1 to 1.0 when the touch ends.
        _playButton->setOnTouchAble([this](Node*, RZTouchEvent*) {
            if (_buttonLayer) _buttonLayer->runAction(ScaleTo::create(0.2f, 0.8f));
            return true;
        });
        _playButton->setOnWillMoveTo([](Node*, RZTouchEvent*) { return false; });
        _playButton->setOnTouchEnded([this](Node*, RZTouchEvent*) { onPlay(); });
    }
    if (_touchLayer) {
        _touchLayer->noClickMoveEffect();
        _touchLayer->setOnClick([this](Node*, RZTouchEvent*) { onSkip(); });
    }
}

void P043::onPlay() {
    // Set on the first press, before the sound and the delayed change, so a second touch end
    // cannot queue another scene change.
    if (_playPressed) return;
    _playPressed = true;
    if (_playButton) _playButton->setEnabled(false, true);
    Common::sound.play("Homepage:button3");
    if (_buttonLayer)
        _buttonLayer->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.2f, 1.0f),
                                                 RepeatForever::create(RotateBy::create(1.f, -360.f)),
                                                 nullptr));
    // The change waits on the button layer, not on the page: a skip stops the page's actions.
    Node* holder = _buttonLayer ? static_cast<Node*>(_buttonLayer) : this;
    holder->runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([] {
                                           Common::hideKorvanSignInButton();
                                           // Must be set before gotoScene, since the map's init
                                           // reads it. The value 1 matches neither jump type the
                                           // map tests for, so the map opens at its stored
                                           // position, unless it is the first map of this run,
                                           // which starts a new day.
                                           GameManager::getInstance()->setJumpType(kJumpHomeToMap);
                                           Loading::gotoScene(kMap, nullptr);
                                       }),
                                       nullptr));
}

void P043::onSkip() {
    // The last step of a full intro sets this flag too, so a tap after it leaves the idles and
    // sounds alone.
    if (_introOver) return;
    _introOver = true;
    // Without update, a _step set by a listener can no longer start the next part of the intro.
    unscheduleUpdate();
    if (_title) {
        _title->clearTrack(0);
        _title->playAnimation("aniIdle02", true, 0);
    }
    if (_playButton) {
        _playButton->clearTrack(0);
        _playButton->playAnimation("aniIdle", true, 0);
    }
    if (_hero) {
        _hero->clearTrack(0);
        _hero->addAnimation("aniIdle02", true, 0);
        // Replaces the intro's listener, so after a skip the hero gets the same occasional special
        // as after the full intro.
        _hero->setCompleteListener([this](int track, int) { onHeroIdleSpecial(track); });
    }
    // Cancels "Homepage:down" if it is still waiting: it is due about 1 s in, so a tap at 0.7 s
    // would otherwise be followed by it. The sounds already playing are stopped next.
    stopAllActions();
    for (const char* key : {"Vimsy:homepage", "Homepage:logo", "Homepage:down", "Homepage:clap",
                            "Homepage:rotate", "Homepage:role", "Homepage:happy"})
        Common::sound.stop(key);
    onSkipStep();
}

void P043::onSkipStep() {
    if (!_toolbar) return;
    if (TQToolbar* bar = _toolbar->getToolbar()) {
        // A slide may have just begun; stopping it keeps two moves from working on one button.
        // playBottomAni aims at saved places, so it ends right from wherever the button stands.
        for (Node* button : bar->getChildren()) button->stopAllActions();
        bar->stopAllActions();
    }
    _toolbar->playBottomAni();
}

void P043::onHeroIdleSpecial(int track) {
    // The name test ignores the end of aniSpecial itself. Each finished aniIdle02 loop makes a
    // draw, and an even number plays the special once before the idle returns and the draws go on.
    if (track != 0 || !_hero || trackName(_hero) != "aniIdle02") return;
    if (RZUtils::randomInt(10) % 2 != 0) return;
    Common::sound.play("Homepage:happy");
    playThen(_hero, "aniSpecial", "aniIdle02");
}

void P043::update(float) {
    // A full run goes 2, 1, 3, 1, 4, 1, 5, 6. Each case changes _step first, so it runs for one
    // frame only; 0, 1 and 6 match no case and just wait.
    switch (_step) {
        case 2:
            _step = 1;
            Common::sound.play("Homepage:logo");
            runAction(Sequence::create(DelayTime::create(1.f),
                                       CallFunc::create([] { Common::sound.play("Homepage:down"); }),
                                       nullptr));
            playThen(_title, "aniAct01", "aniIdle01");
            if (_title)
                _title->setCompleteListener([this](int track, int) {
                    // Looping idles complete as well, and this listener stays bound through later
                    // animations, so the name test lets only the end of aniAct01 move the intro
                    // on.
                    if (track == 0 && !_introOver && trackName(_title) == "aniAct01") _step = 3;
                });
            break;
        case 3:
            _step = 1;
            Common::sound.play("Homepage:role");
            playThen(_hero, "aniAct01", "aniIdle01");
            if (_hero)
                _hero->setCompleteListener([this](int track, int) {
                    if (track != 0 || _introOver || trackName(_hero) != "aniAct01") return;
                    _step = 4;
                    _hero->setCompleteListener(nullptr);
                });
            break;
        case 4:
            _step = 1;
            // Bound before aniAct02 starts, so that its early events are heard too. The sounds
            // follow events in the animation, not timers: voice1 to voice4 clap, voice5 speaks.
            if (_title)
                _title->setEventListener([](int, spEvent* event) {
                    if (!event || !event->data) return;
                    const std::string& name = event->data->name;
                    if (name == "voice1" || name == "voice2" || name == "voice3" || name == "voice4")
                        Common::sound.play("Homepage:clap");
                    else if (name == "voice5")
                        Common::sound.play("Vimsy:homepage");
                });
            playThen(_title, "aniAct02", "aniIdle02");
            playThen(_playButton, "aniAct", "aniIdle");
            if (_playButton)
                _playButton->setCompleteListener([this](int track, int) {
                    if (track != 0 || _introOver || trackName(_playButton) != "aniAct") return;
                    _step = 5;
                    // The full intro brings the toolbar in here; after a skip onSkipStep does it,
                    // and the _introOver test above keeps this one from repeating it.
                    if (_toolbar) _toolbar->playBottomAni();
                });
            break;
        case 5:
            _step = 6;
            Common::sound.play("Homepage:happy");
            playThen(_hero, "aniAct02", "aniIdle02");
            if (_hero) _hero->setCompleteListener([this](int track, int) { onHeroIdleSpecial(track); });
            _introOver = true;
            break;
        default:
            break;
    }
}
