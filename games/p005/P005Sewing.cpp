/*
 * Lets the player sew one line of cloth in a close-up by dragging a needle from point to point.
 * showNeedlePopup builds the dialog for the selected hole, then the needle's touch handlers feed
 * _line, which picks the next stitch and judges the result. Finished segments go into _stitches,
 * while drawLiveThread keeps the loose end between the current point and the needle in
 * _liveThread. The handlers share _lineResult: -1 while the line is open, 1 when it is right,
 * another value when it is wrong. Closing the dialog clears the node pointers and moves the game
 * on from kHat.
 */
#include <cmath>
#include <cstdio>

#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/misc/DrawNode.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "games/p005/P005.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::RotateTo;
using engine::Sequence;
using engine::Vec2;

namespace {
const char* const kSewingLayout = "game/json/p005_popup02.json";
constexpr float kThreadRadius = 2.5f;  // 5 px wide

// Only the alpha varies: callers pass 1 for a solid segment and 0.4 for a faint one, and the two
// alternate along the line.
engine::Color4F threadColour(float alpha) {
    return engine::Color4F(1.f, 247.f / 255.f, 189.f / 255.f, alpha);
}

// A position is given in the parent's space, so the parent has to convert it. A node without a
// parent is taken to be in world coordinates already.
Vec2 worldOf(Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}
}  // namespace

// Both draw nodes are children of _sewingLayout, so the ends of each segment must be in its space,
// whatever parent the point or needle has.
Vec2 P005::inSewing(Node* node) const {
    return _sewingLayout->convertToNodeSpace(worldOf(node));
}

// Needs _selectedHole with its tag set by initStage. The parts are looked up and checked before
// the dialog is made, so a failed lookup returns with _sewingLayout null and _step unchanged.
void P005::showNeedlePopup() {
    _sewingLayout = RZLayerJson::create(kSewingLayout);
    if (!_sewingLayout || !_selectedHole) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "P005::showNeedlePopup",
                         "no sewing close-up, the hole stays open");
        _sewingLayout = nullptr;
        return;
    }
    // With the anchor respected and set to the middle, the position below means the centre of the
    // layout, and scaling keeps it centred.
    _sewingLayout->setIgnoreAnchorPointForPosition(false);
    _sewingLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _sewingLayout->setPosition(Vec2(_winSize.width / 2.f, _winSize.height / 2.f));
    _sewingLayout->setScale(TO_SCALE_HEIGHT);

    char name[32];
    for (int n = 1; n <= StitchLine::kLineCount; ++n) {
        std::snprintf(name, sizeof name, "cloth_line_%02d", n);
        // The hole's tag is the number of its cloth line: tag 3 shows cloth_line_03 and hides the
        // others.
        if (Node* line = _sewingLayout->getSubNode(name)) line->setVisible(n == _selectedHole->getTag());
    }
    _clothLine = _selectedHole->getTag();
    _line.setLine(_clothLine);

    _needle = _sewingLayout->getSubSprite("needle");
    // The index in _points is the point number that _line uses, so sprite cloth_hint_4 must sit at
    // index 4.
    _points.assign(StitchLine::kPointCount, nullptr);
    for (int k = 0; k < StitchLine::kPointCount; ++k) {
        std::snprintf(name, sizeof name, "cloth_hint_%d", k);
        _points[static_cast<size_t>(k)] = _sewingLayout->getSubSprite(name);
        if (_points[static_cast<size_t>(k)]) _points[static_cast<size_t>(k)]->setTag(StitchLine::columnOf(k));
    }
    // The other methods index _points without a null check, so one missing point gives up the
    // whole close-up. Clearing _needle lets the single test below cover both cases.
    for (RZSprite* point : _points)
        if (!point) _needle = nullptr;
    if (!_needle) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "P005::showNeedlePopup",
                         "the sewing close-up lacks its needle or points");
        _sewingLayout = nullptr;
        return;
    }
    _needle->noClickMoveEffect();
    _needle->setClickAble(true);
    _needle->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onNeedleTouchAble(n, e); });
    _needle->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onNeedleWillMoveTo(n, e); });
    _needle->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onNeedleTouchEnd(n, e); });
    _needle->setLocalZOrder(110);
    // The tip and wiggle animations turn around the rotation saved here, so it is taken before
    // resetLine or an animation changes it.
    _needle->saveCurrentProperties();

    _liveThread = engine::DrawNode::create();
    _stitches = engine::DrawNode::create();
    _sewingLayout->addChild(_liveThread, 100);
    _sewingLayout->addChild(_stitches, 99);
    _lineResult = -1;
    _needleHeld = false;
    // Comes after the points, the needle and _stitches are in place, because it moves the needle
    // and redraws the stitches.
    resetLine();

    if (RZSprite* back = _sewingLayout->getSubSprite("backspace"))
        back->setOnClick([this](Node* n, RZTouchEvent* e) { onBackClick(n, e); });
    if (RZSprite* again = _sewingLayout->getSubSprite("return")) {
        again->saveCurrentProperties();
        again->setOnClick([this](Node* n, RZTouchEvent* e) { onResetClick(n, e); });
    }
    flushButton();

    _sewingDialog = TQModalDialogEx::create(_sewingLayout, true);
    addChild(_sewingDialog, 800);
    // The close handler below moves on to kHat, so closing with Escape would skip the sewing.
    _sewingDialog->setKeyEscapeClose(false);
    _sewingDialog->setOnDialogShown([this](TQModalDialog*) {
        playNeedleTipAni();
        wiggleNeedle(0.f, false);
    });
    // The pointers are cleared before nextStep(), so methods that test them, such as
    // drawLiveThread and stopNeedleTipAni, do nothing once the close-up is gone.
    _sewingDialog->setOnDialogCloseDone([this](TQModalDialog*) {
        _sewingDialog = nullptr;
        _sewingLayout = nullptr;
        _needle = nullptr;
        _liveThread = nullptr;
        _stitches = nullptr;
        _step = kHat;
        nextStep();
    });
    _sewingDialog->show(3);
    _aimNeedle = true;
    _liveThreadOpaque = true;
    // Updates run from here until the sewUp timeline has ended, where unscheduleUpdate() stops
    // them.
    scheduleUpdate();
}

