/*
 * Runs the block-fitting stage. A shake leads to the loose cells dropping away and the belt
 * opening, after which a timer sends chips down in colours whose row still has a gap. A picked-up
 * chip is itself hidden and drawn by a template layer that follows it; moving it previews the
 * cells it would fill, with the same match test that later decides whether it lands or falls away.
 * _mayTake bars a new pick-up while a released chip settles, and _beltPieces holds a reference to
 * the chips in it. Once no gap is left, the belt closes and the drawing screen opens.
 */
#include <algorithm>
#include <string>

#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p006/P006.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// openBelt schedules the chip timer under this key and boardFull cancels it by the same key, so
// the two must agree.
const char* const kTetrisKey = "Tetris";
}  // namespace

void P006::screenTip(Node* node) {
    if (!node) return;
    Common::sound.play("P006:013");
    // The eight moves add up to zero, so the node ends each round where it began. A round takes
    // 8/60 s, and the 15 rounds below about 2 s. A step added without its opposite would make the
    // node drift.
    static const Vec2 kShake[8] = {Vec2(5.f, 0.f), Vec2(-5.f, 0.f), Vec2(-5.f, 0.f), Vec2(5.f, 0.f),
                                   Vec2(0.f, 5.f), Vec2(0.f, -5.f), Vec2(0.f, -5.f), Vec2(0.f, 5.f)};
    std::vector<engine::FiniteTimeAction*> shakes;
    for (const Vec2& move : kShake) shakes.push_back(engine::MoveBy::create(1.f / 60.f, move));
    node->runAction(Sequence::create(
        engine::ScaleTo::create(0.2f, 1.05f), engine::Repeat::create(Sequence::create(shakes), 15),
        engine::ScaleTo::create(0.2f, 1.f), CallFunc::create([this] { startBelt(); }), nullptr));
}

void P006::startBelt() {
    startDownRandomTetris();
    // This is a fixed wait, not tied to the falling cells. A random draw of 3 gives a fall of 0.3
    // + 0.5 = 0.8 s, so the belt can open while cells are still dropping.
    _popupLayout->runAction(
        Sequence::create(DelayTime::create(0.6f), CallFunc::create([this] { openBelt(); }), nullptr));
}

void P006::startDownRandomTetris() {
    Common::sound.play("Effect:correct03");
    for (RZSprite* cell : _fallenCells) {
        GameUtils::playParticle(cell, "particles/p006_correct03.plist", Vec2::ZERO, false);
        GameUtils::layerChange(cell, _popupLayout, 0.f);
        cell->setLocalZOrder(9999);
        const float t = static_cast<float>(RZUtils::randomInt(10)) * 0.1f + 0.5f;
        cell->runAction(Sequence::create(
            engine::MoveTo::create(t, Vec2(cell->getPositionX(), -100.f)), CallFunc::create([cell] {
                // Each fallen cell must carry its layout cell as user data, because that gives it
                // the parent, depth and position to return to, hidden, once it has dropped out of
                // view.
                auto* layoutCell = static_cast<Node*>(cell->getUserData());
                cell->setVisible(false);
                // Leaving the old parent gives up that parent's reference, so this one keeps the
                // cell alive until the new parent has taken it.
                cell->retain();
                cell->removeFromParentAndCleanup(false);
                layoutCell->getParent()->addChild(cell, layoutCell->getLocalZOrder() + 1);
                cell->setPosition(layoutCell->getPosition());
                cell->release();
            }),
            nullptr));
    }
}

void P006::openBelt() {
    if (_belt1) _belt1->setVisible(true);
    if (_belt2) _belt2->setVisible(true);
    Common::sound.play("P006:001");
    _popupLayout->playAnimation("transportIn", true, false, nullptr, nullptr);
    _popupLayout->schedule([this](float) { addOneTetrisToTransport(); }, 2.f, kTetrisKey);
}

// A colour's number is also the number of the row it fills, so a colour is still wanted as long as
// its row has a gap.
bool P006::isCurrentLessColor(int colour) const {
    for (int c = 0; c < kColumns; ++c)
        if (isGap(colour, c)) return true;
    return false;
}

