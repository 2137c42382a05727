/*
 * Runs the close-up puzzle in two rounds: six clock pieces are dragged from a tray to their slots,
 * then numbers taken out of those pieces are dragged back into their holes. Setup shuffles the
 * pieces and tray points, hooks up the touches and lifts the numbers out; after that the state
 * decides which of the two kinds may be dragged. Pieces find their slots, and numbers their holes,
 * by tag and not by index. Placing the last number fades back to the loft and prepares the dial
 * choice.
 */
#include <algorithm>
#include <cstdio>

#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p012/NumberPicker.h"
#include "games/p012/P012.h"

using engine::Vec2;

// The pieces must be shuffled before takeNumbers runs, because it works with indices into
// _closeUpPieces. The tray points get their own shuffle, so both the order in which pieces appear
// and the places they go to vary.
void P012::initSubScene1() {
    for (engine::Node* child : _closeUp->getSubNode("piece")->getChildren())
        if (auto* piece = dynamic_cast<RZSprite*>(child)) _closeUpPieces.push_back(piece);
    engine::Node* points = _closeUp->getSubNode("point");
    _trayPoints.assign(points->getChildren().begin(), points->getChildren().end());
    _closeUpShuffle.seed(RZUtils::randomDevice());
    std::shuffle(_closeUpPieces.begin(), _closeUpPieces.end(), _closeUpShuffle);

    setState(kLayOutPieces);
    _timer = 0.f;
    initPiecesTogetherEvent();
    // Slots are collected in name order, which is harmless because they are later matched by tag.
    // A slot missing from the layout is left out, and the piece with its tag would then go back to
    // the tray on each release.
    for (int i = 1; i <= 6; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "piece%02d", i);
        if (RZLayer* slot = _closeUp->getSubLayer(name)) _slots.push_back(slot);
    }
    std::shuffle(_trayPoints.begin(), _trayPoints.end(), _closeUpShuffle);
    takeNumbers();
}

void P012::initPiecesTogetherEvent() {
    for (RZSprite* piece : _closeUpPieces) {
        piece->noClickMoveEffect();
        piece->setOnTouchAble([this, piece](engine::Node*, RZTouchEvent* event) {
            return onPieceTouchAble(piece, event->point);
        });
        // Returning false vetoes the drag, so a piece follows the finger in kFitPieces and in no
        // other state.
        piece->setOnWillMoveTo([this](engine::Node*, RZTouchEvent*) { return _state == kFitPieces; });
        piece->setOnTouchEnded(
            [this, piece](engine::Node*, RZTouchEvent* event) { onPieceTouchEnded(piece, event->touch); });
        // Pieces stay disabled until updateLayOutPieces has brought them to their tray points.
        piece->setEnabled(false, false);
    }
}

// Builds one tag list per piece, in the order of _closeUpPieces, and gets index pairs back: (2, 1)
// means child 1 of piece 2. The pairs hold good only while neither the piece order nor a child
// list changes.
void P012::takeNumbers() {
    std::vector<std::vector<int>> tags;
    for (RZSprite* piece : _closeUpPieces) {
        tags.emplace_back();
        for (engine::Node* child : piece->getChildren()) tags.back().push_back(child->getTag());
    }
    const auto taken = NumberPicker::pick(tags, kNumbersToPlace, [](int n) { return RZUtils::randomInt(n); });
    // Picked first, moved after: moving a number changes its part's child list.
    for (const auto& [p, c] : taken) {
        auto* number = dynamic_cast<RZSprite*>(
            _closeUpPieces[static_cast<size_t>(p)]->getChildren()[static_cast<size_t>(c)]);
        if (number) _numbers.push_back(number);
    }
    engine::Node* twins = _closeUp->getSubNode("number");
    for (RZSprite* number : _numbers) {
        engine::Node* piece = number->getParent();
        initPutNumberEvent(number);
        number->setEnabled(false, false);
        // Gives the number a random tilt around upright: a draw of 0 gives 45 degrees and a draw
        // of 89 gives -44. The tilt stays until the number lands in its hole.
        number->setRotation(45.f - static_cast<float>(RZUtils::randomInt(90)));
        // The piece is remembered here because layerChange makes the close-up the number's parent.
        // onNumberTouchEnded reads it to put the number back into the same piece.
        number->setUserData(piece);
        GameUtils::layerChange(number, _closeUp, 0.f);
        if (engine::Node* twin = twins->getChildByTag(number->getTag()))
            number->setPosition(toParentSpace(number, worldOf(twin)));
    }
}

