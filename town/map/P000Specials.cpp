/*
 * Runs the extras of certain buildings and the small live things on the map: thrown treats, birds,
 * ornaments, posters, the pendant and the windmill. initBuildingSpecial stores up to two extra
 * nodes on a building and the click handler later casts them back, so it has to run first. The
 * check methods suit repeated calls: they look at the current animation, tag or treat slot, so
 * that a repeat doesn't restart what is already under way. _canClick, _busy and _windmillHeld are
 * the shared locks that keep taps, shows and drags apart.
 */
#include <cmath>
#include <cstdio>

#include "core/ConfigDataTemplate.h"
#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/GameManager.h"
#include "core/helpers/GameActionBgMusicVolumeTo.h"
#include "core/helpers/GameUtils.h"
#include "core/popup/BasePopup.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/events/Touch.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "tables/CommonTemplate.h"
#include "tables/MessageTemplate.h"
#include "town/map/P000.h"

using namespace engine;

namespace {

constexpr int kOrnamentPriority = 5;
constexpr float kNear = 150.f;
const char* const kMakerAppsLink = "market://search?q=MirelGames&c=apps";

std::string numbered(const char* format, int n) {
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

void playThen(RZSkeletonAnimation* skeleton, const std::string& first, const std::string& then) {
    // Callers pass the result of a cast straight in, so null means there is nothing to play.
    if (!skeleton) return;
    skeleton->playAnimation(first, false, 0);
    skeleton->addAnimation(then, true, 0);
}

void loopUnlessPlaying(RZSkeletonAnimation* skeleton, const char* animation) {
    if (skeleton && skeleton->getAnimationName(0) != animation) skeleton->playAnimation(animation, true, 0);
}

std::string storeSetting(const char* name) {
    const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::Tem(std::string("Brisel:") + name);
    return row ? row->value : std::string();
}

// The building's bone position in the layout, so a bound node can also be found there.
void moveInto(Node* node, Node* parent, int z) {
    if (!node || !parent) return;
    // The world position has to be read while the old parent is still attached. Scale and rotation
    // inherited from that parent are not carried over.
    const Vec2 world =
        node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
    // Removal may drop the last reference, so one is held until the new parent has taken its own.
    node->retain();
    node->removeFromParent();
    node->setPosition(parent->convertToNodeSpace(world));
    parent->addChild(node, z);
    node->release();
}

}  // namespace

float P000::getDegreeDiffWithLastTouch(float a, float b) {
    if (a == b) return 0.f;
    // Angles run from -180 to 180, with a as the new one. On one side of zero plain subtraction
    // will do; otherwise the 90-degree tests decide whether the finger passed 0 or the 180 seam.
    // From 170 to -170 the raw -340 becomes 20, and from -170 to 170 the raw 340 becomes -20.
    const bool sameSide = (a >= 0 && b >= 0) || (a <= 0 && b <= 0);
    if (sameSide || (b == 0 && a <= 0) || (a == 0 && b < 0)) return a - b;
    if (b > 0 && a < 0) return (b < 90 && a > -90) ? a - b : a - b + 360.f;
    return (b > -90 && a < 90) ? a - b : a - b - 360.f;
}

void P000::initBuildingSpecial(Building* building) {
    const int id = building->getBuildingId();
    const bool broken = building->isBad() && !building->isRepaired();
    // These four get no extras while broken. Building 6 goes on, because its broken look is set up
    // below.
    if (broken && (id == 3 || id == 8 || id == 9 || id == 10)) return;
    GameManager* manager = GameManager::getInstance();
    RZSkeletonAnimation* build = building->getBuild();
    switch (id) {
        case 3: {
            // Chair 1 is used until model 1 is in the game list; after that, model 6 gives chair 2
            // and its absence chair 3. The number is kept as the tag, from which smoothieShow
            // picks the voices.
            const int chair = !manager->haveModelInGameList(1) ? 1 : manager->haveModelInGameList(6) ? 2 : 3;
            RZSkeletonAnimation* seat =
                RZSkeletonAnimation::createWithFile(numbered("game/skeleton/p000_map/chair%02d", chair));
            if (seat) {
                seat->setUserTag(static_cast<float>(chair));
                seat->setUserData(building);
                seat->setTag(chair);
                seat->playAnimation("aniIdle", true, 0);
                building->setSpecial1(seat);
                build->addChild(seat);
                build->bindNodeToBone(seat, "guadian");
            }
            if (RZSkeletonAnimation* smoothie = layoutSkeleton("smoothie")) {
                // Stays hidden as the pattern that throwTreat clones; the clone is what gets
                // shown.
                smoothie->setVisible(false);
                smoothie->setUserData(building);
                smoothie->playAnimation("aniIdle", true, 0);
                building->setSpecial2(smoothie);
            }
            break;
        }
        case 6: {
            RZSkeletonAnimation* upper = layoutSkeleton("building_06_up");
            if (upper) {
                // Children of the layout are ordered by z, so five above _vimsy puts this part in
                // front of it there.
                moveInto(upper, _sceneLayout, (_vimsy ? _vimsy->getLocalZOrder() : 0) + 5);
                upper->setUserData(building);
                building->setSpecial1(upper);
            }
            if (broken && building->isHaveBadState()) {
                build->setSkin("00");
                if (upper) {
                    upper->setSkin("00");
                    upper->playAnimation("aniBreak", true, 0);
                }
            } else {
                const std::string skin = numbered("%02d", manager->getBridgeIndex() + 1);
                build->setSkin(skin);
                if (upper) {
                    upper->setSkin(skin);
                    upper->playAnimation(numbered("aniS%didle", building->getGoodStateId()), true, 0);
                }
            }
            break;
        }
        case 8:
            if (building->getGoodStateId() != 2) break;
            if (manager->haveModelInGameList(5)) {
                // Going back to state 1 leaves nelkai and wolf out here and also turns off the
                // state 2 tap in onBuildingClickSpecial.
                building->setGoodStateId(1);
                build->playAnimation("aniS1idle", true, 0);
            } else {
                RZSkeletonAnimation* nelkai = layoutSkeleton("nelkai");
                RZSkeletonAnimation* wolf = layoutSkeleton("wolf");
                if (nelkai) {
                    nelkai->setVisible(true);
                    nelkai->playAnimation("aniPlay", true, 0);
                    building->setSpecial1(nelkai);
                    build->bindNodeToBone(nelkai, "bone15");
                }
                if (wolf) {
                    wolf->setVisible(true);
                    wolf->playAnimation("aniPlay", true, 0);
                    building->setSpecial2(wolf);
                    build->bindNodeToBone(wolf, "bone16");
                }
            }
            break;
        case 9:
            if (RZSkeletonAnimation* primitive = layoutSkeleton("primitive")) {
                primitive->setVisible(true);
                building->setSpecial1(primitive);
                primitive->playAnimation("aniIceidle", true, 0);
            }
            if (RZSkeletonAnimation* icecream = layoutSkeleton("icecream")) {
                icecream->setVisible(false);
                icecream->setUserData(building);
                icecream->playAnimation("aniIdle", true, 0);
                building->setSpecial2(icecream);
            }
            break;
        case 10: {
            Node* windmill = _sceneLayout->getSubNode("windmill");
            if (windmill) {
                windmill->setVisible(true);
                building->setSpecial1(windmill);
                windmillTurnForever(windmill);
                initWindmill(windmill);
            }
            if (RZSkeletonAnimation* music = layoutSkeleton("music")) {
                music->setVisible(true);
                building->setSpecial2(music);
                music->playAnimation("aniBreak", true, 0);
            }
            break;
        }
        default:
            break;
    }
}

void P000::onBuildingClickSpecial(Building* building) {
    const int state = building->getGoodStateId();
    switch (building->getBuildingId()) {
        case 3:
            // smoothieShow sets _busy, so a tap during the show doesn't start another but still
            // throws a new treat.
            if (!_busy && !_vimsyRunning) smoothieShow(building);
            throwTreat(building->getSpecial2(), _smoothieTreat);
            if (_vimsy) _vimsy->showCost();
            break;
        case 6:
            if (building->getBuild()->getAnimationName(0) == numbered("aniS%didle", state))
                playThen(dynamic_cast<RZSkeletonAnimation*>(building->getSpecial1()),
                         numbered("aniS%dtap", state), numbered("aniS%didle", state));
            break;
        case 8:
            if (state == 2)
                for (Node* node : {building->getSpecial1(), building->getSpecial2()})
                    playThen(dynamic_cast<RZSkeletonAnimation*>(node), "aniS2tap", "aniPlay");
            break;
        case 9:
            playThen(dynamic_cast<RZSkeletonAnimation*>(building->getSpecial1()), "aniIcetap", "aniIceidle");
            throwTreat(building->getSpecial2(), _iceCreamTreat);
            if (_vimsy) _vimsy->showCost();
            break;
        default:
            break;
    }
}

// Pans to the building, lets _vimsy speak, then the guest, and ends through finish. _busy blocks
// map drags and a second show meanwhile; _voicesOff is cleared by the pan's own callback, not
// here. The pan is asked not to restore, so it leaves _canClick as it was.
void P000::smoothieShow(Building* building) {
    _busy = true;
    Common::sound.stop("Common:run");
    _voicesOff = true;
    sceneMoveToBuilding(3, 1, false);
    auto* chair = dynamic_cast<RZSkeletonAnimation*>(building->getSpecial1());
    const int number = chair ? chair->getTag() : 0;
    float t = 0.f;
    if (_vimsy) {
        _vimsy->playSkeletonAniHappy(false);
        t = _vimsy->playSkeletonSound(numbered("smoothie%02d", number).c_str());
    }
    // The show clears busy on every way it ends, so walking and dragging always come back.
    auto finish = [this, chair] {
        _busy = false;
        if (chair) chair->playAnimation("aniIdle", true, 0);
        if (_vimsy) _vimsy->playSkeletonAniHappy(true);
    };
    // With no chair, or with the building in the middle of another clip, finish runs at once; the
    // pan already started goes on.
    if (!chair ||
        building->getBuild()->getAnimationName(0) != numbered("aniS%didle", building->getGoodStateId())) {
        finish();
        return;
    }
    playThen(chair, "aniTap", "aniHappy");
    const char* guest = number == 1   ? "Vampire:smoothie01"
                        : number == 2 ? "Primitive:smoothie02"
                        : number == 3 ? "Dragon:smoothie03"
                                      : nullptr;
    // The guest waits for the time _vimsy's line returned, but no less than 3 s: 2.2 gives 3, and
    // 4 gives 4.
    chair->runAction(Sequence::create(
        DelayTime::create(std::max(t, 3.f)), CallFunc::create([chair, guest, finish] {
            float length = 0.f;
            if (guest) {
                const int id = Common::sound.play(guest);
                if (id != -1) length = AudioEngine::getDuration(id);
            }
            // A failed play leaves the length at zero, and an unknown duration may be negative.
            // Either becomes one second, so finish still comes after a short pause.
            if (!(length > 0.f)) length = 1.f;
            chair->runAction(Sequence::create(DelayTime::create(length), CallFunc::create(finish), nullptr));
        }),
        nullptr));
}

// member is the caller's slot for one kind of treat, passed by reference so that it can be emptied
// and refilled here.
void P000::throwTreat(Node* treatTemplate, Node*& member) {
    auto* source = dynamic_cast<RZSkeletonAnimation*>(treatTemplate);
    if (!source) return;
    if (member) {
        member->runAction(Sequence::create(FadeOut::create(1.f), RemoveSelf::create(), nullptr));
        // Emptied before cloning, so a failed clone can't leave the slot pointing at a treat that
        // is about to remove itself.
        member = nullptr;
    }
    RZBase* copy =
        source->cloneToNode(_sceneLayout, (_vimsy ? _vimsy->getLocalZOrder() : 0) - 5, false, false);
    auto* treat = copy ? dynamic_cast<RZSkeletonAnimation*>(copy->nodeInstance()) : nullptr;
    if (!treat) return;
    treat->playAnimation("aniIdle", true, 0);
    treat->setPosition(
        _sceneLayout->convertToNodeSpace(source->getParent()->convertToWorldSpace(source->getPosition())));
    treat->setSkin(numbered("%02d", RZUtils::randomInt(3) + 1));
    treat->setVisible(true);
    treat->setOpacity(200);
    // Draws of 300 and 30 give 100 across and -80 in y, so the treat lands lower than it began.
    const Vec2 jump(static_cast<float>(RZUtils::randomInt(400) - 200),
                    static_cast<float>(-RZUtils::randomInt(80) - 50));
    treat->runAction(Sequence::create(
        Show::create(), Spawn::create(JumpBy::create(1.f, jump, 250.f, 1), FadeIn::create(0.2f), nullptr),
        nullptr));
    // Held from the throw on, so a second tap during the jump replaces it rather than leaving it
    // on the street.
    member = treat;
}

// Returns true when a treat was eaten, which lets checkVimsyEatThing stop at one treat per call,
// the smoothie first.
bool P000::eatTreat(Node*& member, const char* sound) {
    if (!member || !_vimsy || !GameUtils::isNodeCloseToOtherNode(member, _vimsy, kNear)) return false;
    Node* treat = member;
    // The slot is freed at once while the treat still plays its exit, so neither a new throw nor
    // the next check touches it again.
    member = nullptr;
    playParticle(treat, "change01", Vec2::ZERO);
    treat->runAction(
        Sequence::create(Spawn::create(EaseQuadraticActionOut::create(MoveBy::create(0.8f, Vec2(0, 100))),
                                       FadeTo::create(0.8f, 76), RotateBy::create(0.8f, 360.f), nullptr),
                         FadeOut::create(0.2f), RemoveSelf::create(), nullptr));
    // Ends the run and blocks walking together, so _vimsy stays put for the yummy clip.
    _vimsyRunning = false;
    _walkEnabled = false;
    Common::sound.stop("Common:run");
    Common::sound.play(sound);
    _vimsy->playSkeletonAniYummy();
    // On the map's own node: the hero outlives the map, and the pause must not outlive it.
    runAction(
        Sequence::create(DelayTime::create(2.f), CallFunc::create([this] { _walkEnabled = true; }), nullptr));
    return true;
}

void P000::checkVimsyEatThing() {
    if (eatTreat(_smoothieTreat, "P007:011")) return;
    eatTreat(_iceCreamTreat, "Vimsy:lick");
}

void P000::initOrnament() {
    for (int i = 1; i <= 4; ++i) {
        RZSkeletonAnimation* bird = layoutSkeleton(numbered("bird_%02d", i));
        if (!bird) continue;
        bird->playAnimation("bird2", true, 0);
        bird->setTouchPriority(kOrnamentPriority);
        bird->noClickMoveEffect();
        bird->setOnClick([this, bird](Node*, RZTouchEvent*) {
            if (_canClick && bird->getAnimationName(0) == "bird2") birdOut(bird);
        });
        // checkVimsyCloseToBird walks this list. Birds are added without a check for duplicates,
        // so this setup should run once per map.
        _birds.push_back(bird);
    }
    for (const char* layerName : {"OrnamentTriggerB", "OrnamentTriggerF"}) {
        Node* layer = _sceneLayout->getSubNode(layerName);
        if (!layer) continue;
        const bool front = std::string(layerName) == "OrnamentTriggerF";
        for (Node* child : layer->getChildren()) {
            auto* ornament = dynamic_cast<RZSkeletonAnimation*>(child);
            if (!ornament) continue;
            ornament->setTouchPriority(kOrnamentPriority);
            ornament->noClickMoveEffect();
            if (ornament->getAnimation("aniIdle")) ornament->playAnimation("aniIdle", true, 0);
            const std::string name =
                _sceneLayout->getSubKeyByNode(ornament) ? _sceneLayout->getSubKeyByNode(ornament) : "";
            ornament->setOnClick([this, ornament, front, name](Node*, RZTouchEvent*) {
                // aniAct holds the track until it ends and aniIdle follows, so taps in between are
                // dropped.
                if (!_canClick || ornament->getAnimationName(0) != "aniIdle" ||
                    !ornament->getAnimation("aniAct"))
                    return;
                playThen(ornament, "aniAct", "aniIdle");
                if (!front) return;
                if (name == "phonebox") {
                    Common::sound.play("P000:Open");
                    ornament->runAction(Sequence::create(
                        DelayTime::create(0.71428573f),
                        CallFunc::create([] { Common::sound.play("P000:close"); }), nullptr));
                } else if (name == "whale") {
                    Common::sound.play("Common:touch2");
                    ornament->runAction(Sequence::create(
                        DelayTime::create(2.f), CallFunc::create([] { Common::sound.play("Common:whale"); }),
                        nullptr));
                }
            });
        }
    }
    for (int i = 1; i <= 2; ++i) {
        RZSprite* poster = _sceneLayout->getSubSprite(numbered("poster_%02d", i));
        if (!poster) continue;
        poster->setTouchPriority(kOrnamentPriority);
        poster->noClickMoveEffect();
        poster->setOnClick([this](Node*, RZTouchEvent*) { onPosterClick(); });
    }
}

void P000::onPosterClick() {
    if (!_canClick || !RZUtils::canClick("poster", 500)) return;
    // From here the map's tap handlers refuse taps. A failed popup, yes and no each set the flag
    // back; a new way out of the popup would have to do the same.
    _canClick = false;
    BasePopup* popup = BasePopup::create(this, BasePopup::kPopupYesNo);
    if (!popup) {
        _canClick = true;
        return;
    }
    if (const MessageTemplate* row = ConfigDataTemplate<MessageTemplate>::Tem("popup:more"))
        popup->setText(row->text.c_str());
    popup->setOnYesClick([this](Node*, RZTouchEvent*) {
        _canClick = true;
        RZUtils::showMoreGameDialog(storeSetting("THIS_APP_ID").c_str(), kMakerAppsLink);
    });
    popup->setOnNoClick([this](Node*, RZTouchEvent*) { _canClick = true; });
    popup->show();
}

// bird3 takes the place of bird2 at once, which stops a second tap or the next closeness check
// from sending the bird out again. The first try at returning comes after 8 s.
void P000::birdOut(RZSkeletonAnimation* bird) {
    Common::sound.play("P003:008");
    bird->playAnimation("bird3", false, 0);
    birdIn(bird, 8.f);
}

void P000::birdIn(RZSkeletonAnimation* bird, float delay) {
    bird->runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([this, bird] {
                                         // While _vimsy is still near, this asks again a second
                                         // later, as often as it takes; a bird that came back
                                         // would be scared off again. The distance is measured to
                                         // the bird's parent, not to the bird.
                                         if (_vimsy && GameUtils::isNodeCloseToOtherNode(bird->getParent(),
                                                                                         _vimsy, kNear)) {
                                             birdIn(bird, 1.f);
                                             return;
                                         }
                                         playThen(bird, "bird1", "bird2");
                                     }),
                                     nullptr));
}

