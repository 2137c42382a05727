/*
 * Runs the room side of the game: the opening, the clickable props, the two task targets, the
 * fades to and from the close-ups, and the ending. `_step` ties these together: touches, finished
 * fades, the next button and the high five read it to choose their work and write it to hand over,
 * and update picks a frame's work from it. Entering a close-up goes from touch test to bubble
 * animation to fade to gameInsideTransitionFinish, which starts that task's first step. init must
 * look up the room's nodes before it starts the opening or wires the targets, since both read
 * those members.
 */
#include "games/p009/P009.h"

#include <cmath>

#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p009/FishEntity.h"
#include "skeleton/Animation.h"

using engine::Vec2;

namespace {
// At namespace scope, so it is built during static initialisation. It receives 9, the number
// getGameNumber returns, with the functions that make the scene and preload its layouts.
PLoader s_loader(9, &P009::createSceneNode, &P009::asyncLoadSceneResource);

const engine::Color4B kWhite(255, 255, 255, 255);

// Passes a failed load on as null for init to test. The anchor is honoured and set to the middle,
// so the layout's centre, not a corner, lands on `centre`: in a 1000 by 600 window init passes
// (500, 300).
RZLayerJson* makeCentredLayout(const char* file, const Vec2& centre) {
    RZLayerJson* layout = RZLayerJson::create(file);
    if (!layout) return nullptr;
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setPosition(centre);
    return layout;
}

// Gives an empty string for a null skeleton, so a comparison with a named animation fails without
// a null check at the caller.
std::string trackZero(RZSkeletonAnimation* skeleton) {
    return skeleton ? skeleton->getPlayingAnimationName(0) : std::string();
}

// A null skeleton or an unknown animation counts as 0 seconds; a delay built from it ends at once.
float animationLength(RZSkeletonAnimation* skeleton, const char* name) {
    spAnimation* animation = skeleton ? skeleton->getAnimation(name) : nullptr;
    return animation ? animation->duration : 0.f;
}
}  // namespace

// The scene data is set before init so that init can rely on it. The result of init is not looked
// at: a scene comes back even when a layout cannot be read.
engine::Node* P009::createSceneNode(void* data) {
    auto* scene = new P009();
    scene->setSceneData(data);
    scene->autorelease();
    scene->init();
    return scene;
}

// Uses the same three constants as init, so a layout added there must be added here too if it is
// to be preloaded.
void P009::asyncLoadSceneResource() {
    RZLayerJsonPreload::getInstance()->asyncPreload(kRoomLayout, nullptr, nullptr);
    RZLayerJsonPreload::getInstance()->asyncPreload(kFloorLayout, nullptr, nullptr);
    RZLayerJsonPreload::getInstance()->asyncPreload(kBowlLayout, nullptr, nullptr);
}

// The timers are cancelled by key, so these strings must match the ones used to schedule them. The
// particle pointer is still null in a scene that stopped at an unreadable layout, hence the test.
P009::~P009() {
    unschedule("fishact");
    unschedule("bubbleRise");
    // Kept past its own end so the drill can restart it.
    if (_drillParticle) _drillParticle->release();
}

