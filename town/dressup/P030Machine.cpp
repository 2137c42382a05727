// P030: the smiley level machine of the phone room.

#include <cstdio>
#include <string>

#include "core/day/GameManager.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/label/Label.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSpriteShaderGray.h"
#include "skeleton/Animation.h"
#include "skeleton/AnimationState.h"
#include "town/dressup/NodeLookup.h"
#include "town/dressup/P030.h"
#include "town/dressup/SmileyLevels.h"

using engine::Node;
using engine::Vec2;

namespace {
// The fill clips aniV1, aniV2 and so on run here one after another, each started when the one
// before completes.
constexpr int kFillTrack = 0;
// The aniV…b clips take the tracks numbered like their levels, 1 to 9, so the idle sits beyond
// them.
constexpr int kIdleTrack = 10;
constexpr float kFastForward = 100.f;
// Tags the delayed stop on this node, where runLater's steps run too, so the value must differ
// from their tags.
constexpr int kTagStopFill = 30311;

std::string formatted(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
}  // namespace

void P030::initMachine() {
    _machine = _sceneLayout->getSubSkeleton("machine");
    if (!_machine) return;
    _machine->playAnimation("aniIdle", true, kIdleTrack);
    // Saved before the machine is pushed out to the right, because _machineHome is read back from
    // the saved position.
    _machine->saveCurrentProperties();
    _machine->noClickMoveEffect();
    _machine->setOnTouchAble(
        [this](Node* node, RZTouchEvent* event) { return onMachineTouchAble(node, event); });
    _machine->setOnWillMoveTo([](Node*, RZTouchEvent*) { return false; });
    _machine->setOnTouchEnded([](Node*, RZTouchEvent*) {});
    _machine->setCompleteListener([this](int track, int loopCount) { onAniComplete(track, loopCount); });
    _machineHome = _machine->getSavedPosition();
    _machine->setPositionX(_visibleSize.width + _visibleOrigin.x + 500.f);
    _machineAway = _machine->getPosition();

    _count = _sceneLayout->getSubLabel("num");
    if (_count) _machine->bindNodeToBone(_count, "guadian", Vec2::ZERO, false, 0.f, false, 1.f);

    auto* icons = RZLayer::create();
    _sceneLayout->addChild(icons, _machine->getLocalZOrder() + 1);
    Node* room = NodeLookup::findBelow(_sceneLayout->getSubLayer("phoneLayer"), "paper_05");
    Node* iconLayer = NodeLookup::findBelow(room, "iconLayer");
    for (int i = 0; i < kPendantCount; ++i) {
        auto* icon = NodeLookup::findBelowAs<RZSprite>(iconLayer, formatted("icon_%02d", i + 1));
        if (!icon) {
            // A missing icon still takes a slot, so slot i stays with picture i + 1 and
            // onAniComplete can index by track.
            _machineIcons.push_back(nullptr);
            continue;
        }
        // The clone serves only to read the sprite file name and is removed at once; the grey
        // sprite made from that file is what follows the bone.
        RZBase* copy = icon->cloneToNode(icons, -99999, false, true);
        auto* copied = dynamic_cast<RZSprite*>(copy);
        const std::string file = copied ? copied->getSpriteFileName() : icon->getSpriteFileName();
        if (copy) copy->nodeInstance()->removeFromParent();
        RZSpriteShaderGray* grey = RZSpriteShaderGray::create(file.c_str());
        grey->setName("iconGray");
        grey->setTag(i);
        icons->addChild(grey, 1);
        grey->setGrayEnabled(true, true);
        _machine->bindNodeToBone(grey, formatted("picture%d", i + 1), Vec2::ZERO, false, 0.f, false, 1.f);
        _machineIcons.push_back(grey);
    }
}

// Starts the fill at level 1 and leaves the rest of the chain to onAniComplete. With a total of 12
// and a current of 5, shown is 7: level 3 with a fraction of 2/6, so levels 1 and 2 fill whole and
// level 3 by a third. With nothing to show, no fill starts.
void P030::initSmiley() {
    GameManager* manager = GameManager::getInstance();
    _total = manager->getSmileyCount();
    _current = manager->getSmileyCountWithCurrent();
    const int shown = _total - _current;
    calculateSmiley(shown);
    if (_machine && shown > 0) {
        setMachineSpeed(kFastForward);
        _machine->playAnimation(formatted("aniV%d", 1), false, kFillTrack);
    }
    if (_count) _count->setString(formatted("%d", shown));
}

void P030::calculateSmiley(int count) {
    _targetLevel = SmileyLevels::levelOf(count, _fraction);
}

void P030::initMachineIcon() {
    // Smileys earned since the last reward popup are the popup's to present; the room shows only
    // what was presented, so nothing more animates here. With no fill to run the machine idles at
    // its normal pace.
    if (!_machine) return;
    const bool filling = !_machine->getPlayingAnimationName(kFillTrack).empty();
    setMachineSpeed(filling ? kFastForward : 1.f);
}

// Sets the node's speed and gives a running aniIdle the inverse: at 100 the idle's own scale is
// 0.01, and 100 * 0.01 leaves it at normal pace. A scale of zero or less falls back to 1, avoiding
// the division. An aniAct on the same track is left as it is.
void P030::setMachineSpeed(float scale) {
    if (!_machine) return;
    _machine->setTimeScale(scale);
    // The idle track runs against the node's speed, so a fast fill never hurries the idle.
    spAnimationState* state = _machine->getState();
    if (state && kIdleTrack < state->tracksCount())
        if (spTrackEntry* idle = state->tracks[kIdleTrack])
            if (idle->animation && idle->animation->name == "aniIdle")
                idle->timeScale = scale > 0.f ? 1.f / scale : 1.f;
}

// Ends the fill wherever it stands, called both for a level filled whole and by the delayed stop
// of a partial one.
void P030::endFastForward() {
    if (!_machine) return;
    _machine->stopAnimation(kFillTrack);
    _fastForward = false;
    setMachineSpeed(1.f);
}

void P030::onAniComplete(int track, int) {
    if (!_machine) return;
    const std::string name = _machine->getAnimationName(track);
    if (track == kFillTrack && name.compare(0, 4, "aniV") == 0) {
        // Played on the level's own track, so it runs beside the next fill; its completion comes
        // back here and colours the icon.
        _machine->playAnimation(formatted("aniV%db", _animatedLevel), false, _animatedLevel);
        // Reached when the target level filled whole. For 5 smileys the target is level 2 with
        // fraction 1; once aniV2 completes, both levels become 3 with nothing filled.
        if (_animatedLevel == _targetLevel) {
            _targetLevel = _animatedLevel = _animatedLevel + 1;
            _fraction = 0.f;
            endFastForward();
        } else if (_animatedLevel < _targetLevel) {
            ++_animatedLevel;
            _machine->playAnimation(formatted("aniV%d", _animatedLevel), false, kFillTrack);
            if (_animatedLevel == _targetLevel && _fraction < 1.f) {
                const float speed = _fastForward ? 3.f : 0.5f;
                setMachineSpeed(speed);
                spAnimation* fill = _machine->getAnimation(formatted("aniV%d", _targetLevel));
                // The delay counts this node's time while the clip advances at the machine's
                // speed, hence the division. A clip of 1.8 seconds with a fraction of 1/3 at speed
                // 3 stops after 0.2 seconds.
                const float seconds = (fill ? fill->duration : 0.f) * _fraction / speed;
                stopActionByTag(kTagStopFill);
                engine::Action* stop =
                    engine::Sequence::create(engine::DelayTime::create(seconds),
                                             engine::CallFunc::create([this] { endFastForward(); }), nullptr);
                stop->setTag(kTagStopFill);
                runAction(stop);
            }
        }
        return;
    }
    if (track >= 1 && track <= kPendantCount && name.compare(0, 4, "aniV") == 0) {
        if (RZSprite* icon = _machineIcons[track - 1]) icon->setGrayEnabled(false, true);
        return;
    }
    // After its little dance the machine goes back to idling.
    if (track == kIdleTrack && name == "aniAct") {
        _machine->playAnimation("aniIdle", true, kIdleTrack);
        // The idle just started has a fresh track entry without the inverse scale, so the current
        // speed is applied again.
        setMachineSpeed(_machine->getTimeScale());
    }
}

// Drops any fill together with its pending stop, which could otherwise cut off a later clip on the
// fill track. aniAct takes the idle's track, and its completion brings aniIdle back.
bool P030::onMachineTouchAble(Node*, RZTouchEvent*) {
    if (!_touchEnabled || !_machine) return false;
    Common::sound.play("Common:touch2");
    _machine->stopAllAnimation();
    stopActionByTag(kTagStopFill);
    setMachineSpeed(1.f);
    _machine->playAnimation("aniAct", false, kIdleTrack);
    return true;
}