void P000::checkVimsyCloseToBird() {
    if (!_vimsy) return;
    for (RZSkeletonAnimation* bird : _birds)
        if (bird->getAnimationName(0) == "bird2" &&
            GameUtils::isNodeCloseToOtherNode(bird->getParent(), _vimsy, kNear))
            birdOut(bird);
}

void P000::checkVimsyOnBridge() {
    Building* bridge = GameManager::getInstance()->getBuildingById(6);
    RZSkeletonAnimation* build = bridge ? bridge->getBuild() : nullptr;
    if (!build || !bridge->isBad() || !_vimsy) return;
    const Vec2 world =
        _vimsy->getParent() ? _vimsy->getParent()->convertToWorldSpace(_vimsy->getPosition()) : Vec2::ZERO;
    // The hit test works in the building's own space, hence the trip through world space. Standing
    // still on the box counts as being off it.
    const bool onIt =
        _vimsyRunning && GameUtils::isClickInSkeleton(build, build->convertToNodeSpace(world), "box");
    loopUnlessPlaying(build, onIt ? "aniBreak2" : "aniBreak");
}

void P000::checkPendant() {
    if (!_sceneLayout) return;
    GameManager* manager = GameManager::getInstance();
    const Vec2 p = manager->getScenePosition();
    const Vec2 q = _sceneLayout->getPosition();
    // Saved before the pendant check, so the manager has the current scroll position even when
    // there is no pendant.
    manager->setScenePosition(q);
    if (!_pendant) return;
    // The tag remembers the swing: -1 left, 1 right, 0 at rest. A looped swing starts when the tag
    // changes, and the way back plays once when the scroll moves under 5 units between calls. From
    // x -100 to -90 the layout went right, so the pendant swings left.
    const int tag = _pendant->getTag();
    if (std::fabs(p.x - q.x) < 5.f) {
        if (tag == -1) {
            _pendant->setTag(0);
            playThen(_pendant, "aniPleftback", "aniPidle");
        } else if (tag == 1) {
            _pendant->setTag(0);
            playThen(_pendant, "aniPrightback", "aniPidle");
        }
    } else if (q.x > p.x) {
        if (tag != -1) {
            _pendant->setTag(-1);
            _pendant->playAnimation("aniPleft", true, 0);
        }
    } else if (tag != 1) {
        _pendant->setTag(1);
        _pendant->playAnimation("aniPright", true, 0);
    }
}