void P006::addOneTetrisToTransport() {
    // A full board must stop here: no colour would be wanted any more, and the search below would
    // never end.
    if (!_beltArea || isTetrisCompleteMatch()) return;
    if (_bagIndex >= static_cast<int>(_bag.size())) {
        shuffle(_bag);
        _bagIndex = 0;
    }
    _TETRIS entry = _bag[static_cast<size_t>(_bagIndex)];
    // Draws until an entry's colour is still wanted, and reshuffles when the bag runs out.
    // Unwanted entries are used up on the way. The bag must not be empty and needs at least one
    // entry whose row has a gap, or the loop cannot finish.
    for (;;) {
        entry = _bag[static_cast<size_t>(_bagIndex)];
        ++_bagIndex;
        if (isCurrentLessColor(entry.colour)) break;
        if (_bagIndex >= static_cast<int>(_bag.size())) {
            shuffle(_bag);
            _bagIndex = 0;
        }
    }
    RZSprite* source =
        RZSprite::create("game/p006_ufo/icon" + std::to_string(entry.shape + 1) + ".png", true);
    RZSprite* piece = source ? _changeSprite(source, entry.colour) : nullptr;
    if (!piece) return;
    const engine::Size area = _beltArea->getContentSize();
    // The chip starts 17 above the area and travels its height plus 34, so it ends 17 below. For a
    // height of 400 it goes from 417 to -17.
    piece->setPosition(Vec2(area.width * 0.5f, area.height + 17.f));
    _beltArea->addChild(piece);
    piece->runAction(Sequence::create(engine::MoveBy::create(10.f, Vec2(0.f, -(area.height + 34.f))),
                                      CallFunc::create([this, piece] {
                                          // Removal and forgetBeltPiece each give up a reference,
                                          // so the callback holds its own until both are done.
                                          piece->retain();
                                          piece->removeFromParent();
                                          forgetBeltPiece(piece);
                                          piece->release();
                                      }),
                                      nullptr));
    piece->setClickAble(true);
    piece->setEnabled(true, true);
    piece->noClickMoveEffect();
    piece->setOnTouchAble([this](Node* node, RZTouchEvent* event) { return onTetrisTouchAble(node, event); });
    piece->setOnWillMoveTo(
        [this](Node* node, RZTouchEvent* event) { return onTetrisWillMoveTo(node, event); });
    piece->setOnTouchEnded([this](Node* node, RZTouchEvent* event) { onTetrisTouchEnded(node, event); });
    // The tag packs the chip's length in cells and its colour into one number. The touch handlers
    // get both back through getTetrisNumber and getColorIndex.
    piece->setUserTag(static_cast<float>(setData(entry.shape + 1, entry.colour)));
    // This reference belongs to _beltPieces. Either forgetBeltPiece or cleanAllRandomTetris gives
    // it back, whichever takes the chip off the list.
    piece->retain();
    _beltPieces.push_back(piece);
}

// Releases the list's reference only if the chip is still listed, so a second call for the same
// chip does nothing. A caller that goes on using the chip needs another reference to keep it
// alive.
void P006::forgetBeltPiece(RZSprite* piece) {
    auto found = std::find(_beltPieces.begin(), _beltPieces.end(), piece);
    if (found == _beltPieces.end()) return;
    _beltPieces.erase(found);
    piece->release();
}

void P006::cleanAllRandomTetris() {
    std::vector<RZSprite*> pieces;
    // Emptying the member first means that a forgetBeltPiece call during the loop finds nothing
    // and cannot release a chip twice.
    pieces.swap(_beltPieces);
    for (RZSprite* piece : pieces) {
        piece->stopAllActions();
        piece->removeFromParent();
        piece->release();
    }
}

