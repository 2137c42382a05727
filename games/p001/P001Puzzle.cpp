// Rebuilding the board from shuffled pieces: each piece fits the free target of its own tag.
#include <algorithm>
#include <random>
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
#include "games/p001/P001.h"

namespace {
constexpr int kDraggedPieceZ = 330;
}

// Deals the pieces out at random, then waits for the board's opening animation before startPuzzle
// wires them for touch; kWait holds the step meanwhile. The nodes stay where they are and swap
// their picture and tag, so a picture's tag still names the target it fits.
void P001::setUpPuzzle() {
    _step = kWait;
    _closeUp->playAnimation("boardAPP", false, false, nullptr, nullptr);
    Common::sound.play("P001:009");
    if (engine::Node* layer = _closeUp->getSubNode("boardLayer")) {
        std::vector<engine::Node*> pieces = layer->getChildren();
        // A second copy is shuffled so that pieces keeps the layout order, and each index then
        // names a pair to swap. With contents a, b, c in nodes A, B, C and the shuffle B, C, A,
        // the three swaps leave a in A, c in B and b in C. The result differs from the shuffled
        // list, yet no picture is lost or doubled.
        std::vector<engine::Node*> shuffled = pieces;
        std::mt19937 generator(RZUtils::randomDevice());
        std::shuffle(shuffled.begin(), shuffled.end(), generator);
        for (size_t j = 0; j < pieces.size(); ++j) {
            auto* first = dynamic_cast<RZSprite*>(pieces[j]);
            auto* second = dynamic_cast<RZSprite*>(shuffled[j]);
            if (!first || !second || first == second) continue;
            const std::string firstFile = first->getSpriteFileName();
            const int firstTag = first->getTag();
            first->loadSpriteTexture(second->getSpriteFileName(), false, true);
            first->setTag(second->getTag());
            second->loadSpriteTexture(firstFile, false, true);
            second->setTag(firstTag);
        }
    }
    const float duration = _closeUp->getAnimationDuration("boardAPP");
    runAction(engine::Sequence::create(engine::DelayTime::create(duration),
                                       engine::CallFunc::create([this] { startPuzzle(); })));
}

void P001::startPuzzle() {
    if (engine::Node* hint = _closeUp->getSubNode("puzzle_hint")) {
        hint->setVisible(false);
        Interaction::show(hint, 1, 0.f, 1.f, 0.3f, nullptr, nullptr);
    }
    if (engine::Node* layer = _closeUp->getSubNode("boardLayer"))
        for (engine::Node* node : layer->getChildren()) {
            RZBase* piece = RZBase::convertToRZBase(node);
            if (!piece) continue;
            // Records the home place that _restoreTool flies a misplaced piece back to, so it has
            // to run before the first drag changes scale or z order.
            piece->saveCurrentPosition();
            piece->saveCurrentRotation();
            piece->saveCurrentScale();
            piece->saveCurrentZOrder();
            piece->noClickMoveEffect();
            piece->setOnTouchAble(
                [this](engine::Node* n, RZTouchEvent* e) { return onPieceTouchAble(n, e); });
            piece->setOnWillMoveTo(
                [this](engine::Node* n, RZTouchEvent* e) { return onPieceWillMoveTo(n, e); });
            piece->setOnTouchEnded([this](engine::Node* n, RZTouchEvent* e) { onPieceTouchEnded(n, e); });
        }
    _targets.clear();
    if (engine::Node* fine = _closeUp->getSubNode("board_fine")) {
        fine->setVisible(true);
        for (int i = 1; i <= 6; ++i)
            if (engine::Node* target = _closeUp->getSubNodeIn(fine, "board_fine_" + std::to_string(i))) {
                target->setOpacity(0);
                // With cascading off, the target's zero opacity is not passed on to its children,
                // so a piece handed to it by layerChange stays visible.
                target->setCascadeOpacityEnabled(false);
                _targets.push_back(target);
            }
    }
    _step = kPuzzle;
}

