// Step 4: the mended machine in use. Cups from the shelf into the three slots, straws into made
// cups, and the drinks handed to the hero's hand, which takes them away.
#include <algorithm>
#include <cstdio>

#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p007/P007.h"
#include "games/p007/SmoothieRules.h"
#include "skeleton/Animation.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
std::string numbered(const char* format, int n) {
    char text[48];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

Vec2 worldOf(const Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

// A missing event or touch is treated as the world origin, which is still converted and so need
// not be zero in the parent's space.
Vec2 touchInParent(const Node* node, const RZTouchEvent* event) {
    const Vec2 world = event && event->touch ? event->touch->getLocation() : Vec2::ZERO;
    return node->getParent() ? node->getParent()->convertToNodeSpace(world) : world;
}

const engine::Size kWhole(1.f, 1.f);
}  // namespace

// Sets up the shelves, slots and hand, and the state kept in user tags. A cup is 0 while loose, 1
// while landing and filling, 2 when made. A slot is 0 when free, 1 when taken, 2 once its drink
// has a straw. A straw turns from 0 to 1 when used. User data links a dragged cup or straw to the
// preview it is over, and a slot to its cup.
void P007::initCups() {
    _cupLayer = _sceneLayout->getSubLayer("cupLayer");
    if (_cupLayer) {
        // Saved before the layer is moved away, because nextStep slides it back to this position.
        // The straw layer below follows the same order.
        _cupLayer->saveCurrentProperties();
        // The shelf waits 100 units left of the visible edge: with a visible origin of 40 it
        // stands at -60.
        _cupLayer->setPositionX(_visibleOrigin.x - 100.f);
        if (auto* cup = dynamic_cast<RZSkeletonAnimation*>(_sceneLayout->getSubNodeIn(_cupLayer, "cup"))) {
            cup->setClickAble(true);
            cup->noClickMoveEffect();
            cup->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onCupTouchAble(n, e); });
            cup->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onCupWillMoveTo(n, e); });
            cup->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onCupTouchEnded(n, e); });
            // The tag holds the number of the cup's look and the user tag its state; the two are
            // independent.
            cup->setTag(1);
            cup->setUserTag(0);
            cup->setUserData(nullptr);
            resetStrawPreviews(cup);
        }
    }
    _strawLayer = _sceneLayout->getSubLayer("sukerLayer");
    if (_strawLayer) {
        _strawLayer->saveCurrentProperties();
        _strawLayer->setPositionX(_visibleSize.width + _visibleOrigin.x + 100.f);
        for (Node* child : _strawLayer->getChildren()) {
            // The layer also holds the markers suker_01 to suker_04, which give places for straws
            // and are not to be dragged, so the exact name is compared.
            if (child->getName() != "suker") continue;
            if (auto* straw = dynamic_cast<RZSprite*>(child)) {
                straw->setClickAble(true);
                straw->noClickMoveEffect();
                straw->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onSukerTouchAble(n, e); });
                straw->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onSukerWillMoveTo(n, e); });
                straw->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onSukerTouchEnded(n, e); });
                straw->setTag(1);
                straw->setUserTag(0);
                straw->setUserData(nullptr);
            }
        }
        for (int n = 1; n <= 4; ++n)
            if (Node* place = _sceneLayout->getSubNodeIn(_strawLayer, numbered("suker_%02d", n))) {
                place->setTag(n - 1);
                place->setVisible(false);
            }
    }
    _cupPosition = _sceneLayout->getSubLayer("cupPosition");
    // Saves the z order that is restored after a made cup has been dragged with this layer raised
    // to 300.
    if (_cupPosition) _cupPosition->saveCurrentProperties();
    for (int i = 1; i <= 3; ++i) {
        RZLayer* slot = _sceneLayout->getSubLayer(numbered("cupPosition_%d", i));
        if (!slot) continue;
        // The tag, not the index in _slots, identifies the slot. A missing slot is left out of the
        // list, so the two could differ, and startMaking finds the button, cap and particle by
        // tag.
        slot->setTag(i - 1);
        slot->setUserTag(0);
        slot->setUserData(nullptr);
        slot->saveCurrentProperties();
        _slots.push_back(slot);
        for (const char* name : {"cup", "cupflower"})
            if (Node* preview = slot->getChildByName(name)) {
                // An opacity of 80 out of 255 is a little under a third, which makes the preview a
                // faint ghost of the cup that would land there.
                preview->setOpacity(80);
                preview->setVisible(false);
            }
        if (Node* straws = slot->getChildByName("suker"))
            for (int n = 1; n <= 4; ++n)
                if (Node* place = straws->getChildByName(numbered("suker_%02d", n))) {
                    place->setTag(n - 1);
                    place->setOpacity(80);
                    place->setVisible(false);
                }
    }
    _fingerHint = _sceneLayout->getSubSkeleton("fingerhint");
    if (_fingerHint) {
        _fingerHint->setLocalZOrder(500);
        // showFingerTip puts the finger back to this position at the end of each round.
        _fingerHint->saveCurrentPosition();
        _fingerHint->setVisible(false);
    }
    _hand = _sceneLayout->getSubSprite("vimsyHand");
    if (_hand) {
        _hand->setPositionX(_hand->getPositionX() - _visibleOrigin.x);
        _hand->saveCurrentPosition();
        // The enabled flag also tells where the hand is: it is set when the hand has fully arrived
        // and cleared as soon as it starts to leave.
        _hand->setEnabled(false, true);
        _hand->setLocalZOrder(300);
    }
}