// size counts from 1 and colour from 0 to 4. All five colours of this size are hidden first, since
// the template still shows whichever one was used last.
void P006::showColorTetris(int size, int colour) {
    for (int c = 0; c < 5; ++c)
        for (int p = 0; p < size; ++p)
            if (RZSprite* part = _templateParts[size - 1][c][p]) part->setVisible(false);
    for (int p = 0; p < size; ++p)
        if (RZSprite* part = _templateParts[size - 1][colour][p]) part->setVisible(true);
}

// extra is the number of cells after the first: column 2 with extra 2 needs gaps at 2, 3 and 4. A
// run past the last column is refused before any cell is looked at.
bool P006::isTetrisNumber(int row, int column, int extra) const {
    if (column + extra > kColumns - 1) return false;
    for (int c = column; c <= column + extra; ++c)
        if (!isGap(row, c)) return false;
    return true;
}

// Finds the gap under the chip's leftmost cell, in the row of its colour, and checks that the
// whole chip fits from there. The out values are written only on success.
bool P006::isTetrisMatchRight(RZSprite* piece, int& outRow, int& outColumn, int& outExtra) const {
    const int code = static_cast<int>(piece->getUserTag());
    const int n = getTetrisNumber(code);
    const int k = getColorIndex(code);
    // The chip's position is its centre, so the leftmost cell lies n - 1 half steps to the left:
    // none for a single cell, two for a chip of three.
    const Vec2 reference = piece->getPositionWorld() - Vec2(kCellHalfStep * static_cast<float>(n - 1), 0.f);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            RZSprite* cell = _cells[r][c];
            if (!cell || !isGap(r, c) || r != k) continue;
            const Vec2 point = cell->getParent()->convertToNodeSpace(reference);
            if (!GameUtils::isPointInsideNode(point, cell, engine::Size(1.f, 1.f))) continue;
            // A previewed cell is visible and would fail this test, so callers run
            // hideAllTipTetris before asking for a match.
            if (cell->isVisible() || !isTetrisNumber(r, c, n - 1)) continue;
            outRow = r;
            outColumn = c;
            outExtra = n - 1;
            return true;
        }
    }
    return false;
}

// A visible cell that still has its user object is only a preview. placePiece clears that object
// on filled cells, which is why they stay visible here.
void P006::hideAllTipTetris() {
    for (auto& row : _cells)
        for (RZSprite* cell : row)
            if (cell && cell->getUserObject() && cell->isVisible()) {
                cell->setVisible(false);
                cell->setOpacity(255);
            }
}

bool P006::isTetrisCompleteMatch() const {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (isGap(r, c)) return false;
    return true;
}

bool P006::onTetrisTouchAble(Node* node, RZTouchEvent* event) {
    if (!_mayTake) return false;
    auto* piece = static_cast<RZSprite*>(node);
    Common::sound.play("Common:touch");
    const int code = static_cast<int>(piece->getUserTag());
    const int size = getTetrisNumber(code);
    const int colour = getColorIndex(code);
    // This also cancels the removal at the end of the belt ride, which would otherwise take the
    // chip away while it is held.
    piece->stopAllActions();
    piece->setPosition(event->point);
    if (RZLayer* tmpl = templateOf(size)) {
        tmpl->setVisible(true);
        tmpl->followNode(piece, Vec2::ZERO, true, true);
    }
    piece->setScale(0.5f);
    piece->setVisible(false);
    piece->runAction(engine::ScaleTo::create(0.1f, 1.f));
    showColorTetris(size, colour);
    return true;
}

bool P006::onTetrisWillMoveTo(Node* node, RZTouchEvent* event) {
    // The chip is judged where this move puts it, not where the last one left it, so the preview
    // keeps up with the finger.
    node->setPosition(event->point);
    hideAllTipTetris();
    int row = 0, column = 0, extra = 0;
    if (isTetrisMatchRight(static_cast<RZSprite*>(node), row, column, extra)) {
        for (int c = column; c <= column + extra; ++c) {
            _cells[row][c]->setVisible(true);
            _cells[row][c]->setOpacity(100);
        }
    }
    return true;
}

