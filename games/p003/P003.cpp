/*
 * Builds the bridge scene from three layouts and starts its first stage. init() loads the nodes,
 * stops with an error if a needed one is missing, then fills the railing parts and the style
 * tables. Once the screen transition ends, a timed chain plays the collapse and hands the player
 * the hammer. initHand() registers the nest or the deck tools with the shared hand, and two static
 * tests decide whether a drop lands and whether the wiping is done. A null _hanger or an
 * incomplete _railing is the sign that the game must not start.
 */
#include "games/p003/P003.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/bubble/TipArrowSprite.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/hand/VimsyHand.h"
#include "core/scenes/PLoader.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "framework/base/RZTouchEvent.h"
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
const char* const kSceneLayout = "game/json/p003_bridge.json";
const char* const kDeckLayout = "game/json/p003_popup.json";
const char* const kStyleLayout = "game/json/p003_popup01.json";
const char* const kArrowPicture = "game/general/arrow_big.png";
const char* const kLetters = "ABCD";

// The 3 is the number getGameNumber() returns; the two functions build the scene and preload its
// layouts.
PLoader s_loader(3, &P003::createSceneNode, &P003::asyncLoadSceneResource);

// `format` must hold one int conversion: "rail_%02d" with 1 gives "rail_01". Text past 31
// characters is cut off.
std::string numbered(const char* format, int n) {
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}
std::string lettered(const char* format, char letter) {
    char text[32];
    std::snprintf(text, sizeof text, format, letter);
    return text;
}
}  // namespace

Node* P003::createSceneNode(void* data) {
    auto* scene = new P003();
    scene->setSceneData(data);
    scene->autorelease();
    // The result is not used: a scene that lacks its parts is still returned, but without _hanger
    // it starts nothing.
    scene->init();
    return scene;
}

void P003::asyncLoadSceneResource() {
    // These are the same three files that init() goes on to build the scene from.
    for (const char* file : {kSceneLayout, kDeckLayout, kStyleLayout})
        RZLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, nullptr);
}

P003::~P003() {
    // The drill, the crane and the sponge loop their sounds; none may go on over the next screen.
    Common::sound.stopAll();
    // Gives back the reference initJson() took; null when the close-up was never created.
    if (_popup) _popup->release();
}

bool P003::init() {
    if (!PBase::init()) return false;
    RZUtils::randomize();
    initJson();
    // The set-up calls below use _sceneLayout without testing it, so this check has to come first.
    // Parts not listed here, such as _kacao and _bird, do not stop the game when they are missing.
    if (!_sceneLayout || !_popup || !_hanger || !_hook || !_moveLayer || !_cover || !_nest || !_nestTip ||
        !_hammer || !_hammerAnim) {
        engine::logPrint(engine::LogPriority::Error, "P003",
                         "the bridge layouts lack their parts; the game stays still");
        // Marks the failure for onEnterTransitionDidFinish(), which then returns before it touches
        // _sceneLayout, possibly null itself.
        _hanger = nullptr;
        return false;
    }
    initPopupData();
    initPopup2Data();
    initRailArray();
    return true;
}

void P003::onEnter() {
    PBase::onEnter();
}

void P003::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // _railing holds four parts or none: initPopup2Data() leaves it empty when one is missing.
    if (!_hanger || _railing.size() != 4 || !_hammer) return;
    // The collapse starts after 1 second and the hammer comes at about 2.2 (1 + 1.2). startEntry()
    // has to run first, as it registers the "hammer" tool that showTool() names.
    _sceneLayout->runAction(Sequence::create(DelayTime::create(1.f),
                                             CallFunc::create([this] { startEntry(); }),
                                             DelayTime::create(1.2f), CallFunc::create([this] {
                                                 Common::sound.play("Common:move");
                                                 _toolHand->showTool("hammer", 0.f);
                                             }),
                                             nullptr));
}

