/*
 * Runs the closing screen of a game: it records the result with a randomly picked sticker, shows a
 * photo and a message, then has the player stretch a rope until a bag opens on the sticker, and
 * moves on to the next scene. The caller creates it and then calls show(); from there timers, taps
 * and timeline ends push _state from 1 to 5, and the handlers check it to ignore input that comes
 * at the wrong time. _progress, the rope's vertical scale less 1, ties the rope to the bag's two
 * opening animations, whether a drag or an action does the stretching.
 */
#include "core/finish/Finish.h"

#include <cmath>
#include <cstdio>

#include "core/ConfigDataTemplate.h"
#include "core/common/UIScale.h"
#include "core/day/GameManager.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/scenes/Loading.h"
#include "core/sound/Common.h"
#include "core/widgets/TQToolbar.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/label/Label.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layout/RZActionTimeline.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "skeleton/Runtime.h"
#include "tables/MessageTemplate.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Director;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kJumpFinished = 5;
// init() gives the dialog this name and create() looks for it on the owner, so both must use the
// same one.
const char* const kDialogName = "finishDialog";

// The table is indexed by the game number itself, with entry 0 as a filler: game 7 takes
// "Alien:end01". The range test keeps other numbers from reading past the end, so a new entry
// needs the upper bound raised too.
const char* voiceKeyOf(GameNumber game) {
    static const char* const keys[] = {"",
                                       "Boy:end",
                                       "Wolf:end",
                                       "",
                                       "Primitive:end",
                                       "Quenna:end",
                                       "Pelko:end",
                                       "Alien:end01",
                                       "Zombie:end01",
                                       "Alien:end02",
                                       "Zombie:end02",
                                       "Vimsy:end",
                                       "Vampire:end"};
    return game >= 1 && game <= 12 ? keys[game] : "";
}

// Patterns may hold at most two integer conversions; one with a single conversion ignores b. Text
// beyond 127 characters is cut.
std::string format(const char* pattern, int a, int b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

}  // namespace

// Gives nullptr when the owner already has a finish dialog, which keeps init() from recording the
// same finish twice, and also when init() fails, so callers must test the result. Without an owner
// there is nothing to search and the check is skipped.
Finish* Finish::create(Node* owner, GameNumber number) {
    if (owner && owner->getChildByName(kDialogName)) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "Finish: game %d is already finished",
                         number);
        return nullptr;
    }
    auto* finish = new Finish();
    if (!finish->init(owner, number)) {
        delete finish;
        return nullptr;
    }
    finish->autorelease();
    return finish;
}

Finish::~Finish() = default;

// Turns two angles in the range -180 to 180 into the signed step between them. Where the sign
// flips at the 180 end, a full turn is added or taken off: from 170 to -170 is -340 + 360 = 20,
// and back again is -20. Where both lie within 90 of zero, the plain difference is already right:
// from -10 to 10 is 20.
float Finish::getDegreeDiffWithLastTouch(float current, float last) {
    if (current == last) return 0.f;
    const bool opposite = (current > 0.f && last < 0.f) || (current < 0.f && last > 0.f);
    const bool nearZero = std::fabs(current) <= 90.f && std::fabs(last) <= 90.f;
    if (opposite && !nearZero) {
        if (last > 0.f && current < 0.f) return current - last + 360.f;
        return current - last - 360.f;
    }
    return current - last;
}

// A draw of 2 or less picks the game's own sticker, numbered from zero, so game 5 gives 4.
// Otherwise the number starts at 12 or at 22, depending on what the manager holds for this game.
// init() calls this before finishGame(), so the answer does not yet include the finish being
// recorded.
int Finish::randomPasterId() const {
    if (RZUtils::randomInt(10) <= 2) return _gameNumber - 1;
    if (GameManager::getInstance()->getGameByGameNunber(_gameNumber)) return 12 + RZUtils::randomInt(10);
    return 22 + RZUtils::randomInt(8);
}