void P006::onTetrisTouchEnded(Node* node, RZTouchEvent*) {
    if (!_mayTake) return;
    // Stays false until the landing or the fall has finished; the last callback of either path
    // sets it again.
    _mayTake = false;
    hideAllTipTetris();
    auto* piece = static_cast<RZSprite*>(node);
    int row = 0, column = 0, extra = 0;
    if (isTetrisMatchRight(piece, row, column, extra))
        placePiece(piece, row, column, extra);
    else
        dropMissedPiece(piece);
}

void P006::placePiece(RZSprite* piece, int row, int column, int extra) {
    RZSprite* cell = _cells[row][column];
    // Reverses the offset used in isTetrisMatchRight: from the first cell's centre, extra half
    // steps to the right give the chip's centre.
    const Vec2 world = cell->getPositionWorld() + Vec2(kCellHalfStep * static_cast<float>(extra), 0.f);
    const Vec2 target = piece->getParent()->convertToNodeSpace(world);
    const int size = extra + 1;
    piece->runAction(Sequence::create(
        engine::MoveTo::create(0.1f, target), CallFunc::create([this, piece, row, column, extra, size] {
            Common::sound.play("P006:014");
            Common::sound.play("Effect:correct02");
            for (int c = column; c <= column + extra; ++c) {
                RZSprite* covered = _cells[row][c];
                covered->setVisible(true);
                covered->setUserObject(nullptr);
                covered->setOpacity(255);
                GameUtils::playParticle(covered, "particles/correct02.plist", Vec2::ZERO, false);
            }
            if (RZLayer* tmpl = templateOf(size)) {
                tmpl->setVisible(false);
                tmpl->followNode(nullptr, Vec2::ZERO, true, true);
            }
            piece->retain();
            forgetBeltPiece(piece);
            piece->removeFromParent();
            piece->release();
            _mayTake = true;
            // Tested only after all covered cells have been updated, so the last chip placed is
            // counted.
            if (isTetrisCompleteMatch()) boardFull();
        }),
        nullptr));
}

void P006::dropMissedPiece(RZSprite* piece) {
    Common::sound.play("P006:003");
    const int size = getTetrisNumber(static_cast<int>(piece->getUserTag()));
    // A missed chip is gone for good; the bag offers its colour again later.
    forgetBeltPiece(piece);
    // The list's reference has just been given up. This one lasts through the shake and the slide,
    // and the final callback releases it.
    piece->retain();
    CallFunc* shaken = CallFunc::create([this, piece, size] {
        Interaction::moveWithEndFunc(piece, TQAniTypeMoveSlow, Vec2(piece->getPositionX(), -400.f),
                                     CallFunc::create([this, piece, size] {
                                         if (RZLayer* tmpl = templateOf(size)) {
                                             tmpl->followNode(nullptr, Vec2::ZERO, true, true);
                                             tmpl->setVisible(false);
                                         }
                                         piece->removeFromParent();
                                         piece->release();
                                         _mayTake = true;
                                     }));
    });
    Interaction::tip(piece, TQAniTypeTipShake, 0.f, 2, false, 5.f, 1.f, nullptr, shaken);
}

void P006::boardFull() {
    // The timer goes first so that no new chip can join the belt after the clean-up.
    _popupLayout->unschedule(kTetrisKey);
    cleanAllRandomTetris();
    playStepParticle(_popupLayout, Vec2::ZERO);
    runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] {
                                   Common::sound.play("P006:002");
                                   _popupLayout->playAnimation("transportOut", true, false, nullptr, nullptr);
                                   const float length = _popupLayout->getAnimationDuration("transportOut");
                                   // The belts stay visible until the closing animation has played
                                   // for its full length, and only then does the drawing stage
                                   // begin.
                                   runAction(Sequence::create(DelayTime::create(length),
                                                              CallFunc::create([this] {
                                                                  if (_belt1) _belt1->setVisible(false);
                                                                  if (_belt2) _belt2->setVisible(false);
                                                                  showScreen();
                                                              }),
                                                              nullptr));
                               }),
                               nullptr));
}
