/*
 * Plays the day's reward: coins drop into a machine one after another, then its bar fills and
 * lights the pendants of completed levels. At setup the bar races to where it stood before today,
 * marked by _catchingUp; only after that does the last coin move it on to the new total. The
 * listener onAniComplete carries the bar from level to level, and stopBarAfter halts it inside
 * one. Both end in playCoinDone, which celebrates, fades and calls hide. _level and _fraction hold
 * the bar's goal, _barLevel the level now being drawn.
 */
#include "town/reward/Reward.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/common/UIScale.h"
#include "core/day/GameManager.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/sound/Common.h"
#include "core/widgets/TQToolbar.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/label/Label.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/sprites/RZSpriteShaderGray.h"
#include "framework/utils/RZUtils.h"
#include "skeleton/Runtime.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {

// Tracks let animations run side by side: the bar on 0, the lighting of level k on track k, the
// idle loop and the coin reaction on 10.
constexpr int kMachineIdleTrack = 10;
constexpr int kBarTrack = 0;

std::string format(const char* pattern, int value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

void logLine(const char* message) {
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "Reward", message);
}

}  // namespace

bool Reward::isDue() {
    return GameManager::getInstance()->getSmileyCountWithCurrent() > 0;
}

// The count needed to fill a level, from the start: 1, 5, 11, 19 and so on. Level k therefore
// takes 2k more than the one before it.
int Reward::levelTotal(int level) {
    return level * level + level - 1;
}

// Finds the first level whose total is not below n, and how much of it is filled. With n = 7 that
// is level 3, since 5 < 7 <= 11, and the fraction is (7 - 5) / (11 - 5), a third. An exact total
// stays on its level: n = 5 gives level 2 and fraction 1.
void Reward::calculateSmiley(int n, int& level, float& fraction) {
    level = kLevels;
    for (int k = 1; k <= kLevels; ++k) {
        if (n <= levelTotal(k)) {
            level = k;
            break;
        }
    }
    // Level 1 needs a single count, so n is already the fraction. The formula below would take
    // levelTotal(0), which is -1, and show an empty bar as half full.
    if (level == 1) {
        fraction = static_cast<float>(n);
        return;
    }
    const int from = levelTotal(level - 1);
    fraction = static_cast<float>(n - from) / static_cast<float>(levelTotal(level) - from);
}

Reward* Reward::create(Node* parent) {
    auto* reward = new Reward();
    // Nothing has gone into the autorelease pool when init fails, so a plain delete is right.
    if (!reward->init(parent)) {
        delete reward;
        return nullptr;
    }
    reward->autorelease();
    return reward;
}

Reward::~Reward() = default;