// Makes the straw places of a cup faint and hidden again. A cloned cup needs this because its
// source may have had a place showing, and a place that received a straw has been faded in to full
// opacity.
void P007::resetStrawPreviews(RZSkeletonAnimation* cup) {
    Node* straws = cup->getChildByName("suker");
    for (int n = 1; straws && n <= 4; ++n)
        if (Node* place = straws->getChildByName(numbered("suker_%02d", n))) {
            place->setTag(n - 1);
            place->setOpacity(80);
            place->setVisible(false);
        }
}

// ---- Looks

void P007::loadSkeletonSkin(RZSkeletonAnimation* cup, int n) {
    // With n of -1 the cup moves on to the look after its current tag and remembers it. Other
    // values load that look and leave the tag alone, which is how a preview borrows the look of a
    // dragged cup.
    if (!cup) return;
    if (n == -1) {
        n = SmoothieRules::nextCupLook(cup->getTag());
        cup->setTag(n);
    }
    if (const char* skin = SmoothieRules::cupSkin(n)) {
        cup->setSkin(skin);
        // In Spine a skin change can leave the slots with their old attachments; going back to the
        // setup pose makes them take those of the new skin.
        cup->setSlotsToSetupPose();
    }
}

void P007::loadSpriteTexture(RZSprite* sprite, int n) {
    if (!sprite) return;
    int number = n;
    // An empty result means no picture to load, and neither texture nor tag is changed. With n of
    // -1 the tag then takes number as it stands after this call; otherwise it stays as it was.
    const std::string file = SmoothieRules::numberedPicture(sprite->getSpriteFileName(), n, number);
    if (file.empty()) return;
    if (n == -1) sprite->setTag(number);
    sprite->loadSpriteTexture(file, false, true);
}

// ---- Cups

RZLayer* P007::slotOf(RZSkeletonAnimation* cup) const {
    // Compares pointers without reading the cup. The result is null for a cup not yet released
    // over a slot and for one whose slot has been freed.
    for (RZLayer* slot : _slots)
        if (slot->getUserData() == cup) return slot;
    return nullptr;
}

