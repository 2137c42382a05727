/*
 * Runs the drawing stage, where the player joins lights in one stroke to trace a hinted picture.
 * The screen opens, a hint appears, its lights come on, and after a pause drawing is enabled.
 * Touch moves are turned into light indices for _stroke, whose answer extends the line, finishes
 * the picture or ends the attempt. _currentLights must keep the stroke's order, because its
 * positions are those indices. Both endings disable drawing and raise _drawWakeToken, which
 * cancels wake-ups still waiting. An idle hint moves a particle along the route until the player
 * touches the screen.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "games/p006/P006.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// Pads the number to three digits, so 15 becomes "P006:015". Callers add 15 to a count from zero,
// which makes 015 the first note.
std::string lightKey(int n) {
    char key[32];
    std::snprintf(key, sizeof key, "P006:%03d", n);
    return key;
}

// A node's position is relative to its parent, so the parent does the conversion. Without a parent
// the position is returned unchanged.
Vec2 worldOf(const Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

// A light coming on: its own note and a flash.
CallFunc* lightOnEffect(Node* light, int k) {
    return CallFunc::create([light, k] {
        Common::sound.play(lightKey(k + 15));
        GameUtils::playParticle(light, "particles/p006_hit.plist", Vec2::ZERO, true);
    });
}
}  // namespace

// Drawing stays off until setIsDrawLine turns it on. _pictureList must not be empty when the
// opening animation ends, because its front is read without a check.
void P006::showScreen() {
    _drawEnabled = false;
    if (!_screen) return;
    _screen->setVisible(true);
    _screen->setLocalZOrder(99999);
    _popupLayout->playAnimation("openscreen", true, false, nullptr, nullptr);
    const float length = _popupLayout->getAnimationDuration("openscreen");
    _popupLayout->runAction(Sequence::create(DelayTime::create(length), CallFunc::create([this] {
                                                 Common::sound.play("Common:touch");
                                                 _currentPicture = _pictureList.front();
                                                 randomShowHintPic(_currentPicture);
                                             }),
                                             nullptr));
}

// Shows the picture it is given; nothing is chosen at random here. An index out of range still
// hides the old hints and plays the sound, but no lights follow.
void P006::randomShowHintPic(int picture) {
    stopTip();
    for (RZSprite* hint : _pictureHints) hint->setVisible(false);
    Common::sound.play("P006:004", 0.f, 0.f, false, nullptr, 1.f);
    if (picture < 0 || picture >= static_cast<int>(_pictureHints.size())) return;
    Interaction::show(_pictureHints[static_cast<size_t>(picture)], TQAniTypeShowZoom, 0.5f, 1.f, 0.3f,
                      nullptr, CallFunc::create([this, picture] { showLight(picture); }));
}

void P006::showLight(int picture) {
    for (int k = 0; k < LightStroke::kLights; ++k) {
        const int row = LightStroke::kLightCells[picture][k][0];
        const int column = LightStroke::kLightCells[picture][k][1];
        RZSprite* light = _lights[row][column];
        if (!light) continue;
        // Picture, row and column share one number: picture 2, row 1, column 3 gives 213. This
        // stays readable as long as row and column are single digits.
        light->setUserTag(static_cast<float>(picture * 100 + row * 10 + column));
        // Lights are appended in stroke order, and the list is not cleared here, so it must be
        // empty before this method runs.
        _currentLights.push_back(light);
        Interaction::show(light, TQAniTypeShowFade, static_cast<float>(k) * 0.5f, 1.f, 0.2f, nullptr,
                          lightOnEffect(light, k));
    }
    setIsDrawLine(true);
}

void P006::gotoNextHintPic() {
    // With -1, isTouchLight skips no light, so the next stroke may begin on any of them.
    _lastLightIndex = -1;
    _currentPicture = _pictureList.front();
    randomShowHintPic(_currentPicture);
    // The old lights must be gone before the hint's callback reaches showLight, which appends the
    // new ones.
    _currentLights.clear();
    setIsDrawLine(true);
}

// Applies the flag 2.5 s later and starts the idle hint at the same moment. If the token was 3 at
// the call and an attempt has ended since, it is now 4 and the callback does nothing.
void P006::setIsDrawLine(bool flag) {
    // A wake-up asked for before the attempt ended would let the player draw the old lights
    // again while the rune flies; only those asked for since count.
    const int token = _drawWakeToken;
    _popupLayout->runAction(Sequence::create(DelayTime::create(2.5f), CallFunc::create([this, flag, token] {
                                                 if (token != _drawWakeToken) return;
                                                 _drawEnabled = flag;
                                                 threeMisTip();
                                             }),
                                             nullptr));
}

// Plays the route hint after every 6 s of waiting; no mistakes are counted. _hintAction also
// serves as the running flag, so a second call does not start a second loop.
void P006::threeMisTip() {
    if (_hintAction) return;
    _hintAction = engine::RepeatForever::create(
        Sequence::create(DelayTime::create(6.f),
                         CallFunc::create([this] { playDrawLineTipParticle(_currentPicture); }), nullptr));
    _popupLayout->runAction(_hintAction);
}

void P006::stopTip() {
    if (!_hintAction) return;
    Common::sound.stop("Effect:change05");
    _popupLayout->stopAction(_hintAction);
    GameUtils::pauseParticle(_hintCarrier, "lightmove");
    // The popup layout runs this action and no reference is held here, so the pointer must not be
    // kept after the stop. Null also lets threeMisTip start again.
    _hintAction = nullptr;
}

void P006::playDrawLineTipParticle(int picture) {
    // The route reads a position for each of the kLights lights, so nothing is played until the
    // list is complete.
    if (_currentLights.size() < static_cast<size_t>(LightStroke::kLights)) return;
    Common::sound.play("Effect:change05");
    Vec2 p[LightStroke::kLights];
    for (int k = 0; k < LightStroke::kLights; ++k)
        p[k] = inPopup(worldOf(_currentLights[static_cast<size_t>(k)]));
    // A run still under way would pull the carrier along its old route while the new one plays.
    _hintCarrier->stopAllActions();
    _hintCarrier->setPosition(p[0]);
    GameUtils::onPlayParticle(_hintCarrier, "p006_lightmove", Vec2::ZERO, "lightmove", 0);
    // The carrier already stands on light 0, so the route lists only the stops after it. Picture 1
    // passes light 0 again before ending on 3, pictures 2 and 5 stay open, and the others close
    // back at 0.
    std::vector<int> route;
    if (picture == 1)
        route = {1, 2, 0, 3};
    else if (picture == 2 || picture == 5)
        route = {1, 2, 3};
    else
        route = {1, 2, 3, 0};
    std::vector<engine::FiniteTimeAction*> legs;
    Vec2 from = p[0];
    for (int k : route) {
        // Dividing by 400 keeps the speed the same on legs of different length: 200 units take 0.5
        // s.
        legs.push_back(engine::MoveTo::create(from.distance(p[k]) / 400.f, p[k]));
        from = p[k];
    }
    legs.push_back(CallFunc::create([this] {
        GameUtils::pauseParticle(_hintCarrier, "lightmove");
        Common::sound.stop("Effect:change05");
    }));
    _hintCarrier->runAction(Sequence::create(legs));
}

// Skips the light the stroke last reached, since the finger is still on it and would report it
// again on the next move. light and index are left alone when nothing is hit.
bool P006::isTouchLight(engine::Touch* touch, RZSprite*& light, int& index) const {
    for (size_t k = 0; k < _currentLights.size(); ++k) {
        if (static_cast<int>(k) == _lastLightIndex) continue;
        if (GameUtils::isTouchInsideNode(touch, _currentLights[k], engine::Size(1.f, 1.f))) {
            light = _currentLights[k];
            index = static_cast<int>(k);
            return true;
        }
    }
    return false;
}

Vec2 P006::inPopup(const Vec2& world) const {
    return _popupLayout->convertToNodeSpace(world);
}

// The anchor is the middle of the left edge and the width starts at zero, so scaling and turning
// the line leave its start fixed on the light. The result can be null, which setLineLengthAndAngle
// accepts.
RZSprite* P006::addNewLine(RZSprite* light) {
    RZSprite* line = RZSprite::create(_lineTemplate->getSpriteFileName(), true);
    if (!line) return nullptr;
    _lineSprites.push_back(line);
    line->setAnchorPoint(Vec2(0.f, 0.5f));
    line->setScaleX(0.f);
    _lastPoint = worldOf(light);
    line->setPosition(inPopup(_lastPoint));
    _popupLayout->addChild(line, 9999);
    return line;
}

// Both points must be in the popup layout's space, where the lines live. With a template 100 wide,
// a step of (0, 50) gives a scale of 0.5 and a rotation of -90.
void P006::setLineLengthAndAngle(const Vec2& from, const Vec2& to, RZSprite* line) const {
    if (!line) return;
    const float width = _lineTemplate->getContentSize().width;
    const Vec2 d = to - from;
    if (width > 0.f) line->setScaleX(from.distance(to) / width);
    // atan2 gives the half-turn that a plain arctangent leaves to the sign of dx.
    line->setRotation(-std::atan2(d.y, d.x) * 180.f / 3.14159f);
}

bool P006::onPopSceneTouchAble(Node*, RZTouchEvent* event) {
    if (!_drawEnabled) return true;
    // A touch that misses the lights stops the idle hint as well; the next wake-up from
    // setIsDrawLine starts it again.
    stopTip();
    RZSprite* light = nullptr;
    int index = -1;
    if (event->touch && isTouchLight(event->touch, light, index)) {
        Common::sound.play("P006:005");
        Common::sound.play("Effect:correct02");
        Common::sound.play(lightKey(_lightSoundCounter + 15));
        ++_lightSoundCounter;
        _startLight = light;
        _lastLightIndex = index;
        _currentLine = addNewLine(light);
        light->setUserObject(light);
        _stroke.begin(_currentPicture, index);
        _stroking = true;
    }
    return true;
}

// The two longer sounds are not restarted while they play. The counter moves the note up by one
// per light, and it goes back to zero when an attempt ends either way.
void P006::playLightReachedSounds() {
    if (!Common::sound.isPlaying("P006:005")) Common::sound.play("P006:005", 0.f, 0.f, false, nullptr, 1.f);
    if (!Common::sound.isPlaying("P006:006")) Common::sound.play("P006:006", 0.f, 0.f, false, nullptr, 1.f);
    Common::sound.play("Effect:correct02");
    Common::sound.play(lightKey(_lightSoundCounter + 15));
    ++_lightSoundCounter;
}

// Pulls the end of the current line from the finger to the light's centre. It has to run before
// addNewLine replaces _currentLine, and the line must be set before _lastPoint moves on.
void P006::reachLight(RZSprite* light) {
    setLineLengthAndAngle(inPopup(_lastPoint), inPopup(worldOf(light)), _currentLine);
    light->setUserObject(light);
    _lastPoint = worldOf(light);
}

bool P006::onPopSceneWillMoveTo(Node*, RZTouchEvent* event) {
    if (!_stroking || !event->touch) return false;
    RZSprite* light = nullptr;
    int index = -1;
    if (!isTouchLight(event->touch, light, index)) {
        _touchPoint = event->touch->getLocation();
        setLineLengthAndAngle(inPopup(_lastPoint), inPopup(_touchPoint), _currentLine);
        return false;
    }
    // Read before moveTo, so that it tells whether the light had been reached before this move.
    const bool reachedBefore = _stroke.isReached(index);
    switch (_stroke.moveTo(index)) {
        case LightStroke::Outcome::Wrong:
            errorLight();
            break;
        case LightStroke::Outcome::Completed:
            playLightReachedSounds();
            if (!reachedBefore) GameUtils::playParticle(light, "particles/p006_hit.plist", Vec2::ZERO, true);
            reachLight(light);
            // The finished line stays in _lineSprites for the closing blink. Only the pointer that
            // follows the finger is dropped, as no further line begins.
            _currentLine = nullptr;
            completeLine();
            break;
        case LightStroke::Outcome::Reached:
            playLightReachedSounds();
            // Picture 1's one return to light 0 marks the light as come back to.
            if (reachedBefore) light->setUserData(light);
            GameUtils::playParticle(light, "particles/p006_hit.plist", Vec2::ZERO, true);
            reachLight(light);
            _lastLightIndex = index;
            _currentLine = addNewLine(light);
            break;
    }
    return false;
}

void P006::onPopSceneTouchEnded(Node*, RZTouchEvent*) {
    // Lifting the finger before the picture is drawn is a wrong attempt.
    if (_drawEnabled && _stroking) errorLight();
}

// Ends the attempt but keeps the picture and its list of lights, so the same stroke can be tried
// again. The state is reset at once, while the lights return later.
void P006::errorLight() {
    ++_drawWakeToken;
    _lightSoundCounter = 0;
    _stroking = false;
    _drawEnabled = false;
    _lastLightIndex = -1;
    _stroke.reset();
    _currentLine = nullptr;
    Common::sound.play("P006:007");
    for (RZSprite* light : _currentLights) {
        Interaction::stopTip(light);
        GameUtils::playParticle(light, "particles/p006_shutdown.plist", Vec2::ZERO, true);
        light->setVisible(false);
    }
    for (RZSprite* line : _lineSprites)
        Interaction::hide(line, TQAniTypeHideFade, 0.f, 1.f, Vec2(-9999.f, -9999.f), true, nullptr, nullptr);
    _lineSprites.clear();
    if (_currentPicture >= 0 && _currentPicture < static_cast<int>(_pictureHints.size()))
        Interaction::tip(_pictureHints[static_cast<size_t>(_currentPicture)], TQAniTypeTipPulse, 0.f, 0,
                         false, 5.f, 1.f, nullptr, nullptr);
    // The lights come back after 2 s and setIsDrawLine waits another 2.5 s, so drawing stays off
    // for 4.5 s. Its token is read inside this callback, after the increase above, so this wake-up
    // counts.
    _popupLayout->runAction(Sequence::create(
        DelayTime::create(2.f), CallFunc::create([this] {
            for (size_t k = 0; k < _currentLights.size(); ++k) {
                RZSprite* light = _currentLights[k];
                light->setUserObject(nullptr);
                light->setUserData(nullptr);
                Interaction::show(light, TQAniTypeShowFade, static_cast<float>(k) * 0.5f, 1.f, 0.2f, nullptr,
                                  lightOnEffect(light, static_cast<int>(k)));
            }
            setIsDrawLine(true);
        }),
        nullptr));
}

// Three rounds of 0.4 s make 1.2 s, which fits into the 1.3 s that completeLine waits before it
// stops the lights. The last step returns the node to full opacity.
void P006::playNodeTip(Node* node) {
    node->runAction(engine::Repeat::create(
        Sequence::create(engine::FadeTo::create(0.2f, 76), engine::FadeTo::create(0.2f, 255), nullptr), 3));
}

void P006::completeLine() {
    ++_drawWakeToken;
    _drawEnabled = false;
    _stroking = false;
    _lightSoundCounter = 0;
    _stroke.reset();
    for (RZSprite* light : _currentLights)
        GameUtils::playParticle(light, "particles/p006_hit.plist", Vec2::ZERO, true);
    stopTip();
    auto drawn = std::find(_pictureList.begin(), _pictureList.end(), _currentPicture);
    // With this picture gone, the front of the list is the next one to draw, which gotoNextHintPic
    // relies on.
    if (drawn != _pictureList.end()) _pictureList.erase(drawn);
    // Blinking starts at 0.5 s and the lights fade from 1.8 s. Both callbacks read _currentLights,
    // so the list must not be cleared before they have run.
    _sceneLayout->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                                 for (RZSprite* light : _currentLights) playNodeTip(light);
                                                 for (RZSprite* line : _lineSprites) playNodeTip(line);
                                             }),
                                             DelayTime::create(1.3f), CallFunc::create([this] {
                                                 for (RZSprite* light : _currentLights) {
                                                     light->stopAllActions();
                                                     light->runAction(engine::FadeOut::create(0.5f));
                                                     light->setUserData(nullptr);
                                                     light->setUserObject(nullptr);
                                                 }
                                                 completePicMoveToVec();
                                             }),
                                             nullptr));
}
