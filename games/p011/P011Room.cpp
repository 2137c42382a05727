// The room: the opening with the six clothes and the basket, the two bubbles, and the room's
// mended looks after each half.
#include "core/bubble/TipArrowSprite.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "engine/sprites/RenderTexture.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p011/P011.h"
#include "games/p011/P011Names.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// Runs the room scene: scattered clothes are dragged into a basket, the basket sinks away, and two
// bubbles then invite a tap on the cupboard or the wall. initCupboard finds the nodes and
// registers the handlers, but leaves the clothes disabled until the animations in basketRises have
// ended. A garment dropped in the basket is counted when its picture lands, and completeClothes
// acts on the sixth. The drag handlers and the hints share _floorClothes, which holds the garments
// that are neither held nor packed. The last two methods swap worn nodes of the room for mended
// ones.
constexpr int kFloorZ = 99999;
// One above kFloorZ, so the garment in hand draws over those still lying about.
constexpr int kHeldZ = 100000;
}  // namespace

// Six nodes must be found before anything is hooked up. The clothes, their arrows and the
// wallpaper strips are optional one by one and are skipped when absent.
void P011::initCupboard() {
    _cupboard = _sceneLayout->getSubSprite("cupboard");
    _wallTouchLayer = _sceneLayout->getSubLayer("wallpaper_touchlayer");
    _bubbleCupboard = _sceneLayout->getSubSkeleton("bubble01");
    _bubbleWall = _sceneLayout->getSubSkeleton("bubble02");
    _basket = _sceneLayout->getSubLayer("basket");
    Node* clothe = _sceneLayout->getSubNode("clothe");
    if (!_cupboard || !_wallTouchLayer || !_bubbleCupboard || !_bubbleWall || !_basket || !clothe) {
        // A null _basket marks a setup that stopped here, even if the basket itself was found.
        // basketRises uses _basket directly, so it needs a setup that ran to its end.
        _basket = nullptr;
        return;
    }
    _cupboard->noClickMoveEffect();
    // The cupboard and the wall take no clicks until the bubbles have finished appearing, at the
    // end of completeClothes.
    _cupboard->setClickAble(false);
    _cupboard->setOnClick([this](Node*, RZTouchEvent*) { onCupboardClick(); });
    _wallTouchLayer->noClickMoveEffect();
    _wallTouchLayer->setClickAble(false);
    _wallTouchLayer->setOnClick([this](Node*, RZTouchEvent*) { onWallpaperClick(); });
    // A child taps the bubble that asks for the repair as readily as the thing under it: each bubble
    // opens its half as its chest or wall does (the same guards apply).
    _bubbleCupboard->noClickMoveEffect();
    _bubbleCupboard->setOnClick([this](Node*, RZTouchEvent*) { onCupboardClick(); });
    _bubbleWall->noClickMoveEffect();
    _bubbleWall->setOnClick([this](Node*, RZTouchEvent*) { onWallpaperClick(); });
    _bubbleCupboard->setVisible(false);
    _bubbleWall->setVisible(false);

    // Saved before the basket is moved down, so the saved position is its place in the layout.
    // basketRises moves to it; with these two lines swapped the basket would "rise" to -400.
    _basket->saveCurrentProperties();
    _basket->setPositionY(-400.f);
    if (auto* arrow = dynamic_cast<RZSprite*>(_sceneLayout->getSubNodeIn(_basket, "arrow"))) {
        _basketArrow = TipArrowSprite::create(arrow);
        if (_basketArrow) _basket->addChild(_basketArrow);
    }
    // Puts the clothes one step above the basket, so a garment dragged over it is not hidden
    // behind it.
    clothe->setLocalZOrder(_basket->getLocalZOrder() + 1);
    for (int i = 1; i <= 6; ++i) {
        auto* item = dynamic_cast<RZLayer*>(_sceneLayout->getSubNodeIn(clothe, numbered("clothe_%02d", i)));
        if (!item) continue;
        // The tag counts from 0 while node names count from 1: clothe_03 gets tag 2, and
        // onClothesTouchEnded adds the 1 back to find picture 03 and point_03.
        item->setTag(i - 1);
        // This saved place and scale are what a garment returns to when it is dropped outside the
        // basket.
        item->saveCurrentProperties();
        item->setEnabled(false, true);
        item->noClickMoveEffect();
        if (auto* arrow = dynamic_cast<RZSprite*>(_sceneLayout->getSubNodeIn(item, "arrow"))) {
            TipArrowSprite* tip = TipArrowSprite::create(arrow);
            if (tip) item->addChild(tip);
            // addTipCloth casts this pointer straight back to TipArrowSprite, so nothing else may
            // be stored in the garment's user data. It may be null.
            item->setUserData(tip);
        }
        item->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onClothesTouchAble(n, e); });
        item->setOnWillMoveTo([](Node*, RZTouchEvent*) { return true; });
        item->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onClothesTouchEnded(n, e); });
        _clothes.push_back(item);
        // _clothes keeps the full set for enabling, while _floorClothes shrinks and grows as
        // garments are picked up, packed or dropped.
        _floorClothes.push_back(item);
    }
    Node* wallpaper = _sceneLayout->getSubNode("wallpaper");
    for (int i = 1; i <= 3; ++i) {
        if (Node* torn = _sceneLayout->getSubNodeIn(wallpaper, numbered("01_%02d", i)))
            torn->setVisible(false);
        if (Node* old = _sceneLayout->getSubNodeIn(wallpaper, numbered("02_%02d", i))) old->setVisible(true);
    }
}