// Decides whether a drag may begin and prepares it. A loose cup leaves a fresh one on the shelf, a
// made cup is lifted out of its slot, and a cup in state 1 is refused because it is still landing
// or filling.
bool P007::onCupTouchAble(Node* node, RZTouchEvent* event) {
    auto* cup = dynamic_cast<RZSkeletonAnimation*>(node);
    if (_step != kDrinks || !cup || !RZUtils::canClick("cup", 500)) return false;
    const int state = static_cast<int>(cup->getUserTag());
    if (state == 0) {
        Common::sound.play("Common:touch");
        // The copy is made before the cup moves, so it takes over the cup's place on the shelf and
        // the supply does not run out.
        RZBase* copy = cup->cloneToNode(_cupLayer, cup->getLocalZOrder(), true, true);
        if (auto* fresh = copy ? dynamic_cast<RZSkeletonAnimation*>(copy->nodeInstance()) : nullptr) {
            fresh->setTag(cup->getTag());
            fresh->setScaleX(cup->getScaleX());
            fresh->setScaleY(cup->getScaleY());
            fresh->saveCurrentScale();
            fresh->setUserTag(0);
            fresh->setUserData(nullptr);
            // The copy starts with the tag of the cup just taken, and -1 moves it on to the next
            // look. The flower is then loaded from the new tag, so cup and flower match.
            loadSkeletonSkin(fresh, -1);
            resetStrawPreviews(fresh);
            if (auto* flower = dynamic_cast<RZSprite*>(fresh->getChildByName("cupflower"))) {
                loadSpriteTexture(flower, fresh->getTag());
                flower->setVisible(true);
                flower->setLocalZOrder(10);
            }
            Interaction::show(fresh, TQAniTypeShowPop, 0.f, 1.f, 0.3f, nullptr, nullptr);
        }
        cup->setLocalZOrder(200);
        // The cup is held 80 units below the finger: a touch at (300, 400) in the parent's space
        // puts it at (300, 320).
        Interaction::move(cup, TQAniTypeMoveLinear, touchInParent(cup, event) - Vec2(0.f, 80.f), 0.f, 0.f,
                          Vec2::ZERO, 1.f, nullptr, nullptr);
        if (_cupLayer) _cupLayer->setLocalZOrder(201);
        return true;
    }
    if (state == 2) {
        Common::sound.play("Common:touch");
        // Ends the pulse that madeDone started, so it does not go on while the cup is dragged.
        Interaction::stopTip(cup);
        Interaction::move(cup, TQAniTypeMoveLinear, touchInParent(cup, event) - Vec2(0.f, 80.f), 0.f, 0.f,
                          Vec2::ZERO, 1.f, nullptr, nullptr);
        // The cup is now a child of its slot, and z order counts among siblings, so the slot and
        // the layer of slots are both raised to bring the cup to the front.
        if (RZLayer* slot = slotOf(cup)) slot->setLocalZOrder(300);
        if (_cupPosition) _cupPosition->setLocalZOrder(300);
        return true;
    }
    return false;
}

// Shows a ghost in the slot the loose cup is over. The old ghost is cleared on each move before
// the search, so at most one belongs to this cup; if it overlaps two free slots, the earlier one
// in _slots wins. A made cup moves without any of this.
bool P007::onCupWillMoveTo(Node* node, RZTouchEvent*) {
    auto* cup = dynamic_cast<RZSkeletonAnimation*>(node);
    if (!cup || static_cast<int>(cup->getUserTag()) != 0) return true;
    if (auto* shown = static_cast<Node*>(cup->getUserData())) {
        shown->setVisible(false);
        if (shown->getParent())
            if (Node* flower = shown->getParent()->getChildByName("cupflower")) flower->setVisible(false);
        cup->setUserData(nullptr);
    }
    for (RZLayer* slot : _slots) {
        if (static_cast<int>(slot->getUserTag()) != 0) continue;
        auto* preview = dynamic_cast<RZSkeletonAnimation*>(slot->getChildByName("cup"));
        if (!preview || !GameUtils::isNodeIntersectOtherNode(cup, preview, kWhole, kWhole)) continue;
        loadSkeletonSkin(preview, cup->getTag());
        preview->setVisible(true);
        if (auto* flower = dynamic_cast<RZSprite*>(slot->getChildByName("cupflower"))) {
            loadSpriteTexture(flower, cup->getTag());
            flower->setVisible(true);
        }
        // This link is what onCupTouchEnded reads: if it is set at release, the cup lands here,
        // and if it is null the cup falls.
        cup->setUserData(preview);
        break;
    }
    return true;
}