bool Finish::init(Node* owner, GameNumber number) {
    if (!RZLayer::init()) return false;
    Common::sound.stopAll();

    _owner = owner;
    _gameNumber = number;
    _sticker = randomPasterId();
    GameManager* manager = GameManager::getInstance();
    // Recorded before anything is loaded or shown, so the result does not depend on the layout or
    // on how far the player gets.
    manager->finishGame(number, _sticker);

    const engine::Size win = Director::getInstance()->getWinSize();
    _layout = RZLayerJson::create("game/json/p041_finish.json");
    if (_layout) {
        // With its anchor honoured and set to the middle, the layout sits centred in the window
        // and scales about that point.
        _layout->setIgnoreAnchorPointForPosition(false);
        _layout->setAnchorPoint(Vec2(0.5f, 0.5f));
        _layout->setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
        _layout->setScale(TO_SCALE_HEIGHT);
        addChild(_layout, 0);
    }
    // Without the layout (the reader has said why) the result is kept and show() goes straight on
    // to the map.
    setCustomizeTouchRect(engine::Rect(0.f, 0.f, 1363.f, 768.f), true);

    _clickLayer = RZLayer::create();
    _clickLayer->setContentSize(engine::Size(1363.f, 768.f));
    _clickLayer->setPosition(Vec2());
    _clickLayer->setClickAble(true);
    _clickLayer->noClickMoveEffect();
    // This layer spans the whole design area and takes the taps that move the screen on. Since it
    // swallows them, onSceneClick() disables it before the rope is to be pulled.
    _clickLayer->setTouchSwallowsTouches(true);
    _clickLayer->setOnClick([this](Node* node, RZTouchEvent* event) { onSceneClick(node, event); });
    (_layout ? static_cast<Node*>(_layout) : this)->addChild(_clickLayer, 300);

    if (_layout) {
        _bag = _layout->getSubSkeleton("bag");
        _rope = _layout->getSubSprite("rope");
        _text = _layout->getSubLabel("text");
        _signLayer = _layout->getSubNode("signLayer");
    }
    if (_rope) {
        _rope->setClickAble(true);
        _rope->noClickMoveEffect();
        // The three rope callbacks make up one drag: the first accepts the touch and readies the
        // bag, the second turns and stretches the rope, and the third opens the bag if the rope is
        // at full length.
        _rope->setOnTouchAble(
            [this](Node* node, RZTouchEvent* event) { return onRopeTouchAble(node, event); });
        _rope->setOnWillMoveTo(
            [this](Node* node, RZTouchEvent* event) { return onRopellMoveTo(node, event); });
        _rope->setOnTouchEnded([this](Node* node, RZTouchEvent* event) { onRopeTouchEnded(node, event); });
    }
    if (_bag) {
        _bag->playAnimation("aniIdle", true, 0);
        if (_rope) _bag->bindNodeToBone(_rope, "bone", Vec2(), false, 0.f, false, 1.f);
        _bag->setClickAble(true);
        _bag->noClickMoveEffect();
        _bag->setOnTouchAble([this](Node* node, RZTouchEvent* event) { return onBagTouchAble(node, event); });
        _bag->setOnWillMoveTo([this](Node* node, RZTouchEvent* event) { return onBagMoveTo(node, event); });
        _bag->setOnTouchEnded([this](Node* node, RZTouchEvent* event) { onBagTouchEnded(node, event); });
    }

    if (_layout) {
        if (RZSprite* photo = _layout->getSubSprite("photo"))
            photo->loadSpriteTexture(format("game/p041_finish/photo_%02d.png", number), false, true);
        // Stickers are spread over six folders in turn: sticker 22 gives folder 22 % 6 + 1 = 5 and
        // file 22 / 6 + 1 = 4, so "book/5/s04.png".
        if (RZSprite* icon = _layout->getSubSprite("iconMode"))
            icon->loadSpriteTexture(
                format("game/skeleton/book/%d/s%02d.png", _sticker % 6 + 1, _sticker / 6 + 1), false, true);
        // Games 3 and 6 show a ready-made node in place of the label. The others look their text
        // up by number, game 5 under "p041_finish:word_005", and a missing row leaves the label
        // blank.
        if (number == 3 || number == 6) {
            if (Node* picture = _layout->getSubNode(number == 3 ? "text3" : "text6"))
                picture->setVisible(true);
        } else if (_text) {
            _text->setHorizontalAlignment(engine::TextHAlignment::CENTER);
            if (Node* parent = _text->getParent()) _text->setMaxLineWidth(parent->getContentSize().width);
            _text->setLineBreakWithoutSpace(false);
            const MessageTemplate* row =
                ConfigDataTemplate<MessageTemplate>::Tem(format("p041_finish:word_%03d", number));
            _text->setString(row ? row->text : std::string());
            _text->setVisible(true);
        }
        // The text and the sign start transparent because showText() and showSign() fade them in.
        if (Node* group = textGroup()) group->setOpacity(0);
        if (_signLayer) {
            _signLayer->setVisible(true);
            _signLayer->setOpacity(0);
        }
        if (Node* sign = _layout->getSubNode(format("sign_%03d", number))) sign->setVisible(true);
    }

    _dialog = TQModalDialogEx::create(this, true);
    if (_dialog) {
        _dialog->setName(kDialogName);
        if (owner) owner->addChild(_dialog, kZOrder);
    }
    TQToolbar::setBackKeyEnabled(false);
    return true;
}

