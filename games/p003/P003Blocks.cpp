// The planks: the board brings five deck blocks, and each goes into the place its stones left.
#include <cstdio>
#include <string>

#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "games/p003/P003.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const engine::Size kWhole(1.f, 1.f);
const Vec2 kInPlace(-9999.f, -9999.f);
}  // namespace

// Opens the plank stage. Enabling the board and showing the hint line wait for the length of
// "board_in", so that no plank is picked up from a board still moving.
void P003::startBoard() {
    RZLayer* board = _popup->getSubLayer("board");
    if (!board) return;
    board->setVisible(true);
    Common::sound.play("Common:move");
    _popup->playAnimation("board_in", false, false, nullptr, nullptr);
    _popup->runAction(Sequence::create(DelayTime::create(_popup->getAnimationDuration("board_in")),
                                       CallFunc::create([this, board] {
                                           showTipLine();
                                           board->setEnabled(true, true);
                                       }),
                                       nullptr));
}

bool P003::onBlockTouchAble(Node* node, RZTouchEvent* event) {
    auto* block = dynamic_cast<RZSprite*>(node);
    if (!block || !event || !event->touch) return false;
    // Stays disabled while carried; after a miss it is enabled again once it is back in its saved
    // place.
    block->setEnabled(false, true);
    // This loop also sets the touched plank, so its own 9999 has to come after it.
    for (RZSprite* other : _blocks) other->setLocalZOrder(9998);
    block->setLocalZOrder(9999);
    block->runAction(engine::ScaleTo::create(0.2f, 1.f));
    // The touch location is in world space and has to be turned into the parent's space to put the
    // plank under the finger.
    Interaction::move(block, TQAniTypeMoveLinear,
                      block->getParent()->convertToNodeSpace(event->touch->getLocation()), 0.f, 0.f,
                      Vec2::ZERO, 1.f, nullptr, nullptr);
    startTipBlock(static_cast<int>(block->getUserTag()));
    Common::sound.play("Common:touch");
    return true;
}

// Tests the finger, not the plank's outline, against the crack stones of the plank's group.
// Several stones may share a group, and one hit is enough.
bool P003::isTouchCorrectBlock(RZSprite* block, engine::Touch* touch) const {
    const int group = static_cast<int>(block->getUserTag());
    for (RZSprite* stone : _cracks)
        if (static_cast<int>(stone->getUserTag()) == group &&
            GameUtils::isTouchInsideNode(touch, stone, kWhole))
            return true;
    return false;
}

void P003::onBlockTouchEnded(Node* node, RZTouchEvent* event) {
    auto* block = dynamic_cast<RZSprite*>(node);
    if (!block || !event || !event->touch) return;
    // The glow ends with the touch, whether or not the plank fits.
    stopTipBlock();
    if (!isTouchCorrectBlock(block, event->touch)) {
        Common::sound.play("Common:return");
        // The pick-up scaled the plank to 1, so a miss has to restore the saved scale as well as
        // the saved place.
        block->runAction(engine::ScaleTo::create(0.2f, block->getSavedScaleX(), block->getSavedScaleY()));
        // Touch comes back only when the plank has arrived, so it cannot be caught halfway.
        Interaction::moveWithEndFunc(block, TQAniTypeMoveQuick, block->getSavedPosition(),
                                     CallFunc::create([block] { block->setEnabled(true, true); }));
        return;
    }
    // Has to happen before `last` is worked out below, which relies on the list being empty once
    // the final plank is placed.
    for (auto it = _blocks.begin(); it != _blocks.end(); ++it)
        if (*it == block) {
            _blocks.erase(it);
            break;
        }
    // Keeps the plank alive while it changes parent; the matching release is at the end of the
    // method.
    block->retain();
    Node* board = _popup->getSubNode("board");
    GameUtils::layerChange(block, _popup, 0.f);
    // Five below the board, so the laid plank passes under it; with no board the depth is -5.
    block->setLocalZOrder((board ? board->getLocalZOrder() : 0) - 5);
    // The fallback when the layout has no matching point: the plank stays where it was dropped. It
    // is read after the change of parent, so it is in the same space as the converted target.
    Vec2 target = block->getPosition();
    char name[32];
    // Tags count from zero and point names from one, so tag 2 gives "point_03".
    std::snprintf(name, sizeof name, "point_%02d", static_cast<int>(block->getUserTag()) + 1);
    // The places are plain nodes that never move, so where they stand is where they were saved.
    if (Node* crack = _popup->getSubNode("crack"))
        if (Node* point = _popup->getSubNodeIn(crack, name))
            target = _popup->convertToNodeSpace(crack->convertToWorldSpace(point->getPosition()));
    const bool last = _blocks.empty();
    Interaction::moveWithEndFunc(block, TQAniTypeMoveMedium, target, CallFunc::create([block] {
                                     Common::sound.play("P009:017");
                                     block->setEnabled(false, true);
                                 }));
    if (last) {
        playStepParticle(_popup, Vec2::ZERO);
        stopTipLine();
        _popup->runAction(Sequence::create(DelayTime::create(0.5f),
                                           CallFunc::create([this, block] { cleanSetUp(block); }), nullptr));
    }
    block->release();
}

void P003::startTipBlock(int group) {
    // A group without a ghost picture gets no glow: with five ghosts, -1 and 5 are both ignored.
    if (group < 0 || group >= static_cast<int>(_ghostBlocks.size())) return;
    Interaction::tip(_ghostBlocks[static_cast<size_t>(group)], TQAniTypeTipGlow, 0.f, 0, true, 4.f, 1.f,
                     nullptr, nullptr);
}

void P003::stopTipBlock() {
    // Nothing records which ghost is glowing, so the hint is stopped on all of them.
    for (RZSprite* ghost : _ghostBlocks) Interaction::stopTip(ghost);
}

void P003::showTipLine() {
    if (Node* line = _popup->getSubNode("line"))
        Interaction::show(line, TQAniTypeShowFade, 0.f, 1.f, 0.3f, nullptr, nullptr);
}

void P003::stopTipLine() {
    if (Node* line = _popup->getSubNode("line"))
        Interaction::hide(line, TQAniTypeHideFade, 0.f, 1.f, kInPlace, false, nullptr, nullptr);
}