// Settles a released cup. A loose one goes into the slot of its preview or falls, and a made one
// goes to the hand or is dropped.
void P007::onCupTouchEnded(Node* node, RZTouchEvent*) {
    auto* cup = dynamic_cast<RZSkeletonAnimation*>(node);
    if (!cup) return;
    const int state = static_cast<int>(cup->getUserTag());
    if (state == 0) {
        if (_cupLayer) _cupLayer->setLocalZOrder(200);
        auto* preview = static_cast<Node*>(cup->getUserData());
        // No slot was under the cup, so it is disabled, falls 800 units and removes itself. No
        // slot state has to be undone, and its replacement is already on the shelf.
        if (!preview) {
            Common::sound.play("P009:020");
            cup->setEnabled(false, true);
            cup->runAction(Sequence::create(engine::MoveBy::create(0.3f, Vec2(0.f, -800.f)),
                                            engine::RemoveSelf::create(), nullptr));
            return;
        }
        hideFingerTip();
        Common::sound.play("P007:009");
        // State 1 refuses a new touch from this moment until madeDone sets 2.
        cup->setUserTag(1);
        preview->setVisible(false);
        auto* slot = dynamic_cast<RZLayer*>(preview->getParent());
        if (slot)
            if (Node* flower = slot->getChildByName("cupflower")) flower->setVisible(false);
        cup->setUserData(nullptr);
        if (!slot) return;
        // The slot is taken at once and not when the cup arrives 0.3 seconds later, so another cup
        // dragged meanwhile finds no preview here.
        slot->setUserTag(1);
        slot->setUserData(cup);
        // The cup is still a child of the shelf layer, so the position of the preview is converted
        // into that parent's space for the move.
        const Vec2 target =
            cup->getParent() ? cup->getParent()->convertToNodeSpace(worldOf(preview)) : worldOf(preview);
        const int previewZ = preview->getLocalZOrder();
        cup->runAction(Sequence::create(engine::MoveTo::create(0.3f, target),
                                        CallFunc::create([this, cup, slot, previewZ] {
                                            // startMaking puts the cup into the slot, so the z
                                            // order and the saved properties are set afterwards,
                                            // when they refer to the slot's space.
                                            startMaking(cup, slot);
                                            cup->setLocalZOrder(previewZ);
                                            cup->saveCurrentProperties();
                                        }),
                                        nullptr));
        return;
    }
    if (state != 2) return;
    // Stops a second grab while the cup shakes, falls or moves into the hand.
    cup->setEnabled(false, true);
    RZLayer* slot = slotOf(cup);
    // eraseMakeDoneCup gives up the reference taken in madeDone, so the cup is held here until the
    // end of the method. The slot is looked up beforehand because claimCupCallBack clears the link
    // to it.
    cup->retain();
    eraseMakeDoneCup(cup);
    Node* con = cup->getChildByName("con");
    // A hand still sliding in takes nothing: the cup is dropped as anywhere else.
    const bool handReady = _hand && _hand->isEnabled() && !_hand->getActionByTag(kHandComingTag);
    if (handReady && con && GameUtils::isNodeInsideOtherNode(_hand, con, kWhole)) {
        claimCupCallBack(cup, nullptr);
        // As a child of the hand the cup leaves with it, and drink finds it among the hand's
        // children.
        GameUtils::layerChange(cup, _hand, 0.f);
        // The target is in the hand's own space, measured from its anchor: an anchor at (100, 80)
        // gives (115, 20). The hand starts to leave once this move is over.
        const Vec2 at = _hand->getAnchorPointInPoints() + Vec2(15.f, -60.f);
        cup->runAction(Sequence::create(engine::MoveTo::create(0.3f, at),
                                        CallFunc::create([this] { hideP007Vimsy(); }), nullptr));
    } else {
        dropMadeCup(cup, slot);
    }
    cup->release();
}

// Shakes the cup, lets it fall and then removes it. The slot may be null and is freed at the end
// of the fall, so no new cup can land while this one is still in it.
void P007::dropMadeCup(RZSkeletonAnimation* cup, RZLayer* slot) {
    Interaction::tip(
        cup, TQAniTypeTipShake, 0.f, 0, false, 5.f, 0.5f, nullptr, CallFunc::create([this, cup, slot] {
            Common::sound.play("P009:020");
            cup->runAction(Sequence::create(engine::MoveBy::create(0.3f, Vec2(0.f, -800.f)),
                                            CallFunc::create([this, cup, slot] {
                                                if (slot && slot->getUserData() == cup) freeSlot(slot);
                                                if (_cupPosition) _cupPosition->restoreSavedZOrder();
                                                // The cup was taken off _madeCups before this method
                                                // was called, so an empty list means no other drink
                                                // is waiting and the hand can go.
                                                if (_hand && _hand->isEnabled() && _madeCups.empty())
                                                    hideP007Vimsy();
                                            }),
                                            engine::RemoveSelf::create(), nullptr));
        }));
}