// Goes through world space because the point and the needle may have different parents. Needs a
// valid _needle and a filled _points.
void P005::placeNeedleOnCurrent() {
    RZSprite* point = _points[static_cast<size_t>(_line.current())];
    _needle->setPosition(_needle->getParent()->convertToNodeSpace(worldOf(point)));
}

// _line is reset first, since the placing reads its current point and the drawing reads its sewn
// list.
void P005::resetLine() {
    _line.reset();
    _needle->setRotation(0.f);
    placeNeedleOnCurrent();
    drewStaticLine();
}

// Redraws all stitches from the sewn list, so undo and reset need not remove single segments. Sewn
// points 0, 4, 1, 5 give 0-4 solid, 4-1 faint and 1-5 solid; with fewer than two points nothing is
// drawn. Writing i + 1 < size() avoids the unsigned wrap that size() - 1 would have on an empty
// list.
void P005::drewStaticLine() {
    if (!_stitches) return;
    _stitches->clear();
    const std::vector<int>& sewn = _line.getSewn();
    for (size_t i = 0; i + 1 < sewn.size(); ++i)
        _stitches->drawSegment(inSewing(_points[static_cast<size_t>(sewn[i])]),
                               inSewing(_points[static_cast<size_t>(sewn[i + 1])]), kThreadRadius,
                               threadColour(i % 2 == 0 ? 1.f : 0.4f));
}

// Must follow each change to _line, or the buttons show an outdated state. It uses the same
// canEdit() test as the click handlers.
void P005::flushButton() {
    const bool on = _line.canEdit();
    for (const char* name : {"backspace", "return"}) {
        RZSprite* button = _sewingLayout->getSubSprite(name);
        if (!button) continue;
        button->setEnabled(on, true);
        button->setColor(on ? engine::Color3B(255, 255, 255) : engine::Color3B(128, 128, 128));
    }
}

// Stops every action on the needle, moves included, so new ones must be started after this call.
// The rotation is restored because a swing may be cut off halfway.
void P005::stopNeedleTipAni() {
    if (!_needle) return;
    _needle->stopAllActions();
    _needle->setRotation(_needle->getSavedRotation());
}

