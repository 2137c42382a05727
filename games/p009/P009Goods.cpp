// The bowl close-up, middle: six decorations dragged into the bowl (they sink to the floor and come
// alive, can be moved about there or taken out), then six fish dropped in. A thing let go above the
// bowl falls straight in; one let go inside the bowl hops in over the rim.
#include <algorithm>
#include <cstdio>

#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p009/GoodsInfo.h"
#include "games/p009/P009.h"
#include "games/p009/ParabolaMove.h"
#include "skeleton/Animation.h"

using engine::Vec2;

namespace {
// The item's GoodsInfo is the user ref that updateGoodsIn attached. The result is null when the
// item is no RZBase or carries some other ref, so callers test it before reading inBowl.
GoodsInfo* infoOf(engine::Node* item) {
    RZBase* base = RZBase::convertToRZBase(item);
    return base ? dynamic_cast<GoodsInfo*>(base->getUserRef()) : nullptr;
}

// A node that does not convert to an RZBase yields a default rect instead of a null dereference.
engine::Rect worldContent(engine::Node* node) {
    RZBase* base = RZBase::convertToRZBase(node);
    return base ? base->getContentRectInWorld() : engine::Rect();
}

// Both limits are exclusive, so x = 300 and x = 1000 are outside. The callers pass the finger's
// world position, not the place of the dragged piece.
bool insideBowlBand(const Vec2& t) {
    return t.x > 300.f && t.x < 1000.f;
}
}  // namespace

// Clones the "watersplash" template into "water_cut" at a world point, plays it once and removes
// the clone when the animation has run out. The sound comes first, so it is heard even when one of
// the nodes is absent.
void P009::_doSplash(const Vec2& world) {
    Common::sound.play("P009:007");
    RZBase* splash = _bowl->getSubBase("watersplash");
    engine::Node* cut = _bowl->getSubNode("water_cut");
    if (!splash || !cut) return;
    RZBase* copy = splash->cloneToNode(cut, splash->nodeInstance()->getLocalZOrder(), false, true);
    auto* skeleton = copy ? dynamic_cast<RZSkeletonAnimation*>(copy->nodeInstance()) : nullptr;
    if (!skeleton) return;
    // One step above the water, so the splash is drawn over it.
    skeleton->setLocalZOrder((_water ? _water->getLocalZOrder() : 0) + 1);
    skeleton->setPosition(cut->convertToNodeSpace(world));
    skeleton->setVisible(true);
    skeleton->playAnimation("aniIdle", false);
    // The animation's own length sets how long the clone lives. If "aniIdle" is not found the wait
    // is 0 and the clone goes almost at once.
    spAnimation* idle = skeleton->getAnimation("aniIdle");
    engine::Node* holder = _water ? static_cast<engine::Node*>(_water) : cut;
    // The removal runs as an action of another node, so the clone could be dropped by its parent
    // before the callback fires. This extra reference keeps the captured pointer valid, and the
    // callback gives it back after removing the clone.
    skeleton->retain();
    holder->runAction(engine::Sequence::create(engine::DelayTime::create(idle ? idle->duration : 0.f),
                                               engine::CallFunc::create([skeleton] {
                                                   skeleton->removeFromParent();
                                                   skeleton->release();
                                               }),
                                               nullptr));
}

// The choice goes by the tag of the "goodsAnim" child, whereas the resting height in
// onGoodsTouchEnded goes by the tag of the item layer itself. Tags outside 2 to 6 stay still.
void P009::_playGoodsAnim(RZLayer* item) {
    auto* anim = dynamic_cast<RZSkeletonAnimation*>(_bowl->getSubNodeIn(item, "goodsAnim"));
    if (!anim) return;
    switch (anim->getTag()) {
        case 2:
            anim->playAnimation("aniAct", true);
            break;
        case 3:
        case 5:
            anim->playAnimation("aniOpen", true);
            break;
        case 4:
        case 6:
            anim->playAnimation("animation", true);
            break;
        default:
            break;
    }
}

// Renumbers the layer's children by height so that a lower piece is drawn in front of a higher
// one. Pieces at y 260, 220 and 190 get the orders 0, 1 and 2. The stable sort leaves pieces of
// equal height in their present order, so they do not swap from one call to the next.
void P009::_refreshLocalZorder() {
    engine::Node* layer = _bowl->getSubNode("goodsZorderLayer");
    if (!layer) return;
    // The sort works on a copy, which leaves the layer's own child list alone while the orders
    // change.
    std::vector<engine::Node*> children(layer->getChildren().begin(), layer->getChildren().end());
    std::stable_sort(children.begin(), children.end(),
                     [](engine::Node* a, engine::Node* b) { return a->getPositionY() > b->getPositionY(); });
    for (size_t i = 0; i < children.size(); ++i) children[i]->setLocalZOrder(static_cast<int>(i));
}

