/*
 * Runs the high-five finale, the cross-fade between two views, the step to the finish screen, the
 * in-scene curtain and the particle effects of a screen. Finale and curtain are built hidden by
 * their init methods and later advance through callbacks: the last frame of one timeline or the
 * end of one animation starts the next stage. Their visibility doubles as the sign that they are
 * running, so a repeated start is ignored. Virtual hooks tell the derived screen when a stage is
 * reached. The particle helpers all end in the playParticle that returns the particle system.
 */
#include <string>

#include "core/characters/Model.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/finish/Finish.h"
#include "core/helpers/GameActionBgMusicVolumeTo.h"
#include "core/helpers/GameUtils.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/scene/PBase.h"
#include "core/sound/Common.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/Sequence.h"
#include "engine/events/Touch.h"
#include "engine/layers/LayerColor.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layout/RZActionTimeline.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "skeleton/Runtime.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {

constexpr float kDesignWidth = 1363.f;
constexpr float kDesignHeight = 768.f;

// Plays a layout's timeline once and runs `atEnd` at its last frame; false when it has none of
// that name.
bool playOnce(RZLayerJson* layout, const char* name, const std::function<void()>& atEnd) {
    // Asking the timeline first lets a layout without this animation report false instead of
    // trying to play it.
    if (!layout || !layout->getActionTimeline() || !layout->getActionTimeline()->isAnimationInfoExists(name))
        return false;
    RZActionTimeline* clone = layout->playAnimation(name, false, false, nullptr, nullptr);
    if (!clone) return false;
    // On a false result atEnd has not been and will not be called, so a caller that depends on it
    // must run that step itself.
    if (atEnd) clone->setLastFrameCallFunc(atEnd);
    return true;
}

// A centred, clickable layer that starts hidden; showing it puts it over the views with a lower
// z-order while a sequence runs.
RZLayer* makeBlocker(const engine::Size& win, int z, Node* parent) {
    RZLayer* blocker = RZLayer::create();
    blocker->setContentSize(engine::Size(kDesignWidth, kDesignHeight));
    blocker->setIgnoreAnchorPointForPosition(false);
    blocker->setAnchorPoint(Vec2(0.5f, 0.5f));
    blocker->setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    blocker->setClickAble(true);
    blocker->setVisible(false);
    parent->addChild(blocker, z);
    return blocker;
}

}  // namespace

// ---- High-five finale

void PBase::initFiveJson() {
    if (_fiveLayout) return;
    _fiveLayout = RZLayerJson::create("game/json/p050_five.json");
    if (!_fiveLayout) return;
    _fiveLayout->setIgnoreAnchorPointForPosition(false);
    _fiveLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _fiveLayout->setPosition(Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f));
    _fiveLayout->setVisible(false);
    addChild(_fiveLayout, kZFinale);

    Node* placeholder = _fiveLayout->getSubNode("Vimsy");
    _fiveHero = Model::createVimsy(0);
    if (_fiveHero) {
        // Without its place in the layout the hero stands at the bottom middle of the finale.
        Node* stage = placeholder && placeholder->getParent() ? placeholder->getParent() : _fiveLayout;
        _fiveHero->setPosition(placeholder ? placeholder->getPosition() : Vec2(_winSize.width * 0.5f, 120.f));
        _fiveHero->setClickAble(true);
        _fiveHero->noClickMoveEffect();
        _fiveHero->setOnTouchAble(
            [this](Node* node, RZTouchEvent* event) { return onFiveVimsyTouchAble(node, event); });
        // Stays disabled until the jump has ended; onFiveVimsyAniComplete enables it.
        _fiveHero->setEnabled(false, true);
        if (RZSkeletonAnimation* skeleton = _fiveHero->getSkeleton()) {
            _fiveHero->playSkeletonAniIdle();
            skeleton->setEventListener([this](int, spEvent* event) {
                if (!event || !event->data) return;
                const std::string name = event->data->name;
                // Two skeleton events each name a flower layer for the splash; other events are
                // ignored.
                const char* layer = name == "shahuaZ" ? "flower1" : name == "shahuaY" ? "flower2" : nullptr;
                if (!layer) return;
                ParticleSystemQuadEx* splash =
                    playParticle(_fiveLayout->getSubNode(layer), "flowersplash", Vec2());
                // The first flower's splash is mirrored. playParticle gives null when the layout
                // lacks the layer, hence the test.
                if (splash && name == "shahuaZ") splash->setScaleX(-1.f);
            });
            skeleton->setCompleteListener(
                [this](int track, int loopCount) { onFiveVimsyAniComplete(track, loopCount); });
        }
        stage->addChild(_fiveHero);
    }
    // Removed last, since its parent and position were needed above.
    if (placeholder) placeholder->removeFromParent();
    _fiveBlocker = makeBlocker(_winSize, kZFiveBlocker, this);
}

