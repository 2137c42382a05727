// The painting: each new blade gets its three drops of paint, dragged onto its marks.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p008/P008.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// The buffer holds 31 characters and the terminator, and snprintf cuts anything longer. With
// "blade_%02d", 3 becomes "blade_03".
std::string numbered(const char* format, int n) {
    char text[32];
    std::snprintf(text, sizeof(text), format, n);
    return text;
}
}  // namespace

// Prepares the whole painting once. Blades and drop groups are collected from the layout by
// number, the blades' paths are set, and only then is the blade order shuffled. A name the layout
// lacks is simply left out of its list.
void P008::updatePaintSetUp() {
    _paintList.clear();
    _dropGroups.clear();
    RZSprite* first = _fixLayout->getSubSprite("blade_01");
    for (int n = 1; n <= 4; ++n)
        if (RZSprite* blade = _fixLayout->getSubSprite(numbered("blade_%02d", n)))
            _paintList.push_back(blade);
    if (first) {
        // Every blade is painted in blade 1's place; blade 1 itself comes in from the last one's.
        first->saveCurrentPosition();
        // Each other blade keeps its own place as the start of its slide and gets blade 1's place
        // as its saved position, which is the goal updateNextPaintBlade moves it to. Blade 1's
        // position is overwritten on every pass, so the last one stays. With the blades at A, B, C
        // and D, blades 2 to 4 end with A saved, and blade 1 stands at D with A saved. Its own
        // place has to be saved before the loop starts to move it.
        for (RZSprite* blade : _paintList) {
            if (blade == first) continue;
            blade->setSavedPosition(first->getSavedPosition());
            first->setPosition(blade->getPosition());
        }
    }
    Node* colours = _fixLayout->getSubNode("color");
    for (int n = 1; n <= 4; ++n)
        if (Node* group = _fixLayout->getSubNodeIn(colours, numbered("color_%02d", n)))
            _dropGroups.push_back(group);
    std::mt19937 order(RZUtils::randomDevice());
    // Shuffled only after the loop above, which relies on number order to leave blade 1 at the
    // last blade's place.
    std::shuffle(_paintList.begin(), _paintList.end(), order);
    // The layer that took the sawing strokes is switched off, so that it does not compete with the
    // drops for touches.
    _touchLayer->setEnabled(false, true);
    runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] { _step = kNextPaintBlade; }),
                               nullptr));
    // Holds for the second until the callback above moves the step on.
    _step = kWait;
}