// The steps are nested callbacks: the basket arrives, then pulses, and then the clothes become
// draggable. Enabling them sooner would let a garment be dropped while its target is still moving.
void P011::basketRises() {
    Interaction::move(_basket, TQAniTypeMoveSlow, _basket->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f,
                      nullptr, CallFunc::create([this] {
                          Interaction::tip(_basket, TQAniTypeTipPulse, 0.2f, 0, false, 5.f, 1.f, nullptr,
                                           CallFunc::create([this] {
                                               for (RZLayer* item : _clothes) item->setEnabled(true, true);
                                               addTipCloth();
                                           }));
                      }));
}

// Moves the hint to a random garment on the floor. The old hint is stopped before the empty test,
// so it also ends when nothing is left to point at.
void P011::addTipCloth() {
    stopTipCloth();
    if (_floorClothes.empty()) return;
    RZLayer* item =
        _floorClothes[static_cast<size_t>(RZUtils::randomInt(static_cast<int>(_floorClothes.size())))];
    _clothHint = static_cast<TipArrowSprite*>(item->getUserData());
    if (_clothHint) _clothHint->playTipAni(0, true, 3.f, 3.f, 1.f);
}

void P011::stopTipCloth() {
    if (_clothHint) _clothHint->stopTipAni();
    // Clearing the pointer makes a repeated stop harmless and keeps no link to a garment that has
    // since been packed.
    _clothHint = nullptr;
}

// Works on _floorClothes, so onClothesTouchAble calls it before taking the held garment out of
// that list.
void P011::setClothesLocal(int tag) {
    for (RZLayer* item : _floorClothes) item->setLocalZOrder(item->getTag() == tag ? kHeldZ : kFloorZ);
}