void PBase::showMeFive() {
    // The blocker stays visible until the hero has left, so calls during the finale do nothing;
    // afterwards it can be played again.
    if (!_fiveLayout || !_fiveBlocker || _fiveBlocker->isVisible()) return;
    _fiveBlocker->setVisible(true);
    _fiveLayout->setVisible(true);
    Common::sound.play("P050:001");
    Node* peng = _fiveLayout->getSubNode("pengLayer");
    playParticle(peng, "peng01", Vec2());
    playParticle(peng, "peng02", Vec2());
    Common::sound.play("Common:Fireworks");
    // The hero's entrance waits 1 s while the bursts play. The jump starts at the last frame of
    // "vimsyIn", and its end leads on to onFiveVimsyAniComplete.
    _fiveLayout->runAction(
        Sequence::create(DelayTime::create(1.f), CallFunc::create([this] {
                             playOnce(_fiveLayout, "vimsyIn", [this] {
                                 Common::sound.play("P050:002");
                                 Common::sound.play("Vimsy:end01", 0.f, 1.f / 6.f, false, nullptr, 1.f);
                                 if (_fiveHero && _fiveHero->getSkeleton())
                                     _fiveHero->getSkeleton()->playAnimation("aniJump", false, 0);
                             });
                         }),
                         nullptr));
}

void PBase::onFiveVimsyAniComplete(int track, int) {
    // Drives the hero from one animation to the next: the jump leads to the waiting loop, a tap
    // starts "aniFive", then comes "aniBye", then "vimsyOut" and the hook. Other tracks are
    // ignored, as the stages run on track 0.
    if (track != 0 || !_fiveHero) return;
    RZSkeletonAnimation* skeleton = _fiveHero->getSkeleton();
    if (!skeleton) return;
    const std::string name = skeleton->getAnimationName(0);
    if (name == "aniJump" || name == "aniFivehint") {
        if (name == "aniJump") Common::sound.play("Vimsy:five");
        _fiveHero->setEnabled(true, true);
        skeleton->playAnimation("aniFiveidle", true, 0);
        // While nobody taps, the hint plays after 5 s, its end comes back to this branch, and the
        // wait starts anew. The timer is an action of the skeleton so that the tap handler can
        // cancel it there.
        skeleton->runAction(Sequence::create(
            DelayTime::create(5.f),
            CallFunc::create([skeleton] { skeleton->playAnimation("aniFivehint", false, 0); }), nullptr));
    } else if (name == "aniFive") {
        _fiveHero->playSkeletonSound("happy");
        skeleton->playAnimation("aniBye", false, 0);
    } else if (name == "aniBye") {
        Common::sound.play("Vimsy:tone");
        skeleton->playAnimation("aniIdle", false, 0);
        const bool played = playOnce(_fiveLayout, "vimsyOut", [this] {
            _fiveBlocker->setVisible(false);
            _fiveLayout->setVisible(false);
            onShowMeFiveDone();
        });
        // Without the "vimsyOut" timeline the same ending runs at once; otherwise the blocker
        // would stay up and the screen would never hear that the finale is over.
        if (!played) {
            _fiveBlocker->setVisible(false);
            _fiveLayout->setVisible(false);
            onShowMeFiveDone();
        }
    }
}

bool PBase::onFiveVimsyTouchAble(Node*, RZTouchEvent* event) {
    if (!_fiveHero || !event || !event->touch) return false;
    RZSkeletonAnimation* skeleton = _fiveHero->getSkeleton();
    // The touch is converted to the skeleton's own space, and a tap outside its "box" leaves the
    // waiting loop untouched.
    if (!skeleton || !GameUtils::isClickInSkeleton(
                         skeleton, skeleton->convertToNodeSpace(event->touch->getLocation()), "box"))
        return false;
    Common::sound.play("Common:Clap");
    // Cancels the pending hint. After a tap at 4 s it would otherwise start 1 s later and replace
    // "aniFive", whose end is needed to reach the farewell.
    skeleton->stopAllActions();
    // Further taps are shut out, so one high five is answered once.
    _fiveHero->setEnabled(false, true);
    skeleton->playAnimation("aniFive", false, 0);
    return false;
}