bool P009::init() {
    if (!PBase::init()) return false;
    RZUtils::randomize();
    scheduleUpdate();
    _deal.seed(RZUtils::randomDevice());

    const Vec2 centre(_winSize.width * 0.5f, _winSize.height * 0.5f);
    _room = makeCentredLayout(kRoomLayout, centre);
    _floor = makeCentredLayout(kFloorLayout, centre);
    _bowl = makeCentredLayout(kBowlLayout, centre);
    // All three layouts are needed. Leaving here keeps the node members null and `_step` at kIdle,
    // for which update has no work, so the updates scheduled above do nothing.
    if (!_room || !_floor || !_bowl) {
        noteUnreadableLayout(!_room ? kRoomLayout : !_floor ? kFloorLayout : kBowlLayout);
        engine::logPrint(engine::LogPriority::Error, "P009",
                         "a layout of the living room cannot be read; the game stays empty");
        return true;
    }
    addChild(_room, 0);

    _fishbowlFront = _room->getSubSprite("fishbowl_front");
    _broken02 = _room->getSubSprite("broken_02");
    _broken = _room->getSubSprite("broken");
    _bubble01 = _room->getSubSkeleton("bubble01");
    _bubble02 = _room->getSubSkeleton("bubble02");
    _fishTouch = _room->getSubLayer("fish_touch");
    _smoke = _room->getSubParticle("smoke");
    // Both targets stay shut until the opening enables them, so no task can start while the damage
    // is still being shown.
    if (_broken) _broken->setEnabled(false, true);
    if (_bubble01) _bubble01->setVisible(false);
    if (_bubble02) _bubble02->setVisible(false);
    if (_fishTouch) _fishTouch->setEnabled(false, true);
    if (_smoke) _smoke->stopSystem();
    if (_broken) {
        // Visible but fully transparent, because the opening brings it in with FadeIn, which
        // changes opacity and not the visible flag.
        _broken->setVisible(true);
        _broken->setOpacity(0);
    }
    runOpening();

    _floor->setVisible(false);
    // Each close-up waits hidden in a host at z 800, above the room at 0. Escape must not close a
    // host, as that would leave `_step` in the middle of a task.
    _floorHost = TQModalDialogEx::create(_floor, false);
    _floorHost->setKeyEscapeClose(false);
    addChild(_floorHost, 800);
    _bowl->setVisible(false);
    _bowlHost = TQModalDialogEx::create(_bowl, false);
    _bowlHost->setKeyEscapeClose(false);
    addChild(_bowlHost, 800);

    _roomFish = _room->getSubLayer("fish");
    initProps();
    initLivingRoomEvent();
    _initMatchTile();
    _alien = _room->getSubSkeleton("alien");
    if (_alien) _alien->stopAllAnimation();
    _waterAnim = _room->getSubSkeleton("waterAnim");
    return true;
}

void P009::onEnter() {
    PBase::onEnter();
}

void P009::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
}

void P009::onExit() {
    PBase::onExit();
}

// The wait is an untagged action on the scene itself: it cannot be cancelled singly by tag, and
// stopping all the scene's actions would drop the call.
void P009::runLater(float delay, const std::function<void()>& call) {
    runAction(
        engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create(call), nullptr));
}

// A tone that is still sounding is left to finish, so quick repeats do not pile up.
void P009::playTone() {
    if (!Common::sound.isPlaying("Vimsy:tone")) Common::sound.play("Vimsy:tone");
}

// ---- Opening

void P009::runOpening() {
    // A negative duration counts as 0. The smoke starts at 0.5 s and the rest waits for it: with
    // 1.5 s of smoke the particles on `_broken02` start at 2.5 s and the targets open at 3.5 s.
    const float smokeTime = _smoke ? std::max(0.f, _smoke->getDuration()) : 0.f;
    auto* chain = engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
            Common::sound.play("Common:broken");
            if (_smoke) {
                _smoke->resetSystem();
                _smoke->setAutoRemoveOnFinish(true);
                // Removed by itself when done: nobody may touch it afterwards.
                _smoke = nullptr;
            }
            if (_broken) _broken->runAction(engine::FadeIn::create(1.f));
        }),
        engine::DelayTime::create(smokeTime + 0.5f),
        engine::CallFunc::create([this] { playBrokenParticle(_broken02, Vec2(0.f, 0.f)); }),
        engine::DelayTime::create(1.f), engine::CallFunc::create([this] {
            if (_broken) _broken->setEnabled(true, true);
            if (_fishTouch) _fishTouch->setEnabled(true, true);
        }),
        engine::CallFunc::create([this] {
            if (_bubble01) _bubble01->setVisible(true);
            if (_bubble02) _bubble02->setVisible(true);
            Common::sound.play("Common:touch2");
            if (_bubble01) {
                _bubble01->playAnimation("aniApp", false);
                _bubble01->addAnimation("aniIdle", true);
            }
            Common::sound.play("Common:touch2");
            if (_bubble02) {
                _bubble02->playAnimation("aniApp", false);
                _bubble02->addAnimation("aniIdle", true);
            }
        }),
        nullptr);
    // The tag lets the first accepted touch on either target cancel what is left of the opening.
    chain->setTag(kOpeningTag);
    runAction(chain);
}

