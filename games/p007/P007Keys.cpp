// Step 1: the keys taken from the key layer into the three keyholes, each right key opening its
// compartment's cap, and the old broken gears rattling and flying out.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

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

using engine::CallFunc;
using engine::DelayTime;
using engine::FiniteTimeAction;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// Makes a layout or texture name from one number: "keyhole%02d.png" with 5 gives "keyhole05.png".
// Text beyond 47 characters is cut.
std::string numbered(const char* format, int n) {
    char text[48];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// A node's position counts in its parent's space, so the parent does the conversion. Without a
// parent the position is taken as a world one.
Vec2 worldOf(const Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

// The reverse of worldOf, with the space of another node's parent as the target. Used together
// they carry a point from one branch of the scene to another, as KeyMacthAction does for the stops
// inside a keyhole.
Vec2 inParentOf(const Node* node, const Vec2& world) {
    return node->getParent() ? node->getParent()->convertToNodeSpace(world) : world;
}

// Where each cap flies when it opens, picked by the cap's tag.
const Vec2 kCapAway[3] = {Vec2(550.f, 800.f), Vec2(720.f, 800.f), Vec2(940.f, 800.f)};
}  // namespace

// Sets up the caps, then the keys, then the keyholes. Without a key layer it stops after the caps
// and particles, so _keys and _keyholes stay empty.
void P007::initCapsAndKeys() {
    _inside = _sceneLayout->getSubSprite("inside");
    if (_inside) {
        _inside->noClickMoveEffect();
        _inside->setOnClick([this](Node*, RZTouchEvent*) { onCapClick(); });
    }
    for (int i = 1; i <= 3; ++i) {
        if (RZSkeletonAnimation* cap = _sceneLayout->getSubSkeleton(numbered("cap_%02d", i))) {
            cap->noClickMoveEffect();
            // This is the closed position; capClose returns the cap to it after the new gears are
            // in.
            cap->saveCurrentPosition();
            // The tag from 0 to 2 links a cap to its entry in kCapAway, its smoke particle and its
            // gear layer.
            cap->setTag(i - 1);
            // Holds a reference of its own for the pointer kept in _caps.
            cap->retain();
            _caps.push_back(cap);
        }
        if (engine::ParticleSystemQuad* particle = _sceneLayout->getSubParticle(numbered("Particle_%d", i))) {
            particle->setVisible(false);
            particle->stopSystem();
            if (particle->getParent()) particle->getParent()->setLocalZOrder(250);
            _makingParticles.push_back(particle);
        }
    }

    _keyLayer = _sceneLayout->getSubLayer("keyLayer");
    if (!_keyLayer) return;
    _keyLayer->setPositionX(_keyLayer->getPositionX() - _visibleOrigin.x);
    // Saved between the two shifts: after the correction for the visible origin and before the
    // push out of view. A layer at 0 with an origin of 40 is saved at -40 and then waits at 984.
    _keyLayer->saveCurrentPosition();
    _keyLayer->setPositionX(_keyLayer->getSavedPosition().x + 1024.f);
    for (int k = 1; k <= 6; ++k) {
        auto* key = dynamic_cast<RZSprite*>(_sceneLayout->getSubNodeIn(_keyLayer, numbered("key_%02d", k)));
        if (!key) continue;
        key->saveCurrentProperties();
        key->setClickAble(true);
        key->noClickMoveEffect();
        key->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onKeyTouchAble(n, e); });
        key->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onKeyWillMoveTo(n, e); });
        key->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onKeyTouchEnded(n, e); });
        // The tag is the key's shape, 0 to 5, and is compared with the keyhole's tag. The shuffle
        // below changes only where a key hangs, not its shape.
        key->setTag(k - 1);
        // 1 marks the key being hinted at; showKeyTip sets and clears it.
        key->setUserTag(0);
        _keys.push_back(key);
    }
    SmoothieRules::shuffle(_keys);
    for (size_t i = 0; i < _keys.size(); ++i) {
        // Only x is taken from the place, so each key keeps the height it had in the layout.
        if (Node* pos = _sceneLayout->getSubNodeIn(_keyLayer, numbered("pos_%02d", static_cast<int>(i) + 1)))
            _keys[i]->setPositionX(pos->getPositionX());
        // Saved again now that x has changed, because returnKey sends a key to its saved position.
        _keys[i]->saveCurrentProperties();
    }

    // Shuffling all six shapes and using the first three gives three different keyholes, each with
    // exactly one fitting key, and leaves three keys that fit nowhere. If the order starts 4, 1,
    // 5, the first keyhole gets tag 4 and keyhole05.png, and key_05 opens it.
    std::vector<int> types{0, 1, 2, 3, 4, 5};
    SmoothieRules::shuffle(types);
    for (int n = 0; n < 3; ++n) {
        RZSprite* keyhole = _sceneLayout->getSubSprite(numbered("keyhole_%02d", n + 1));
        if (!keyhole) continue;
        const int t = types[static_cast<size_t>(n)];
        keyhole->loadSpriteTexture(numbered("game/p007_smoothie/keyhole%02d.png", t + 1), false, true);
        keyhole->setTag(t);
        // The user tag keeps which compartment the keyhole belongs to, apart from its shape.
        // keyInserted turns it back into an int to find the cap.
        keyhole->setUserTag(static_cast<float>(n));
        keyhole->saveCurrentProperties();
        _keyholes.push_back(keyhole);
    }
}