// ---- Cross-fade inside a screen

void PBase::gameInsideTransitionFade(Node* show, Node* hide, float duration, const engine::Color4B& colour) {
    // Dialogs are swapped through their own show and close, plain nodes through their visibility.
    auto* showDialog = dynamic_cast<TQModalDialogEx*>(show);
    auto* hideDialog = dynamic_cast<TQModalDialogEx*>(hide);
    // A plain node is hidden right away so that it does not appear before the cover is opaque.
    if (show && !showDialog) show->setVisible(false);
    engine::LayerColor* cover = engine::LayerColor::create(engine::Color4B(colour.r, colour.g, colour.b, 0));
    addChild(cover, kZCrossFade);
    // The nodes are kept until the swap, which may come after a screen removed one of them.
    if (show) show->retain();
    if (hide) hide->retain();
    // With a duration of 1 the cover is opaque after 0.5 s, the swap follows there, and
    // gameInsideTransitionFinish comes at 1 s. gameInsideTransitionSet runs just before the swap,
    // so a screen can prepare both views unseen.
    const float half = duration * 0.5f;
    cover->runAction(Sequence::create(
        engine::FadeIn::create(half), CallFunc::create([this] { gameInsideTransitionSet(); }),
        CallFunc::create([show, hide, showDialog, hideDialog] {
            if (showDialog)
                showDialog->show(10);
            else if (show)
                show->setVisible(true);
            if (hideDialog)
                hideDialog->close(-1);
            else if (hide)
                hide->setVisible(false);
            // Balances the retains above; a node that was removed meanwhile may be destroyed here,
            // so neither may be used after this point.
            if (show) show->release();
            if (hide) hide->release();
        }),
        engine::FadeOut::create(half), CallFunc::create([this] { gameInsideTransitionFinish(); }), nullptr));
}

// ---- Finishing

void PBase::gameFinish() {
    if (_finished) return;
    // Set before the finish screen is created, so a call made from within that work is ignored
    // too.
    _finished = true;
    if (_backButton) {
        // This also stops the back key, which checks the same state.
        _backButton->setEnabled(false, true);
        Interaction::hide(_backButton, TQAniTypeHideFade, 0.f, 1.f, Vec2(-9999.f, -9999.f), false, nullptr,
                          nullptr);
    }
    if (Finish* finish = Finish::create(this, getGameNumber())) finish->show();
}

// ---- In-scene curtain

void PBase::initLoadingJson() {
    if (_curtainLayout) return;
    _curtainLayout = RZLayerJson::create("game/json/p046_loadingfix.json");
    if (!_curtainLayout) return;
    _curtainLayout->setIgnoreAnchorPointForPosition(false);
    _curtainLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _curtainLayout->setPosition(Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f));
    _curtainLayout->setVisible(false);
    addChild(_curtainLayout, kZFinale);
    _curtainBlocker = makeBlocker(_winSize, kZFinale, this);
}

void PBase::playLoadingAni(Node* node, RZTouchEvent* event) {
    // The curtain remains visible from here until the opened step hides it, so a second tap
    // meanwhile is ignored.
    if (!_curtainLayout || _curtainLayout->isVisible()) return;
    _curtainLayout->setVisible(true);
    if (_curtainBlocker) _curtainBlocker->setVisible(true);
    if (node) {
        Vec2 offset;
        if (event && event->touch)
            offset = node->convertToNodeSpace(event->touch->getLocation()) - node->getAnchorPointInPoints();
        playParticle(node, "tap", offset);
    }
    auto opened = [this] {
        // Also sets the music volume back to 1, which the volume action at the start of the
        // sequence has changed.
        playGameBgMusic();
        onLoadingOpend();
        _curtainLayout->setVisible(false);
        if (_curtainBlocker) _curtainBlocker->setVisible(false);
    };
    auto closed = [this, opened] {
        // Called with the curtain shut, so the screen can change its views here without the change
        // being seen; onLoadingOpend follows once it is open again.
        onLoadingClosed();
        if (auto* tool = dynamic_cast<RZSkeletonAnimation*>(_curtainLayout->getSubNode("tool")))
            tool->playAnimation("aniIdle", false, 0);
        // The curtain stays shut for 1 s before it opens. When the "open" timeline is missing, the
        // opened step runs directly, so the blocker does not remain.
        _curtainLayout->runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this, opened] {
                                                       if (!playOnce(_curtainLayout, "open", opened))
                                                           opened();
                                                   }),
                                                   nullptr));
    };
    // The steps are chained by callbacks: volume action, "close", closed, pause, "open", opened. A
    // missing "close" timeline skips straight to the closed step.
    _curtainLayout->runAction(Sequence::create(GameActionBgMusicVolumeTo::create(1.f, 0.f),
                                               CallFunc::create([this, closed] {
                                                   if (!playOnce(_curtainLayout, "close", closed)) closed();
                                               }),
                                               nullptr));
}