// ---- Props

void P009::initProps() {
    _fireplace = _room->getSubSkeleton("fireplace");
    if (_fireplace) {
        _fireplace->playAnimation("aniSpark", false);
        // Shown at its last frame: the grate is cold.
        if (spTrackEntry* entry = _fireplace->getCurrent(0))
            _fireplace->seekAnimation(entry, animationLength(_fireplace, "aniSpark"));
        _fireplace->setTag(0);
        _fireplace->noClickMoveEffect();
        _fireplace->setOnClick([this](engine::Node*, RZTouchEvent*) { onFireplaceClick(); });
        // A click locks the fireplace and this unlocks it. aniFire is not in the list, so after
        // lighting it the player has to wait until the first loop of aniIdle has finished.
        _fireplace->setCompleteListener([this](int, int) {
            const std::string name = trackZero(_fireplace);
            if (name.empty() || name == "aniSpark" || name == "aniIdle" || name == "aniGo_out")
                _fireplace->setEnabled(true, false);
        });
    }
    _flower = _room->getSubSkeleton("flower");
    if (_flower) {
        _flower->setTag(0);
        _flower->noClickMoveEffect();
        _flower->setOnClick([this](engine::Node*, RZTouchEvent*) { onFlowerClick(); });
        // aniFall is missing from the list on purpose of the sequence: the flower stays locked
        // while it falls and can be clicked again once aniGrow has finished.
        _flower->setCompleteListener([this](int, int) {
            const std::string name = trackZero(_flower);
            if (name == "aniAct" || name == "aniIdle" || name == "aniGrow") _flower->setEnabled(true, false);
        });
    }
    for (const char* name : {"picture_01", "picture_02", "clew"}) {
        RZSkeletonAnimation* prop = _room->getSubSkeleton(name);
        if (!prop) continue;
        // Worked out here so that the click handler captures a plain bool by value; only this prop
        // has a sound of its own on top of the common one.
        const bool clew = std::string(name) == "clew";
        prop->noClickMoveEffect();
        prop->setOnClick([prop, clew](engine::Node*, RZTouchEvent*) {
            Common::sound.play("Common:touch2");
            if (clew) {
                Common::sound.stop("P009:016");
                Common::sound.play("P009:016");
            }
            prop->playAnimation("aniAct", false);
            prop->setEnabled(false, false);
        });
        // Whatever animation ends unlocks the prop. The click locked it, so a second tap cannot
        // restart aniAct halfway.
        prop->setCompleteListener([prop](int, int) { prop->setEnabled(true, false); });
    }
}

// The tag counts the clicks in a cycle of four. From 0, two clicks only spark (tags 1 and 2), the
// third lights the fire (3) and the fourth puts it out (4, which is 0 again modulo 4).
// _playFirePlaceSnd relies on 3 meaning that the fire burns.
void P009::onFireplaceClick() {
    const int t = _fireplace->getTag() % 4;
    if (t == 0 || t == 1) {
        Common::sound.stop("P009:012");
        Common::sound.play("P009:012");
        _fireplace->playAnimation("aniSpark", false);
        _fireplace->setTag(t + 1);
    } else if (t == 2) {
        Common::sound.stop("P009:012");
        Common::sound.play("P009:012");
        _fireplace->playAnimation("aniFire", false);
        _fireplace->addAnimation("aniIdle", true);
        Common::sound.stop("P009:013");
        Common::sound.play("P009:013");
        _fireplace->setTag(3);
    } else {
        Common::sound.stop("P009:013");
        _fireplace->playAnimation("aniGo_out", false);
        _fireplace->setTag(4);
    }
    _fireplace->setEnabled(false, false);
}