// The dragged key itself goes invisible and a copy follows it in a higher layer. The key still
// takes the touches and moves; the copy is what the player sees.
bool P007::onKeyTouchAble(Node* node, RZTouchEvent* event) {
    auto* key = dynamic_cast<RZSprite*>(node);
    if (_step != kKeys || !key || !event || !event->touch) return false;
    // Ends the hint pulse and other running actions before the tilt and growth start.
    key->stopAllActions();
    // Tilt and size are measured from the saved values, so lifting a key again doesn't add another
    // 45 degrees.
    key->runAction(engine::RotateTo::create(0.5f, key->getSavedRotation() + 45.f));
    key->runAction(engine::ScaleTo::create(0.5f, key->getSavedScaleX() * 1.2f, key->getSavedScaleY() * 1.2f));
    Interaction::move(key, TQAniTypeMoveLinear, inParentOf(key, event->touch->getLocation()), 0.f, 0.f,
                      Vec2::ZERO, 1.f, nullptr, nullptr);
    if (RZBase* copy = key->cloneToNode(_sceneLayout, 300, false, true)) {
        copy->followNode(key, Vec2::ZERO, true, true);
        copy->nodeInstance()->setVisible(true);
        // The user ref is how keyReturned and keyInserted find the copy later to remove it.
        key->setUserRef(copy->nodeInstance());
    }
    // Comes after the cloning, so the copy is made from a key that is still visible.
    key->setVisible(false);
    hideKeyTip();
    Common::sound.play("Common:touch2");
    return true;
}

// The first keyhole within reach decides the outcome, right or wrong. With none in reach the key
// goes home at a slower pace, 0.5 seconds instead of 0.2.
void P007::onKeyTouchEnded(Node* node, RZTouchEvent*) {
    auto* key = dynamic_cast<RZSprite*>(node);
    if (!key) return;
    // Disabled on each outcome: a matching key stays so, while returnKey enables the others again
    // once they are back.
    key->setEnabled(false, true);
    key->stopAllActions();
    // Distance is measured from the key's trigger child when it has one, otherwise from the key
    // itself.
    Node* trigger = _sceneLayout->getSubNodeIn(key, "trigger");
    for (RZSprite* keyhole : _keyholes) {
        if (!GameUtils::isNodeCloseToOtherNode(trigger ? trigger : key, keyhole, 60.f)) continue;
        if (keyhole->getTag() == key->getTag()) {
            KeyMacthAction(key, keyhole);
        } else {
            Common::sound.play("P004:001");
            // The shake puts back the turn it found (the lifted key's tilt) when it ends, so the key
            // goes home only after it: run side by side, the key would come back tilted.
            Interaction::tip(key, TQAniTypeTipShake, 0.f, 0, false, 5.f, 1.f, nullptr,
                             CallFunc::create([this, key] { returnKey(key, 0.2f); }));
        }
        // The loop has to end here after a match, because KeyMacthAction erases from _keyholes and
        // leaves the loop's iterators invalid.
        return;
    }
    returnKey(key, 0.5f);
}