// The state, the link to the cup and the raised z order are reset together. With the user tag back
// at 0, onCupWillMoveTo offers the slot again.
void P007::freeSlot(RZLayer* slot) {
    slot->setUserTag(0);
    slot->setUserData(nullptr);
    slot->restoreSavedZOrder();
}

// Fills the cup at the machine. Slot tags count from 0 and names from 1: tag 0 uses seitch_01,
// anMake1 and the first cap and particle.
void P007::startMaking(RZSkeletonAnimation* cup, RZLayer* slot) {
    const int s = slot->getTag();
    GameUtils::layerChange(cup, slot, 0.f);
    // The button is moved up by 3 here and down by 3 in madeDone; the two must stay equal or it
    // would creep with each drink.
    if (Node* button = node(numbered("seitch_%02d", s + 1)))
        button->runAction(engine::MoveBy::create(0.1f, Vec2(0.f, 3.f)));
    cup->playAnimation(numbered("anMake%d", s + 1), false);
    if (s >= 0 && s < static_cast<int>(_caps.size())) {
        RZSkeletonAnimation* cap = _caps[static_cast<size_t>(s)];
        // The making animation plays once, with the idle one queued behind it as a loop.
        cap->playAnimation("aniMaking", false);
        cap->addAnimation("aniIdle", true);
    }
    engine::ParticleSystemQuad* particle = s >= 0 && s < static_cast<int>(_makingParticles.size())
                                               ? _makingParticles[static_cast<size_t>(s)]
                                               : nullptr;
    if (particle) {
        particle->setVisible(true);
        particle->resetSystem();
    }
    Common::sound.play("P007:008");
    // The particle stops after 0.5 seconds and the drink is ready after 1.1. These times are fixed
    // and do not follow the length of the making animation.
    cup->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([particle] {
                                        if (particle) particle->stopSystem();
                                    }),
                                    DelayTime::create(0.6f),
                                    CallFunc::create([this, cup, slot] { madeDone(cup, slot); }), nullptr));
}

// Makes the filled cup available: state 2 lets it be dragged and lets a straw be put in.
void P007::madeDone(RZSkeletonAnimation* cup, RZLayer* slot) {
    if (Node* button = node(numbered("seitch_%02d", slot->getTag() + 1)))
        button->runAction(engine::MoveBy::create(0.1f, Vec2(0.f, -3.f)));
    // This reference belongs to the entry in _madeCups and is given back by eraseMakeDoneCup or by
    // the destructor.
    cup->retain();
    _madeCups.push_back(cup);
    cup->setUserTag(2);
    Interaction::tip(cup, TQAniTypeTipPulse, 0.f, 0, true, 5.f, 1.f, nullptr, nullptr);
    // Has to come after the cup is added, since the hand does not appear while _madeCups is empty.
    showP007Vimsy();
    playParticle(cup, "itemdone", Vec2::ZERO);
}

// Runs when the hand takes a drink. The slot is found through its link to the cup, so this must
// happen while that link is still set. The next button is offered from the first drink on.
void P007::claimCupCallBack(RZSkeletonAnimation* cup, void*) {
    if (RZLayer* slot = slotOf(cup)) freeSlot(slot);
    if (_cupPosition) _cupPosition->restoreSavedZOrder();
    showNextButton();
}

// Releases the cup only if it was listed, so a repeated call does no harm. A caller that goes on
// using the cup needs its own reference.
void P007::eraseMakeDoneCup(RZSkeletonAnimation* cup) {
    auto it = std::find(_madeCups.begin(), _madeCups.end(), cup);
    if (it == _madeCups.end()) return;
    _madeCups.erase(it);
    cup->release();
}

// ---- Straws