// Brings in the blade at the front of the shuffled list, finds the drops that carry its tag and
// scatters them over the layout's free points. The drops become draggable one by one as they land.
// After that, onDropTouchEnded and onDropMatched carry the blade to its end and ask for the next
// one.
void P008::updateNextPaintBlade() {
    // The count is per blade: onDropMatched compares it with 3, so it must start from zero each
    // time.
    _matchedCount = 0;
    _step = kWait;
    if (_paintList.empty() || _dropGroups.empty()) return;
    Common::sound.play("Common:move");
    RZSprite* blade = _paintList.front();
    blade->setVisible(true);
    // The move's return value is used below as a delay, which makes the drops set off when the
    // blade has arrived.
    const float arrival = Interaction::move(blade, TQAniTypeMoveSlow, blade->getSavedPosition(), 0.f, 0.f,
                                            Vec2::ZERO, 1.f, nullptr, nullptr);
    // Matched by tag and not by index, because the blades were shuffled while the groups stayed in
    // number order.
    auto group = std::find_if(_dropGroups.begin(), _dropGroups.end(),
                              [blade](Node* g) { return g->getTag() == blade->getTag(); });
    if (group == _dropGroups.end()) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s %d", "P008::updateNextPaintBlade",
                         "no paint drops for blade", blade->getTag());
        return;
    }
    std::vector<Node*> points;
    if (Node* places = _fixLayout->getSubNode("color_point")) points = places->getChildren();
    std::mt19937 order(RZUtils::randomDevice());
    // Shuffling the points gives the drops a new arrangement for each blade. Taking them in turn
    // through `next` means no two drops share a point.
    std::shuffle(points.begin(), points.end(), order);
    size_t next = 0;
    for (Node* child : (*group)->getChildren()) {
        auto* drop = dynamic_cast<RZSprite*>(child);
        // A child that is not a sprite uses up no point. Once the points have run out, further
        // drops get neither handlers nor a move.
        if (!drop || next >= points.size()) continue;
        Node* point = points[next++];
        initMatchEvent(drop);
        // Kept out of reach until it has landed; the last callback below enables it.
        drop->setEnabled(false, true);
        // A random tilt around upright: a draw of 0 gives 45 degrees, a draw of 60 gives -15. It
        // is saved at once because a drop let go off its mark turns back to this angle.
        drop->setRotation(45.f - static_cast<float>(RZUtils::randomInt(90)));
        drop->saveCurrentRotation();
        // The point and the drop hang under different parents, so the position goes through world
        // space to become one the drop can move to.
        const Vec2 target = drop->getParent()->convertToNodeSpace(
            point->getParent()->convertToWorldSpace(point->getPosition()));
        // Drop and target are captured by value, since these callbacks run long after this method
        // has returned.
        drop->runAction(Sequence::create(DelayTime::create(arrival), CallFunc::create([drop, target] {
                                             Common::sound.play("Common:move");
                                             Interaction::move(drop, TQAniTypeMoveSlow, target, 0.f, 0.f,
                                                               Vec2::ZERO, 1.f, nullptr,
                                                               CallFunc::create([drop] {
                                                                   // Saved on landing and before touches are let in, so
                                                                   // that a misplaced drop returns to this spot and not
                                                                   // to where the layout first had it.
                                                                   drop->saveCurrentProperties();
                                                                   drop->setEnabled(true, true);
                                                               }));
                                         }),
                                         nullptr));
    }
    _paintBlade = blade;
    // The blade leaves the list as soon as its painting begins. An empty list in onDropMatched
    // therefore means that the blade being painted is the last one.
    _paintList.erase(_paintList.begin());
    _dropGroups.erase(group);
    // Painting is open while the drops are still on their way; it is their disabled state that
    // holds touches off until each has landed.
    _step = kPainting;
}

// Gives one drop its drag rules. Every handler checks for kPainting, so a drop can be neither
// picked up nor moved in another step.
void P008::initMatchEvent(RZSprite* drop) {
    drop->noClickMoveEffect();
    drop->setOnTouchAble([this](Node* node, RZTouchEvent* event) { return onDropTouchAble(node, event); });
    drop->setOnWillMoveTo([this](Node*, RZTouchEvent*) { return _step == kPainting; });
    drop->setOnTouchEnded([this](Node* node, RZTouchEvent* event) { onDropTouchEnded(node, event); });
}