void P000::windmillTurnForever(Node* windmill) {
    // A turn in 30 s is 12 degrees a second. RotateBy is relative, so the turn goes on from
    // whatever angle a hand left.
    windmill->runAction(RepeatForever::create(RotateBy::create(30.f, -360.f)));
}

void P000::initWindmill(Node* windmill) {
    RZBase* base = RZBase::convertToRZBase(windmill);
    if (!base) return;
    base->noClickMoveEffect();
    base->setTouchPriority(-1);
    // The same touch can also reach the drag layer, which is why the scene handlers test
    // _windmillHeld.
    base->setTouchSwallowsTouches(false);
    base->setInvisibleTouchAble(true);
    base->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onWindmillTouchAble(n, e); });
    base->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onWindmillWillMoveTo(n, e); });
    base->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onWindmillTouchEnded(n, e); });
}

bool P000::onWindmillTouchAble(Node* windmill, RZTouchEvent*) {
    if (!_canClick) return false;
    _windmillHeld = true;
    // Ends the endless turn, and any volume fade still running on this node from an earlier
    // release, before the new fade starts on it.
    windmill->stopAllActions();
    if (RZSkeletonAnimation* music = layoutSkeleton("music")) {
        // FadeIn after Hide puts the opacity back while unseen, so setVisible(true) on release is
        // enough to show the node in full.
        music->runAction(
            Sequence::create(FadeOut::create(0.2f), Hide::create(), FadeIn::create(0.f), nullptr));
    }
    windmill->runAction(GameActionBgMusicVolumeTo::create(0.2f, 0.f));
    _windmillFirstMove = true;
    _windmillStartAngle = windmill->getRotation();
    Common::sound.play("P000:cut");
    return true;
}