bool P007::onSukerTouchAble(Node* node, RZTouchEvent* event) {
    auto* straw = dynamic_cast<RZSprite*>(node);
    if (_step != kDrinks || !straw || !RZUtils::canClick("suker", 500) ||
        static_cast<int>(straw->getUserTag()) != 0)
        return false;
    RZBase* copy =
        _strawLayer ? straw->cloneToNode(_strawLayer, straw->getLocalZOrder(), true, true) : nullptr;
    if (auto* fresh = copy ? dynamic_cast<RZSprite*>(copy->nodeInstance()) : nullptr) {
        fresh->setUserTag(0);
        fresh->setUserData(nullptr);
        // With -1 the copy gets the next picture and its number as tag. That tag names its place
        // in the tray: tag 3 puts it at suker_03, and if there is no such place it stays where it
        // was cloned.
        loadSpriteTexture(fresh, -1);
        if (Node* place = _sceneLayout->getSubNodeIn(_strawLayer, numbered("suker_%02d", fresh->getTag()))) {
            fresh->setPosition(place->getPosition());
            fresh->setLocalZOrder(place->getLocalZOrder());
        }
        fresh->saveCurrentProperties();
        fresh->setOpacity(0);
        Interaction::show(fresh, TQAniTypeShowPop, 0.f, 1.f, 0.3f, nullptr, nullptr);
    }
    straw->setLocalZOrder(200);
    if (_strawLayer) _strawLayer->setLocalZOrder(201);
    Interaction::move(straw, TQAniTypeMoveLinear, touchInParent(straw, event), 0.f, 0.f, Vec2::ZERO, 1.f,
                      nullptr, nullptr);
    Common::sound.play("Common:touch");
    return true;
}

// Shows where the straw would go. The preview is a child of the cup itself, and the straw's tag
// picks it, so the place in the cup matches the straw's picture.
bool P007::onSukerWillMoveTo(Node* node, RZTouchEvent*) {
    auto* straw = dynamic_cast<RZSprite*>(node);
    if (!straw) return true;
    if (auto* shown = static_cast<Node*>(straw->getUserData())) {
        shown->setVisible(false);
        straw->setUserData(nullptr);
    }
    for (RZLayer* slot : _slots) {
        auto* cup = static_cast<RZSkeletonAnimation*>(slot->getUserData());
        // Slot state 1 also covers a cup that is still filling, so the cup must be in state 2 as
        // well. Slot state 2 means the drink already has a straw.
        if (static_cast<int>(slot->getUserTag()) != 1 || !cup || static_cast<int>(cup->getUserTag()) != 2)
            continue;
        Node* straws = cup->getChildByName("suker");
        Node* preview = straws ? straws->getChildByName(numbered("suker_%02d", straw->getTag())) : nullptr;
        if (!preview || !GameUtils::isNodeIntersectOtherNode(straw, preview, kWhole, kWhole)) continue;
        preview->setOpacity(80);
        preview->setVisible(true);
        straw->setUserData(preview);
        break;
    }
    return true;
}

// A straw released away from a drink falls and is removed. Otherwise the preview inside the cup
// becomes the lasting straw and the dragged sprite disappears.
void P007::onSukerTouchEnded(Node* node, RZTouchEvent*) {
    auto* straw = dynamic_cast<RZSprite*>(node);
    if (!straw) return;
    if (_strawLayer) _strawLayer->setLocalZOrder(200);
    auto* preview = static_cast<Node*>(straw->getUserData());
    straw->setUserData(nullptr);
    if (!preview) {
        Common::sound.play("P009:020");
        straw->setEnabled(false, true);
        straw->runAction(Sequence::create(engine::MoveBy::create(0.3f, Vec2(0.f, -800.f)),
                                          engine::RemoveSelf::create(), nullptr));
        return;
    }
    Common::sound.play("P007:010");
    straw->setUserTag(1);
    Node* straws = preview->getParent();
    auto* cup = straws ? dynamic_cast<RZSkeletonAnimation*>(straws->getParent()) : nullptr;
    // Marks the slot so that onSukerWillMoveTo passes over it for further straws; freeSlot sets it
    // back to 0 when the cup leaves.
    if (RZLayer* slot = cup ? slotOf(cup) : nullptr) slot->setUserTag(2);
    // The cup cannot be picked up during the 0.1 seconds in which its straw fades in, and the
    // callback enables it again.
    if (cup) cup->setEnabled(false, true);
    preview->runAction(Sequence::create(engine::FadeIn::create(0.1f), CallFunc::create([cup] {
                                            if (cup) cup->setEnabled(true, true);
                                        }),
                                        nullptr));
    straw->setEnabled(false, true);
    straw->runAction(Sequence::create(engine::FadeOut::create(0.1f), engine::RemoveSelf::create(), nullptr));
}