// The fade runs on the label's parent, so whatever else sits in that group appears with the text.
// Null without a label; callers test for it.
Node* Finish::textGroup() const {
    return _text ? _text->getParent() : nullptr;
}

void Finish::onEnter() {
    RZLayer::onEnter();
}

void Finish::onEnterTransitionDidFinish() {
    RZLayer::onEnterTransitionDidFinish();
    Common::sound.play("Vimsy:finish");
}

// Plays a layout timeline and calls atEnd on its last frame. If the timeline is missing or does
// not start, atEnd runs at once, before this returns, so the screen still moves on. Callers must
// therefore set the state that atEnd relies on before calling, as intro() does with _state = 1.
void Finish::playOnce(const char* name, const std::function<void()>& atEnd) {
    RZActionTimeline* clone = nullptr;
    if (_layout && _layout->getActionTimeline() && _layout->getActionTimeline()->isAnimationInfoExists(name))
        clone = _layout->playAnimation(name, false, false, nullptr, nullptr);
    if (clone) {
        clone->setLastFrameCallFunc(atEnd);
        return;
    }
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "Finish: the layout has no timeline \"%s\"",
                     name);
    atEnd();
}

void Finish::show() {
    if (_dialog) _dialog->show(10);
    if (!_layout) {
        // Nothing to show and no bag to take: the road goes on to the map.
        runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] { leave(); }), nullptr));
        return;
    }
    if (_bag) _bag->setClickAble(false);
    Common::sound.play("Effect:finish");
    const engine::Size win = Director::getInstance()->getWinSize();
    // A burst whose file cannot be loaded is skipped and the others still play.
    for (int i = 1; i <= 5; ++i) {
        ParticleSystemQuadEx* fireworks =
            ParticleSystemQuadEx::create(format("particles/finish%02d.plist", i).c_str(), true);
        if (!fireworks) continue;
        fireworks->setPosition(Vec2(win.width * 0.5f, 768.f));
        fireworks->setAutoRemoveOnFinish(true);
        addChild(fireworks, 0);
    }
    Node* runner = _layout ? static_cast<Node*>(_layout) : this;
    runner->runAction(
        Sequence::create(DelayTime::create(1.f), CallFunc::create([this] { intro(); }), nullptr));
}

void Finish::intro() {
    if (_bag) _bag->setClickAble(false);
    Common::sound.play("P041:001");
    _state = 1;
    // showText() has to come first: it moves _state from 1 to 2, which is what lets a tap cut the
    // fades short.
    playOnce("rotationIn", [this] {
        showText();
        showSign();
    });
}

void Finish::showText() {
    if (_state != 1) return;
    _voiceKey = voiceKeyOf(_gameNumber);
    Common::sound.play(_voiceKey);
    _state = 2;
    _clickLayer->setEnabled(true, true);
    // The fade takes 3 seconds, during which _state is 2. Without a text group, the sequence in
    // showSign() makes the step to 3.
    if (Node* group = textGroup())
        group->runAction(Sequence::create(engine::FadeTo::create(3.f, 255),
                                          CallFunc::create([this] { _state = 3; }), nullptr));
}