// Turns the windmill by the change in the finger's angle round its centre, and returns false so
// that the touch doesn't also move the node.
bool P000::onWindmillWillMoveTo(Node* windmill, RZTouchEvent* event) {
    if (!event || !event->touch || !windmill->getParent()) return false;
    const Vec2 c = windmill->getPosition();
    const Vec2 p = windmill->getParent()->convertToNodeSpace(event->touch->getLocation());
    const float d = (p - c).length();
    // Close to the centre a small slip makes a large angle. Leaving the ring from 50 to 300
    // restarts the tracking, so coming back in elsewhere doesn't make the windmill jump.
    if (d < 50.f || d > 300.f) {
        _windmillFirstMove = true;
        return false;
    }
    // Negated so that, with y pointing up, the angle grows clockwise: a finger straight above the
    // centre gives -90.
    const float a = -std::atan2(p.y - c.y, p.x - c.x) * 180.f / 3.14159265f;
    if (_windmillFirstMove) {
        _windmillFirstMove = false;
        _windmillLastAngle = a;
        return false;
    }
    const float diff = getDegreeDiffWithLastTouch(a, _windmillLastAngle);
    const float s = windmill->getRotation() - _windmillStartAngle;
    // Resistance sets in past half a turn from the start, for drags that go further the same way:
    // at s = 200 a forward drag gets 20 / 40 = 0.5. Under 0.15, from about 293 degrees, it blocks
    // the drag; turning back keeps the full 1.
    float m = 1.f;
    if (diff > 0 && s > 180.f)
        m = 20.f / ((s - 180.f) + 20.f);
    else if (diff <= 0 && s < -180.f)
        m = 20.f / ((-180.f - s) + 20.f);
    if (m < 0.15f) m = 0.f;
    // Half of the finger's turn is passed on: 10 degrees become 5, or 2.5 at s = 200.
    windmill->setRotation(windmill->getRotation() + diff * m * 0.5f);
    if (diff > 0) {
        if (!Common::sound.isPlaying("P000:wind")) Common::sound.play("P000:wind");
        if (Common::sound.isPlaying("P000:spin")) Common::sound.stop("P000:spin");
    } else {
        if (!Common::sound.isPlaying("P000:spin")) Common::sound.play("P000:spin");
        if (Common::sound.isPlaying("P000:wind")) Common::sound.stop("P000:wind");
    }
    // Updated even when the move was blocked, so held-back motion doesn't pile up and come out
    // later.
    _windmillLastAngle = a;
    return false;
}

void P000::onWindmillTouchEnded(Node* windmill, RZTouchEvent*) {
    if (!_windmillHeld) return;
    _windmillHeld = false;
    windmillTurnForever(windmill);
    if (RZSkeletonAnimation* music = layoutSkeleton("music")) {
        music->setVisible(true);
        music->playAnimation("aniBreak", true, 0);
    }
    for (const char* key : {"P000:spin", "P000:wind"})
        if (Common::sound.isPlaying(key)) Common::sound.stop(key);
    // The music starts when the hand leaves the windmill at a larger angle than it found: from 30
    // to 90 it does, from 30 to 10 it doesn't. The volume fades back up in both cases.
    if (windmill->getRotation() > _windmillStartAngle) playGameBgMusic();
    windmill->runAction(GameActionBgMusicVolumeTo::create(0.2f, 1.f));
}
