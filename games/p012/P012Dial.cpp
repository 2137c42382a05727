/*
 * Lets the player choose a dial from a turning ring and then brings in the clock hands. Setup
 * collects the styles, ring slots, sundries and hands from the loft; _showDial must come after it,
 * as it pairs styles with slots by index. A touch drags a copy while the style itself stays hidden
 * in its slot. A copy dropped on the clock becomes its dial and leads to the hands growing in and
 * the turning of time; one dropped elsewhere glides back to its moving slot.
 */
#include <cstdio>

#include "core/helpers/GameUtils.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZActionTimeline.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p012/P012.h"

using engine::Vec2;

void P012::initSubScene2() {
    char name[16];
    for (int i = 1; i <= kStyleCount; ++i) {
        std::snprintf(name, sizeof name, "style_%02d", i);
        if (RZSprite* style = _loft->getSubSprite(name)) _styles.push_back(style);
    }
    engine::Node* dial = _loft->getSubNode("dialLayer");
    _dialSlots.assign(dial->getChildren().begin(), dial->getChildren().end());
    engine::Node* sundry = _loft->getSubNode("sundry");
    // The sundries are stored in number order, which is the order in which they mend. The turning
    // code indexes this list up to kSundryCount, so all eleven layers need to be present.
    for (int i = 1; i <= kSundryCount; ++i) {
        std::snprintf(name, sizeof name, "sundry_%02d", i);
        auto* layer = dynamic_cast<RZLayer*>(_loft->getSubNodeIn(sundry, name));
        if (!layer) continue;
        _sundries.push_back(layer);
        // These three are already in the list at this point, so skipping the animation mix does
        // not shift the mending order.
        if (i == 3 || i == 8 || i == 10) continue;
        if (auto* a = dynamic_cast<RZSkeletonAnimation*>(layer->getChildByName("A"))) {
            static const char* const kMixed[] = {"aniIdle", "aniIdlerepair", "aniVary"};
            a->setAnimationMix(kMixed, 3, 0.2f);
        }
    }
    _arrow = RZSprite::create("game/general/arrowBend.png", true);
    if (_arrow) {
        _arrow->setVisible(false);
        // Saved while hidden and untouched, because _stoparrowTip later puts back the saved scale
        // and rotation.
        _arrow->saveCurrentProperties();
        addChild(_arrow, 901);
    }
    engine::Node* centre = _loft->getSubNode("center");
    centre->setVisible(true);
    // Kept in world space: it is the landing point for a chosen dial and the pivot from which the
    // hand's turning angle is measured.
    _centre = worldOf(centre);
    _minute = _loft->getSubSprite("minute");
    _hour = _loft->getSubSprite("hour");
    _minuteLayer = dynamic_cast<RZLayer*>(_minute->getChildByName("layer"));
    // The scales must be saved now, since updateHandsAppear sets them to 0 and grows the hands
    // back to the saved values.
    _minute->saveCurrentProperties();
    _hour->saveCurrentProperties();
}

// Moves each style into its slot and pops it up over 0.5 s: 0.3 s up to 1.1, then 0.2 s down to 1.
// The slot goes into the style's user data so that glideBack can find it.
void P012::_showDial() {
    engine::Node* dial = _loft->getSubNode("dialLayer");
    for (size_t i = 0; i < _styles.size() && i < _dialSlots.size(); ++i) {
        RZSprite* style = _styles[i];
        engine::Node* slot = _dialSlots[i];
        GameUtils::layerChange(style, slot, 0.f);
        style->setUserData(slot);
        initDialEvent(style);
        style->setEnabled(false, false);
        style->setVisible(true);
        style->setScale(0.f);
        using engine::EaseOut;
        std::vector<engine::FiniteTimeAction*> steps{
            engine::Spawn::create(
                engine::Sequence::create(EaseOut::create(engine::ScaleTo::create(0.3f, 1.1f), 1.f),
                                         EaseOut::create(engine::ScaleTo::create(0.2f, 1.f), 1.f)),
                EaseOut::create(engine::MoveTo::create(0.3f, Vec2::ZERO), 1.f)),
            RZActionSetEnabled::create(true, false)};
        // The styles start together and take equally long, so the last one can report for them
        // all. It needs a slot of its own, or kChooseDial would not be reached.
        if (i + 1 == _styles.size())
            steps.push_back(engine::CallFunc::create([this, dial] {
                dial->stopAllActions();
                setState(kChooseDial);
                // Half a turn takes 4 s, so the ring goes round once in 8 s. With the ring at 30
                // degrees, a style is set to -30 and still looks upright.
                dial->runAction(engine::RepeatForever::create(engine::RotateBy::create(4.f, 180.f)));
            }));
        style->runAction(engine::Sequence::create(steps));
        // Upright while the ring turns.
        style->schedule([style, dial](float) { style->setRotation(-dial->getRotation()); }, "upright");
    }
}