// Puts the item at p, measures its art there, and then pushes it back from the left, right and
// floor edges of "range_goods". There is no upper limit, so a piece can be lifted. The result is
// true when a correction was made, which onGoodsTouchAble uses to end its glide.
bool P009::_constraintInFishBowlBottom(RZLayer* item, const Vec2& p, bool flag) {
    // The item has to stand at p before the art is measured, because the corrections below use the
    // distance from p to the art's edges.
    item->setPosition(p);
    const engine::Rect g = _getWorldBoundingBox(_bowl->getSubNode("range_goods"));
    const engine::Rect r = worldContent(_bowl->getSubNodeIn(item, "goodsAnim"));
    const engine::Rect i = _getWorldBoundingBox(_bowl->getSubNode("range_in"));
    // With the flag set, art that lies wholly above "range_in" is left where it is. This is what
    // lets a decoration be carried out of the bowl.
    if (!(i.getMaxY() > r.getMinY()) && flag) return false;
    bool moved = false;
    // With the edge at 300, the art's left side at 280 and p.x at 350, the new x is 300 + (350 -
    // 280) = 370, a shift of 20. The art is not measured again afterwards, so for art wider than
    // the range the right-hand correction below has the last word.
    if (g.getMinX() > r.getMinX()) {
        item->setPositionX(g.getMinX() + (p.x - r.getMinX()));
        moved = true;
    }
    if (g.getMaxX() < r.getMaxX()) {
        item->setPositionX(g.getMaxX() - (r.getMaxX() - p.x));
        moved = true;
    }
    if (g.getMinY() > r.getMinY()) {
        item->setPositionY(g.getMinY() + (p.y - r.getMinY()));
        moved = true;
    }
    return moved;
}

// The comparisons are strict: a fish that just touches an edge of "range_in" is not inside.
bool P009::_iscompletelyInsideFishBolw(RZSkeletonAnimation* fish) {
    const engine::Rect in = _getWorldBoundingBox(_bowl->getSubNode("range_in"));
    const engine::Rect f = fish->getContentRectInWorld();
    return in.getMinX() < f.getMinX() && in.getMaxX() > f.getMaxX() && in.getMinY() < f.getMinY() &&
           in.getMaxY() > f.getMaxY();
}

// ---- Decorations

void P009::updateGoodsIn() {
    engine::Node* tray = _bowl->getSubNode("goods");
    // Without a tray there is nothing to drag, so the step falls back to idle instead of waiting
    // for decorations.
    if (!tray) {
        _step = kIdle;
        return;
    }
    tray->setVisible(true);
    _boardIn(tray);
    Common::sound.play("Common:move");
    for (int i = 1; i <= 6; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "goodsLayer_%02d", i);
        auto* item = dynamic_cast<RZLayer*>(_bowl->getSubNodeIn(tray, name));
        if (!item) continue;
        // Each decoration starts with its own record, through which the three handlers below learn
        // whether it is in the bowl.
        item->setUserRef(GoodsInfo::create());
        item->noClickMoveEffect();
        item->setOnTouchAble(
            [this, item](engine::Node*, RZTouchEvent* e) { return onGoodsTouchAble(item, e); });
        item->setOnWillMoveTo(
            [this, item](engine::Node*, RZTouchEvent* e) { return onGoodsWillMoveTo(item, e); });
        item->setOnTouchEnded([this, item](engine::Node*, RZTouchEvent* e) { onGoodsTouchEnded(item, e); });
    }
    // The touch handlers refuse to act in any other step.
    _step = kDecorating;
}

