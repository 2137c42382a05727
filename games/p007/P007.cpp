// Registration, set-up, the smoky intro, the step machine with its touch blocker, and the end.
#include "games/p007/P007.h"

#include <cstdio>
#include <new>

#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/scenes/PLoader.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// Built during static initialisation, so the game number and its two entry functions are handed
// over without a call from elsewhere in this class.
PLoader s_loader(P007::kGameNumber, &P007::createSceneNode, &P007::asyncLoadSceneResource);

std::string numbered(const char* format, int n) {
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}
}  // namespace

// Returns a scene the caller does not own: after autorelease, someone has to retain it or add it
// to a parent. The scene data is set first so that it is in place when init runs.
Node* P007::createSceneNode(void* data) {
    auto* scene = new (std::nothrow) P007();
    if (!scene) return nullptr;
    scene->setSceneData(data);
    scene->autorelease();
    scene->init();
    return scene;
}

void P007::asyncLoadSceneResource() {
    RZLayerJsonPreload::getInstance()->asyncPreload(kSceneLayoutFile, nullptr, nullptr);
    RZLayerJsonPreload::getInstance()->asyncPreload(kPopupLayoutFile, nullptr, nullptr);
}

// Gives back the references the class still holds. Cups that were dropped or handed over have
// already left _madeCups through eraseMakeDoneCup, which released them, so they are not released
// twice.
P007::~P007() {
    for (RZSkeletonAnimation* cap : _caps) cap->release();
    for (RZSkeletonAnimation* cup : _madeCups) cup->release();
    if (_popupDialog) _popupDialog->release();
    if (_popup) _popup->release();
}

// Gives null both for a missing layout and for an unknown name, so callers have to check the
// result.
Node* P007::node(const std::string& name) const {
    return _sceneLayout ? _sceneLayout->getSubNode(name) : nullptr;
}

bool P007::init() {
    const bool ok = PBase::init();
    if (!ok) return ok;
    initSceneJson(kSceneLayoutFile);
    // Without a layout the scene still counts as created, but set-up is skipped and the pointers
    // stay null. onEnterTransitionDidFinish tests _sceneLayout for this case and does not start
    // the intro.
    if (!_sceneLayout) {
        engine::logPrint(engine::LogPriority::Debug, "P007", "%s",
                         "smoothie layout missing, the game stays still");
        return ok;
    }
    initSmoothie();
    initGearSplit();
    return ok;
}

void P007::onEnter() {
    PBase::onEnter();
}

void P007::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    _step = kIntro;
    if (_sceneLayout && _inside) startIntro();
}

// init calls this once _sceneLayout is known to exist, and initCups relies on that.
void P007::initSmoothie() {
    initBlocker();
    initCapsAndKeys();
    initGears();
    initCups();
}

void P007::initBlocker() {
    _blocker = RZLayer::create();
    if (!_blocker) return;
    _blocker->setContentSize(engine::Size(1363.f, 768.f));
    _blocker->setPosition(Vec2::ZERO);
    _blocker->noClickMoveEffect();
    _blocker->setClickAble(true);
    // A visible blocker takes every touch and lets nothing through to the machine below.
    _blocker->setOnTouchAble([this](Node*, RZTouchEvent*) { return _blocker->isVisible(); });
    addChild(_blocker, 930);
}

void P007::showBlocker() {
    if (_blocker) _blocker->setVisible(true);
}

void P007::hideBlocker() {
    if (_blocker) _blocker->setVisible(false);
}

// After one second the smoke effects are set going. The blocker lifts 1.2 seconds later, and if
// nobody taps, the keys step starts 3.5 seconds later, 4.5 after the call.
void P007::startIntro() {
    _sceneLayout->runActionDelay(1.f, [this] {
        for (int i = 0; i < 3; ++i) {
            Node* zoom = node(numbered("zoomin_%02d", i + 1));
            playBrokenParticle(0.5f * static_cast<float>(i), zoom, Vec2::ZERO);
            if (i < static_cast<int>(_caps.size()) && zoom) {
                const Vec2 at = zoom->getPosition() + Vec2(0.f, 100.f);
                _caps[static_cast<size_t>(i)]->runActionDelay(1.f, [this, at, i] {
                    GameUtils::onPlayParticle(_inside, "smoothiesmoke", at, numbered("smoke%d", i), 0);
                });
            }
        }
        _sceneLayout->runActionDelay(1.2f, [this] { hideBlocker(); });
        // The wait runs on _inside so that stopAllActions in onCapClick cancels it. Otherwise
        // nextStep would run a second time and jump from the keys straight to the gear parts.
        _inside->runActionDelay(3.5f, [this] {
            _inside->setEnabled(false, true);
            nextStep();
        });
    });
}

