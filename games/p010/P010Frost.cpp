/*
 * Runs three icebox activities and the leaving of the last one: drying frost in _iceboxStep 3,
 * wiping water drops in step 4, and a fly that can be swatted in step 5. initFrost must run first,
 * since it registers the tools and fills the lists the others use. The drier's touch handlers only
 * choose the frost record under its air zone, while update does the melting frame by frame.
 * Melting fades in the water drops that the towel later rubs away. Finishing the frost or the
 * drops calls nextStep, and the next button ends step 5.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/textures/Image.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p010/P010.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// Gives the order of the _frosts records, so index 0 is "door", 1 is "up" and 2 is "down". update
// waits for three finished records, so a change in the number of areas must be made there too.
const char* const kAreas[3] = {"door", "up", "down"};
const char* const kWind = "plist_wind";
const engine::Size kWhole(1.f, 1.f);
// A drop loses this much opacity per rub and goes once it is below a third of full.
constexpr int kRubStep = 9;
constexpr float kRubFloor = 76.5f;
// Points per second: a path step of 150 points takes half a second.
constexpr float kFlySpeed = 300.f;
const Vec2 kFlyShift(150.f, 150.f);
// Marks the fades that may be interrupted, so they can be stopped without touching other actions
// on the node.
constexpr int kFadeTag = 7101;

std::string twoDigits(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d", n);
    return name;
}

// A hidden node is shown starting from opacity 0, so it fades in without a flash. An earlier fade
// with the same tag is stopped first, as two at once would both write the opacity.
void fadeTo(Node* node, float duration, uint8_t opacity) {
    if (!node) return;
    if (!node->isVisible()) {
        node->setOpacity(0);
        node->setVisible(true);
    }
    node->stopActionByTag(kFadeTag);
    auto* fade = engine::FadeTo::create(duration, opacity);
    fade->setTag(kFadeTag);
    node->runAction(fade);
}
}  // namespace

void P010::initFrost() {
    _airZone = _iceboxLayout->getSubNode("frost_layer");
    if (_airZone) {
        _airZone->setIgnoreAnchorPointForPosition(false);
        _airZone->setAnchorPoint(Vec2(0.f, 0.5f));
        _airZone->setVisible(false);
    }
    VimsyHand* hand = getToolHand();
    _drier = _iceboxLayout->getSubSkeleton("drier");
    if (_drier && hand) {
        hand->addToolWithNode(
            _drier, "drier", Vec2::ZERO, 0,
            [this](Node* n, RZTouchEvent* e) { return onDrierTouchAble(n, e); },
            [this](Node* n, RZTouchEvent* e) { return onDrierWillMoveTo(n, e); },
            [this](Node* n, RZTouchEvent* e) { onDrierTouchEnded(n, e); });
        _drier->setTag(0);
        _drier->stopAllAnimation();
        // The zone moves along with the drier's bone, which is why its position is converted
        // through its parent wherever the wind particle is placed.
        if (_airZone) _drier->bindNodeToBone(_airZone, "guadian", Vec2::ZERO, true, 0.f, false, 1.f);
    }
    for (const char* area : kAreas) {
        Frost record;
        record.frost = _iceboxLayout->getSubLayer(std::string("frost_") + area);
        record.water = _iceboxLayout->getSubLayer(std::string("water_") + area);
        if (record.frost) {
            record.particle = _iceboxLayout->getSubNodeIn(record.frost, "icewater");
            if (auto* particle = dynamic_cast<engine::ParticleSystemQuad*>(record.particle))
                particle->stopSystem();
        }
        // updateFrost and _frostUnderDrier keep pointers to these elements, so the vector must not
        // grow or shrink once drying has begun.
        _frosts.push_back(record);
    }
    _towel = _iceboxLayout->getSubSprite("towel");
    if (_towel && hand)
        hand->addToolWithNode(
            _towel, "towel", Vec2::ZERO, 0,
            [this](Node* n, RZTouchEvent* e) { return onTowelTouchAble(n, e); },
            [this](Node* n, RZTouchEvent* e) { return onTowelWillMoveTo(n, e); },
            [this](Node* n, RZTouchEvent* e) { onTowelTouchEnded(n, e); });
    for (const char* area : kAreas) {
        Node* layer = _iceboxLayout->getSubNode(std::string("water_") + area);
        if (!layer) continue;
        for (Node* drop : layer->getChildren()) {
            // Tag 0 marks a drop still to be wiped, 1 a wiped one.
            drop->setTag(0);
            drop->setVisible(true);
            // The drop is visible just for the capture and hidden again afterwards; it appears
            // when its frost stage melts. The image lets the towel test the drop's real shape and
            // not just its box.
            engine::Image* image = GameUtils::createImageFromNode(drop, kWhole);
            drop->setUserData(image);
            _dropImages.push_back(image);
            drop->setVisible(false);
            _drops.push_back(drop);
        }
    }
    for (int i = 1; i <= 2; ++i) {
        const std::string file = "game/p010_kitchen/fly_" + twoDigits(i) + ".plist";
        auto curves = RZUtils::readBezierPonitsFromPlist(file, 10.f, 8);
        // Only the first curve of a file is used. A file that yields none still adds an empty
        // path, so the index drawn in doFlay stays valid.
        _flyPaths.push_back(curves.empty() ? std::vector<Vec2>{} : curves.front());
    }
    _flyPath = -1;
    _flyPoint = 0;
    _fly = _iceboxLayout->getSubSkeleton("fly");
    if (_fly) {
        _fly->setClickAble(true);
        _fly->noClickMoveEffect();
        _fly->playAnimation("aniFly", true, 0);
        _fly->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onFlySwat(n, e); });
    }
}

// An index outside the records gives stage 0, and isFrostDone gives false for it, so callers need
// no range check.
int P010::getFrostStage(int record) const {
    return record >= 0 && record < static_cast<int>(_frosts.size())
               ? _frosts[static_cast<size_t>(record)].stage
               : 0;
}

bool P010::isFrostDone(int record) const {
    return record >= 0 && record < static_cast<int>(_frosts.size()) &&
           _frosts[static_cast<size_t>(record)].done;
}

// ---- Drier

P010::Frost* P010::frostUnderDrier() {
    if (!_airZone) return nullptr;
    // The first unfinished match in door, up, down order wins, so only one area melts at a time
    // even when the air zone touches two.
    for (Frost& record : _frosts)
        if (!record.done && record.frost &&
            GameUtils::isNodeIntersectOtherNode(record.frost, _airZone, kWhole, kWhole))
            return &record;
    return nullptr;
}

bool P010::onDrierTouchAble(Node*, RZTouchEvent*) {
    if (_subScene != kIcebox || _iceboxStep != 3) return false;
    if (_airZone && _airZone->getParent())
        GameUtils::onPlayParticle(
            this, "wind01",
            convertToNodeSpace(_airZone->getParent()->convertToWorldSpace(_airZone->getPosition())), kWind,
            901);
    _drier->setTag(1);
    _drier->playAnimation("aniWind", true, 0);
    // Set at touch time as well, so drying starts even if the drier is held still and no move
    // event follows.
    _frostUnderDrier = frostUnderDrier();
    if (!Common::sound.isPlaying("P010:002")) Common::sound.play("P010:002");
    return true;
}

bool P010::onDrierWillMoveTo(Node*, RZTouchEvent*) {
    if (_subScene == kIcebox && _iceboxStep == 3) {
        if (!Common::sound.isPlaying("P010:002")) Common::sound.play("P010:002");
        _frostUnderDrier = frostUnderDrier();
    }
    return true;
}

void P010::onDrierTouchEnded(Node*, RZTouchEvent*) {
    Common::sound.stop("P010:002");
    // With no record selected, the next update stops the running fades and the ice water.
    _frostUnderDrier = nullptr;
    GameUtils::pauseParticle(this, kWind);
    _drier->setTag(0);
    _drier->stopAnimation(0);
}

// Works only in step 3 while _updating is set. It keeps the wind at the air zone, advances each
// record and ends the step once all three areas are done.
void P010::update(float) {
    if (!_updating || _subScene != kIcebox || _iceboxStep != 3) return;
    if (_airZone && _airZone->getParent())
        GameUtils::updateParticlePostion(
            this, convertToNodeSpace(_airZone->getParent()->convertToWorldSpace(_airZone->getPosition())),
            kWind);
    int doneCount = 0;
    for (Frost& record : _frosts) updateFrost(record, doneCount);
    if (doneCount < 3) return;
    Common::sound.stop("P010:002");
    GameUtils::removeParticle(this, kWind);
    playStepParticle(_iceboxLayout, Vec2::ZERO);
    // Cleared and unscheduled before nextStep, so the completion runs once.
    _updating = false;
    unscheduleUpdate();
    if (getToolHand()) getToolHand()->setToolOnComplete();
    _frostUnderDrier = nullptr;
    nextStep();
}

// Melts one area stage by stage: the current frost picture fades out while the next one and the
// water of this stage fade in. A record that finishes here is added to doneCount in the same
// frame.
void P010::updateFrost(Frost& record, int& doneCount) {
    if (record.done) {
        ++doneCount;
        return;
    }
    // waiting is set while the short closing fade of the previous stage runs. Returning here keeps
    // that fade from being stopped when the drier moves away.
    if (record.waiting || !record.frost || !record.water) return;
    Node* cur = _iceboxLayout->getSubNodeIn(record.frost, twoDigits(record.stage));
    Node* next = _iceboxLayout->getSubNodeIn(record.frost, twoDigits(record.stage + 1));
    Node* water = _iceboxLayout->getSubNodeIn(record.water, twoDigits(record.stage));
    auto* particle = dynamic_cast<engine::ParticleSystemQuad*>(record.particle);
    // Stopping the fades leaves the opacities where they are, so progress is kept. Clearing fading
    // makes them start again from there when the drier comes back.
    if (&record != _frostUnderDrier) {
        if (particle) particle->stopSystem();
        record.fading = false;
        for (Node* node : {cur, next, water})
            if (node) node->stopActionByTag(kFadeTag);
        return;
    }
    if (particle && !particle->isActive()) particle->resetSystem();
    if (!record.fading) {
        record.fading = true;
        fadeTo(cur, 2.f, 0);
        fadeTo(next, 2.f, 255);
        fadeTo(water, 2.f, 255);
    }
    // The stage counts as melted at half opacity. From 255 the two-second fade gets there after
    // about one second, and the rest then goes in half a second.
    if (!cur || cur->getOpacity() >= 127.5f) return;
    Frost* self = &record;
    cur->stopActionByTag(kFadeTag);
    // This closing fade carries no tag, so stopActionByTag can't cut it off. Its callback hides
    // the old picture and clears waiting, which lets the next stage begin.
    cur->runAction(Sequence::create(engine::FadeTo::create(0.5f, 0), CallFunc::create([self, cur] {
                                        cur->setVisible(false);
                                        self->waiting = false;
                                    }),
                                    nullptr));
    fadeTo(next, 0.5f, 255);
    fadeTo(water, 0.5f, 255);
    // Stage 3 is the last. Earlier stages move the number on at once but wait for the callback
    // before melting further.
    if (record.stage >= 3) {
        if (particle) particle->stopSystem();
        playSmallStepParticle1(record.frost, Vec2::ZERO, false);
        record.done = true;
        ++doneCount;
    } else {
        ++record.stage;
        record.fading = false;
        record.waiting = true;
    }
}

// ---- Towel

bool P010::onTowelTouchAble(Node*, RZTouchEvent*) {
    // The towel can be picked up only in step 4, and only while the hand reports it as the working
    // tool.
    if (_subScene != kIcebox || _iceboxStep != 4 || !getToolHand() || !getToolHand()->isToolWorking("towel"))
        return false;
    _towel->loadSpriteTextureAddSuffix("_", "touch", false);
    Common::sound.play("Common:touch");
    return true;
}

bool P010::onTowelWillMoveTo(Node*, RZTouchEvent* event) {
    Node* con = _iceboxLayout->getSubNodeIn(_towel, "con");
    bool any = false;
    for (Node* drop : _drops) {
        // Wiped drops keep tag 1 and stay in _drops, so they are skipped here and counted as
        // finished in onTowelTouchEnded.
        if (drop->getTag() != 0) continue;
        // Set before the hit test, so the move that wipes the last drop still counts as having
        // work. The touch is ended on the following move.
        any = true;
        auto* image = static_cast<engine::Image*>(drop->getUserData());
        if (!con || !image) continue;
        // The towel's "con" node is the point that rubs. It is converted into the drop's own space
        // to be looked up in the drop's image.
        const Vec2 point =
            drop->convertToNodeSpace(con->getParent()->convertToWorldSpace(con->getPosition()));
        if (GameUtils::isTransparentPoint(image, point) != 0) continue;
        // Each move over the drop takes 9 off. Starting at 255, twenty moves bring it to 75, which
        // is below 76.5, so the twenty-first wipes it.
        if (drop->getOpacity() >= kRubFloor) {
            drop->setOpacity(static_cast<uint8_t>(drop->getOpacity() - kRubStep));
            if (!Common::sound.isPlaying("P010:003")) Common::sound.play("P010:003");
        } else {
            // The image stays with the scene (released with it); the drop no longer points at it.
            drop->setUserData(nullptr);
            drop->setTag(1);
            if (RZBase* wiped = RZBase::convertToRZBase(drop))
                wiped->runActionFadeOut(0.2f, 0.f, true, 0, true);
        }
    }
    if (!any) {
        Common::sound.stop("P010:003");
        _towel->endThisTouch(event->touch);
    }
    return true;
}

void P010::onTowelTouchEnded(Node*, RZTouchEvent*) {
    Common::sound.stop("P010:003");
    // One unwiped drop is enough to leave the step open, so the towel can be lifted and used
    // again. The step check below keeps a later release from finishing step 4 twice.
    for (Node* drop : _drops)
        if (drop->getTag() != 1) return;
    if (_iceboxStep != 4) return;
    playStepParticle(_iceboxLayout, Vec2::ZERO);
    _towel->setEnabled(false, true);
    if (getToolHand()) getToolHand()->setToolOnComplete();
    nextStep();
}

// ---- Fly

void P010::doFlay() {
    // Flies one leg of the path per call and calls itself at the end of the leg. _flyPath below 0
    // means that no path is chosen, and _flyPoint is the index of the point the leg starts from.
    if (_iceboxStep != 5 || !_fly) return;
    if (_flyMayStart && !Common::sound.isPlaying("P010:010")) Common::sound.play("P010:010");
    _fly->setEnabled(true, true);
    if (_fly->getAnimationName(0) != "aniFly") _fly->playAnimation("aniFly", true, 0);
    if (_flyPath < 0) _flyPath = RZUtils::randomInt(2);
    const std::vector<Vec2>& path = _flyPaths[static_cast<size_t>(_flyPath)];
    if (path.empty()) return;
    if (_flyPoint == 0) {
        // The flag is checked only at the start of a path, so clearing it lets a flight under way
        // go on to its end, as long as step 5 lasts.
        if (!_flyMayStart) return;
        _fly->setPosition(path.front() - kFlyShift);
    }
    const Vec2 from = path[static_cast<size_t>(_flyPoint)] - kFlyShift;
    ++_flyPoint;
    if (_flyPoint < static_cast<int>(path.size())) {
        const Vec2 to = path[static_cast<size_t>(_flyPoint)] - kFlyShift;
        const Vec2 step = to - from;
        const float seconds = step.length() / kFlySpeed;
        // Turns the fly towards its direction of travel: a step straight up gives rotation 0, and
        // a step straight to the right gives 90.
        const float angle = -std::atan2(step.y, step.x) * 180.f / 3.14159265f + 90.f;
        _fly->runAction(
            Sequence::create(engine::Spawn::create(engine::MoveTo::create(seconds, to),
                                                   engine::RotateTo::create(seconds, angle), nullptr),
                             CallFunc::create([this] { doFlay(); }), nullptr));
        return;
    }
    // The last point has been reached. Path and index are reset, so after three seconds a new
    // random path starts from its first point.
    Common::sound.stop("P010:010");
    _flyPath = -1;
    _flyPoint = 0;
    _fly->runAction(
        Sequence::create(DelayTime::create(3.f), CallFunc::create([this] { doFlay(); }), nullptr));
}

// Does the whole swat on touch-down and returns false, so no drag follows. The fly falls spinning
// for 1.33 seconds and starts a new path 20 seconds later, when doFlay enables it again.
bool P010::onFlySwat(Node*, RZTouchEvent*) {
    playParticle(_fly, "fly", Vec2::ZERO);
    Common::sound.play("P010:011");
    Common::sound.stop("P010:010");
    _flyPath = -1;
    _flyPoint = 0;
    _fly->setEnabled(false, true);
    _fly->stopAnimation(0);
    // Has to come before the fall is started: it cancels the flight leg and its callback, which
    // would otherwise go on moving the fly.
    _fly->stopAllActions();
    _fly->runAction(
        Sequence::create(DelayTime::create(0.5f),
                         engine::Spawn::create(engine::MoveBy::create(1.3333334f, Vec2(0.f, -800.f)),
                                               engine::RotateBy::create(1.3333334f, 960.f), nullptr),
                         DelayTime::create(20.f), CallFunc::create([this] { doFlay(); }), nullptr));
    return false;
}

// The base class handles the click in any case; the rest applies only to step 5, where it stops
// tips and new flights and sends the basket away before nextStep.
void P010::onNextButtonClick() {
    PBase::onNextButtonClick();
    if (_subScene != kIcebox || _iceboxStep != 5) return;
    Common::sound.play("Vimsy:tone");
    _flyMayStart = false;
    Common::sound.stop("P010:010");
    keepFinishParticle(playParticle(_iceboxLayout, "end01", Vec2::ZERO));
    hideFoodTip();
    auto basketAway = [this] {
        Common::sound.play("Common:move");
        Interaction::move(_basket, 1, _basket->getSavedPosition() + Vec2(800.f, 0.f), 0.f, 0.f, Vec2::ZERO,
                          1.f, nullptr, CallFunc::create([this] { nextStep(); }));
    };
    // An offered food is outside the basket at _point02 or on its way there. It is disabled and
    // put back at _point01 first, and the basket leaves only when it has arrived.
    if (_offeredFood) {
        RZBase::convertToRZBase(_offeredFood)->setEnabled(false, true);
        Interaction::move(_offeredFood, 1, _point01->getPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                          CallFunc::create(basketAway));
    } else {
        basketAway();
    }
}