// Scale runs beside the move and takes 0.2 seconds whatever moveTime is; position and turn share
// moveTime.
void P007::returnKey(RZSprite* key, float moveTime) {
    key->runAction(engine::ScaleTo::create(0.2f, key->getSavedScaleX(), key->getSavedScaleY()));
    // The order matters: the key takes touches again only after it has arrived, with keyReturned
    // following at once to remove the old copy. A grab during the flight would stop the sequence
    // and leave that copy behind.
    key->runAction(Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(moveTime, key->getSavedPosition()),
                              engine::RotateTo::create(moveTime, key->getSavedRotation()), nullptr),
        RZActionSetEnabled::create(true, true), CallFunc::create([this, key] { keyReturned(key); }),
        nullptr));
}

void P007::keyReturned(RZSprite* key) {
    // The real key is shown before its copy goes, so there is no moment with neither in view.
    key->setVisible(true);
    if (Node* copy = dynamic_cast<Node*>(key->getUserRef())) {
        copy->setVisible(false);
        copy->removeFromParent();
    }
    // Cleared so that no later call reaches the removed copy.
    key->setUserRef(nullptr);
    showKeyTip();
}

void P007::KeyMacthAction(RZSprite* key, RZSprite* keyhole) {
    // The keyhole must still be in the list, since erasing end() is undefined; the caller passes
    // one it has just read from there. Taking it out now keeps hints and later drops away from a
    // solved keyhole.
    _keyholes.erase(std::find(_keyholes.begin(), _keyholes.end(), keyhole));
    auto it = std::find(_keys.begin(), _keys.end(), key);
    if (it != _keys.end()) _keys.erase(it);
    // hideKeyTip would otherwise still reach for a key that has left the game.
    if (_hintedKey == key) _hintedKey = nullptr;
    // With the last keyhole solved, the keys left over can't be picked up any more.
    if (_keyholes.empty() && _keyLayer) _keyLayer->setEnabled(false, true);

    Node* stop1 = _sceneLayout->getSubNodeIn(keyhole, "key");
    Node* stop2 = _sceneLayout->getSubNodeIn(keyhole, "keymove");
    // The stop lies inside the keyhole and the key in its own layer, so the point goes through
    // world space. Without the stop the key stays where it was dropped.
    const Vec2 first = stop1 ? inParentOf(key, worldOf(stop1)) : key->getPosition();
    // Falls back to the first stop, which makes the second move a move on the spot.
    const Vec2 second = stop2 ? inParentOf(key, worldOf(stop2)) : first;
    const float turn = stop1 ? stop1->getRotation() : key->getRotation();
    key->runAction(Sequence::create(
        engine::Spawn::create(engine::EaseQuadOut::create(engine::RotateTo::create(0.5f, turn)),
                              engine::EaseQuadOut::create(engine::MoveTo::create(0.5f, first)), nullptr),
        DelayTime::create(0.3f), engine::EaseQuadOut::create(engine::MoveTo::create(0.5f, second)),
        CallFunc::create([this, key, keyhole] { keyInserted(key, keyhole); }), nullptr));
}