bool P001::onPieceTouchAble(engine::Node* node, RZTouchEvent* event) {
    Interaction::move(node, 2, event->point, 0.f, 0.f, engine::Vec2(0.f, 0.f), 1.f, nullptr, nullptr);
    node->runAction(engine::EaseIn::create(engine::ScaleTo::create(0.1f, 1.f), 0.8f));
    node->setLocalZOrder(kDraggedPieceZ);
    return true;
}

bool P001::onPieceWillMoveTo(engine::Node*, RZTouchEvent*) {
    return true;
}

// A drop counts when the piece lands on a free target with its own tag; otherwise _restoreTool
// sends it home. find_if takes the first such target still in _targets, and a missing one gives a
// null targetBase, which is tested before the touch.
void P001::onPieceTouchEnded(engine::Node* node, RZTouchEvent* event) {
    auto target = std::find_if(_targets.begin(), _targets.end(),
                               [node](engine::Node* t) { return t->getTag() == node->getTag(); });
    RZBase* piece = RZBase::convertToRZBase(node);
    RZBase* targetBase = target == _targets.end() ? nullptr : RZBase::convertToRZBase(*target);
    if (!piece || !targetBase || !targetBase->containsTouchLocation(event->touch)) {
        _restoreTool(node, [piece] {
            if (piece) piece->restoreSavedZOrder();
        });
        return;
    }
    // The slot is copied out first because erase invalidates the iterator. Removing it at once
    // keeps a second piece with the same tag from claiming the slot during the 0.15 s turn.
    engine::Node* slot = *target;
    _targets.erase(target);
    piece->setEnabled(false, true);
    Interaction::move(node, 2, worldToParent(node, worldPositionOf(slot)), 0.f, 0.f, engine::Vec2(0.f, 0.f),
                      1.f, nullptr, nullptr);
    node->runAction(engine::Sequence::create(engine::RotateTo::create(0.15f, slot->getRotation()),
                                             engine::CallFunc::create([this, node, slot] {
                                                 stopAndPlay("P001:006");
                                                 GameUtils::layerChange(node, slot, 0.f);
                                                 if (_targets.empty()) boardReady();
                                             })));
}

// Flies a tool or piece to its saved position and scale, with touches off until it lands. The wait
// runs on this object rather than on the node, so stopping the node's actions does not lose the
// re-enabling. endAction comes last, which keeps a dropped piece above its neighbours until it is
// home.
void P001::_restoreTool(engine::Node* node, const std::function<void()>& endAction) {
    RZBase* piece = RZBase::convertToRZBase(node);
    if (!piece) return;
    piece->setEnabled(false, false);
    node->stopAllActions();
    const float length = Interaction::move(node, 0, piece->getSavedPosition(), 0.f, 0.f,
                                           engine::Vec2(0.f, 0.f), 1.f, nullptr, nullptr);
    node->runAction(engine::EaseInOut::create(engine::ScaleTo::create(0.2f, piece->getSavedScale()), 2.f));
    runAction(engine::Sequence::create(engine::DelayTime::create(length),
                                       engine::CallFunc::create([piece, endAction] {
                                           piece->setEnabled(true, false);
                                           if (endAction) endAction();
                                       })));
}

void P001::boardReady() {
    if (engine::Node* hint = _closeUp->getSubNode("puzzle_hint"))
        hint->runAction(engine::FadeOut::create(0.35f));
    if (_board) {
        // Cloned before the new texture is loaded, so the copy keeps the old look, from which
        // setUpPainting later makes its hue variants. It has no parent, hence the retain.
        if (auto* copy = dynamic_cast<RZSprite*>(_board->clone(false, true))) {
            copy->retain();
            _boardCopy = copy;
        }
        _board->loadSpriteTexture("game/p001_park1/polish.png", false, true);
        _board->setVisible(true);
    }
    if (engine::Node* fine = _closeUp->getSubNode("board_fine")) fine->setVisible(false);
    playToneUnlessPlaying();
    playStepParticle(_board);
    _step = kPlanerSetUp;
}