// Accepts a touch by the item's "range" child, not by the whole layer. A piece from the tray is
// picked up with _preTouch; one already in the bowl glides to the finger under a watch that keeps
// it within the bowl floor.
bool P009::onGoodsTouchAble(RZLayer* item, RZTouchEvent* event) {
    if (_step != kDecorating) return false;
    if (!worldContent(_bowl->getSubNodeIn(item, "range")).containsPoint(event->touch->getLocation()))
        return false;
    Common::sound.play("Common:touch");
    GoodsInfo* info = infoOf(item);
    if (info && info->inBowl) {
        // Earlier motions are cleared before the watch and the glide are started; done later, this
        // would cancel them too.
        item->stopAllActions();
        // The check repeats while the glide below runs. As soon as the item has to be corrected,
        // all its actions stop, the glide and this check included, so the glide cannot pull it
        // past the edge again.
        item->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::CallFunc::create([this, item] {
                                         GoodsInfo* i = infoOf(item);
                                         if (_step == kDecorating && i && i->inBowl &&
                                             _constraintInFishBowlBottom(item, item->getPosition(), true))
                                             item->stopAllActions();
                                     }),
                                     nullptr)));
        Interaction::move(item, TQAniTypeMoveLinear, event->point, 0.f, 0.f, Vec2(0.f, 0.f), 1.f, nullptr,
                          nullptr);
        return true;
    }
    _preTouch(item, event);
    return true;
}

// A piece from the tray follows the finger freely. For one in the bowl the position is set here,
// within the limits, and false is returned because the move is already done.
bool P009::onGoodsWillMoveTo(RZLayer* item, RZTouchEvent* event) {
    if (_step != kDecorating) return false;
    GoodsInfo* info = infoOf(item);
    if (!info || !info->inBowl) return true;
    _refreshLocalZorder();
    _constraintInFishBowlBottom(item, event->point, true);
    return false;
}

// A decoration in the bowl either stays where it was let go or goes back to the tray. One from the
// tray hops in when the finger is in "range_in", falls straight when it is in "range_up", and
// returns otherwise.
void P009::onGoodsTouchEnded(RZLayer* item, RZTouchEvent* event) {
    if (_step != kDecorating) return;
    GoodsInfo* info = infoOf(item);
    if (!info) return;
    const Vec2 t = event->touch->getLocation();
    const engine::Rect rangeIn = _getWorldBoundingBox(_bowl->getSubNode("range_in"));
    const engine::Rect rangeUp = _getWorldBoundingBox(_bowl->getSubNode("range_up"));
    // The count rises at release, not on landing. The next button is shown once per arming, since
    // _nextArmed is cleared here and set again by updateDecorating.
    auto countIn = [this] {
        ++_goodsInBowl;
        if (_nextArmed && _nextButton && !_nextButton->isVisible()) {
            _nextArmed = false;
            showNextButton();
        }
    };
    // Ends both ways in. Until this step runs, inBowl is false, so the piece does not count as one
    // that can be moved about on the floor.
    auto rest = [this, item](const char*) {
        return engine::CallFunc::create([this, item] {
            Common::sound.play("P009:006");
            if (GoodsInfo* i = infoOf(item)) i->inBowl = true;
            _refreshLocalZorder();
            _playGoodsAnim(item);
        });
    };
    if (info->inBowl) {
        // The item's place in the bowl layer is compared in world space, where the layer stands.
        if (worldContent(_bowl->getSubNode("range_goods")).containsPoint(worldOf(item))) return;
        item->restoreSavedZOrder();
        // Touches stay off during the flight back; _postTouch turns them on again once the glide
        // is over.
        item->setEnabled(false, true);
        // The change of parent comes before _postTouch, so that the glide to the saved position
        // runs in the tray's coordinates.
        moveKeepingPlace(item, _bowl->getSubNode("goods"));
        --_goodsInBowl;
        info->inBowl = false;
        Common::sound.play("Common:return");
        _postTouch(item);
        if (auto* anim = dynamic_cast<RZSkeletonAnimation*>(_bowl->getSubNodeIn(item, "goodsAnim"))) {
            // Ends the looping animation begun on landing and puts the art back in its resting
            // pose for the tray.
            anim->stopAllAnimation();
            anim->setToSetupPose();
        }
        return;
    }
    const float restY = _getGoodsY(item->getTag());
    if (rangeIn.containsPoint(t) && insideBowlBand(t)) {
        Common::sound.play("P009:020");
        item->stopAllActions();
        // The world position is read before the change of parent, and the splash and the sinking
        // are both worked out from it.
        const Vec2 s = worldOf(item);
        moveKeepingPlace(item, _bowl);
        // Keeps the piece in front of the bowl while it clears the rim.
        item->setLocalZOrder(9999);
        const float height = (rangeUp.getMinY() - s.y);
        // The shift of 5 gives the hop the horizontal span it needs, as ParabolaMove::create
        // returns null for a purely vertical path.
        const Vec2 endLocal = _bowl->convertToNodeSpace(Vec2(s.x + 5.f, 500.f));
        const Vec2 startLocal = _bowl->convertToNodeSpace(s);
        ParabolaMove* hop = ParabolaMove::create(0.5f, startLocal, endLocal, height);
        // The piece hops for 0.5 s, splashes at world y 500, sinks for 2 s to its resting height
        // and is then enabled again. If no parabola could be made, a wait of the same length keeps
        // the later steps in time.
        item->runAction(engine::Sequence::create(
            hop ? static_cast<engine::FiniteTimeAction*>(hop) : engine::DelayTime::create(0.5f),
            engine::CallFunc::create([this, s] { _doSplash(Vec2(s.x + 5.f, 500.f)); }),
            engine::MoveTo::create(2.f, _bowl->convertToNodeSpace(Vec2(s.x + 5.f, restY))), rest("thrown"),
            RZActionSetEnabled::create(true, false), nullptr));
        // Runs beside the sequence above, so the piece enters the sorted layer at about the moment
        // of the splash.
        auto* later =
            engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([this, item] {
                                         moveKeepingPlace(item, _bowl->getSubNode("goodsZorderLayer"));
                                     }),
                                     nullptr);
        // The tag lets updateFishTrayIn cancel a pending change of layer before it moves the piece
        // to "goodsRT".
        later->setTag(110);
        item->runAction(later);
        countIn();
    } else if (rangeUp.containsPoint(t) && insideBowlBand(t)) {
        Common::sound.play("P009:020");
        const Vec2 s = worldOf(item);
        engine::Node* layer = _bowl->getSubNode("goodsZorderLayer");
        // toParent below converts through the current parent, so the piece must already be in the
        // layer.
        moveKeepingPlace(item, layer);
        item->runAction(engine::Sequence::create(
            engine::EaseIn::create(engine::MoveTo::create(0.5f, toParent(item, Vec2(s.x, 500.f))), 1.f),
            engine::CallFunc::create([this, s] { _doSplash(Vec2(s.x, 500.f)); }),
            engine::MoveTo::create(2.f, toParent(item, Vec2(s.x, restY))), rest("dropped"),
            RZActionSetEnabled::create(true, false), nullptr));
        countIn();
    } else {
        Common::sound.play("Common:return");
        _postTouch(item);
    }
}