// Waits 3 s, then swings by +20, -15, +10 and -5 degrees and back to rest in 0.75 s, so the hint
// repeats every 3.75 s. Each target is counted from the saved rotation, so no drift builds up.
void P005::playNeedleTipAni() {
    if (!_needle) return;
    stopNeedleTipAni();
    const float saved = _needle->getSavedRotation();
    _needle->runAction(engine::RepeatForever::create(Sequence::create(
        DelayTime::create(3.f), engine::EaseSineOut::create(RotateTo::create(0.2f, saved + 20.f)),
        engine::EaseSineInOut::create(RotateTo::create(0.25f, saved - 15.f)),
        engine::EaseSineInOut::create(RotateTo::create(0.15f, saved + 10.f)),
        engine::EaseSineInOut::create(RotateTo::create(0.1f, saved - 5.f)),
        engine::EaseSineInOut::create(RotateTo::create(0.05f, saved)), nullptr)));
}

// Plays a 0.3 s wiggle and then hands over to the repeating tip. fromSaved adds 0.1 s to turn the
// needle back first, for when it was left aimed along the thread. It stops nothing itself, so a
// caller with a running animation must do that first.
void P005::wiggleNeedle(float wait, bool fromSaved) {
    const float saved = _needle->getSavedRotation();
    std::vector<engine::FiniteTimeAction*> steps;
    if (wait > 0.f) steps.push_back(DelayTime::create(wait));
    if (fromSaved) steps.push_back(RotateTo::create(0.1f, saved));
    steps.push_back(RotateTo::create(0.1f, saved + 20.f));
    steps.push_back(RotateTo::create(0.1f, saved));
    steps.push_back(RotateTo::create(0.05f, saved - 10.f));
    steps.push_back(RotateTo::create(0.05f, saved));
    steps.push_back(CallFunc::create([this] { playNeedleTipAni(); }));
    _needle->runAction(Sequence::create(steps));
}

bool P005::onNeedleTouchAble(Node*, RZTouchEvent* event) {
    if (_step != kSewing || !_needle) return false;
    // Has to come before the snap move below, which it would otherwise cancel.
    stopNeedleTipAni();
    Common::sound.play("Common:touch");
    _needleHeld = true;
    // While the needle glides to the finger, onNeedleWillMoveTo leaves its position alone, so the
    // two do not pull against each other.
    _needleSnapping = true;
    Interaction::moveWithEndFunc(_needle, TQAniTypeMoveLinear, event->point,
                                 CallFunc::create([this] { _needleSnapping = false; }));
    return true;
}

// Runs on each drag move: places the needle, asks _line whether a point within reach can be sewn,
// and records the stitch. A negative answer from nextStitch means there is none.
bool P005::onNeedleWillMoveTo(Node*, RZTouchEvent* event) {
    if (!_needleSnapping) _needle->setPosition(event->point);
    if (_reAim) _aimNeedle = true;
    const int next = _line.nextStitch([this](int k) {
        return GameUtils::isNodeCloseToOtherNode(_needle, _points[static_cast<size_t>(k)], 22.f);
    });
    if (next >= 0) {
        Common::sound.play("P005:008");
        _line.stitch(next);
        flushButton();
        drewStaticLine();
        // Flips with each stitch so that the loose thread keeps the solid and faint pattern of
        // drewStaticLine.
        _liveThreadOpaque = !_liveThreadOpaque;
        // Aiming pauses after a stitch, because the thread now starts at the point under the
        // needle and its direction would jump. After 0.05 s _reAim lets the next move turn it on
        // again.
        _aimNeedle = false;
        _reAim = false;
        _needle->runAction(
            Sequence::create(DelayTime::create(0.05f), CallFunc::create([this] { _reAim = true; }), nullptr));
        if (!_line.haveContactHint())
            if (RZSprite* again = _sewingLayout->getSubSprite("return"))
                Interaction::tip(again, TQAniTypeTipPulse, 0.f, 0, true, 5.f, 1.f, nullptr, nullptr);
        _lineResult = _line.result();
        // The outcome is handled in onNeedleTouchEnd, so the drag is cut short as soon as there is
        // one.
        if (_lineResult != -1 && event->touch) _needle->endThisTouch(event->touch);
    }
    // The needle follows the finger only through the placing above.
    return false;
}