// A tap shortens the intro by doing the work of the pending delayed call. Once the step has moved
// on, further taps are ignored.
void P007::onCapClick() {
    if (_step != kIntro || !_inside) return;
    _inside->stopAllActions();
    _inside->setEnabled(false, true);
    nextStep();
}

// Moves on by exactly one step. The switch looks at the step being left, and each case stores the
// new one before starting its animations. In kDrinks a call changes nothing.
void P007::nextStep() {
    switch (_step) {
        case kIntro: {
            _step = kKeys;
            for (int i = 1; i <= 3; ++i) stopBrokenParticle(node(numbered("zoomin_%02d", i)));
            Common::sound.play("P007:014");
            if (_keyLayer) {
                // The layer first reaches its saved position and then goes 50 further right, so
                // its resting place is the saved x plus 50.
                const Vec2 saved = _keyLayer->getSavedPosition();
                _keyLayer->runAction(Sequence::create(
                    engine::EaseQuadOut::create(engine::MoveTo::create(1.f, saved)),
                    engine::EaseBackOut::create(engine::MoveTo::create(0.5f, saved + Vec2(50.f, 0.f))),
                    nullptr));
            }
            for (RZSprite* key : _keys) {
                // The key swings around its saved angle in shrinking arcs and ends exactly on it.
                // With a saved angle of 10 it starts at -20, then goes to 35, -15, 35, -10, 25, 0,
                // 18, 5 and 10. It is enabled as the last action, after 2.14 seconds.
                const float r = key->getSavedRotation();
                key->setRotation(r - 30.f);
                key->runAction(Sequence::create(
                    DelayTime::create(0.7f), engine::RotateTo::create(0.3f, r + 25.f),
                    DelayTime::create(0.1f), engine::RotateTo::create(0.2f, r - 25.f),
                    engine::RotateTo::create(0.2f, r + 25.f), engine::RotateTo::create(0.2f, r - 20.f),
                    engine::RotateTo::create(0.16f, r + 15.f), engine::RotateTo::create(0.12f, r - 10.f),
                    engine::RotateTo::create(0.08f, r + 8.f), engine::RotateTo::create(0.05f, r - 5.f),
                    engine::RotateTo::create(0.03f, r), RZActionSetEnabled::create(true, true), nullptr));
            }
            showKeyTip();
            break;
        }
        case kKeys:
            _step = kGearParts;
            showBlocker();
            // The close-up is reset before the fade begins, so the fade brings it up in its
            // starting state.
            resetGearSplit();
            gameInsideTransitionFade(_popupDialog, _sceneLayout, 1.f, engine::Color4B(255, 255, 255, 255));
            break;
        case kGearParts:
            _step = kGears;
            // The blocker goes up before the fade so that the machine takes no touches during it.
            // The two layouts are passed in the opposite order to the previous case, as this fade
            // leads back from the popup.
            showBlocker();
            gameInsideTransitionFade(_sceneLayout, _popupDialog, 1.f, engine::Color4B(255, 255, 255, 255));
            break;
        case kGears:
            _step = kDrinks;
            showBlocker();
            if (_cupLayer) _cupLayer->runAction(engine::MoveTo::create(0.5f, _cupLayer->getSavedPosition()));
            // Both layers slide for the same half second, so the end of the straw slide also
            // stands for the cups having arrived. Without a straw layer there is nothing to wait
            // for and the blocker goes at once.
            if (_strawLayer)
                _strawLayer->runAction(Sequence::create(
                    engine::MoveTo::create(0.5f, _strawLayer->getSavedPosition()), CallFunc::create([this] {
                        showFingerTip();
                        hideBlocker();
                    }),
                    nullptr));
            else
                hideBlocker();
            break;
        default:
            break;
    }
}

void P007::onShowMeFiveDone() {
    nextStep();
}

// The button counts in the drinks step alone. The blocker is raised first so that no cup or straw
// can be picked up while the game is ending.
void P007::onNextButtonClick() {
    if (_step != kDrinks) return;
    showBlocker();
    PBase::onNextButtonClick();
    gameFinish();
}