// Moves the key's pivot to the middle of its bottom edge, so that the shake swings it around that
// point. Changing the anchor alone would make the picture jump, so the position is shifted to make
// up for it.
void P007::keyInserted(RZSprite* key, RZSprite* keyhole) {
    // Degrees to radians, as sin and cos need.
    const float a = key->getRotation() * 0.017453292f;
    const float b = key->getContentSize().height * 0.76f * key->getScaleY();
    auto* copy = dynamic_cast<Node*>(key->getUserRef());
    key->setAnchorPoint(Vec2(0.5f, 0.f));
    // The copy follows the key's position, so it needs the same pivot to stay over it.
    if (copy) copy->setAnchorPoint(Vec2(0.5f, 0.f));
    // Steps b back along the key's own length. With a height of 100 and scale 1, b is 76: at 0
    // degrees the key's y drops by 76, and at 90 degrees its x drops by 76 while y stays.
    key->setPosition(Vec2(key->getPositionX() - b * std::sin(a), key->getPositionY() - b * std::cos(a)));
    key->saveCurrentProperties();
    Interaction::tip(key, TQAniTypeTipShake, 0.f, 0, false, 5.f, 1.f, nullptr,
                     CallFunc::create([this, key, keyhole, copy] {
                         playParticle(keyhole, "correct03", Vec2::ZERO);
                         Common::sound.play("P007:003");
                         const int capIndex = static_cast<int>(keyhole->getUserTag());
                         // Held as a function because both branches below need it: after the
                         // copy's fade, or at once when there is no copy. It opens the cap and
                         // then restarts the hints for the keyholes that remain.
                         std::function<void()> gone = [this, key, copy, capIndex] {
                             if (copy) {
                                 copy->setVisible(false);
                                 copy->removeFromParent();
                             }
                             key->setUserRef(nullptr);
                             if (capIndex >= 0 && capIndex < static_cast<int>(_caps.size()))
                                 capOpen(_caps[static_cast<size_t>(capIndex)]);
                             showKeyTip();
                         };
                         if (copy) {
                             // The copy is kept until its fade has ended, then removed here.
                             copy->retain();
                             Interaction::hide(copy, TQAniTypeHideFade, 0.5f, 1.f, Vec2(-9999.f, -9999.f),
                                               false, nullptr, CallFunc::create([gone, copy] {
                                                   gone();
                                                   // Let go only after gone() has finished with the
                                                   // copy.
                                                   copy->release();
                                               }));
                         } else {
                             gone();
                         }
                     }));
}

// Keeps itself going: when the keyhole's pulse ends, its callback comes back here and a new
// keyhole is drawn at random.
void P007::showKeyTip() {
    // This ends the chain once the keyholes are used up or the step has changed, and keeps the
    // random draw from being made on an empty list.
    if (_keyholes.empty() || _step != kKeys) return;
    // Only one hint chain at a time: a new one stops whatever still pulses.
    hideKeyTip();
    RZSprite* keyhole =
        _keyholes[static_cast<size_t>(RZUtils::randomInt(static_cast<int>(_keyholes.size())))];
    Interaction::tip(keyhole, TQAniTypeTipPulse, 5.f, 0, false, 5.f, 1.f, nullptr,
                     CallFunc::create([this] { showKeyTip(); }));
    for (RZSprite* key : _keys) key->setUserTag(0);
    // Cleared only after hideKeyTip above, which needs the old pointer to stop its pulse.
    _hintedKey = nullptr;
    for (RZSprite* key : _keys) {
        // Keys have distinct shapes, so at most one fits and the search can stop at it.
        if (key->getTag() != keyhole->getTag()) continue;
        key->setUserTag(1);
        _hintedKey = key;
        Interaction::tip(key, TQAniTypeTipPulse, 5.f, 0, false, 5.f, 1.f, nullptr, nullptr);
        break;
    }
}

// The pulsing keyhole isn't remembered, so the pulse is stopped on each one still open; the hinted
// key is known by its pointer.
void P007::hideKeyTip() {
    for (RZSprite* keyhole : _keyholes) Interaction::stopTip(keyhole);
    if (_hintedKey) Interaction::stopTip(_hintedKey);
}

// The cap is lifted clear first, and only when it has arrived does gearFrop throw out the gears
// beneath it.
void P007::capOpen(RZSkeletonAnimation* cap) {
    const int tag = cap->getTag();
    GameUtils::removeParticle(_inside, numbered("smoke%d", tag));
    cap->stopAllActions();
    cap->playAnimation("aniIdle", true);
    Common::sound.play("P007:005");
    // A tag outside 0 to 2 uses the first target, so the table is never read out of bounds.
    const Vec2 away = kCapAway[tag >= 0 && tag < 3 ? tag : 0];
    cap->runAction(Sequence::create(engine::EaseQuadOut::create(engine::MoveTo::create(1.f, away)),
                                    CallFunc::create([this, tag] { gearFrop(tag); }), nullptr));
}