// Three clicks play aniAct and raise the tag from 0 to 3; the fourth makes the flower fall and
// grow back. That leaves 4, which counts as 0 at the next click.
void P009::onFlowerClick() {
    const int t = _flower->getTag() % 4;
    if (t == 3) {
        _flower->playAnimation("aniFall", false);
        _flower->addAnimation("aniGrow", false);
        _flower->addAnimation("aniIdle", true);
        _flower->setTag(4);
        // The second sound waits for the length of aniFall, so that it starts together with the
        // queued aniGrow.
        _flower->runAction(engine::Sequence::create(
            engine::CallFunc::create([] { Common::sound.play("P009:014"); }),
            engine::DelayTime::create(animationLength(_flower, "aniFall")),
            engine::CallFunc::create([] { Common::sound.play("P009:015"); }), nullptr));
    } else {
        Common::sound.play("Common:touch2");
        _flower->playAnimation("aniAct", false);
        _flower->addAnimation("aniIdle", true);
        _flower->setTag(t + 1);
    }
    _flower->setEnabled(false, false);
}

// Called on the way back to the room. It does nothing unless the fire was left burning, and stops
// the sound first so that two copies never overlap.
void P009::_playFirePlaceSnd() {
    if (!_fireplace || _fireplace->getTag() % 4 != 3) return;
    Common::sound.stop("P009:013");
    Common::sound.play("P009:013");
}

// Silences the fire without touching its tag, so _playFirePlaceSnd can tell later that it still
// burns.
void P009::_stopFirePlaceSnd() {
    Common::sound.stop("P009:013");
}

// ---- The two task targets

void P009::initLivingRoomEvent() {
    // These targets act as buttons: the whole reaction sits in the touch test, the move callback
    // refuses, and the end of the touch has nothing left to do.
    auto refuse = [](engine::Node*, RZTouchEvent*) { return false; };
    auto nothing = [](engine::Node*, RZTouchEvent*) {};
    if (_broken) {
        // Runs only when the `broken` sprite exists, whereas the bowl's set-up below does not
        // depend on `_fishTouch`.
        _initDirll();
        _broken->noClickMoveEffect();
        _broken->setOnTouchAble([this](engine::Node* n, RZTouchEvent* e) { return onFloorTouchAble(n, e); });
        _broken->setOnWillMoveTo(refuse);
        _broken->setOnTouchEnded(nothing);
    }
    _initFish();
    if (_fishTouch) {
        _fishTouch->noClickMoveEffect();
        _fishTouch->setOnTouchAble(
            [this](engine::Node* n, RZTouchEvent* e) { return onBowlTouchAble(n, e); });
        _fishTouch->setOnWillMoveTo(refuse);
        _fishTouch->setOnTouchEnded(nothing);
    }
}

// Accepts a touch only from the untouched room or after the bowl is mended. Writing `_step` at
// once makes both targets refuse further touches, so a quick second tap cannot start the other
// task.
bool P009::onFloorTouchAble(engine::Node*, RZTouchEvent*) {
    if (_step != kIdle && _step != kBowlMended) return false;
    stopActionByTag(kOpeningTag);
    Common::sound.play("Common:button2");
    _step = kIntoFloor;
    _broken->setEnabled(false, true);
    if (_bubble02) {
        _bubble02->stopAnimation(0);
        _bubble02->playAnimation("aniTap", false);
    }
    _broken->stopAllActions();
    // The fade waits for the tap animation: this listener starts it when aniTap completes.
    if (_bubble02)
        _bubble02->setCompleteListener(
            [this](int track, int loops) { onBubble2TipCompleteListener(track, loops); });
    return true;
}

// The counterpart of onFloorTouchAble: open at the start or once the floor is mended, and closed
// from the moment `_step` becomes kIntoBowl.
bool P009::onBowlTouchAble(engine::Node*, RZTouchEvent*) {
    if (_step != kIdle && _step != kFloorMended) return false;
    stopActionByTag(kOpeningTag);
    Common::sound.play("Common:button2");
    _step = kIntoBowl;
    _fishTouch->setEnabled(false, true);
    if (_bubble01) {
        _bubble01->stopAnimation(0);
        _bubble01->playAnimation("aniTap", false);
        _bubble01->setCompleteListener(
            [this](int track, int loops) { onBubble1TipCompleteListener(track, loops); });
    }
    return true;
}