// Fades the sign in over 3 seconds, waits 7 more and then acts as if the player had tapped, so an
// untouched screen moves on after 10 seconds. Without a sign layer the click layer carries the
// sequence, and the timing stays the same.
void Finish::showSign() {
    _clickLayer->setEnabled(true, true);
    Node* runner = _signLayer ? _signLayer : static_cast<Node*>(_clickLayer);
    runner->runAction(Sequence::create(
        engine::FadeTo::create(3.f, 255), CallFunc::create([this] { _state = 3; }), DelayTime::create(7.f),
        CallFunc::create([this] { onSceneClick(nullptr, nullptr); }), nullptr));
}

// Advances the screen one step, for a real tap or for a timer passing null; neither argument is
// read. States with no case, such as 1 while the intro plays and 4 while the rope is in use,
// ignore the call.
void Finish::onSceneClick(Node*, RZTouchEvent*) {
    Node* sign = _signLayer ? _signLayer : static_cast<Node*>(_clickLayer);
    switch (_state) {
        case 2:
            _state = 3;
            if (Node* group = textGroup()) {
                // Both running sequences are stopped, since each would later set _state itself. A
                // tap 1 second into the fade shows everything at once, and the 3 second timer
                // below moves on at second 4 instead of 10.
                group->stopAllActions();
                group->setOpacity(255);
            }
            Common::sound.stop(_voiceKey);
            sign->stopAllActions();
            if (_signLayer) _signLayer->setOpacity(255);
            sign->runAction(Sequence::create(DelayTime::create(3.f),
                                             CallFunc::create([this] { onSceneClick(nullptr, nullptr); }),
                                             nullptr));
            break;
        case 3:
            // _state stays 3 until the timeline ends, so a second call would start the bag's move
            // again. Stopping the pending timer here and disabling the click layer below prevent
            // that.
            sign->stopAllActions();
            Common::sound.play("P001:014");
            _clickLayer->setEnabled(false, true);
            playOnce("bagMoveCenter", [this] {
                _state = 4;
                // A layout without its bag has nothing left to take.
                if (!_bag) leave();
            });
            break;
        case 5:
            // The sequence started in reveal() still has its own leave() pending on the layout;
            // stopping it keeps the scene change from being asked for twice.
            if (_layout) _layout->stopAllActions();
            leave();
            break;
        default:
            break;
    }
}

void Finish::leave() {
    _clickLayer->setEnabled(false, true);
    // Set before the scene change, so the value is in place when the next scene starts.
    GameManager::getInstance()->setJumpType(kJumpFinished);
    Loading::gotoScene(0, nullptr);
}

// Gives the finger's direction and distance from the rope's position, in the space of the rope's
// parent. The sign is turned so that angles below the rope are positive: a finger 100 straight
// below gives angle 90 and distance 100, and one equally far right and down gives 45. When
// something needed is missing both stay 0, which the callers treat as out of range, since they
// accept 20 to 120.
void Finish::fingerFromRope(RZTouchEvent* event, float& angle, float& distance) const {
    angle = 0.f;
    distance = 0.f;
    if (!_rope || !event || !event->touch || !_rope->getParent()) return;
    const Vec2 finger = _rope->getParent()->convertToNodeSpace(event->touch->getLocation());
    const Vec2 d = finger - _rope->getPosition();
    angle = -std::atan2(d.y, d.x) * 180.f / kPi;
    distance = d.length();
}

// Puts the two opening animations on tracks 0 and 1 and freezes the bag's clock, so that they move
// only when seekBagEntries() places them. Entries already playing are kept, and a second grab goes
// on from the same point.
void Finish::prepareBagEntries() {
    if (!_bag) return;
    if (_bag->getPlayingAnimationName(0) != "aniOpen" || !_openEntry)
        _openEntry = _bag->playAnimation("aniOpen", false, 0);
    if (_bag->getPlayingAnimationName(1) != "aniOpening01" || !_openingEntry)
        _openingEntry = _bag->playAnimation("aniOpening01", false, 1);
    seekBagEntries();
    _bag->setTimeScale(0.f);
}