// ---- The hero's hand

void P007::showP007Vimsy() {
    if (!_hand || _madeCups.empty() || _hand->isEnabled() || _hand->getActionByTag(kHandComingTag)) return;
    Common::sound.play("Common:move");
    auto* coming =
        Sequence::create(engine::EaseCubicOut::create(engine::MoveBy::create(0.5f, Vec2(-300.f, 0.f))),
                         RZActionSetEnabled::create(true, true), nullptr);
    coming->setTag(kHandComingTag);
    _hand->runAction(coming);
}

// Sends a hand that has arrived back by the same 300 units. It is disabled first, so a cup
// released over it on its way out is dropped and not handed over.
void P007::hideP007Vimsy() {
    if (!_hand || !_hand->isEnabled() || _hand->getActionByTag(kHandGoingTag)) return;
    Common::sound.play("Common:move");
    _hand->setEnabled(false, true);
    auto* going =
        Sequence::create(engine::EaseCubicOut::create(engine::MoveBy::create(0.5f, Vec2(300.f, 0.f))),
                         CallFunc::create([this] { drink(); }), nullptr);
    going->setTag(kHandGoingTag);
    _hand->runAction(going);
}

// Runs once the hand is out of the way. It may hold no cup, as after a dropped drink, and then no
// sound is played.
void P007::drink() {
    std::vector<Node*> cups;
    // The cups are collected first because removing a child while walking through getChildren
    // would change the list being walked.
    for (Node* child : _hand->getChildren())
        if (dynamic_cast<RZSkeletonAnimation*>(child)) cups.push_back(child);
    if (!cups.empty()) {
        Common::sound.play("P007:011");
        const std::string voice = numbered("Vimsy:yummy%02d", RZUtils::randomInt(3) + 1);
        // The name is captured by value, since the lambda runs 1.8 seconds after this block has
        // ended.
        runActionDelay(1.8f, [voice] { Common::sound.play(voice); });
    }
    for (Node* cup : cups) cup->removeFromParent();
    // Brings the hand back if other made cups are still waiting; with none it stays away until the
    // next madeDone.
    showP007Vimsy();
}

// ---- Finger hint

void P007::showFingerTip() {
    if (!_fingerHint) return;
    RZSkeletonAnimation* finger = _fingerHint;
    spAnimation* act = finger->getAnimation("aniAct");
    // If the skeleton has no such animation, one second stands in for its length.
    const float length = act ? act->duration : 1.f;
    finger->stopAllActions();
    // The fade out of zero length makes the finger transparent before Show, so it does not flash
    // up. Place returns it to the saved position, without which each round would begin 230 units
    // further right.
    finger->runAction(engine::RepeatForever::create(Sequence::create(
        engine::FadeOut::create(0.f), engine::Show::create(), engine::FadeIn::create(0.2f),
        CallFunc::create([finger] { finger->playAnimation("aniAct", false); }), DelayTime::create(length),
        engine::MoveBy::create(0.5f, Vec2(230.f, 0.f)), engine::FadeOut::create(0.2f), engine::Hide::create(),
        engine::Place::create(finger->getSavedPosition()),
        CallFunc::create([finger] { finger->setToSetupPose(); }), DelayTime::create(6.f), nullptr)));
}

// Stopping the actions ends the loop, but the skeleton's animation runs separately and has to be
// stopped as well. Called when the first cup finds a slot, and harmlessly again for later ones.
void P007::hideFingerTip() {
    if (!_fingerHint) return;
    _fingerHint->stopAllActions();
    _fingerHint->stopAllAnimation();
    _fingerHint->setVisible(false);
}