void P005::onNeedleTouchEnd(Node*, RZTouchEvent*) {
    if (!_needle) return;
    if (_lineResult == -1) {
        // Keeps drawLiveThread from setting the rotation while the wiggle below turns the needle.
        _aimNeedle = false;
        RZSprite* point = _points[static_cast<size_t>(_line.current())];
        _needle->stopAllActions();
        _needle->runAction(
            engine::MoveTo::create(0.1f, _needle->getParent()->convertToNodeSpace(worldOf(point))));
        // Runs beside the 0.1 s move back to the current point. That move is over when the wiggle
        // ends at 0.4 s and playNeedleTipAni stops all actions.
        wiggleNeedle(0.f, true);
    } else if (_lineResult == 1) {
        _needleHeld = false;
        _needle->setEnabled(false, true);
        Interaction::hide(_needle, TQAniTypeHideFade, 0.f, 1.f, Vec2(-9999.f, -9999.f), false, nullptr,
                          nullptr);
        Common::sound.play("Vimsy:tone");
        playParticle(_sewingLayout->getSubNode("clothLayer"), "correct06", Vec2::ZERO);
        // Waits 0.5 s, plays sewUp, waits 1 s more and closes the dialog, whose close handler then
        // advances the game.
        _sewingLayout->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                                      Common::sound.play("P005:010");
                                                      playTimeline(_sewingLayout, "sewUp", [this] {
                                                          _lineResult = -1;
                                                          unscheduleUpdate();
                                                          _sewingLayout->runAction(Sequence::create(
                                                              DelayTime::create(1.f),
                                                              CallFunc::create([this] {
                                                                  if (_sewingDialog) _sewingDialog->close(-1);
                                                              }),
                                                              nullptr));
                                                      });
                                                  }),
                                                  nullptr));
    } else {
        // A full line in the wrong order: one pulse of the cloth, then the line starts again.
        _lineResult = -1;
        Interaction::tip(_sewingLayout->getSubNode("cloth_target"), TQAniTypeTipPulse, 0.f, 0, false, 5.f,
                         1.f, nullptr, CallFunc::create([this] {
                             // The dialog may have closed during the pulse, and its close handler
                             // clears _needle.
                             if (!_needle) return;
                             resetLine();
                             flushButton();
                             _liveThreadOpaque = true;
                         }));
    }
}

// The undo comes first, so the needle is placed on the point that is current afterwards and the
// redraw leaves the removed stitch out. The loose thread's opacity flips back with it.
void P005::onBackClick(Node*, RZTouchEvent*) {
    if (!_line.canEdit()) return;
    Common::sound.play("Common:touch");
    _line.undo();
    stopNeedleTipAni();
    placeNeedleOnCurrent();
    wiggleNeedle(0.05f, false);
    drewStaticLine();
    flushButton();
    _liveThreadOpaque = !_liveThreadOpaque;
}

void P005::onResetClick(Node*, RZTouchEvent*) {
    if (!_line.canEdit()) return;
    Common::sound.play("Common:touch");
    // Ends the pulse that onNeedleWillMoveTo may have started on this button.
    if (RZSprite* again = _sewingLayout->getSubSprite("return")) Interaction::stopTip(again);
    stopNeedleTipAni();
    resetLine();
    flushButton();
    wiggleNeedle(0.f, false);
    // The next segment has index 0 again, which drewStaticLine draws solid.
    _liveThreadOpaque = true;
}

void P005::drawLiveThread() {
    if (!_sewingLayout || !_liveThread || !_needle) return;
    if (_needleHeld) {
        _liveThread->clear();
        const Vec2 point = inSewing(_points[static_cast<size_t>(_line.current())]);
        const Vec2 needle = inSewing(_needle);
        // Compares squares, so 100 means a distance of 10. Nearer than that no thread is drawn and
        // the rotation stays, as a tiny offset would make the angle jump about.
        if (point.distanceSquared(needle) >= 100.f) {
            _liveThread->drawSegment(point, needle, kThreadRadius,
                                     threadColour(_liveThreadOpaque ? 1.f : 0.4f));
            // atan2 gives radians counted counter-clockwise, while rotation is in clockwise
            // degrees, hence the minus and the factor. A point straight above the needle gives -90
            // + 90 = 0, upright; one directly to the right gives 90.
            if (_aimNeedle && point != needle)
                _needle->setRotation(-std::atan2(point.y - needle.y, point.x - needle.x) * 57.29578f + 90.f);
        }
    }
    // The last segment is now among the stitches, so the loose thread is removed.
    if (_lineResult == 1) {
        _liveThread->clear();
        drewStaticLine();
    }
}