void Finish::seekBagEntries() {
    if (!_bag) return;
    // Each track is placed by its own length: at _progress 0.5 an animation of 2 seconds stands at
    // second 1, one of 3 seconds at 1.5, so both reach their end together.
    for (spTrackEntry* entry : {_openEntry, _openingEntry})
        if (entry && entry->animation) _bag->seekAnimation(entry, _progress * entry->animation->duration);
}

bool Finish::onRopeTouchAble(Node*, RZTouchEvent* event) {
    if (_state != 4 || _bagOpened) return false;
    if (_rope->getScaleY() < kRopeFullScale) {
        prepareBagEntries();
        // With both flags set, the first move only notes the finger's angle and distance. Without
        // them the rope would jump by the difference from the previous touch.
        _rotateRebase = true;
        _stretchRebase = true;
        float angle, distance;
        fingerFromRope(event, angle, distance);
        if (angle >= 20.f && angle <= 120.f) {
            // The rope hangs straight down at rotation 0, which is finger angle 90. A finger at 60
            // gives a target of -30, and the turn runs at 270 degrees a second, so from 0 it takes
            // about 0.11 seconds.
            const float target = angle - 90.f;
            auto turn = engine::RotateTo::create(std::fabs(target - _rope->getRotation()) / 270.f, target);
            turn->setTag(kRopeRotateTag);
            _rope->runAction(turn);
        }
    }
    return true;
}

// Turns and stretches the rope after the finger. It returns false on each path, as the rope is
// shaped here and must not be moved along with the finger. Moves are dropped while the turn
// started by the touch is still running, because both would set the rotation.
bool Finish::onRopellMoveTo(Node*, RZTouchEvent* event) {
    if (_rope->getActionByTag(kRopeRotateTag)) return false;
    float angle, distance;
    fingerFromRope(event, angle, distance);
    const bool inRange = angle >= 20.f && angle <= 120.f;
    if (!inRange) {
        // When the finger comes back into range, its first angle becomes the new reference, so the
        // arc it made outside does not turn the rope.
        _rotateRebase = true;
    } else {
        if (_rotateRebase) {
            _rotateRebase = false;
        } else {
            // The rope turns by the change in angle, not to the angle itself: from 80 to 85 adds 5
            // degrees, within the two limits.
            float rotation = _rope->getRotation() + getDegreeDiffWithLastTouch(angle, _lastAngle);
            rotation = std::max(kRopeMinRotation, std::min(kRopeMaxRotation, rotation));
            _rope->setRotation(rotation);
        }
        _lastAngle = angle;
    }
    // Too close to the rope, a small move would be a large ratio. Starting a measurement only from
    // 80 upwards also keeps _startDistance clear of zero for the division below.
    if (distance < 80.f || !inRange) {
        _stretchRebase = true;
    } else if (_stretchRebase) {
        _stretchRebase = false;
        _startDistance = distance;
        _rope->saveCurrentScale();
    } else {
        // Scales the saved length by how far the finger has gone: saved 1.2, from 100 to 110,
        // gives 1.2 * 1.1 * 1.01 = 1.333. Short of full length the next move measures afresh from
        // the new scale.
        float f = _rope->getSavedScaleY() * (distance / _startDistance) * 1.01f;
        if (f >= kRopeFullScale)
            f = kRopeFullScale;
        else
            _stretchRebase = true;
        // The rope only grows; drawing the finger back neither shortens it nor closes the bag.
        if (f > _rope->getScaleY()) _rope->setScaleY(f);
        _progress = _rope->getScaleY() - 1.f;
        seekBagEntries();
    }
    if (!Common::sound.isPlaying("P041:003")) Common::sound.play("P041:003");
    // At full length the touch is ended here instead of waiting for the finger to lift;
    // onRopeTouchEnded() opens the bag at that scale.
    if (_rope->getScaleY() >= kRopeFullScale && event) _rope->endThisTouch(event->touch);
    return false;
}