bool Reward::init(Node* parent) {
    if (!RZLayer::init()) return false;
    _parent = parent;
    _layout = RZLayerJson::create("game/json/p061_reward.json");
    if (!_layout) {
        logLine("the machine's layout cannot be read; no reward is shown");
        return false;
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    _layout->setIgnoreAnchorPointForPosition(false);
    _layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _layout->setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    _layout->setScale(TO_SCALE_HEIGHT);
    addChild(_layout, 0);

    initCoin();
    // Must come before initSmiley, which starts the catch-up and relies on the machine, its
    // listener and the counter.
    initMachine();
    initSmiley();

    _dialog = TQModalDialogEx::create(this, true);
    if (_dialog) {
        _dialog->setKeyEscapeClose(false);
        if (parent) parent->addChild(_dialog, kZOrder);
    }
    addChild(TQToolbar::createBackKey([this] { hide(); }));
    return true;
}

void Reward::initCoin() {
    _slit = _layout->getSubSkeleton("slitAnim");
    _vimsy = _layout->getSubSkeleton("vimsy");
    if (_vimsy) {
        static const char* const names[] = {"aniAct02", "aniIdle02", "aniIdle01", "aniSpecial"};
        _vimsy->setAnimationMix(names, 4, 0.2f);
    }
    _fadeLayer = _layout->getSubNode("fadeLayer");
}

void Reward::initMachine() {
    _machine = _layout->getSubSkeleton("machineAnim");
    _counter = _layout->getSubLabel("BitmapFontLabel_1");
    if (!_machine) {
        logLine("the layout has no machine; the bar cannot fill");
        return;
    }
    _machine->playAnimation("aniIdle", true, kMachineIdleTrack);
    // The listener drives the bar, so it has to be in place before initSmiley plays the first
    // level.
    _machine->setCompleteListener([this](int track, int loopCount) { onAniComplete(track, loopCount); });
    if (_counter) _machine->bindNodeToBone(_counter, "guadian");
    for (int k = 1; k <= kLevels; ++k) {
        RZSprite* pendant = _layout->getSubSprite(format("pendant%02d", k));
        if (!pendant || !pendant->getParent()) continue;
        pendant->setTag(k - 1);
        // Each pendant is swapped for a gray copy that can be coloured later. File name, position,
        // scale and parent are read from the original, so it is removed only afterwards.
        RZSpriteShaderGray* gray = RZSpriteShaderGray::create(pendant->getSpriteFileName().c_str());
        gray->setName("iconGray");
        gray->setTag(k - 1);
        gray->setPosition(pendant->getPosition());
        gray->setScale(pendant->getScaleX(), pendant->getScaleY());
        pendant->getParent()->addChild(gray, 1000);
        gray->setGrayEnabled(true, true);
        pendant->removeFromParent();
        // Tied to its bone, the icon follows the machine's movement.
        _machine->bindNodeToBone(gray, format("picture%d", k));
        _icons.push_back(gray);
    }
}

void Reward::initSmiley() {
    GameManager* manager = GameManager::getInstance();
    _total = manager->getSmileyCount();
    // A store where today's count exceeds the total would start the bar below empty.
    _today = std::max(0, std::min(manager->getSmileyCountWithCurrent(), _total));
    // Yesterday's state is the total less today's count. With a total of 9 and 2 today this gives
    // 7, so the catch-up plays aniV1 and aniV2 whole and a third of aniV3.
    calculateSmiley(_total - _today, _level, _fraction);
    if (_machine && (_level > 1 || _fraction > 0.f)) {
        // At 100 times the speed the finished levels pass almost at once; onAniComplete takes over
        // when aniV1 ends.
        _machine->setTimeScale(100.f);
        _machine->playAnimation("aniV1", false, kBarTrack);
    } else {
        // An empty bar has nothing to catch up with, so the coins may move it straight away.
        _catchingUp = false;
    }
    if (_counter) _counter->setString(format("%d", _total - _today));
}

// Length in seconds at normal speed; callers divide by the time scale where they change it. A
// missing skeleton or animation counts as 0, so waits built on it vanish.
float Reward::animationLength(RZSkeletonAnimation* skeleton, const char* name) const {
    spAnimation* animation = skeleton ? skeleton->getAnimation(name) : nullptr;
    return animation ? animation->duration : 0.f;
}

void Reward::show() {
    if (_dialog) _dialog->show(10);
    // Both ways start the coins 2 seconds after the call; with the layer, that is a fade of 0.5
    // and a pause of 1.5.
    if (!_fadeLayer) {
        runAction(
            Sequence::create(DelayTime::create(2.f), CallFunc::create([this] { playCoin(); }), nullptr));
        return;
    }
    _fadeLayer->runAction(Sequence::create(engine::FadeOut::create(0.5f), DelayTime::create(1.5f),
                                           CallFunc::create([this] { playCoin(); }), nullptr));
}

void Reward::playCoin() {
    if (_hiding) return;
    // The catch-up left the whole skeleton running fast, which would speed up the coin reaction as
    // well.
    if (_machine) _machine->setTimeScale(1.f);
    if (_vimsy) _vimsy->playAnimation("aniIdle01", true, 0);
    if (_today <= 0 || !_slit) {
        if (_today > 0) logLine("the layout has no coin slot");
        // Without a slot the coins land at once, so the counter and the bar still reach their end.
        for (int i = 0; i < _today; ++i) coinLanded(i);
        return;
    }
    const float a = animationLength(_slit, "aniApp");
    const float in = animationLength(_slit, "aniIn");
    for (int i = 0; i < _today; ++i) {
        // All coins are queued now, each delayed by the full length of those before it. If aniApp
        // lasts 0.5 s and aniIn 0.3 s, coin 2 appears at 1.6 s and lands at 2.4 s. Each coin has
        // its own track i.
        _slit->runAction(
            Sequence::create(DelayTime::create((a + in) * static_cast<float>(i)),
                             CallFunc::create([this, i] { _slit->playAnimation("aniApp", false, i); }),
                             DelayTime::create(a), CallFunc::create([this, i] {
                                 Common::sound.play("Common:Coinoperated", 0.f, 0.5f, false, nullptr, 1.f);
                                 _slit->playAnimation("aniIn", false, i);
                                 if (_machine) {
                                     _machine->playAnimation("aniAct", false, kMachineIdleTrack);
                                     // Queued behind aniAct, so the machine falls back to its idle
                                     // loop after each coin.
                                     _machine->addAnimation("aniIdle", true, kMachineIdleTrack);
                                 }
                             }),
                             DelayTime::create(in), CallFunc::create([this, i] { coinLanded(i); }), nullptr));
    }
}

// The counter goes up with each coin, but only the last one moves the bar. With a total of 9 and 2
// today, coin 0 shows 8 and coin 1 shows 9.
void Reward::coinLanded(int coin) {
    if (_counter) _counter->setString(format("%d", _total - _today + coin + 1));
    if (coin != _today - 1 || _catchingUp || _hiding) return;
    if (_vimsy) {
        _vimsy->playAnimation("aniAct02", false, 0);
        _vimsy->addAnimation("aniIdle02", true, 0);
    }
    if (!_machine) {
        playCoinDone();
        return;
    }
    const std::string bar = format("aniV%d", _level);
    spTrackEntry* entry = _machine->playAnimation(bar, false, kBarTrack);
    // The bar is held still while it is set to the place the catch-up reached, then released at
    // half speed below.
    _machine->setTimeScale(0.f);
    const float position = animationLength(_machine, bar.c_str()) * _fraction;
    if (entry) _machine->seekAnimation(entry, position);
    // Overwrites the old goal, so the starting position has to be worked out before this.
    calculateSmiley(_total, _level, _fraction);
    Common::sound.play("Common:Progressbar");
    _machine->setTimeScale(0.5f);
    // Covers a goal inside the level already showing. From 7 to 9 in a level lasting 3 s, the bar
    // goes from 1 s to 2 s, and at half speed stops after 2 s. A higher goal or a full level is
    // left to onAniComplete.
    if (_level == _barLevel && _fraction < 1.f) {
        const float target = animationLength(_machine, format("aniV%d", _level).c_str()) * _fraction;
        stopBarAfter(std::max(0.f, target - position) / 0.5f);
    }
}

// The delay is real time, which the skeleton's time scale does not touch, so callers pass seconds
// already divided by it.
void Reward::stopBarAfter(float seconds) {
    _machine->runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create([this] {
                                             _machine->stopAnimation(kBarTrack);
                                             if (_catchingUp)
                                                 _catchingUp = false;
                                             else
                                                 playCoinDone();
                                         }),
                                         nullptr));
}