// Picks a garment up: it leaves the floor list, changes to its held look, grows a little and moves
// to the finger, while the hint passes from the clothes to the basket's arrow.
bool P011::onClothesTouchAble(Node* node, RZTouchEvent* event) {
    auto* item = dynamic_cast<RZLayer*>(node);
    if (!item) return false;
    // Disabled, it keeps this drag but no second finger takes it.
    item->setEnabled(false, true);
    if (_basketArrow) _basketArrow->playTipAni(0, true, 3.f, 5.f, 1.f);
    Common::sound.play("Common:touch");
    setClothesLocal(item->getTag());
    item->setLocalZOrder(kHeldZ);
    // Off the list, the held garment can't be chosen by addTipCloth. A missed drop puts it back; a
    // packed one stays out.
    for (auto it = _floorClothes.begin(); it != _floorClothes.end(); ++it)
        if (*it == item) {
            _floorClothes.erase(it);
            break;
        }
    stopTipCloth();
    if (Node* lying = item->getChildByName("01")) lying->setVisible(false);
    if (Node* held = item->getChildByName("02")) held->setVisible(true);
    // Scales from the saved size rather than the current one, so repeated pick-ups don't add up: a
    // saved 0.5 grows to 0.55 each time.
    item->runAction(
        engine::ScaleTo::create(0.2f, item->getSavedScaleX() * 1.1f, item->getSavedScaleY() * 1.1f));
    Interaction::move(item, TQAniTypeMoveQuick, event->point, 0.f, 0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
    return true;
}

// Ends a drag in one of two ways: over the basket's "layer" node the garment is squashed and
// replaced by its packed picture, elsewhere it goes home and becomes draggable again.
void P011::onClothesTouchEnded(Node* node, RZTouchEvent* event) {
    auto* item = dynamic_cast<RZLayer*>(node);
    if (!item) return;
    if (_basketArrow) _basketArrow->stopTipAni();
    Node* target = _sceneLayout->getSubNodeIn(_basket, "layer");
    const int tag = item->getTag();
    // The finger's position decides, not the garment's outline. A missing target node or touch
    // counts as a miss.
    if (target && event->touch &&
        GameUtils::isTouchInsideNode(event->touch, target, engine::Size(1.f, 1.f))) {
        // Ends the pick-up animation first, as its growing would work against the squash that
        // follows.
        item->stopAllActions();
        item->runAction(Sequence::create(
            engine::ScaleTo::create(0.1f, item->getSavedScaleX(), item->getSavedScaleY() * 0.6f),
            CallFunc::create([this, item, tag] {
                Node* mass = _sceneLayout->getSubNode("mass");
                Node* picture = _sceneLayout->getSubNodeIn(mass, numbered("%02d", tag + 1));
                Node* movePoint = _sceneLayout->getSubNodeIn(_basket, "move_point");
                Node* point = _sceneLayout->getSubNodeIn(_basket, numbered("point_%02d", tag + 1));
                Node* front = _sceneLayout->getSubNodeIn(_basket, "front");
                Common::sound.play("P011:002");
                item->setVisible(false);
                // Without the nodes for the flight the garment still counts as packed, so the game
                // can go on.
                if (!picture || !movePoint || !point || !front) {
                    ++_clothesCount;
                    completeClothes();
                    return;
                }
                const Vec2 world = item->getParent()->convertToWorldSpace(item->getPosition());
                // Taking the picture from its parent drops the parent's reference. The extra
                // retain keeps it alive until addChild has taken its own, and the release then
                // balances it.
                picture->retain();
                picture->removeFromParent();
                _sceneLayout->addChild(picture, _basket->getLocalZOrder() + 1);
                picture->release();
                picture->setPosition(_sceneLayout->convertToNodeSpace(world));
                picture->setVisible(true);
                Interaction::change(picture, TQAniTypeChangeBounce, 0.f, 1.f, nullptr);
                // The way point lies in the basket's coordinates but the picture flies as a child
                // of _sceneLayout, so the point is converted through world space.
                const Vec2 via = _sceneLayout->convertToNodeSpace(
                    movePoint->getParent()->convertToWorldSpace(movePoint->getPosition()));
                Interaction::move(
                    picture, TQAniTypeMoveMedium, via, 0.f, 0.5f, Vec2::ZERO, 1.f, nullptr,
                    CallFunc::create([this, picture, point, front, tag] {
                        Common::sound.play("P011:016");
                        // From here the picture belongs to the basket, which is why the last move
                        // can use the position of point without converting it.
                        GameUtils::layerChange(picture, _basket, 0.f);
                        // Puts the picture behind the basket's front, lower tags nearer to it: tag
                        // 0 is one step behind, tag 5 six steps.
                        picture->setLocalZOrder(front->getLocalZOrder() - tag - 1);
                        picture->runAction(Sequence::create(
                            engine::EaseIn::create(engine::MoveTo::create(0.3f, point->getPosition()), 1.f),
                            CallFunc::create([this, front] {
                                GameUtils::playParticle(front, "particles/correct01.plist", Vec2::ZERO, true);
                                addTipCloth();
                                // Counted after landing, so the closing scene can't start while
                                // the last picture is still in the air.
                                ++_clothesCount;
                                completeClothes();
                            }),
                            nullptr));
                    }));
            }),
            nullptr));
        return;
    }
    // Back on the list before the flight home ends, so the stacking and hint code see it as a
    // floor garment again.
    _floorClothes.push_back(item);
    item->runAction(engine::ScaleTo::create(0.2f, item->getSavedScaleX(), item->getSavedScaleY()));
    Common::sound.play("Common:return");
    Interaction::move(item, TQAniTypeMoveQuick, item->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                      CallFunc::create([this, item] {
                          item->setLocalZOrder(kFloorZ);
                          // Enabled on arrival, not sooner, so a garment can't be caught halfway
                          // while this callback is still due to reset its look.
                          item->setEnabled(true, true);
                          if (Node* lying = item->getChildByName("01")) lying->setVisible(true);
                          if (Node* held = item->getChildByName("02")) held->setVisible(false);
                          addTipCloth();
                      }));
}

// Runs after each packed garment and does nothing for counts 1 to 5. The sixth starts the chain: a
// pause, the basket sinking, another pause, then the bubbles.
void P011::completeClothes() {
    if (_clothesCount < 6) return;
    playStepParticle(_sceneLayout, Vec2::ZERO);
    initMapBackground();
    runAction(Sequence::create(
        DelayTime::create(1.f), CallFunc::create([this] {
            Common::sound.play("Common:move");
            Interaction::move(_basket, TQAniTypeMoveSlow, Vec2(_basket->getSavedPosition().x, -300.f), 0.f,
                              0.f, Vec2::ZERO, 1.f, nullptr, CallFunc::create([this] {
                                  _basket->setVisible(false);
                                  runAction(Sequence::create(
                                      DelayTime::create(0.5f), CallFunc::create([this] {
                                          Common::sound.play("Common:touch2");
                                          _bubbleCupboard->setVisible(true);
                                          _bubbleWall->setVisible(true);
                                          _bubbleCupboard->playAnimation("aniApp", false, 0);
                                          // Set before the wall bubble starts aniApp, so its end
                                          // can't be missed. This one listener serves both
                                          // bubbles. It stays in place while aniIdle loops, and
                                          // the name test keeps those loops from running the block
                                          // again.
                                          _bubbleWall->setCompleteListener([this](int track, int) {
                                              if (_bubbleWall->getPlayingAnimationName(track) != "aniApp")
                                                  return;
                                              _bubbleCupboard->playAnimation("aniIdle", true, 0);
                                              _bubbleWall->playAnimation("aniIdle", true, 0);
                                              _cupboard->setClickAble(true);
                                              _wallTouchLayer->setClickAble(true);
                                              _cupboardReady = true;
                                              _wallReady = true;
                                          });
                                          _bubbleWall->playAnimation("aniApp", false, 0);
                                      }),
                                      nullptr));
                              }));
        }),
        nullptr));
}

// Gives the drawers their mended look, skipping any node that is absent.
void P011::boardChangeGoodInScene() {
    Node* drawer = _sceneLayout->getSubNode("drawer");
    for (const char* name : {"drawer_side", "drawer_open", "drawer_handle"})
        if (Node* node = _sceneLayout->getSubNodeIn(drawer, name)) node->setVisible(false);
    for (int i = 1; i <= 3; ++i) {
        if (Node* fade = _sceneLayout->getSubNodeIn(drawer, numbered("fade_%02d", i))) {
            fade->setVisible(false);
            GameUtils::playParticle(fade, "particles/correct01.plist", Vec2::ZERO, true);
        }
        // Drawers are numbered from 1 in the layout but from 0 in _drawers. A drawer without a
        // room copy still gets its mended node.
        if (engine::RenderTexture* copy = _drawers[static_cast<size_t>(i - 1)].roomCopy) {
            copy->setVisible(true);
            Interaction::change(copy, TQAniTypeChangeBounce, 0.f, 1.f, nullptr);
        }
        if (Node* mended = _sceneLayout->getSubNodeIn(drawer, numbered("drawer_%02d", i)))
            mended->setVisible(true);
    }
    if (Node* handle = _sceneLayout->getSubNodeIn(drawer, "handle_03")) handle->setVisible(true);
}

void P011::wallChangeGoodInScene() {
    Node* wallpaper = _sceneLayout->getSubNode("wallpaper");
    // Stops at the shorter of three strips and the styles chosen: with two styles the third strip
    // keeps its look.
    for (int i = 0; i < 3 && i < static_cast<int>(_chosenStyles.size()); ++i) {
        if (Node* torn = _sceneLayout->getSubNodeIn(wallpaper, numbered("01_%02d", i + 1)))
            torn->setVisible(false);
        const int style = _chosenStyles[static_cast<size_t>(i)];
        // The style number is shifted by 2 to give the name: style 1 on the first strip shows node
        // 03_01.
        if (Node* fresh = _sceneLayout->getSubNodeIn(wallpaper, numbered("%02d_%02d", style + 2, i + 1))) {
            fresh->setVisible(true);
            GameUtils::playParticle(fresh, "particles/correct01.plist", Vec2::ZERO, true);
        }
    }
}