void P009::updateDecorating() {
    // Taking the last decoration out hides the next button and arms it again. The next piece
    // dropped in then brings it back through countIn.
    if (_goodsInBowl < 1 && _nextButton && _nextButton->isVisible()) {
        _goodsInBowl = 0;
        _nextArmed = true;
        hideNextButton();
    }
}

// ---- Fish on the tray

void P009::updateFishTrayIn() {
    // After 1.1 s the decorations move from the sorted layer into "goodsRT". The child list is
    // copied first because each move changes it.
    runAction(engine::Sequence::create(engine::DelayTime::create(1.1f), engine::CallFunc::create([this] {
                                           engine::Node* layer = _bowl->getSubNode("goodsZorderLayer");
                                           engine::Node* goods = _bowl->getSubNode("goodsRT");
                                           if (!layer || !goods) return;
                                           std::vector<engine::Node*> children(layer->getChildren().begin(),
                                                                               layer->getChildren().end());
                                           for (engine::Node* child : children) {
                                               // "goodsRT" may itself be among the children and
                                               // cannot become its own parent.
                                               if (child == goods) continue;
                                               child->stopActionByTag(110);
                                               moveKeepingPlace(child, goods);
                                           }
                                       }),
                                       nullptr));
    engine::Node* tray = _bowl->getSubNode("fish");
    if (tray) tray->setVisible(true);
    // The goods tray needs 0.7 s to slide out and the fish tray follows after 0.9 s, which leaves
    // 0.2 s between the two.
    runAction(engine::Sequence::create(
        engine::CallFunc::create([this] { _boardOut(_bowl->getSubNode("goods"), nullptr); }),
        engine::DelayTime::create(0.9f), engine::CallFunc::create([this, tray] {
            _boardIn(tray);
            Common::sound.play("Common:move");
        }),
        nullptr));
    for (int i = 1; i <= 6 && tray; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "fishAnim_%02d", i);
        auto* fish = dynamic_cast<RZSkeletonAnimation*>(_bowl->getSubNodeIn(tray, name));
        if (!fish) continue;
        fish->noClickMoveEffect();
        fish->setOnTouchAble([this, fish](engine::Node*, RZTouchEvent* event) {
            // The touch is accepted in any step, but the fish is picked up only while fishing.
            if (_step == kFishing) {
                Common::sound.play("Common:touch");
                _preTouch(fish, event);
            }
            return true;
        });
        fish->setOnWillMoveTo([](engine::Node*, RZTouchEvent*) { return true; });
        fish->setOnTouchEnded(
            [this, fish](engine::Node*, RZTouchEvent* e) { onTrayFishTouchEnded(fish, e); });
    }
    // Dropping an earlier timer first keeps a second entry into this step from running _fishact
    // twice per tick.
    unschedule("fishact");
    schedule([this](float dt) { _fishact(dt); }, 0.02f, "fishact");
    _step = kFishing;
}

