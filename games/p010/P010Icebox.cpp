/*
 * Runs the icebox scene in the kitchen: ice is hammered away, a zombie drinks and walks, and later
 * stages bring in the basket, the drier, the towel and the shelf. initIcebox builds the layout and
 * its dialog host, and nextStep then moves _iceboxStep on and starts what the new stage needs. In
 * the hammer stage control passes from the touch callbacks through checkEffectiveHint and
 * countHammerHit to startDrink, whose last walk animation calls nextStep again. Much of the work
 * runs in delayed callbacks that use _iceboxLayout without a check, so initIcebox has to succeed
 * before any of them is started.
 */
#include <cstdio>

#include "core/bubble/TipArrowSprite.h"
#include "core/common/UIScale.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p010/P010.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const char* const kIceboxLayout = "game/json/p010_kitchen_icebox.json";
// The hammer's head must come down on the ice, well inside its edge.
const engine::Size kIceFactors(0.9f, 0.9f);
}  // namespace

// Looks up the parts of the layout by name and keeps pointers to them for the later stages. When
// the layout cannot be created, nothing after that is set up.
void P010::initIcebox() {
    _iceboxLayout = RZLayerJson::create(kIceboxLayout);
    if (!_iceboxLayout) return;
    // With the anchor honoured and set to the middle, the position below is that of the layout's
    // centre, and the scaling spreads evenly around it.
    _iceboxLayout->setIgnoreAnchorPointForPosition(false);
    _iceboxLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _iceboxLayout->setPosition(halfWindow());
    _iceboxLayout->setScale(TO_SCALE_HEIGHT);

    VimsyHand* hand = getToolHand();
    _hammer = _iceboxLayout->getSubSkeleton("hammer");
    // The hammer is registered only when both the hand and the skeleton exist. The callbacks
    // capture this, so the scene has to outlive their use by the hand.
    if (hand && _hammer) {
        hand->addToolWithNode(
            _hammer, "hammer", Vec2(-100.f, -25.f), 0,
            [this](Node* n, RZTouchEvent* e) { return onHammerTouchAble(n, e); },
            [this](Node* n, RZTouchEvent* e) { return onHammerWillMoveTo(n, e); },
            [this](Node* n, RZTouchEvent* e) { onHammerTouchEnded(n, e); });
        hand->noToolAdsorb();
    }
    _zombie1 = _iceboxLayout->getSubSkeleton("zombie1");
    _zombie2 = _iceboxLayout->getSubSkeleton("zombie2");
    if (RZLayer* ice = _iceboxLayout->getSubLayer("ice")) {
        ice->noClickMoveEffect();
        ice->setEnabled(false, true);
    }
    _hitCount = 0;
    // The sprite in the layout serves as the pattern for the arrow; the arrow itself is added at
    // order 200 within the layout.
    if (RZSprite* placeholder = _iceboxLayout->getSubSprite("arrowTip")) {
        _arrowTip = TipArrowSprite::create(placeholder);
        if (_arrowTip) _iceboxLayout->addChild(_arrowTip, 200);
    }
    _basket = _iceboxLayout->getSubLayer("basket");
    if (_basket) {
        // The position must be saved before the shift. nextStep and startShelfScene both send the
        // basket to the saved position, so saving after the shift would make 850 units to the
        // right its goal.
        _basket->saveCurrentProperties();
        _basket->setPositionX(_basket->getPositionX() + 850.f);
    }
    _basketCon = _iceboxLayout->getSubNode("basket_con");
    _point00 = _iceboxLayout->getSubNode("point_00");
    _point01 = _iceboxLayout->getSubNode("point_01");
    _point02 = _iceboxLayout->getSubNode("point_02");

    initFoods();
    initFrost();
    _shelf = _iceboxLayout->getSubLayer("shelf");
    if (_shelf) _shelf->setVisible(true);

    _iceboxHost = TQModalDialogEx::create(_iceboxLayout, true);
    if (_iceboxHost) {
        addChild(_iceboxHost, 800);
        _iceboxHost->setKeyEscapeClose(false);
    }
}