// Completions of aniApp or of an aniIdle loop are ignored. Removing the listener makes this a
// single shot, so the fade cannot be started twice.
void P009::onBubble2TipCompleteListener(int, int) {
    if (trackZero(_bubble02) != "aniTap") return;
    _bubble02->setCompleteListener(nullptr);
    gameInsideTransitionFade(_floorHost, _room, 1.f, kWhite);
    _stopFirePlaceSnd();
}

void P009::onBubble1TipCompleteListener(int, int) {
    if (trackZero(_bubble01) != "aniTap") return;
    _bubble01->setCompleteListener(nullptr);
    _enterFishJson();
    _stopFirePlaceSnd();
}

void P009::_enterFishJson() {
    // Ends the particles that the opening started on this sprite before the room fades out.
    stopBrokenParticle(_broken02);
    gameInsideTransitionFade(_bowlHost, _room, 1.f, kWhite);
    if (_fishTouch) _fishTouch->setEnabled(false, true);
}

// ---- Cross-fades, next button and high five

void P009::gameInsideTransitionFinish() {
    // The step tells which fade has ended. kBowlDone has no case here, because onShowMeFiveDone
    // times the return from the bowl itself.
    switch (_step) {
        case kIntoFloor:
            if (_bubble02) _bubble02->setVisible(false);
            // The step changes half a second after the fade, and only then does update begin the
            // task. Until that moment `_step` stays at kIntoFloor, which keeps both targets
            // closed.
            runLater(0.5f, [this] { _step = kDrillIn; });
            break;
        case kIntoBowl:
            if (_bubble01) _bubble01->setVisible(false);
            runLater(0.5f, [this] { _step = kPiecesIn; });
            // The shift is relative to the button's present place, so running this case a second
            // time would move it another 150 to the left.
            if (_nextButton) _nextButton->setPositionX(_nextButton->getPositionX() - 150.f);
            break;
        case kFloorDone:
            _playFirePlaceSnd();
            // One second after the room is back the damage disappears under a particle burst; two
            // seconds later _momEnterIn checks whether the other task is still waiting.
            runAction(engine::Sequence::create(
                engine::DelayTime::create(1.f), engine::CallFunc::create([this] {
                    engine::Node* at = _room->getSubNode("brokenparticlePos");
                    if (at) GameUtils::playParticle(at, "particles/correct01.plist", Vec2(0.f, 0.f), true);
                    if (_broken) _broken->setVisible(false);
                    if (_roomFish)
                        if (engine::Node* pieces = _room->getSubNodeIn(_roomFish, "pieces"))
                            pieces->setVisible(false);
                }),
                engine::DelayTime::create(2.f), engine::CallFunc::create([this] {
                    _momEnterIn();
                    _step = kFloorMended;
                }),
                nullptr));
            break;
        default:
            break;
    }
}

void P009::onNextButtonClick() {
    PBase::onNextButtonClick();
    // Read after the base handler has run, so it reflects any change that handler made to the
    // button.
    const bool shown = _nextButton && _nextButton->isVisible();
    switch (_step) {
        case kDecorating:
            _step = kFishTrayIn;
            _playParticleAtPos(_bowl, windowCentre(), "particles/step01.plist");
            if (shown) hideNextButton();
            playTone();
            break;
        case kFishing:
            _step = kFeedIn;
            if (shown) hideNextButton();
            playTone();
            break;
        case kFeeding: {
            _playParticleAtPos(_bowl, windowCentre(), "particles/end01.plist");
            if (shown) hideNextButton();
            if (engine::Node* bag = _bowl->getSubNode("feedbag"))
                Interaction::move(bag, TQAniTypeMoveSlow, bag->getPosition() + Vec2(0.f, 300.f), 0.f, 0.f,
                                  Vec2(0.f, 0.f), 1.f, nullptr, nullptr);
            // `_step` stays at kFeeding through this wait and the high five, because
            // onShowMeFiveDone recognises the finished bowl by it.
            runLater(2.f, [this] { showMeFive(); });
            playTone();
            break;
        }
        default:
            break;
    }
    _nextArmed = true;
}

