/*
 * Runs the loft scene as a state machine: update() hands each frame to the handler for _state,
 * while delayed actions and transition callbacks move the state on. init() builds the loft and the
 * close-up dialog, then queues kBubbleIn to start play. gameInsideTransitionFinish() serves both
 * directions and tells them apart by kWait, so that state has to be set before the close-up opens
 * and left before it closes.
 */
#include "games/p012/P012.h"

#include <cstdio>

#include "core/dialogs/TQModalDialogEx.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"

using engine::Vec2;

namespace {
PLoader s_loader(12, &P012::createSceneNode, &P012::asyncLoadSceneResource);

// Both layouts come in centred on the visible part of the window, so that a cropped window keeps
// the clock in the middle.
RZLayerJson* makeCentredLayout(const char* file, const Vec2& centre) {
    RZLayerJson* layout = RZLayerJson::create(file);
    if (!layout) return nullptr;
    // While the anchor is ignored a layer is placed by its lower left corner, and the centre point
    // would put it off to one side.
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setPosition(centre);
    return layout;
}
}  // namespace

// The scene data goes in before init(), which can then read it. The result of init() is not passed
// on, so unreadable layouts give an empty scene, not null.
engine::Node* P012::createSceneNode(void* data) {
    auto* scene = new P012();
    scene->setSceneData(data);
    scene->autorelease();
    scene->init();
    return scene;
}

void P012::asyncLoadSceneResource() {
    RZLayerJsonPreload::getInstance()->asyncPreload(kLoftLayout, nullptr, nullptr);
    RZLayerJsonPreload::getInstance()->asyncPreload(kCloseUpLayout, nullptr, nullptr);
}

bool P012::init() {
    if (!PBase::init()) return false;
    // A visible area starting at (100, 0) and measuring 800 by 600 gives (500, 300).
    const Vec2 centre = _visibleOrigin + Vec2(_visibleSize.width * 0.5f, _visibleSize.height * 0.5f);
    _loft = makeCentredLayout(kLoftLayout, centre);
    _closeUp = makeCentredLayout(kCloseUpLayout, centre);
    if (!_loft || !_closeUp) {
        // When both layouts fail, the loft's is the one noted.
        noteUnreadableLayout(_loft ? kCloseUpLayout : kLoftLayout);
        engine::logPrint(engine::LogPriority::Error, "P012",
                         "the loft or its close-up layout cannot be read; the game stays empty");
        return false;
    }
    addChild(_loft, 0);
    _closeUp->getSubNode("number")->setVisible(false);
    _closeUpHost = TQModalDialogEx::create(_closeUp, true);
    _closeUpHost->setKeyEscapeClose(false);

    _clock = _loft->getSubSkeleton("clock");
    _clock->playAnimation("aniIdle0", true);
    static const char* const kMixed[] = {"aniIdle", "aniShake", "anishakereverse"};
    _clock->setAnimationMix(kMixed, 3, 0.2f);

    addChild(_closeUpHost, 800);
    RZUtils::randomize();
    scheduleUpdate();

    _leanShuffle.seed(RZUtils::randomDevice());
    _bubble = _loft->getSubLayer("bubble");
    _mask = _loft->getSubNode("mask");
    _piecesTarget = _loft->getSubLayer("piecesTarget");
    _bubble->setVisible(false);
    _mask->setVisible(true);
    initLeanPieces();
    setStateAfter(0.5f, kBubbleIn);
    initPiecesEvent();
    // Names count from 1 and the list from 0, so piece01 lands in _targets[0]. The layout has to
    // number its pieces without gaps.
    for (int i = 1; i <= static_cast<int>(_piecesTarget->getChildrenCount()); ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "piece%02d", i);
        _targets.push_back(_loft->getSubNodeIn(_piecesTarget, name));
    }
    return true;
}

void P012::onEnter() {
    PBase::onEnter();
}

void P012::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
}

void P012::update(float dt) {
    // Added before the dispatch, so a handler that reads _timer sees this frame's time included.
    _timer += dt;
    switch (_state) {
        case kBubbleIn:
            updateBubbleIn();
            break;
        case kGatherPieces:
            updateGatherPieces();
            break;
        case kLayOutPieces:
            updateLayOutPieces();
            break;
        case kNumbersOut:
            updateNumbersOut();
            break;
        case kShowDial:
            _showDial();
            // Leaving the state at once makes the dial show one time instead of on every frame.
            setState(kWait);
            break;
        case kHandsAppear:
            updateHandsAppear();
            break;
        case kTurnTime:
            updateTurnTime();
            break;
        case kHighFive:
            updateHighFive();
            break;
        default:
            break;  // waiting for the player or for an action
    }
}

void P012::gameInsideTransitionFinish() {
    if (_state == kWait) {
        // Into the close-up: the parts come out once the cover has gone.
        _closeUp->getSubNode("piece")->setVisible(true);
        _piecesTarget->setVisible(false);
        initSubScene1();
        return;
    }
    setStateAfter(0.5f, kShowDial);
}

void P012::onShowMeFiveDone() {
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                       engine::CallFunc::create([this] { gameFinish(); })));
}

// The state is copied into the callback, which runs after this call has returned. Changing state
// meanwhile does not cancel it: the delayed state still replaces whatever is current.
void P012::setStateAfter(float delay, int state) {
    runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                       engine::CallFunc::create([this, state] { setState(state); })));
}

// A node's position is measured in its parent's space, so the parent does the converting. Without
// a parent the position is returned as it is, and a null node gives the zero vector.
Vec2 P012::worldOf(engine::Node* node) {
    engine::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToWorldSpace(node->getPosition()) : (node ? node->getPosition() : Vec2());
}

// The reverse of worldOf(): the result suits node->setPosition(). A null or parentless node gets
// the world point back unchanged.
Vec2 P012::toParentSpace(engine::Node* node, const Vec2& world) const {
    engine::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToNodeSpace(world) : world;
}
