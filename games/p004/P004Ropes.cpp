/*
 * Runs the rope-cutting round: toppings hang from a row of cloned ropes, a finger stroke cuts one
 * loose, and a sweeping plate has to catch eight of them. After set-up, moveRope slides the ropes
 * in and the countdown opens the round by setting _ropeState to 0 and scheduling updatePotPos. A
 * cut topping passes from its slot in _ropeToppings to _falling, and a catch adds its kind to
 * _caught, whose size drives the bar and ends the round. removeTool then clears the stage for the
 * dish. While _ropeState is 1, the touch handlers pass touches on to painting.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/dialogs/TQModalDialogEx.h"
#include "core/effects/MotionStreakEx.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p004/P004.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// incIconNumber is tied to this count: its scale step of 0.125 fills the bar at 8 and its burst
// tests for 8, so a change here has to be made there too.
constexpr int kCaughtForBoard = 8;
constexpr float kCutLength = 100.f;
constexpr float kStreakReach = 120.f;
const Vec2 kCutHintAt(470.f, 500.f);

// Searches depth first, testing a child before that child's own descendants. The root's own name
// is not tested, and a null root gives null, so a result that may be missing can be passed
// straight in.
Node* findIn(Node* root, const std::string& name) {
    if (!root) return nullptr;
    for (Node* child : root->getChildren()) {
        if (child->getName() == name) return child;
        if (Node* found = findIn(child, name)) return found;
    }
    return nullptr;
}

Vec2 worldOf(Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

// An unknown key is dropped before its table row is looked up, since the row is dereferenced for
// the duration, loop flag and volume.
void playWithDelay(const char* key, float delay) {
    if (!Common::sound.hasSoundKey(key)) return;
    const SoundTemplate* row = ConfigDataTemplate<SoundTemplate>::Tem(key);
    Common::sound.play(key, row->duration, delay, row->loop, row, row->volume);
}
}  // namespace

// ---- Set-up

void P004::initPopup2Data() {
    if (!_popup2) return;
    RZLayerJson* popup = _popup2;
    if (Node* icons = popup->getSubNode("iconLayer")) icons->setVisible(false);
    // The floored width is the pitch at which initRope lays the segments: 200.7 becomes 200, so
    // neighbours overlap slightly rather than leave a gap.
    if (Node* segment = popup->getSubNode("rope_h_01"))
        _segmentWidth = std::floor(segment->getContentSize().width * segment->getScaleX());
    if (Node* rope = popup->getSubNode("ropevLayer")) {
        rope->setVisible(false);
        // Kept from the template because regrowth sets a rope's own scaleY to 0, after which its
        // full length could no longer be read from it.
        _ropeTemplateScaleY = rope->getScaleY();
    }
    if (Node* segments = popup->getSubNode("ropehLayer")) segments->setVisible(false);
    _plateLayer = popup->getSubNode("plateLayer");
    if (_plateLayer) {
        _plateTouch = popup->getSubNodeIn(_plateLayer, "touchLayer");
        _plateSpot = popup->getSubNodeIn(_plateLayer, "plate");
        _plateFront = popup->getSubNodeIn(_plateLayer, "plate_f");
    }
    _barLayer = popup->getSubNode("barLayer");
    if (_barLayer) {
        // The layout position is saved before the bar is parked above the window; onTimeTick
        // brings it back there when the round opens.
        _barSaved = _barLayer->getPosition();
        _barLayer->setPositionY(_visibleSize.height + 600.f);
        _bar = popup->getSubNodeIn(_barLayer, "bar");
        _barTop = popup->getSubNodeIn(_barLayer, "bar_top");
        _barBg = popup->getSubNodeIn(_barLayer, "bar_bg");
        if (_bar) _bar->setScaleX(0.f);
        if (_barTop && _barBg)
            _barTop->setPositionX(_barBg->getPositionX() - _barBg->getContentSize().width / 2.f);
    }
    if (Node* time = popup->getSubNode("timeLayer")) {
        time->setLocalZOrder(9999999);
        time->setVisible(true);
        for (int i = 0; i < 4; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "time_%02d", i + 1);
            _timeMarks[i] = popup->getSubNodeIn(time, name);
            if (_timeMarks[i]) _timeMarks[i]->setVisible(false);
        }
    }
    _board = popup->getSubSprite("canvas");
    if (_board) _board->setVisible(false);

    popup->noClickMoveEffect();
    popup->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onCutTouchAble(n, e); });
    popup->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onCutWillMoveTo(n, e); });
    popup->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onCutTouchEnded(n, e); });

    _cutFinger = RZSprite::create("game/general/finger.png", true);
    if (_cutFinger) {
        _cutFinger->setAnchorPoint(Vec2(0.f, 1.f));
        _cutFinger->setVisible(false);
        popup->addChild(_cutFinger, 9999999);
    }
    initRope();
    initMapBackground();
    initBrush();
}

// Kinds count from 0 and pictures from 1, so kind 0 loads icon_01. The kind travels with the
// sprite as its user tag, which the cut reads to choose the rope style and the catch reads to fill
// _caught.
RZSprite* P004::makeTopping(int kind) {
    char file[40];
    std::snprintf(file, sizeof file, "game/p004_ice/icon_%02d.png", kind + 1);
    RZSprite* topping = RZSprite::create(file, true);
    if (topping) topping->setUserTag(static_cast<float>(kind));
    return topping;
}

// Kinds 0 to 5 hang on the first style and 6 to 11 on the second. onCutWillMoveTo repeats the
// split by testing the tag against 6, so the two limits must stay equal.
void P004::showRopeStyle(RZLayer* rope, int kind) {
    const bool first = kind < 6;
    if (Node* one = findIn(rope, "ropevLayer1")) one->setVisible(first);
    if (Node* two = findIn(rope, "ropevLayer2")) two->setVisible(!first);
}

// Lays a rail of segments longer than the window and hangs up to six ropes beyond its right edge.
// With a window of 1280 and segments of 200, c is 6, the rail has segments 0 to 15, and the ropes
// hang from segments 7 to 12 at x 1600 to 2600. The slide of 7.6 segments (1520) in moveRope
// brings them to 80 to 1080.
void P004::initRope() {
    RZLayerJson* popup = _popup2;
    auto* segment = dynamic_cast<RZLayer*>(popup->getSubNode("ropehLayer"));
    auto* hanging = dynamic_cast<RZLayer*>(popup->getSubNode("ropevLayer"));
    // A width below 1 would mean a division by zero or a huge number of segments.
    if (!segment || !hanging || _segmentWidth < 1.f) return;
    _ropeGroup = RZLayer::create();
    _ropeGroup->setPosition(Vec2(_visibleOrigin.x, _visibleSize.height * 4.f / 5.f));
    popup->addChild(_ropeGroup, 999999);
    const float w = _segmentWidth;
    const int c = static_cast<int>(_visibleSize.width / w);
    for (int j = 0; j <= c + 9; ++j) {
        RZBase* copy = segment->clone(false, true);
        Node* node = copy ? copy->nodeInstance() : nullptr;
        if (!node) continue;
        node->setVisible(true);
        node->setPosition(Vec2(static_cast<float>(j) * w, 0.f));
        _ropeGroup->addChild(node, -99999);
        if (j <= c || j > c + 6) continue;
        auto* rope = dynamic_cast<RZLayer*>(hanging->clone(false, true));
        if (!rope) continue;
        rope->setVisible(true);
        rope->setPosition(node->getPosition() + Vec2(w, 0.f));
        _ropeGroup->addChild(rope, -100000);
        const int kind = RZUtils::randomInt(12);
        RZSprite* topping = makeTopping(kind);
        Node* hook = findIn(rope, "icon_00");
        Node* style = findIn(rope, "ropevLayer1");
        if (topping) {
            topping->setPosition(hook ? hook->getPosition() : Vec2::ZERO);
            rope->addChild(topping, (style ? style->getLocalZOrder() : 0) + 10);
        }
        showRopeStyle(rope, kind);
        // Both lists grow together, even when the topping is null, because one index addresses a
        // rope and its topping everywhere else.
        _ropes.push_back(rope);
        _ropeToppings.push_back(topping);
    }
}

// ---- Entry and countdown

void P004::moveRope(int dir) {
    if (!_ropeGroup || !_popup2) return;
    // The popup's touches stay off until the countdown ends in onTimeTick, so no rope can be cut
    // while the row slides or swings.
    _popup2->setEnabled(false, false);
    const float tilt = dir == kRollLeft ? 40.f : dir == kRollRight ? -40.f : 0.f;
    for (RZLayer* rope : _ropes) rope->setRotation(tilt);
    playWithDelay("P004:002", 0.8f);
    // The 4.4 s cover the swing in swingRopes: 3.4 s of rotations and its closing wait of 1 s.
    // With the 3 s added below, the countdown is started 7.4 s after a rolling entry arrives and 3
    // s after a plain one.
    const float swing = dir == kRollLeft || dir == kRollRight ? 4.4f : 0.f;
    _ropeGroup->runAction(
        Sequence::create(DelayTime::create(1.2f),
                         // The group already stands at the visible origin: moving it by that
                         // origin again would push the last ropes out of a narrow window.
                         engine::MoveBy::create(1.f, Vec2(-7.6f * _segmentWidth, 0.f)),
                         CallFunc::create([this, dir] { swingRopes(dir); }), DelayTime::create(swing + 3.f),
                         CallFunc::create([this] { showTime(); }), nullptr));
}

// Shows the stage nodes for any direction but swings only after a roll. The first swing goes to
// the side opposite the lean set in moveRope, from 40 to -35 degrees for kRollLeft. The angles are
// absolute and shrink to 0, so each rope ends hanging straight, as the cut test expects.
void P004::swingRopes(int dir) {
    for (const char* name : {"ropehLayer", "iconLayer", "canvas", "ropevLayer", "barLayer", "plate_part"})
        if (Node* node = _popup2->getSubNode(name)) node->setVisible(true);
    if (dir != kRollLeft && dir != kRollRight) return;
    const float s = dir == kRollLeft ? -1.f : 1.f;
    for (RZLayer* rope : _ropes) {
        rope->stopAllActions();
        rope->runAction(Sequence::create(
            engine::RotateTo::create(0.3f, 35.f * s), engine::RotateTo::create(0.3f, -30.f * s),
            engine::RotateTo::create(0.4f, 25.f * s), engine::RotateTo::create(0.4f, -20.f * s),
            engine::RotateTo::create(0.5f, 15.f * s), engine::RotateTo::create(0.5f, -10.f * s),
            engine::RotateTo::create(0.5f, 5.f * s), engine::RotateTo::create(0.5f, 0.f),
            DelayTime::create(1.f), nullptr));
    }
}

// _ticks goes back to 0 because it indexes the marks: ticks 0 to 3 show one mark each, and the
// fifth call opens the round.
void P004::showTime() {
    _ticks = 0;
    schedule([this](float) { onTimeTick(); }, 1.f, "time_qv");
}

void P004::onTimeTick() {
    if (_ticks < 4) {
        if (!_countdownHeard) {
            _countdownHeard = true;
            Common::sound.play("P004:013");
        }
        for (Node* mark : _timeMarks)
            if (mark) mark->setVisible(false);
        if (Node* mark = _timeMarks[static_cast<size_t>(_ticks)])
            Interaction::show(mark, TQAniTypeShowZoom, 0.f, 1.f, 0.2f, nullptr, nullptr);
        ++_ticks;
        return;
    }
    if (_timeMarks[3]) _timeMarks[3]->setVisible(false);
    Common::sound.stop("P004:013");
    // Without this the block would run again every second, restarting the hint and resetting
    // _ropeState.
    unschedule("time_qv");
    showHandHint(kCutHintAt, true);
    _ropeState = 0;
    _popup2->setEnabled(true, false);
    if (_barLayer)
        Interaction::move(_barLayer, TQAniTypeMoveSlow, _barSaved, 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                          nullptr);
    schedule([this](float dt) { updatePotPos(dt); }, 0.01f, "updatePotPos");
}

// Either parks the hidden finger at the point or loops a hint there: a pause of 3 s, then three
// swipes of 400 units to the right. Old actions are stopped first so that two loops don't pull at
// the finger together.
void P004::showHandHint(const Vec2& point, bool on) {
    if (!_cutFinger) return;
    _cutFinger->stopAllActions();
    if (!on) {
        _cutFinger->setOpacity(255);
        _cutFinger->setVisible(false);
        _cutFinger->setPosition(point);
        return;
    }
    _cutFinger->setPosition(point);
    _cutFinger->saveCurrentPosition();
    _cutFinger->setOpacity(0);
    // Place returns the finger to its start because MoveBy is relative; without it the second
    // swipe from x 470 would begin at 870.
    auto once = Sequence::create(
        engine::Show::create(), engine::FadeIn::create(0.2f), engine::MoveBy::create(0.5f, Vec2(400.f, 0.f)),
        engine::FadeOut::create(0.3f), engine::Place::create(point), engine::Hide::create(), nullptr);
    _cutFinger->runAction(engine::RepeatForever::create(
        Sequence::create(DelayTime::create(3.f), engine::Repeat::create(once, 3), nullptr)));
}

// ---- Cutting

bool P004::onCutTouchAble(Node*, RZTouchEvent* event) {
    if (_ropeState == 1) {
        onPaintTouchBegan(event);
        return true;
    }
    if (_ropeState != 0) return false;
    const Vec2 at = event->touch->getLocation();
    if (p004::MotionStreakEx* streak = p004::MotionStreakEx::createStreak(
            0.5f, 2.f, 8.f, engine::Color3B::WHITE, "game/p004_ice/quad_dot.png")) {
        if (Node* parent = _popup2->getParent()) parent->addChild(streak, 9999999);
        // Each touch adds a streak, and they are kept until updatePotPos removes them at the end
        // of the round. The move handler steers only the newest, at the back of the list.
        _streaks.push_back(streak);
        streak->start();
        if (Node* ribbon = streak->getRibbon()) ribbon->setPosition(streak->convertToNodeSpace(at));
    }
    showHandHint(Vec2(800.f, 500.f), false);
    _touchDown = _touchNow = at;
    return true;
}

bool P004::onCutWillMoveTo(Node*, RZTouchEvent* event) {
    if (_ropeState == 1) {
        onPaintTouchMoved(event);
        return false;
    }
    if (_ropeState != 0 || !_armed) return false;
    playUnlessPlaying("P004:014");
    _touchNow = event->touch->getLocation();
    const Vec2 along = _touchNow - _touchDown;
    const float distance = along.length();
    // Limits the cut to kCutLength along the stroke's direction. A drag from (300, 500) to (550,
    // 500) is 250 long, so the cut ends at (400, 500), while a drag of 60 ends at the finger. Zero
    // length is handled apart because it would divide by zero.
    const Vec2 cutEnd =
        distance > 0.f ? _touchDown + along * (std::min(distance, kCutLength) / distance) : _touchDown;
    if (distance < kStreakReach && !_streaks.empty())
        if (Node* ribbon = _streaks.back()->getRibbon())
            ribbon->setPosition(_streaks.back()->convertToNodeSpace(_touchNow));
    for (size_t i = 0; i < _ropes.size(); ++i) {
        RZLayer* rope = _ropes[i];
        const bool second = _ropeToppings[i] && _ropeToppings[i]->getUserTag() >= 6.f;
        Node* style = findIn(rope, second ? "ropevLayer2" : "ropevLayer1");
        Node* line = style ? findIn(style, "rope_v") : nullptr;
        const float height = line ? line->getContentSize().height * line->getScaleY() : 0.f;
        const Vec2 top = worldOf(rope);
        // The rope is tested as a vertical line in world space, from its hanging point down by the
        // scaled height of rope_v. Its rotation is left out, which fits once the swing has ended
        // at 0.
        const Vec2 bottom = top - Vec2(0.f, height);
        // User data marks a rope as taken from its cut until the new topping has grown, so further
        // moves of the same stroke can't cut it twice.
        if (rope->getUserData() || !rope->isVisible() ||
            !Vec2::isSegmentIntersect(_touchDown, cutEnd, top, bottom))
            continue;
        rope->setUserData(this);
        if (second) rope->stopAllActions();
        auto* upper = dynamic_cast<RZSkeletonAnimation*>(findIn(style, second ? "ropev01b" : "ropev01a"));
        auto* lower = dynamic_cast<RZSkeletonAnimation*>(findIn(style, second ? "ropev02b" : "ropev02a"));
        Common::sound.play(second ? "P004:004" : "P004:003");
        cutRope(upper, lower, static_cast<int>(i));
        // One rope at most per move event: the lowest index wins when the stroke crosses several,
        // and a later move can still cut the others.
        break;
    }
    return false;
}

void P004::onCutTouchEnded(Node*, RZTouchEvent* event) {
    if (_ropeState == 1) {
        onPaintTouchEnded(event);
        return;
    }
    if (_ropeState == 0 && static_cast<int>(_caught.size()) < kCaughtForBoard) {
        _armed = true;
        showHandHint(kCutHintAt, true);
    }
}

// Detaches the topping with a copy of the lower strand, lets it fall, and regrows the rope under
// the same index. Both skeletons and the topping may be null; the rope still regrows, by timer if
// no upper skeleton can report the end of the cut.
void P004::cutRope(RZSkeletonAnimation* upper, RZSkeletonAnimation* lower, int index) {
    RZLayer* rope = _ropes[static_cast<size_t>(index)];
    RZSprite* topping = _ropeToppings[static_cast<size_t>(index)];
    _ropeToppings[static_cast<size_t>(index)] = nullptr;
    RZSkeletonAnimation* piece = nullptr;
    if (topping && lower)
        piece = dynamic_cast<RZSkeletonAnimation*>(lower->cloneToNode(topping, -1, false, true));
    // The topping has to leave the rope before regrow hides and flattens it, or it would vanish in
    // mid-fall.
    if (topping) GameUtils::layerChange(topping, _popup2, 0.f);
    auto regrow = [this, rope, upper, lower, index] {
        rope->setVisible(false);
        rope->setScaleY(0.f);
        if (upper) upper->playAnimation("aniIdle", false);
        if (lower) lower->setVisible(true);
        addRandomIconToRope(index);
    };
    if (upper) {
        upper->setCompleteListener([upper, regrow](int track, int) {
            // regrow plays aniIdle on this same skeleton, so the end of any other animation is
            // ignored; otherwise an idle animation ending would regrow the rope again.
            if (upper->getPlayingAnimationName(track) != "aniCut") return;
            regrow();
        });
        upper->playAnimation("aniCut", false);
    } else {
        rope->runAction(Sequence::create(DelayTime::create(0.4f), CallFunc::create(regrow), nullptr));
    }
    if (lower) lower->setVisible(false);
    if (piece) piece->playAnimation("aniCut", false);
    if (!topping) return;
    topping->setLocalZOrder(999999);
    _falling.push_back(topping);
    topping->runAction(engine::Spawn::create(
        engine::RotateTo::create(0.5f, 25.f),
        Sequence::create(engine::MoveTo::create(0.8f, Vec2(topping->getPositionX(), -100.f)),
                         CallFunc::create([this, topping] {
                             // A miss: it leaves the falling list before it goes from the screen.
                             Common::sound.play("P004:010");
                             _falling.erase(std::remove(_falling.begin(), _falling.end(), topping),
                                            _falling.end());
                             topping->removeFromParent();
                         }),
                         nullptr)));
}

// Hangs a topping of a random kind on the rope and grows both from nothing; regrow has already set
// the rope's scaleY to 0. The style is chosen again because the new kind may belong to the other
// half.
void P004::addRandomIconToRope(int index) {
    RZLayer* rope = _ropes[static_cast<size_t>(index)];
    const int kind = RZUtils::randomInt(12);
    RZSprite* topping = makeTopping(kind);
    Node* hook = findIn(rope, "icon_00");
    Node* style = findIn(rope, "ropevLayer1");
    if (topping) {
        topping->setPosition(hook ? hook->getPosition() : Vec2::ZERO);
        topping->setScale(0.f);
        rope->addChild(topping, (style ? style->getLocalZOrder() : 0) + 10);
    }
    _ropeToppings[static_cast<size_t>(index)] = topping;
    rope->setVisible(true);
    // The growth takes 0.5 + 0.8 = 1.3 s, less than the time the rope stays marked, so the topping
    // can't be cut loose while the callback below still needs it.
    rope->setUserData(this);
    showRopeStyle(rope, kind);
    const float scaleY = _ropeTemplateScaleY;
    // Free again 1.6 s after the cut animation: the growth runs beside the wait. It runs on the rope,
    // which the rope group's removal frees, so it never outlives the rope or its topping.
    rope->runAction(Sequence::create(
        DelayTime::create(0.5f), CallFunc::create([rope, topping, scaleY] {
            if (topping) topping->runAction(engine::EaseIn::create(engine::ScaleTo::create(0.8f, 1.f), 1.f));
            rope->runAction(
                engine::EaseIn::create(engine::ScaleTo::create(0.8f, rope->getScaleX(), scaleY), 1.f));
        }),
        DelayTime::create(1.1f), CallFunc::create([rope] { rope->setUserData(nullptr); }), nullptr));
}

// ---- The plate

void P004::updatePotPos(float) {
    if (!_plateLayer || !_plateTouch) return;
    const float x = _plateLayer->getPositionX();
    // The plate turns on the call after it reaches a limit: from 1199 it steps to 1202, then back
    // to 1199. Between the limits it keeps its direction.
    if (x >= 1200.f) _plateDir = -1;
    if (x <= 200.f) _plateDir = 1;
    // The loop runs over a copy because a catch erases from _falling, which would invalidate the
    // iterators of a loop over the list itself.
    const std::vector<RZSprite*> falling = _falling;
    for (RZSprite* topping : falling) {
        if (static_cast<int>(_caught.size()) >= kCaughtForBoard) break;
        if (!GameUtils::isNodeIntersectOtherNode(topping, _plateTouch, engine::Size(1.f, 1.f),
                                                 engine::Size(1.f, 1.f)))
            continue;
        // A topping that is no longer above the plate's position has missed, even if the boxes
        // still overlap, and goes on falling.
        if (topping->getPositionY() <= _plateLayer->getPositionY()) continue;
        GameUtils::layerChange(topping, _plateLayer, 0.f);
        topping->setLocalZOrder((_plateFront ? _plateFront->getLocalZOrder() : 0) - 1);
        _falling.erase(std::remove(_falling.begin(), _falling.end(), topping), _falling.end());
        // Stopping the fall also drops its end callback, which would play the miss sound and
        // remove the caught topping.
        topping->stopAllActions();
        _caught.push_back(static_cast<int>(topping->getUserTag()));
        const Vec2 spot = _plateSpot ? _plateSpot->getPosition() : Vec2::ZERO;
        const Vec2 to(spot.x - 80.f + static_cast<float>(RZUtils::randomInt(160)), spot.y - 35.f);
        topping->runAction(Sequence::create(
            engine::Spawn::create(engine::MoveTo::create(0.4f, to), engine::ScaleTo::create(0.4f, 0.5f)),
            CallFunc::create([topping] {
                Common::sound.play("Effect:correct02");
                GameUtils::playParticle(topping, "particles/p004_collect.plist", Vec2::ZERO, true);
            }),
            engine::FadeOut::create(0.2f), nullptr));
        incIconNumber();
        if (static_cast<int>(_caught.size()) == kCaughtForBoard) {
            showHandHint(kCutHintAt, false);
            break;
        }
    }
    const float centre = _visibleSize.width / 2.f + _visibleOrigin.x;
    // The full plate keeps sweeping until it is near the centre. It moves 3 units a call and the
    // accepted band is 20 wide, so it can't step over it: with the centre at 640, x from 630 to
    // 650 ends the round.
    if (static_cast<int>(_caught.size()) >= kCaughtForBoard && std::fabs(x - centre) <= 10.f) {
        unschedule("updatePotPos");
        playStepParticle(_popup2, Vec2::ZERO);
        for (p004::MotionStreakEx* streak : _streaks) streak->removeFromParent();
        _streaks.clear();
        _popup2->setEnabled(false, false);
        runAction(
            Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { removeTool(); }), nullptr));
        return;
    }
    _plateLayer->setPositionX(x + 3.f * static_cast<float>(_plateDir));
}

// Each catch adds an eighth of the bar and moves the marker 60 units on from the background's left
// edge. After three catches the scale is 0.375 and the marker stands 180 along; after eight they
// are 1 and 480. _caught must already hold the new topping.
void P004::incIconNumber() {
    const float n = static_cast<float>(_caught.size());
    if (_bar)
        _bar->runAction(
            engine::EaseQuadraticActionOut::create(engine::ScaleTo::create(0.5f, n * 0.125f, 1.f)));
    if (!_barTop || !_barBg) return;
    const Vec2 to(_barBg->getPositionX() - _barBg->getContentSize().width / 2.f + 60.f * n,
                  _barTop->getPositionY());
    Node* top = _barTop;
    _barTop->runAction(Sequence::create(
        engine::Spawn::create(engine::EaseQuadraticActionOut::create(engine::RotateBy::create(0.5f, 180.f)),
                              engine::EaseQuadraticActionOut::create(engine::MoveTo::create(0.5f, to))),
        CallFunc::create([top, n] {
            if (n >= 8.f) GameUtils::playParticle(top, "particles/p004_correct03.plist", Vec2::ZERO, true);
        }),
        nullptr));
}

void P004::removeTool() {
    // With -1 the touch handlers neither cut nor paint until another state is set.
    _ropeState = -1;
    _armed = false;
    _popup2->setEnabled(false, false);
    for (RZLayer* rope : _ropes) rope->stopAllActions();
    if (Node* plate = _plateLayer) {
        Interaction::move(plate, TQAniTypeMoveSlow, Vec2(plate->getPositionX(), -500.f), 0.f, 1.f, Vec2::ZERO,
                          1.f, nullptr, CallFunc::create([plate] { plate->removeFromParent(); }));
        // The closure keeps its own pointer for the removal; the members are cleared now so that
        // nothing reaches the leaving plate or its children through them.
        _plateLayer = nullptr;
        _plateTouch = _plateSpot = _plateFront = nullptr;
    }
    if (_barLayer)
        Interaction::move(_barLayer, TQAniTypeMoveSlow,
                          Vec2(_barLayer->getPositionX(), _visibleSize.height + 300.f), 0.f, 1.f, Vec2::ZERO,
                          1.f, nullptr, nullptr);
    if (!_ropeGroup) return;
    RZLayer* group = _ropeGroup;
    Interaction::move(group, TQAniTypeMoveSlow, Vec2(group->getPositionX(), _visibleSize.height + 500.f), 0.f,
                      1.f, Vec2::ZERO, 1.f, nullptr, CallFunc::create([this, group] {
                          group->removeFromParent();
                          _ropeGroup = nullptr;
                          // Both lists point at nodes that hung in the group, so they are emptied
                          // as it goes. Only then does the next step begin; without a rope group
                          // this callback is not set up at all.
                          _ropes.clear();
                          _ropeToppings.clear();
                          init8Icon();
                          bringInDish();
                      }));
}