// Picks the drop up: it goes to the finger, grows or shrinks to full scale, turns upright and is
// raised above its neighbours. Returning false refuses the touch.
bool P008::onDropTouchAble(Node* node, RZTouchEvent* event) {
    if (_step != kPainting) return false;
    auto* drop = dynamic_cast<RZSprite*>(node);
    if (!drop) return false;
    Common::sound.play("Common:touch");
    Interaction::move(drop, TQAniTypeMoveLinear, event->point, 0.f, 0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
    // Disabled, it keeps this drag but takes no second finger.
    drop->setEnabled(false, true);
    drop->runAction(engine::ScaleTo::create(0.22f, 1.f));
    drop->setLocalZOrder(100);
    drop->runAction(engine::RotateTo::create(0.2f, 0.f));
    return true;
}

// Decides a release. The mark is the blade's child with the drop's own tag, so a drop let go over
// another drop's mark counts as a miss and goes home.
void P008::onDropTouchEnded(Node* node, RZTouchEvent* event) {
    auto* drop = dynamic_cast<RZSprite*>(node);
    if (!drop || _step != kPainting || !_paintBlade) return;
    Node* target = childTagged(_paintBlade, drop->getTag());
    RZBase* mark = RZBase::convertToRZBase(target);
    // The finger's location has to lie inside the mark; how much the drop's picture overlaps it
    // plays no part.
    if (mark && event->touch && mark->containsTouchLocation(event->touch)) {
        onDropMatched(drop, target);
        return;
    }
    Common::sound.play("Common:return");
    drop->runAction(engine::ScaleTo::create(0.22f, drop->getSavedScaleX(), drop->getSavedScaleY()));
    drop->runAction(engine::RotateTo::create(0.2f, drop->getSavedRotation()));
    // Scale, tilt and position go back side by side. The z-order and the touch come back only at
    // the end of the move, so the drop stays on top on its way and cannot be caught halfway.
    Interaction::move(drop, TQAniTypeMoveQuick, drop->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                      CallFunc::create([drop] {
                          drop->restoreSavedZOrder();
                          drop->setEnabled(true, true);
                      }));
}

void P008::onDropMatched(RZSprite* drop, Node* target) {
    ++_matchedCount;
    // Decided now, not when the drop lands: two drops landing together must not finish the blade
    // twice.
    const bool bladeDone = _matchedCount == 3;
    RZSprite* blade = _paintBlade;
    drop->setEnabled(false, true);
    // The scale and turn started at pick-up last up to 0.22 seconds and would pull against the
    // moves below after a quick drag.
    drop->stopAllActions();
    const Vec2 at = drop->getParent()->convertToNodeSpace(
        target->getParent()->convertToWorldSpace(target->getPosition()));
    // The drop snaps onto its mark in 0.2 seconds, and what follows depends on `bladeDone`. The
    // first and second matches end with the sparkle, while the third also sends the blade off or
    // closes the painting.
    drop->runAction(Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(0.2f, at), engine::RotateTo::create(0.2f, 0.f),
                              engine::ScaleTo::create(0.2f, 1.f), nullptr),
        CallFunc::create([this, drop, target, blade, bladeDone] {
            Common::sound.play("P008:007");
            // From here the paint hangs beside its mark under the blade, so it travels along when
            // the blade slides away.
            GameUtils::layerChange(drop, target->getParent(), 0.f);
            GameUtils::playParticle(drop, "particles/correct01.plist", Vec2::ZERO, true);
            drop->setLocalZOrder(0);
            if (!bladeDone) return;
            // No blade is waiting, so this one stays in place while the closing tone plays, and
            // two seconds later the step moves on to the windmill.
            if (_paintList.empty()) {
                GameUtils::playParticle(blade, "particles/step01.plist", Vec2::ZERO, false);
                Common::sound.stop("Vimsy:tone");
                Common::sound.play("Vimsy:tone");
                runAction(Sequence::create(DelayTime::create(2.f),
                                           CallFunc::create([this] { _step = kBackToWindmill; }), nullptr));
                return;
            }
            GameUtils::playParticle(blade, "particles/step01.plist", Vec2::ZERO, true);
            // The finished blade is shown for a second. Then it slides out to the left while the
            // step is already set for the next blade, so the two moves can overlap.
            runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this, blade] {
                                           Interaction::move(blade, TQAniTypeMoveSlow,
                                                             blade->getPosition() + Vec2(-1200.f, 0.f), 0.f,
                                                             0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
                                           _step = kNextPaintBlade;
                                       }),
                                       nullptr));
        }),
        nullptr));
}

// Waits half a second, starts a white fade from the close-up layout to the scene layout and then
// asks for the mounting. kWait covers the delay.
void P008::updateBackToWindmill() {
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                   gameInsideTransitionFade(_sceneLayout, _fixLayout, 1.f,
                                                            engine::Color4B(255, 255, 255, 255));
                                   _step = kMountSetUp;
                               }),
                               nullptr));
    _step = kWait;
}