// ---- Particles

ParticleSystemQuadEx* PBase::playParticle(Node* node, const std::string& name, const Vec2& offset) {
    // Callers may pass the result of a failed node lookup; they get null back and must test it
    // before using the particle system.
    if (!node) return nullptr;
    return GameUtils::playParticle(node, ("particles/" + name + ".plist").c_str(), offset, true);
}

void PBase::playParticle(float delay, Node* node, const std::string& name, const Vec2& offset) {
    // The delay is an action of the node itself, so stopping the node's actions cancels the
    // effect. With a null node the screen runs the delay, but nothing is shown at its end.
    Node* runner = node ? node : this;
    runner->runAction(Sequence::create(
        DelayTime::create(delay),
        CallFunc::create([this, node, name, offset] { playParticle(node, name, offset); }), nullptr));
}

void PBase::playBrokenParticle(Node* node, const Vec2& offset) {
    if (!node) return;
    // The trailing 5 s keep the tagged action alive after the effect has started, so
    // stopBrokenParticle still finds it during that time.
    auto action =
        Sequence::create(CallFunc::create([this, node, offset] { playParticle(node, "broken", offset); }),
                         DelayTime::create(5.f), nullptr);
    action->setTag(kBrokenParticleTag);
    node->runAction(action);
}

void PBase::playBrokenParticle(float delay, Node* node, const Vec2& offset) {
    if (!node) return;
    auto action = Sequence::create(
        DelayTime::create(delay),
        CallFunc::create([this, node, offset] { playBrokenParticle(node, offset); }), nullptr);
    // Carries the same tag as the immediate form, so stopBrokenParticle can cancel the effect
    // while it is still waiting.
    action->setTag(kBrokenParticleTag);
    node->runAction(action);
}

void PBase::stopBrokenParticle(Node* node) {
    if (node && node->getActionByTag(kBrokenParticleTag)) node->stopActionByTag(kBrokenParticleTag);
}

void PBase::playSmallStepParticle1(Node* node, const Vec2& offset, bool withSound) {
    // The sound does not depend on the node: with a null node the tone is heard without an effect.
    if (withSound) Common::sound.play("Vimsy:tone");
    playParticle(node, "correct01", offset);
}

void PBase::playSmallStepParticle1(float delay, Node* node, const Vec2& offset) {
    // Unlike the immediate form, this one has no sound; a caller that wants the tone plays it
    // itself.
    playParticle(delay, node, "correct01", offset);
}

void PBase::playSmallStepParticle2(Node* node, const Vec2& offset) {
    playParticle(node, "correct02", offset);
}

void PBase::playSmallStepParticle2(float delay, Node* node, const Vec2& offset) {
    playParticle(delay, node, "correct02", offset);
}

void PBase::playStepParticle(Node* node, const Vec2& offset) {
    Common::sound.play("Vimsy:tone");
    // A null node means the scene layout. If that is null as well, only the tone plays.
    playParticle(node ? node : _sceneLayout, "step01", offset);
}

void PBase::playStepParticle(float delay, Node* node, const Vec2& offset) {
    // Same fallback as above, but silent.
    playParticle(delay, node ? node : _sceneLayout, "step01", offset);
}

void PBase::playFinishParticle(Node* node, const Vec2& offset) {
    // Falls back to the scene layout like the step effect, without a sound.
    playParticle(node ? node : _sceneLayout, "end01", offset);
}

void PBase::playFinishParticle(float delay, Node* node, const Vec2& offset) {
    playParticle(delay, node ? node : _sceneLayout, "end01", offset);
}

void PBase::playTabParticle(Node* node, const Vec2& offset) {
    playParticle(node, "tap", offset);
}