// Each call handles the current step. Cases 0 to 4 store the next number before starting their
// effects, so callbacks and touch checks already see the new step. For example, the first call
// turns 0 into 1 and shows the hammer, which onHammerTouchAble accepts only at step 1.
void P010::nextStep() {
    VimsyHand* hand = getToolHand();
    switch (_iceboxStep) {
        case 0:
            _iceboxStep = 1;
            if (hand) hand->showTool("hammer", 0.5f);
            break;
        case 1:
            _iceboxStep = 2;
            Common::sound.play("Common:move");
            if (_basket)
                Interaction::move(_basket, 1, _basket->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                                  nullptr);
            showFoodTip();
            break;
        case 2:
            _iceboxStep = 3;
            if (hand) hand->showTool("drier", 1.f);
            // The flag is raised before the per-frame update is scheduled, so the first update
            // already finds it set.
            _updating = true;
            scheduleUpdate();
            break;
        case 3:
            _iceboxStep = 4;
            if (_sceneLayout)
                _sceneLayout->runAction(Sequence::create(DelayTime::create(1.6f), CallFunc::create([this] {
                                                             // The hand is asked for again when the delay ends,
                                                             // so no pointer fetched 1.6 seconds earlier is
                                                             // relied on.
                                                             if (getToolHand())
                                                                 getToolHand()->showTool("towel", 0.f);
                                                         }),
                                                         nullptr));
            Common::sound.stop("P010:002");
            for (Node* drop : _drops) drop->setVisible(true);
            break;
        case 4:
            _iceboxStep = 5;
            _iceboxLayout->runAction(Sequence::create(
                DelayTime::create(1.f), CallFunc::create([this] { startShelfScene(); }), nullptr));
            break;
        case 5:
            // The flag is set at once, while the completion check follows two seconds later.
            _iceboxDone = true;
            _iceboxLayout->runAction(Sequence::create(
                DelayTime::create(2.f), CallFunc::create([this] { checkComplete(); }), nullptr));
            break;
        default:
            break;
    }
}

// Plays the shelf's entry: the layout's movein animation, a separate chain of sounds, the basket's
// return once the animation ends, and the fly's start after seven seconds.
void P010::startShelfScene() {
    Common::sound.play("Common:move");
    // The delays add up along the sequence: the sounds come at 0.7, 1.0 and 1.7 seconds, besides
    // the one played at the start.
    _iceboxLayout->runAction(Sequence::create(
        DelayTime::create(0.7f), CallFunc::create([] { Common::sound.play("P010:013"); }),
        DelayTime::create(0.3f), CallFunc::create([] { Common::sound.play("Common:move"); }),
        DelayTime::create(0.7f), CallFunc::create([] { Common::sound.play("P010:013"); }), nullptr));
    // Serves as the animation's end callback and also as a direct call. It ignores its argument,
    // so null may be passed. The first food pops out only after the basket has arrived.
    auto basketBack = [this](RZActionTimeline*) {
        if (!_basket) return;
        Common::sound.play("Common:move");
        Interaction::moveDelayWithEndFunc(_basket, 1, _basket->getSavedPosition(), 0.5f,
                                          CallFunc::create([this] { popOneFood(); }));
    };
    // If the animation does not start, its end callback cannot be relied on, so the basket is sent
    // back directly and the scene still goes on.
    if (!_iceboxLayout->playAnimation("movein", false, false, nullptr, basketBack)) basketBack(nullptr);
    if (_fly)
        _fly->runAction(
            Sequence::create(DelayTime::create(7.f), CallFunc::create([this] { doFlay(); }), nullptr));
}

// ---- Hammer

bool P010::onHammerTouchAble(Node*, RZTouchEvent* event) {
    // Refusing the touch outside this stage keeps the hammer from being used before it is shown or
    // after the ice is gone and the step has moved on.
    if (_subScene != kIcebox || _iceboxStep != 1) return false;
    Common::sound.play("Common:touch");
    Interaction::move(_hammer, 2, event->point - Vec2(120.f, 10.f), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                      nullptr);
    return true;
}

// Starts a swing when the hammer's head is over the ice. It returns true in either case, so the
// swing test does not hold back the movement.
bool P010::onHammerWillMoveTo(Node*, RZTouchEvent*) {
    Node* top = _iceboxLayout->getSubNode("hammerTop");
    Node* ice = _iceboxLayout->getSubNode("ice_01");
    // While aniAct1 is on track 0 no new swing starts, so the many move events of one drag do not
    // each count as a hit. Once the queued aniAct3 has taken over, the next move can swing again.
    if (top && ice && GameUtils::isNodeInsideOtherNode(top, ice, kIceFactors) &&
        _hammer->getAnimationName(0) != "aniAct1") {
        _hammer->playAnimation("aniAct1", false, 0);
        _hammer->addAnimation("aniAct3", true, 0);
        _hammer->runAction(Sequence::create(DelayTime::create(0.2f),
                                            CallFunc::create([this] { checkEffectiveHint(); }), nullptr));
    }
    return true;
}

void P010::onHammerTouchEnded(Node*, RZTouchEvent*) {}