void P009::onShowMeFiveDone() {
    // The floor's follow-up is left to gameInsideTransitionFinish, so `_step` must still be
    // kFloorDone when the fade ends. The bowl moves to kBowlDone here and runs its own timed
    // chain.
    if (_step == kFloorDone) {
        gameInsideTransitionFade(_room, _floorHost, 1.f, kWhite);
    } else if (_step == kFeeding) {
        gameInsideTransitionFade(_room, _bowlHost, 1.f, kWhite);
        _step = kBowlDone;
        runAction(engine::Sequence::create(
            engine::DelayTime::create(1.f), engine::CallFunc::create([this] {
                _bowl->setScale(1.f);
                if (_fishbowlFront)
                    GameUtils::playParticle(_fishbowlFront, "particles/correct01.plist", Vec2(0.f, 0.f),
                                            true);
                if (_broken02) _broken02->setVisible(false);
                if (_waterAnim) _waterAnim->setVisible(false);
                _changeFishBowlContents();
                _playFirePlaceSnd();
            }),
            engine::DelayTime::create(2.f), engine::CallFunc::create([this] { _momEnterIn(); }), nullptr));
    }
}

// ---- The small live bowl in the room

void P009::_changeFishBowlContents() {
    // Moves the close-up's fish layer into the room and sets up a render texture that shows it
    // small. The decorations stay in `_bowl` and are only drawn from there. This is meant to run
    // once, after the close-up has been left.
    engine::Node* fishLayer = _bowl->getSubNode("fishRT");
    engine::Node* rangeIn = _bowl->getSubNode("range_in");
    if (fishLayer) GameUtils::layerChange(fishLayer, _room, 0.f);
    // Kept as a member because later lookups by name through the room would not find the moved
    // layer.
    _fishInRoom = fishLayer;
    if (rangeIn) GameUtils::layerChange(rangeIn, _room, 0.f);
    if (fishLayer) {
        // Hidden as a room node, since the fish are to appear through the small picture and not at
        // full size.
        fishLayer->setVisible(false);
        // The texture takes the size of the layer's box with fractions cut off: 400.7 by 300.2
        // gives 400 by 300 pixels.
        const engine::Rect box = fishLayer->getBoundingBox();
        _smallBowl = engine::RenderTexture::create(static_cast<int>(box.size.width),
                                                   static_cast<int>(box.size.height));
    }
    if (_smallBowl) {
        _smallBowl->setPosition(Vec2(116.25f, 59.f));
        // Smooth filtering, because the picture is shown much smaller than it is drawn.
        _smallBowl->getSprite()->getTexture()->setAntiAliasTexParameters();
    }
    if (_roomFish) {
        auto child = [this](const char* name) { return _room->getSubNodeIn(_roomFish, name); };
        if (engine::Node* n = child("broken_02")) n->setVisible(false);
        if (engine::Node* n = child("pieces")) n->setVisible(false);
        if (_fishTouch) {
            _fishTouch->setVisible(false);
            _fishTouch->setEnabled(false, true);
        }
        if (engine::Node* n = child("fishbowl_front")) n->setVisible(true);
        if (engine::Node* n = child("water")) n->setVisible(true);
        if (engine::Node* n = child("water_leave")) n->setVisible(false);
        // Taking the z order of broken_01, or 0 without it, puts the picture at that sprite's
        // depth in the bowl.
        engine::Node* under = child("broken_01");
        if (_smallBowl) _roomFish->addChild(_smallBowl, under ? under->getLocalZOrder() : 0);
    }
    if (fishLayer) {
        // With cascading off, opacity and colour set on this layer no longer pass down to its
        // children; the decorations get the same treatment below.
        fishLayer->setCascadeOpacityEnabled(false);
        fishLayer->setCascadeColorEnabled(false);
    }
    if (engine::Node* goods = _bowl->getSubNode("goodsRT")) {
        goods->setCascadeOpacityEnabled(false);
        goods->setCascadeColorEnabled(false);
    }
    // Only the displayed sprite is scaled: a texture 400 wide covers 100 units, while the drawing
    // into it stays at full size.
    if (_smallBowl) _smallBowl->getSprite()->setScale(0.25f);
    // Set last, because kBowlMended is what lets onFloorTouchAble accept touches again.
    _step = kBowlMended;
}

