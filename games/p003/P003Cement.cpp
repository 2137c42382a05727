// The cement: the knife spreads blobs over the hole cell by cell until every cell the hole covers
// has some.
#include "core/effects/SettlingBatch.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p003/P003.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const char* const kCement = "game/p003_bridge/cement.png";
const engine::Size kWhole(1.f, 1.f);
}  // namespace

// The anchor is set on each touch-down, so the knife's position from then on refers to a point
// near its right edge, about a quarter of the way up.
bool P003::onCementKnifeTouchAble(Node* node, RZTouchEvent*) {
    node->setAnchorPoint(Vec2(0.85f, 0.24f));
    Common::sound.play("Common:touch");
    return true;
}

// Returns true on every path: the knife keeps following the finger whether or not it lays cement.
bool P003::onCementKnifeWillMoveTo(Node* node, RZTouchEvent* event) {
    Node* blade = node->getChildByName("layer");
    if (!blade || !_hole || !_holeOpen) return true;
    if (!GameUtils::isNodeInsideOtherNode(blade, _hole, kWhole)) return true;
    if (!Common::sound.isPlaying("P003:004")) Common::sound.play("P003:004");
    // The blade's position is in its parent's space, so it goes through world space before
    // addBubble brings it into the hole's.
    const Vec2 world = blade->getParent()->convertToWorldSpace(blade->getPosition());
    if (addBubble(world)) {
        playStepParticle(_popup, Vec2::ZERO);
        Common::sound.stop("P003:004");
        if (RZBase* base = RZBase::convertToRZBase(node))
            if (event && event->touch) base->cancelThisTouch(event->touch);
        completeHole();
    }
    return true;
}

void P003::onCementKnifeTouchEnded(Node*, RZTouchEvent*) {
    Common::sound.stop("P003:004");
    // On release a nearly full hole is accepted: with 2 cells empty the stage ends, with 3 the
    // player must go on spreading.
    if (_holeOpen && _grid.emptyCells() <= 2) {
        playStepParticle(_popup, Vec2::ZERO);
        completeHole();
    }
}

// Needs a non-null _hole, which the caller checks. True means that this very blob filled the last
// cell; a refused point gives false.
bool P003::addBubble(const Vec2& point) {
    const Vec2 q = _hole->convertToNodeSpace(point);
    // The grid counts the cell before anything is drawn, so progress does not depend on the sprite
    // being created.
    if (!_grid.tryAdd(q, RZUtils::millisecond())) return false;
    if (_blobBatch) {
        if (RZSprite* blob = RZSprite::create(kCement, true)) {
            float dx = static_cast<float>(RZUtils::randomInt(10));
            float dy = static_cast<float>(RZUtils::randomInt(10));
            if (RZUtils::randomInt(10) > 5) dx = -dx;
            if (RZUtils::randomInt(10) > 5) dy = -dy;
            // Only the picture is scattered; the grid was given the unshifted point.
            blob->setPosition(q + Vec2(dx, dy));
            blob->setScale(0.5f);
            blob->setOpacity(0);
            blob->setUserTag(1.f);
            _blobBatch->addSprite(blob, _blobZ++);
            blob->runAction(engine::Spawn::create(
                engine::FadeIn::create(0.2f),
                engine::EaseInOut::create(
                    engine::RotateTo::create(0.5f, static_cast<float>(90 - RZUtils::randomInt(180))), 1.f),
                engine::ScaleTo::create(0.5f, 1.5f), nullptr));
        }
    }
    return _grid.isFull();
}

void P003::completeHole() {
    // Both the drag and the release can end the stage, so the flag lets the closing sequence start
    // only once.
    if (!_holeOpen) return;
    _holeOpen = false;
    if (_holeCement) Interaction::show(_holeCement, TQAniTypeShowFade, 0.f, 0.6f, 0.3f, nullptr, nullptr);
    _popup->runAction(Sequence::create(
        DelayTime::create(0.5f), CallFunc::create([this] { _toolHand->setToolOnComplete(); }),
        DelayTime::create(0.5f), CallFunc::create([this] { startBoard(); }), nullptr));
}