// Runs 0.2 seconds into a swing and tests the position again, because the hammer may have been
// dragged off the ice meanwhile. A swing that passes is counted another 0.2 seconds later, about
// 0.4 seconds after it began.
void P010::checkEffectiveHint() {
    Node* top = _iceboxLayout->getSubNode("hammerTop");
    Node* ice = _iceboxLayout->getSubNode("ice_01");
    RZLayer* iceLayer = _iceboxLayout->getSubLayer("ice");
    if (!top || !ice || !iceLayer || !GameUtils::isNodeInsideOtherNode(top, ice, kIceFactors)) return;
    Common::sound.play("P010:001");
    _iceboxLayout->playAnimation("shake", false, false, nullptr, nullptr);
    // The head's position is relative to its parent, so it goes through world space into the ice
    // layer's space, where the particle is placed.
    const Vec2 hit = iceLayer->convertToNodeSpace(top->getParent()->convertToWorldSpace(top->getPosition()));
    playParticle(iceLayer, "ice", hit - Vec2(0.f, 35.f));
    _hammer->runAction(
        Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { countHammerHit(); }), nullptr));
}

void P010::countHammerHit() {
    ++_hitCount;
    // Hides one picture and shows the next; a null second name means that nothing replaces the
    // first.
    auto swap = [this](const char* from, const char* to) {
        if (Node* a = _iceboxLayout->getSubNode(from)) a->setVisible(false);
        if (to)
            if (Node* b = _iceboxLayout->getSubNode(to)) b->setVisible(true);
    };
    // The ice changes on every second hit: hit 2 shows ice_02, hit 4 shows ice_03 and hit 6
    // removes it. Hits 1, 3 and 5 only raise the count.
    if (_hitCount == 2) swap("ice_01", "ice_02");
    if (_hitCount == 4) swap("ice_02", "ice_03");
    // The test is for exactly six, so a late seventh hit returns here and cannot start the ending
    // a second time.
    if (_hitCount != 6) return;
    playStepParticle(_iceboxLayout, Vec2::ZERO);
    swap("ice_03", nullptr);
    if (getToolHand()) getToolHand()->setToolOnComplete();
    if (RZLayer* ice = _iceboxLayout->getSubLayer("ice")) ice->setEnabled(false, true);
    if (_zombie1)
        _zombie1->runAction(
            Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { startDrink(); }), nullptr));
}

// Needs _zombie1, which countHammerHit checks before scheduling this call. Sounds are timed beside
// the animations, and the walk starts from the end of aniHappy.
void P010::startDrink() {
    _zombie1->runAction(Sequence::create(DelayTime::create(0.2f),
                                         CallFunc::create([] { Common::sound.play("P010:015"); }), nullptr));
    _zombie1->runAction(Sequence::create(
        DelayTime::create(0.67f), CallFunc::create([] { Common::sound.play("Zombie:drink"); }), nullptr));
    _zombie1->playAnimation("aniDrink", false, 0);
    // The happy sound waits for the length of aniDrink, so it falls together with the start of the
    // queued aniHappy.
    const float drink = skeletonAnimationLength(_zombie1, "aniDrink");
    _zombie1->runAction(Sequence::create(
        DelayTime::create(drink), CallFunc::create([] { Common::sound.play("Zombie:happy"); }), nullptr));
    spTrackEntry* happy = _zombie1->addAnimation("aniHappy", false, 0);
    if (!happy) return;
    // The listener belongs to this one track entry, so the ends of aniDrink and of the idle loop
    // do not trigger it.
    _zombie1->setTrackCompleteListener(happy, [this](int, int) {
        _zombie1->addAnimation("aniIdle02", true, 0);
        _zombie1->runAction(Sequence::create(
            DelayTime::create(0.5f), CallFunc::create([this] {
                _zombie1->setVisible(false);
                if (_zombie2) _zombie2->setVisible(true);
                RZLayer* ice = _iceboxLayout->getSubLayer("ice");
                Node* foodPoint = _iceboxLayout->getSubNode("food_point");
                // One order above the food point, the ice layer is drawn in front of it during the
                // walk.
                if (ice && foodPoint) ice->setLocalZOrder(foodPoint->getLocalZOrder() + 1);
                // The two walks are chained by their end callbacks: walk02 starts when walk01
                // ends, and its own end stops the footsteps and calls nextStep, which turns step 1
                // into 2.
                _iceboxLayout->playAnimation("walk01", false, false, nullptr, [this](RZActionTimeline*) {
                    Common::sound.play("Common:walk");
                    if (_zombie2) _zombie2->playAnimation("aniWalk", true, 0);
                    _iceboxLayout->playAnimation("walk02", false, false, nullptr, [this](RZActionTimeline*) {
                        Common::sound.stop("Common:walk");
                        if (RZLayer* ice = _iceboxLayout->getSubLayer("ice")) ice->setEnabled(false, true);
                        nextStep();
                    });
                });
            }),
            nullptr));
    });
}