void P012::initDialEvent(RZSprite* style) {
    style->noClickMoveEffect();
    style->setOnTouchAble(
        [this, style](engine::Node*, RZTouchEvent* event) { return onStyleTouchAble(style, event->point); });
    // Returning false keeps the style in its slot; the drag is passed on to the copy held in the
    // user object.
    style->setOnWillMoveTo([this, style](engine::Node*, RZTouchEvent* event) {
        if (auto* copy = dynamic_cast<engine::Node*>(style->getUserObject()))
            if (event->touch) copy->setPosition(toParentSpace(copy, event->touch->getLocation()));
        return false;
    });
    style->setOnTouchEnded(
        [this, style](engine::Node*, RZTouchEvent* event) { onStyleTouchEnded(style, event->touch); });
}

bool P012::onStyleTouchAble(RZSprite* style, const Vec2&) {
    // A style whose copy is still out (dragged or gliding back) cannot be taken again.
    if (_state != kChooseDial || style->getUserObject()) return false;
    Common::sound.play("Common:touch");
    RZBase* copyBase = style->cloneToNode(_loft, 9999, false, true);
    engine::Node* copy = copyBase ? copyBase->nodeInstance() : nullptr;
    // Leaves before the style is hidden or marked as taken, so it can be tried again.
    if (!copy) return false;
    copy->setPosition(toParentSpace(copy, worldOf(style)));
    copy->setRotation(0.f);
    // Doubles as the sign that the style is out and as the way for the drag and release hooks to
    // reach the copy.
    style->setUserObject(copy);
    Interaction::move(copy, 2, copy->getPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
    copy->runAction(engine::ScaleTo::create(0.1f, 1.1f));
    style->setVisible(false);
    style->setEnabled(false, false);
    _dialTipPlay(style);
    return true;
}

// Accepts the copy when the touch is inside dialCollide, and otherwise sends it home. The copy
// becomes a child of the centre after its 0.2 s move, not before, as the move is worked out in its
// present parent.
void P012::onStyleTouchEnded(RZSprite* style, engine::Touch* touch) {
    auto* copy = dynamic_cast<RZSprite*>(style->getUserObject());
    if (_state != kChooseDial || !copy) return;
    auto* collide = dynamic_cast<RZLayer*>(_loft->getSubNode("dialCollide"));
    if (!(collide && touch && collide->containsTouchLocation(touch))) {
        glideBack(style, copy);
        return;
    }
    _dialTipStop();
    copy->stopAllActions();
    engine::Node* centre = _loft->getSubNode("center");
    centre->setVisible(true);
    copy->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::RotateTo::create(0.2f, 0.f), engine::ScaleTo::create(0.2f, 1.f),
                              engine::MoveTo::create(0.2f, toParentSpace(copy, _centre))),
        engine::CallFunc::create([this, copy, centre] {
            Common::sound.play("P007:007");
            GameUtils::layerChange(copy, centre, 0.f);
            GameUtils::playParticle(copy, "particles/correct01.plist", Vec2::ZERO, true);
            Common::sound.play("Vimsy:tone");
            setStateAfter(0.5f, kHandsAppear);
        })));
    engine::Node* dial = _loft->getSubNode("dialLayer");
    // The ring is removed once the hiding time has passed, taking its slots and the styles in them
    // with it. Nothing should use _styles or _dialSlots after that.
    const float out = Interaction::hide(dial, 1, 0.f, 1.f, Vec2(-9999.f, -9999.f), false, nullptr, nullptr);
    dial->runAction(engine::Sequence::create(engine::DelayTime::create(out),
                                             RZActionSetEnabled::create(false, false),
                                             engine::RemoveSelf::create()));
    // Set at once, so a second style cannot be taken while the chosen one is landing.
    setState(kWait);
}