// Serves two kinds of track: the end of a bar level on track 0 lights its pendant and chooses what
// comes next, and the end of a lighting on track k colours icon k - 1.
void Reward::onAniComplete(int track, int) {
    if (!_machine) return;
    if (track == kBarTrack) {
        const std::string name = _machine->getAnimationName(kBarTrack);
        if (name.compare(0, 4, "aniV") != 0) return;
        // Whether the lighting awards is settled now: it may end after the catch-up has.
        if (_barLevel >= 1 && _barLevel <= kLevels) _awards[_barLevel - 1] = !_catchingUp;
        _machine->playAnimation(format("aniV%db", _barLevel), false, _barLevel);
        if (!_catchingUp) Common::sound.play("Common:star");
        if (_barLevel == _level) {
            // A goal exactly at a full level moves on to the start of the next. After a catch-up
            // to 5, the first coin of today must fill level 3 from empty, not level 2 again.
            _level = _barLevel = _barLevel + 1;
            _fraction = 0.f;
            _machine->stopAnimation(kBarTrack);
            if (_catchingUp)
                _catchingUp = false;
            else
                playCoinDone();
        } else if (_barLevel < _level) {
            ++_barLevel;
            const std::string next = format("aniV%d", _barLevel);
            _machine->playAnimation(next, false, kBarTrack);
            // Only the goal level is cut short; a full one runs to its end and returns here. For a
            // 3 s animation, a fraction of 0.5 and scale 3, the stop comes after 0.5 s.
            if (_barLevel == _level && _fraction < 1.f) {
                const float scale = _catchingUp ? 3.f : 0.5f;
                _machine->setTimeScale(scale);
                stopBarAfter(animationLength(_machine, next.c_str()) * _fraction / scale);
            }
        }
        return;
    }
    if (track < 1 || track > kLevels) return;
    // The level's lighting has played: its pendant is lit, and awarded unless the bar only caught
    // up with yesterday.
    const std::string name = _machine->getAnimationName(track);
    // Other animations may end on a track in this range, so the name must match the level's own
    // lighting.
    if (name != format("aniV%db", track)) return;
    if (track - 1 < static_cast<int>(_icons.size())) _icons[track - 1]->setGrayEnabled(false, true);
    if (!_awards[track - 1]) return;
    GameManager* manager = GameManager::getInstance();
    manager->setNewPendant(true);
    // The old index is saved before it is overwritten. When several levels are lit in one go, each
    // lighting shifts it again, leaving the last two.
    manager->setOldPendantIndex(manager->getPendantIndex());
    manager->setPendantIndex(track);
    if (track == 1) RZUtils::umengEvent0("fewChain");
    if (track == 3) RZUtils::umengEvent0("someChain");
    if (track == 6) RZUtils::umengEvent0("muchChain");
    if (track == 9) RZUtils::umengEvent0("allChain");
}

void Reward::playCoinDone() {
    // Guards against a second celebration, and against one after the player has already closed the
    // machine.
    if (_done || _hiding) return;
    _done = true;
    Common::sound.stop("Common:Progressbar");
    Common::sound.play("Vimsy:happy");
    float wait = 0.f;
    if (_vimsy) {
        _vimsy->playAnimation("aniSpecial", false, 0);
        _vimsy->addAnimation("aniIdle02", true, 0);
        wait = animationLength(_vimsy, "aniSpecial");
    }
    // With no fade layer the waiting still needs a node to run on, so the reward itself takes the
    // actions.
    Node* fade = _fadeLayer ? _fadeLayer : static_cast<Node*>(this);
    fade->runAction(Sequence::create(DelayTime::create(wait), engine::FadeIn::create(1.5f),
                                     CallFunc::create([this] {
                                         if (_fadeLayer) _fadeLayer->setOpacity(0);
                                         hide();
                                     }),
                                     nullptr));
}

void Reward::hide() {
    if (_hiding) return;
    // Set before closing, so coin and bar callbacks still pending cannot start a new step and the
    // hide callback runs once.
    _hiding = true;
    if (_dialog) _dialog->close(-1);
    if (_hideCallback) _hideCallback();
}