void P003::initJson() {
    initSceneJson(kSceneLayout);
    // init() does not test _toolHand; leaving here keeps _popup null, which its check does catch.
    if (!_sceneLayout || !_toolHand) return;
    // The hand's depth separates the dialogs: the deck close-up goes one below it, so the tools
    // draw over the deck, and the style board goes one above.
    const int handZ = _toolHand->getLocalZOrder();

    _popup = RZLayerJson::create(kDeckLayout);
    if (_popup) {
        // Kept past its dialog's removal: the game still reads the close-up while it fades out.
        _popup->retain();
        // Makes the anchor count for the position, so that the middle of the close-up lands on the
        // middle of the window.
        _popup->setIgnoreAnchorPointForPosition(false);
        _popup->setAnchorPoint(Vec2(0.5f, 0.5f));
        _popup->setPosition(Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f));
        _popupDialog = TQModalDialogEx::create(_popup, true);
        if (_popupDialog) {
            addChild(_popupDialog, handZ - 1);
            _popupDialog->setKeyEscapeClose(false);
        }
    }

    _hanger = _sceneLayout->getSubLayer("hanger");
    _hook = _sceneLayout->getSubSkeleton("hook");
    if (_hanger) _hanger->setPositionY(_visibleSize.height + 400.f);

    _moveLayer = _sceneLayout->getSubLayer("moveLayer");
    if (_moveLayer) {
        _moveLayer->setEnabled(false, true);
        _moveLayer->noClickMoveEffect();
        // The layer serves as a tap area: the touch-able handler does the work and the two other
        // handlers do nothing.
        _moveLayer->setOnTouchAble(
            [this](Node* node, RZTouchEvent* event) { return onClickTouchLayerTouchAble(node, event); });
        _moveLayer->setOnWillMoveTo([](Node*, RZTouchEvent*) { return false; });
        _moveLayer->setOnTouchEnded([](Node*, RZTouchEvent*) {});
    }
    _cover = _sceneLayout->getSubNode("cover");
    _hammer = _sceneLayout->getSubLayer("hammer");
    _hammerAnim = _sceneLayout->getSubSkeleton("hammer_00");

    _nest = _sceneLayout->getSubSprite("nest");
    if (_nest) _nest->setVisible(false);
    _nestTip = _sceneLayout->getSubSprite("nest_tip");

    if (RZSprite* arrow = RZSprite::create(kArrowPicture, true)) {
        arrow->setRotation(-60.f);
        arrow->setVisible(false);
        arrow->setPosition(Vec2(720.f, 170.f));
        // The arrow goes just above the nest's target picture and its TipArrowSprite one higher;
        // without the target they fall back to 1 and 2.
        const int z = _nestTip ? _nestTip->getLocalZOrder() + 1 : 1;
        _sceneLayout->addChild(arrow, z);
        _tipArrow = TipArrowSprite::create(arrow);
        if (_tipArrow) _sceneLayout->addChild(_tipArrow, z + 1);
    }

    _kacao = _sceneLayout->getSubLayer("kacao");
    _kacao2 = _sceneLayout->getSubLayer("kacao_2");
    _bird = _sceneLayout->getSubSkeleton("bird");
    _smoke = _sceneLayout->getSubParticle("smoke");
    if (_smoke) {
        // Visible but not emitting, so resetSystem() in startEntry() is enough to start the smoke.
        _smoke->setVisible(true);
        _smoke->stopSystem();
    }
    addFiveTipBlock();
}