// Each gear rattles on the spot for a second and then leaps off the screen in one arc. The index
// is the cap's tag and picks the gear layer of the same compartment.
void P007::gearFrop(int index) {
    if (index < 0 || index >= static_cast<int>(_gearLayers.size())) return;
    RZLayer* layer = _gearLayers[static_cast<size_t>(index)];
    // Keeps the flying gears above the rest of the scene until the delayed call below restores the
    // order.
    layer->setLocalZOrder(300);
    _currentGears.clear();
    for (int n = 1; n <= 4; ++n)
        if (auto* gear = dynamic_cast<RZSprite*>(_sceneLayout->getSubNodeIn(layer, numbered("gear_%02d", n))))
            _currentGears.push_back(gear);
    for (RZSprite* gear : _currentGears) {
        // A random target x, made relative to the layer, so its sign says which way to throw.
        const float b = static_cast<float>(RZUtils::randomInt(963) - static_cast<int>(layer->getPositionX()));
        // Adds 200 away from zero, so no gear goes nearly straight up. With a draw of 500 and the
        // layer at 300, b is 200, c is 400 and the jump covers 600 sideways; a draw of 100 gives
        // -600.
        const float c = b < 0.f ? b - 200.f : b + 200.f;
        const Vec2 p = _sceneLayout->convertToNodeSpace(worldOf(gear));
        // The leap is drawn from the room left below a height of 768, but is never lower than 300.
        // From y 268 the range is 500, and a draw of 120 becomes 300.
        float d = static_cast<float>(RZUtils::randomInt(static_cast<int>(768.f - p.y)));
        if (d < 300.f) d = 300.f;
        std::vector<FiniteTimeAction*> steps;
        // A small random delay keeps the gears from rattling in step.
        steps.push_back(DelayTime::create(static_cast<float>(RZUtils::randomInt(4)) * 0.02f));
        // Fifteen rounds of four moves at a sixtieth of a second make one second. The moves cancel
        // out, so the leap starts from where the gear lay.
        for (int i = 0; i < 15; ++i) {
            steps.push_back(engine::MoveBy::create(1.f / 60.f, Vec2(3.f, 0.f)));
            steps.push_back(engine::MoveBy::create(1.f / 60.f, Vec2(-3.f, 0.f)));
            steps.push_back(engine::MoveBy::create(1.f / 60.f, Vec2(0.f, 3.f)));
            steps.push_back(engine::MoveBy::create(1.f / 60.f, Vec2(0.f, -3.f)));
        }
        steps.push_back(CallFunc::create([this, gear] {
            // The gears leap almost together, so only one that finds the sound silent starts it.
            if (!Common::sound.isPlaying("P007:006")) Common::sound.play("P007:006");
            playParticle(gear, "hit", Vec2::ZERO);
        }));
        // Ends 1400 below the start, which carries the gear out of view.
        steps.push_back(engine::JumpBy::create(1.f, Vec2(1.5f * c, -1400.f), d, 1));
        gear->runAction(Sequence::create(steps));
    }
    // Three seconds outlast the rattle and the leap, about two seconds together, so the layer's
    // order isn't restored while gears are still in the air.
    _sceneLayout->runActionDelay(3.f, [this, layer] {
        ++_emptiedCount;
        layer->restoreSavedZOrder();
        checkKeyMacthComplete();
    });
}

void P007::checkKeyMacthComplete() {
    // Called after each emptied compartment; the first two calls stop here and only the third ends
    // the step.
    if (_emptiedCount != 3 || !_keyLayer) return;
    playStepParticle(nullptr, Vec2::ZERO);
    Common::sound.play("P007:014");
    // A 1024-wide push leaves the rack's end (and any key still on it) in view in a window wider
    // than that, so the rack is put away once it has gone.
    _keyLayer->runAction(Sequence::create(engine::EaseBackIn::create(engine::MoveTo::create(
                                              1.f, _keyLayer->getSavedPosition() + Vec2(1024.f, 0.f))),
                                          engine::Hide::create(), CallFunc::create([this] { nextStep(); }),
                                          nullptr));
}