// Let go early, the rope keeps its length and the next pull continues from there.
void Finish::onRopeTouchEnded(Node*, RZTouchEvent*) {
    Common::sound.stop("P041:003");
    if (_rope->getScaleY() >= kRopeFullScale) bagOpen();
}

bool Finish::onBagTouchAble(Node*, RZTouchEvent*) {
    if (_bagOpened || !_rope) return true;
    const float p = _rope->getScaleY() - 1.f;
    if (p + 1.f < kRopeFullScale) {
        // The time shrinks with the stretch that is left, so a resumed pull keeps its pace: 2
        // seconds from scale 1, 1 second from scale 1.5. update() follows the action and moves the
        // bag along with it.
        auto stretch = engine::ScaleTo::create(2.f * (1.f - p), 1.f, kRopeFullScale);
        stretch->setTag(kRopeStretchTag);
        _rope->runAction(stretch);
        prepareBagEntries();
        scheduleUpdate();
    }
    return true;
}

bool Finish::onBagMoveTo(Node*, RZTouchEvent*) {
    return false;
}

// Letting go stops the stretch where it is; the rope keeps its scale, and onBagTouchAble() works
// out the remaining time from it.
void Finish::onBagTouchEnded(Node*, RZTouchEvent*) {
    if (_rope) _rope->stopActionByTag(kRopeStretchTag);
    unscheduleUpdate();
}

// Runs while the stretch action does, since the action changes the rope without telling the bag.
// Past 1 the animations are no longer placed, as that would lie beyond their ends; from 1 on the
// action and the updates stop and the bag opens.
void Finish::update(float) {
    if (!_rope) return;
    _progress = _rope->getScaleY() - 1.f;
    if (_progress <= 1.f) seekBagEntries();
    if (_progress >= 1.f) {
        _rope->stopActionByTag(kRopeStretchTag);
        unscheduleUpdate();
        bagOpen();
    }
}

void Finish::bagOpen() {
    // The rope's end and the bag's own pull can both reach the end in one frame; the bag opens once.
    if (_bagOpened) return;
    _bagOpened = true;
    Common::sound.play("P041:004");
    if (_bag) {
        _bag->stopAllAnimation();
        // The entries belonged to the animations just stopped. Cleared, they make seekBagEntries()
        // do nothing instead of using them.
        _openEntry = nullptr;
        _openingEntry = nullptr;
        _bag->playAnimation("aniOpening02", false, 0);
        _bag->addAnimation("aniOpened", true, 0);
        // Undoes the freeze from prepareBagEntries(); at time scale 0 the two animations just set
        // would stand still.
        _bag->setTimeScale(1.f);
    }
    if (_rope) {
        _rope->setEnabled(false, true);
        // reveal() is first in the sequence, so the sticker starts to appear while the rope spins
        // and fades for a third of a second.
        _rope->runAction(
            Sequence::create(CallFunc::create([this] { reveal(); }),
                             engine::Spawn::create(engine::FadeOut::create(1.f / 3.f),
                                                   engine::RotateBy::create(1.f / 3.f, 360.f), nullptr),
                             nullptr));
    } else {
        reveal();
    }
}

void Finish::reveal() {
    if (_bag) {
        GameUtils::playParticle(_bag, "particles/boxopen01.plist", Vec2(), true);
        GameUtils::playParticle(_bag, "particles/boxopen02.plist", Vec2(), true);
    }
    playOnce("iconMode", [this] {
        Node* runner = _layout ? static_cast<Node*>(_layout) : this;
        // Taps count again 2 seconds after the sticker's timeline, and with _state at 5 one leaves
        // at once. Otherwise the screen leaves by itself 2 seconds later, 4 in all.
        runner->runAction(Sequence::create(DelayTime::create(2.f), CallFunc::create([this] {
                                               _clickLayer->setEnabled(true, true);
                                               _state = 5;
                                           }),
                                           DelayTime::create(2.f), CallFunc::create([this] { leave(); }),
                                           nullptr));
    });
}