// Sends out one piece whenever _timer passes 0.2 s. With six pieces and six points, six passes
// move a piece and the seventh switches to kFitPieces. Running out of either list ends the laying
// out.
void P012::updateLayOutPieces() {
    if (_timer <= 0.2f) return;
    const size_t index = static_cast<size_t>(_laidOut);
    if (index < _trayPoints.size() && index < _closeUpPieces.size()) {
        RZSprite* piece = _closeUpPieces[index];
        // Saved before the order is raised to 100, so that restoreSavedZOrder can bring the old
        // order back on arrival.
        piece->saveCurrentProperties();
        piece->setLocalZOrder(100);
        Common::sound.play("Common:move");
        Interaction::move(piece, 3, toParentSpace(piece, worldOf(_trayPoints[index])), 0.f, 0.f, Vec2::ZERO,
                          1.f, nullptr, engine::CallFunc::create([piece] {
                              piece->runAction(RZActionSetEnabled::create(true, false));
                              piece->restoreSavedZOrder();
                              // The tray place becomes the saved position, which is where a
                              // misplaced piece returns.
                              piece->saveCurrentPosition();
                          }));
        ++_laidOut;
    } else {
        setState(kFitPieces);
    }
    _timer = 0.f;
}

bool P012::onPieceTouchAble(RZSprite* piece, const Vec2& point) {
    if (_state != kFitPieces) return false;
    Common::sound.play("Common:touch");
    Interaction::move(piece, 2, point, 0.f, 0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
    piece->runAction(engine::ScaleTo::create(0.2f, piece->getSavedScale() * 1.1f));
    piece->setLocalZOrder(100);
    return true;
}

// A piece fits when the touch itself lies inside the slot with the same tag; the overlap of the
// two pictures does not count. No slot, or no touch, is treated as a miss.
void P012::onPieceTouchEnded(RZSprite* piece, engine::Touch* touch) {
    RZLayer* slot = nullptr;
    for (RZLayer* s : _slots)
        if (s->getTag() == piece->getTag()) slot = s;
    if (slot && touch && slot->containsTouchLocation(touch)) {
        piece->stopAllActions();
        // Disabled at once so that a fitted piece cannot be picked up and counted a second time.
        piece->setEnabled(false, true);
        piece->runAction(
            engine::EaseInOut::create(engine::ScaleTo::create(0.2f, piece->getSavedScale()), 1.f));
        engine::Node* shadow = _closeUp->getSubNode("shadow");
        engine::Node* whole = _closeUp->getSubNode("piece00");
        Interaction::move(piece, 0, toParentSpace(piece, worldOf(slot)), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                          engine::CallFunc::create([piece, shadow, whole] {
                              Common::sound.play("P008:007");
                              piece->restoreSavedZOrder();
                              piece->setLocalZOrder(whole->getLocalZOrder() + 1);
                              GameUtils::layerChange(piece, shadow, 0.f);
                              GameUtils::playParticle(piece, "particles/correct02.plist", Vec2::ZERO, true);
                          }));
        // Counts on release, before the piece has finished moving. The sixth piece makes the count
        // 6, which passes the test; the 2 s wait then leaves time for the whole clock to show
        // before the numbers drop.
        if (++_piecesTogether > 5) {
            Interaction::hide(_closeUp->getSubNode("shadow0"), 1, 0.f, 1.f, Vec2(-9999.f, -9999.f), false,
                              nullptr, nullptr);
            Interaction::show(whole, 1, 0.f, 1.f, 0.3f, nullptr, nullptr);
            GameUtils::playParticle(whole, "particles/step01.plist", Vec2::ZERO, true);
            Common::sound.play("Vimsy:tone");
            setStateAfter(2.f, kNumbersOut);
        }
        return;
    }
    Common::sound.play("Common:return");
    piece->stopAllActions();
    piece->setScale(piece->getSavedScaleX(), piece->getSavedScaleY());
    // The piece keeps its raised order until it is home, so it travels above its neighbours.
    Interaction::move(piece, 0, piece->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                      engine::CallFunc::create([piece] { piece->restoreSavedZOrder(); }));
}

// Starts are staggered by 0.2 s: number 0 falls at once, and number 4 starts at 0.8 s and lands at
// 1.8 s. The state changes immediately, but a number cannot be taken until its own sequence
// enables it. Its landing place is then saved as the place to return to.
void P012::updateNumbersOut() {
    for (size_t i = 0; i < _numbers.size() && i < _trayPoints.size(); ++i) {
        RZSprite* number = _numbers[i];
        // The tray point is taken into the number's own parent: the close-up layout is not at the
        // scene's origin once the window crops the design.
        const Vec2 to = toParentSpace(number, worldOf(_trayPoints[i]));
        number->runAction(engine::Sequence::create(
            engine::DelayTime::create(static_cast<float>(i) * 0.2f),
            engine::CallFunc::create([] { Common::sound.play("P012:005"); }),
            engine::EaseBounceOut::create(engine::MoveTo::create(1.f, to)),
            RZActionSetEnabled::create(true, false),
            engine::CallFunc::create([number] { number->saveCurrentProperties(); })));
    }
    setState(kPlaceNumbers);
}

void P012::initPutNumberEvent(RZSprite* number) {
    number->noClickMoveEffect();
    number->setOnTouchAble([this, number](engine::Node*, RZTouchEvent* event) {
        return onNumberTouchAble(number, event->point);
    });
    number->setOnWillMoveTo([this](engine::Node*, RZTouchEvent*) { return _state == kPlaceNumbers; });
    number->setOnTouchEnded([this, number](engine::Node*, RZTouchEvent*) { onNumberTouchEnded(number); });
}

// The first slot with a child of the number's tag wins, and null means there is no hole. Callers
// must handle null.
engine::Node* P012::holeOf(engine::Node* number) const {
    for (RZLayer* slot : _slots)
        if (engine::Node* hole = slot->getChildByTag(number->getTag())) return hole;
    return nullptr;
}

bool P012::onNumberTouchAble(RZSprite* number, const Vec2& point) {
    if (_state != kPlaceNumbers) return false;
    Common::sound.play("Common:touch");
    // The number is held a little off the touch point: a touch at (100, 200) aims it at (85, 220).
    Interaction::move(number, 2, point + Vec2(-15.f, 20.f), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
    number->setScale(1.1f);
    number->setLocalZOrder(100);
    if (engine::Node* hole = holeOf(number))
        Interaction::tip(hole, 1, 0.f, 0, true, 5.f, 1.f, nullptr, nullptr);
    return true;
}

void P012::onNumberTouchEnded(RZSprite* number) {
    if (_state != kPlaceNumbers) return;
    engine::Node* hole = holeOf(number);
    if (hole) {
        // The glow ends on release whether the number fits or not.
        hole->stopActionByTag(Interaction::kTagTipGlow);
        if (RZBase* base = RZBase::convertToRZBase(hole)) base->runActionFadeOut(0.2f, 0.f, false, 0, false);
    }
    const engine::Size whole(1.f, 1.f);
    // Here an overlap of the two rectangles is enough, which is more forgiving than the touch test
    // used for pieces.
    if (hole && GameUtils::getCollideRectInNode(number, nullptr, whole)
                    .intersectsRect(GameUtils::getCollideRectInNode(hole, nullptr, whole))) {
        number->setEnabled(false, false);
        auto* piece = static_cast<engine::Node*>(number->getUserData());
        number->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::MoveTo::create(0.2f, toParentSpace(number, worldOf(hole))),
                                  engine::RotateTo::create(0.2f, 0.f), engine::ScaleTo::create(0.2f, 1.f)),
            engine::CallFunc::create([number, piece] {
                Common::sound.play("P008:007");
                if (piece) GameUtils::layerChange(number, piece, 0.f);
                GameUtils::playParticle(number, "particles/correct02.plist", Vec2::ZERO, true);
            })));
        // Compared with the numbers really taken, not with kNumbersToPlace, so the round can still
        // finish if fewer were found.
        if (++_numbersPlaced >= static_cast<int>(_numbers.size())) {
            GameUtils::playParticle(_closeUp->getSubNode("shadow"), "particles/step01.plist", Vec2::ZERO,
                                    true);
            Common::sound.play("Vimsy:tone");
            runAction(engine::Sequence::create(
                engine::DelayTime::create(1.f), engine::CallFunc::create([this] {
                    gameInsideTransitionFade(_loft, _closeUpHost, 1.f, engine::Color4B(255, 255, 255, 255));
                    initSubScene2();
                })));
        }
        return;
    }
    Common::sound.play("Common:return");
    number->runAction(engine::ScaleTo::create(0.22f, 1.f));
    Interaction::move(number, 0, number->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                      engine::CallFunc::create([number] { number->restoreSavedZOrder(); }));
}