// Prepares the style board and then the four broken railing parts. A missing board does not stop
// the railing set-up, but a missing railing part keeps the whole game from starting.
void P003::initPopup2Data() {
    _popup2 = RZLayerJson::create(kStyleLayout);
    if (_popup2) {
        _popup2->setIgnoreAnchorPointForPosition(false);
        _popup2->setVisible(false);
        _popup2->setAnchorPoint(Vec2(0.5f, 0.5f));
        _popup2->setPosition(Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f));
        _popup2Dialog = TQModalDialogEx::create(_popup2, false);
        if (_popup2Dialog) addChild(_popup2Dialog, _toolHand->getLocalZOrder() + 1);
        if (Node* popup = _popup2->getSubNode("popup")) popup->setVisible(true);
        for (int i = 1; i <= 6; ++i) {
            RZSprite* style = _popup2->getSubSprite(numbered("rail_%02d", i));
            if (!style) continue;
            style->setClickAble(true);
            style->noClickMoveEffect();
            style->setOnClick([this](Node* node, RZTouchEvent* event) { onRailBoardItem(node, event); });
            // The tags count from zero, so rail_01 carries 0, the same index as its row in
            // _railTable and _tipTable.
            style->setTag(i - 1);
            style->setUserTag(static_cast<float>(i - 1));
        }
    }

    RZLayer* brokenRoot = _sceneLayout->getSubLayer("rail_broken");
    if (!brokenRoot) return;
    brokenRoot->setEnabled(false, true);
    for (int k = 0; k < 4; ++k) {
        RailingPart part;
        part.broken = dynamic_cast<RZSkeletonAnimation*>(
            _sceneLayout->getSubNodeIn(brokenRoot, lettered("broken%c", kLetters[k])));
        part.smoke = dynamic_cast<RZSkeletonAnimation*>(
            _sceneLayout->getSubNodeIn(brokenRoot, lettered("smoke%c", kLetters[k])));
        part.touchLayer = dynamic_cast<RZLayer*>(
            _sceneLayout->getSubNodeIn(brokenRoot, lettered("brokenLayer%c", kLetters[k])));
        if (!part.broken || !part.smoke || !part.touchLayer) {
            engine::logPrint(engine::LogPriority::Error, "P003",
                             "railing part %c is missing; no railing stage", kLetters[k]);
            // Parts already added are dropped too, so that the size test in
            // onEnterTransitionDidFinish() fails.
            _railing.clear();
            return;
        }
        part.touchLayer->saveCurrentProperties();
        part.touchLayer->setEnabled(false, true);
        part.touchLayer->noClickMoveEffect();
        // Parts are added in the order A to D, so this tag is also the part's index in _railing.
        part.touchLayer->setUserTag(static_cast<float>(k));
        _railing.push_back(part);
    }
}

// Fills both tables by style and letter. The pieces under "rail" and the targets under "rail_tip"
// use the same names, which is why each lookup starts from its own parent. A missing group or
// child leaves null in its place.
void P003::initRailArray() {
    Node* rail = _sceneLayout->getSubNode("rail");
    Node* tips = _sceneLayout->getSubNode("rail_tip");
    for (int s = 0; s < 6; ++s) {
        Node* pieces = rail ? _sceneLayout->getSubNodeIn(rail, numbered("rail_%02d", s + 1)) : nullptr;
        Node* targets = tips ? _sceneLayout->getSubNodeIn(tips, numbered("rail_%02d", s + 1)) : nullptr;
        for (int k = 0; k < 4; ++k) {
            const std::string letter(1, kLetters[k]);
            _railTable[s][k] = pieces ? pieces->getChildByName(letter) : nullptr;
            _tipTable[s][k] = targets ? targets->getChildByName(letter) : nullptr;
            // The piece and the target of one letter carry the same tag, from 0 for A to 3 for D.
            for (Node* node : {_railTable[s][k], _tipTable[s][k]})
                if (RZBase* base = RZBase::convertToRZBase(node)) base->setUserTag(static_cast<float>(k));
        }
    }
}