// The ring keeps turning, so the slot's position is read again on every tick. The user tag holds
// the share of the remaining distance to cover: 0 on the first tick, 0.03 on the second, 0.06 on
// the third. After 34 ticks it reaches about 1.02 and the glide ends.
void P012::glideBack(RZSprite* style, RZSprite* copy) {
    _dialTipStop();
    Common::sound.play("Common:return");
    copy->stopAllActions();
    copy->runAction(engine::ScaleTo::create(0.22f, 1.f));
    copy->setUserTag(0.f);
    auto* slot = static_cast<engine::Node*>(style->getUserData());
    copy->schedule(
        [this, style, copy, slot](float) {
            const Vec2 to = toParentSpace(copy, worldOf(slot));
            const float progress = copy->getUserTag();
            copy->setPosition(copy->getPosition() + (to - copy->getPosition()) * progress);
            copy->setUserTag(progress + 0.03f);
            if (copy->getUserTag() <= 1.f) return;
            // Home: the style comes back and may be taken again; the copy goes next frame.
            copy->unschedule("dynamicmove");
            copy->setRotation(0.f);
            copy->setVisible(false);
            copy->runAction(engine::RemoveSelf::create());
            style->setUserObject(nullptr);
            style->setVisible(true);
            style->setEnabled(true, false);
        },
        0.01f, "dynamicmove");
}

// Shows a glowing clone of the style at the clock's centre as the place to drop it. An earlier
// hint is removed first so that two never overlap, and a failed clone simply gives no hint.
void P012::_dialTipPlay(RZSprite* style) {
    engine::Node* centre = _loft->getSubNode("center");
    if (_dialHint) _dialHint->removeFromParent();
    _dialHint = nullptr;
    RZBase* copy = style->cloneToNode(centre, 9999, false, true);
    _dialHint = copy ? dynamic_cast<RZSprite*>(copy->nodeInstance()) : nullptr;
    if (!_dialHint) return;
    _dialHint->setVisible(true);
    _dialHint->setScale(1.f);
    _dialHint->setRotation(0.f);
    _dialHint->setPosition(toParentSpace(_dialHint, _centre));
    Interaction::tip(_dialHint, 1, 0.1f, 0, true, 5.f, 1.f, nullptr, nullptr);
}

void P012::_dialTipStop() {
    if (!_dialHint) return;
    _dialHint->stopActionByTag(Interaction::kTagTipGlow);
    _dialHint->runAction(
        engine::Sequence::create(engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));
    // Cleared while the node is still fading, so a new hint can start without touching the old
    // one, which removes itself.
    _dialHint = nullptr;
}

void P012::updateHandsAppear() {
    if (RZActionTimeline* shake = _loft->playAnimation("shake", false, false, nullptr, nullptr))
        shake->pause();
    engine::Node* circle = _loft->getSubNode("circle");
    runAction(engine::Sequence::create(
        engine::CallFunc::create([this, circle] {
            if (ParticleSystemQuadEx* light =
                    GameUtils::playParticle(circle, "particles/ball_light.plist", Vec2::ZERO, true))
                light->setDuration(3.f);
            for (RZSprite* hand : {_minute, _hour}) {
                hand->setVisible(true);
                hand->setOpacity(0);
                hand->setScale(0.f);
                hand->runAction(engine::Spawn::create(
                    engine::ScaleTo::create(3.f, hand->getSavedScaleX(), hand->getSavedScaleY()),
                    engine::FadeIn::create(3.f)));
            }
            Common::sound.play("P012:007");
            GameUtils::playParticle(circle, "particles/ball_bomb.plist", Vec2::ZERO, true);
        }),
        engine::DelayTime::create(3.2f), engine::CallFunc::create([this] {
            _clock->playAnimation("aniIdle", true);
            _playClockTickSndSlow();
            _hands.start();
            initTurnAroundTime();
            if (_arrow) {
                _arrow->setPosition(toParentSpace(_arrow, _getBiaoPanBoneWorldPos()));
                // The position is saved before the hint starts because _stoparrowTip returns the
                // arrow to it.
                _arrow->saveCurrentPosition();
                // The flip also sets the direction: _playarrowTip turns a flipped arrow by -180
                // degrees.
                _arrow->setFlippedX(true);
                _playarrowTip(_arrow);
            }
            _tipMinutes();
            setState(kTurnTime);
        })));
    // Leaves the state at once so that the sequence is not started again on the next frame.
    setState(kWait);
}