// Redraws the picture from the live nodes, so movement in the bowl shows in the room. Until
// _changeFishBowlContents has run there is no picture and it returns at once.
void P009::_renderSmallFishBowl() {
    engine::Node* fishLayer = _fishInRoom;
    if (!_smallBowl || !fishLayer) return;
    const engine::Rect box = fishLayer->getBoundingBox();
    _smallBowl->beginWithClear(0.f, 0.f, 0.f, 0.f);
    // Drawn before the fish so that the fish appear in front. Both use the fish layer's box, which
    // keeps them aligned with each other.
    if (engine::Node* goods = _bowl->getSubNode("goodsRT")) _visitNode(goods, box);
    _visitNode(fishLayer, box);
    _smallBowl->end();
    renderNow();
}

// ---- Ending

void P009::_momEnterIn() {
    // Reached after each repair. A bubble is hidden when its close-up has been entered, so one
    // that is still visible means a task is waiting: after the floor alone, `_bubble01` shows and
    // the ending is put off.
    if ((_bubble01 && _bubble01->isVisible()) || (_bubble02 && _bubble02->isVisible())) return;
    _step = kEnding;
    _room->playAnimation("movein", true, false, nullptr, nullptr);
    if (_alien) {
        _alien->setSkin("Empty");
        _alien->playAnimation("aniWalk", true);
        // Loops of aniWalk complete too and are skipped; the repeated sound belongs to the moment
        // after aniSit. Tag 110 is how the last part of the ending stops it.
        _alien->setCompleteListener([this](int, int) {
            if (trackZero(_alien) != "aniSit") return;
            auto* clicks = engine::RepeatForever::create(
                engine::Sequence::create(engine::CallFunc::create([] { Common::sound.play("P009:016"); }),
                                         engine::DelayTime::create(0.5f), nullptr));
            clicks->setTag(110);
            _alien->runAction(clicks);
        });
    }
    Common::sound.play("Common:walk");
    // Timed by the length of movein: if that is 3 s, walking gives way to sitting at 3 s and
    // gameFinish is called at 3.5 s.
    runAction(engine::Sequence::create(engine::DelayTime::create(_room->getAnimationDuration("movein")),
                                       engine::CallFunc::create([this] {
                                           Common::sound.stop("Common:walk");
                                           if (_alien) {
                                               _alien->playAnimation("aniSit", false);
                                               _alien->addAnimation("aniKnit", true);
                                           }
                                       }),
                                       engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                                           _stopFirePlaceSnd();
                                           gameFinish();
                                           if (_alien) _alien->stopActionByTag(110);
                                           Common::sound.stop("P009:016");
                                       }),
                                       nullptr));
}

// ---- Per frame

void P009::update(float dt) {
    // Only drilling and filling need the elapsed time. Steps such as kCementing or kGluing have no
    // case, since they advance from touch callbacks.
    switch (_step) {
        case kDrillIn:
            updateDrillIn();
            break;
        case kDrilling:
            updateDrilling(dt);
            break;
        case kKnifeIn:
            updateKnifeIn();
            break;
        case kBoardsIn:
            updateBoardsIn();
            break;
        case kMopIn:
            updateMopIn();
            break;
        case kPiecesIn:
            updatePiecesIn();
            break;
        case kGlueIn:
            updateGlueIn();
            break;
        case kBrushIn:
            updateBrushIn();
            break;
        case kPipeIn:
            updatePipeIn();
            break;
        case kFilling:
            updateFilling(dt);
            break;
        case kGoodsIn:
            updateGoodsIn();
            break;
        case kDecorating:
            updateDecorating();
            break;
        case kFishTrayIn:
            updateFishTrayIn();
            break;
        case kFishing:
            updateFishing();
            break;
        case kFeedIn:
            updateFeedIn();
            break;
        // In these steps the room is showing or fading, so the small bowl is kept up to date. If
        // the floor is mended first, the calls cost nothing until the picture exists.
        case kBowlDone:
        case kBowlMended:
        case kFloorDone:
        case kIntoBowl:
        case kIntoFloor:
        case kFloorMended:
            _renderSmallFishBowl();
            break;
        default:
            break;
    }
}