// Registers one of two sets of tools: the nest alone, or the three deck tools. Handlers are
// attached by tool name, so each is set after addToolWithNode() has introduced that name.
void P003::initHand(bool nest) {
    if (nest) {
        if (!_nest) return;
        _toolHand->addToolWithNode(_nest, "nest", Vec2::ZERO, 0, nullptr, nullptr, nullptr);
        _toolHand->hide(nullptr);
        _toolHand->setOnToolTouchAble(
            "nest", [this](Node* node, RZTouchEvent* event) { return onNestTouchAble(node, event); });
        _toolHand->setOnToolWillMoveTo("nest", [](Node*, RZTouchEvent*) { return true; });
        _toolHand->setOnToolTouchEnded(
            "nest", [this](Node* node, RZTouchEvent* event) { onNestTouchEnded(node, event); });
        return;
    }
    Node* knife = _popup->getSubNode("cement_knife");
    Node* drill = _popup->getSubNode("drill");
    Node* clean = _popup->getSubNode("clean");
    // The three tools come as a set: if one is missing, none is registered.
    if (!knife || !drill || !clean) return;
    // Positions given to the knife now place the spot 65 % across and 30 % up its picture.
    knife->setAnchorPoint(Vec2(0.65f, 0.3f));
    // The "cement" node is only hidden here and may be absent, hence the null test in the loop.
    for (Node* node : {knife, drill, clean, _popup->getSubNode("cement")})
        if (node) node->setVisible(false);
    _toolHand->addToolWithNode(knife, "cement_knife", Vec2::ZERO, 0, nullptr, nullptr, nullptr);
    _toolHand->addToolWithNode(drill, "drill", Vec2::ZERO, 0, nullptr, nullptr, nullptr);
    _toolHand->addToolWithNode(clean, "clean", Vec2::ZERO, 0, nullptr, nullptr, nullptr);
    _toolHand->hide(nullptr);
    _toolHand->setOnToolTouchAble(
        "drill", [this](Node* node, RZTouchEvent* event) { return onDrillTouchAble(node, event); });
    _toolHand->setOnToolWillMoveTo(
        "drill", [this](Node* node, RZTouchEvent* event) { return onDrillWillMoveTo(node, event); });
    _toolHand->setOnToolTouchEnded(
        "drill", [this](Node* node, RZTouchEvent* event) { onDrillTouchEnded(node, event); });
    _toolHand->setOnToolTouchAble("cement_knife", [this](Node* node, RZTouchEvent* event) {
        return onCementKnifeTouchAble(node, event);
    });
    _toolHand->setOnToolWillMoveTo("cement_knife", [this](Node* node, RZTouchEvent* event) {
        return onCementKnifeWillMoveTo(node, event);
    });
    _toolHand->setOnToolTouchEnded(
        "cement_knife", [this](Node* node, RZTouchEvent* event) { onCementKnifeTouchEnded(node, event); });
    _toolHand->setOnToolTouchAble(
        "clean", [this](Node* node, RZTouchEvent* event) { return onCleanTouchAble(node, event); });
    _toolHand->setOnToolWillMoveTo(
        "clean", [this](Node* node, RZTouchEvent* event) { return onCleanWillMoveTo(node, event); });
    _toolHand->setOnToolTouchEnded(
        "clean", [this](Node* node, RZTouchEvent* event) { onCleanTouchEnded(node, event); });
}

void P003::startEntry() {
    if (_smoke) _smoke->resetSystem();
    Common::sound.play("Common:broken");
    // The skeletons need no null test, since initPopup2Data() never keeps an incomplete part.
    for (RailingPart& part : _railing) part.broken->playAnimation("aniChange01", false, 0);
    _hammer->setVisible(true);
    _hammer->setEnabled(true, true);
    _toolHand->addToolWithNode(_hammer, "hammer", Vec2::ZERO, 0, nullptr, nullptr, nullptr);
    _toolHand->setOnToolTouchAble(
        "hammer", [this](Node* node, RZTouchEvent* event) { return onHammerTouchAble(node, event); });
    _toolHand->setOnToolWillMoveTo(
        "hammer", [this](Node* node, RZTouchEvent* event) { return onHammerWillMoveTo(node, event); });
    _toolHand->setOnToolTouchEnded(
        "hammer", [this](Node* node, RZTouchEvent* event) { onHammerTouchEnded(node, event); });
}

bool P003::isDropHit(float targetX, float hangerX) {
    // Only the horizontal distance counts, and the limit itself is a miss: with a target at 325, a
    // hanger at 374 hits and one at 375 does not.
    return std::fabs(targetX - hangerX) < kDropReach;
}

bool P003::isCleanEnough(int remaining, int initial) {
    // A blot with nothing on it would never reach a share; there is nothing to wipe.
    if (initial <= 0) return true;
    // Converted before dividing, since whole numbers would give 0 for a partial share. With 1000
    // at first, 100 left is 10 % and passes, while 101 is 10.1 % and does not.
    return static_cast<double>(remaining) / static_cast<double>(initial) * 100.0 <= kCleanLeftPercent;
}