// Differs from the decorations in two ways: the fall from above is tested first, and the hop asks
// for the whole fish to be inside the bowl, not just the finger. No step here enables the fish
// again after _preTouch turned its touches off.
void P009::onTrayFishTouchEnded(RZSkeletonAnimation* fish, RZTouchEvent* event) {
    if (_step != kFishing) return;
    const Vec2 t = event->touch->getLocation();
    const engine::Rect rangeUp = _getWorldBoundingBox(_bowl->getSubNode("range_up"));
    // Started beside the fall or hop, this puts the fish in its own layer after 0.5 s, when it
    // reaches the water.
    auto intoLayer = [this, fish] {
        auto* later =
            engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([this, fish] {
                                         moveKeepingPlace(fish, _bowl->getSubNode("fishZorderLayer"));
                                     }),
                                     nullptr);
        fish->runAction(later);
    };
    auto arrive = [this, fish] { return engine::CallFunc::create([this, fish] { onFishArrived(fish); }); };
    if (rangeUp.containsPoint(t) && insideBowlBand(t)) {
        Common::sound.play("P009:020");
        const Vec2 s = worldOf(fish);
        moveKeepingPlace(fish, _bowl);
        fish->runAction(engine::Sequence::create(
            engine::EaseIn::create(engine::MoveTo::create(0.5f, _bowl->convertToNodeSpace(Vec2(s.x, 500.f))),
                                   1.f),
            engine::CallFunc::create([this, s] { _doSplash(Vec2(s.x, 500.f)); }),
            engine::MoveTo::create(2.f, _bowl->convertToNodeSpace(Vec2(s.x, 450.f))), arrive(), nullptr));
        intoLayer();
    } else if (_iscompletelyInsideFishBolw(fish)) {
        Common::sound.play("P009:020");
        const Vec2 s = worldOf(fish);
        moveKeepingPlace(fish, _bowl);
        fish->setLocalZOrder(9999);
        // The top of the hop lies 50 above the lower edge of "range_up". With that edge at 600 and
        // the fish at 400, the height is 250.
        const float height = rangeUp.getMinY() - s.y + 50.f;
        ParabolaMove* hop = ParabolaMove::create(0.5f, _bowl->convertToNodeSpace(s),
                                                 _bowl->convertToNodeSpace(Vec2(s.x + 5.f, 500.f)), height);
        fish->runAction(engine::Sequence::create(
            hop ? static_cast<engine::FiniteTimeAction*>(hop) : engine::DelayTime::create(0.5f),
            engine::CallFunc::create([this, s] { _doSplash(Vec2(s.x + 5.f, 500.f)); }),
            engine::MoveTo::create(0.5f, _bowl->convertToNodeSpace(Vec2(s.x, 450.f))), arrive(), nullptr));
        intoLayer();
    } else {
        Common::sound.play("Common:return");
        _postTouch(fish);
    }
}

// Settles the fish in "fishRT" before _createOneFish is called on it. The first arrival after
// arming shows the next button; the step is tested because a fish may still be sinking when
// fishing ends.
void P009::onFishArrived(RZSkeletonAnimation* fish) {
    engine::Node* layer = _bowl->getSubNode("fishZorderLayer");
    engine::Node* fishLayer = layer ? _bowl->getSubNodeIn(layer, "fishRT") : nullptr;
    moveKeepingPlace(fish, fishLayer);
    _createOneFish(fish);
    if (_step == kFishing && _nextArmed && _nextButton && !_nextButton->isVisible()) {
        _nextArmed = false;
        showNextButton();
    }
}

void P009::updateFishing() {
    // The sixth fish ends the step. Arming the button again here lets the following step show it
    // anew.
    if (_fishCount <= 5) return;
    _step = kFeedIn;
    if (_nextButton && _nextButton->isVisible()) hideNextButton();
    playTone();
    _nextArmed = true;
}
