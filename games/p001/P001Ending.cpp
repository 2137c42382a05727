// The end: the finished board is drawn onto the park's backboard, the view fades to the park and
// the little one shoots; the next button then ends the game.
#include "core/bubble/TipArrowSprite.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p001/P001.h"

// Needs the stroke texture, the board texture and the light's copy. If one is missing it returns
// early and the park's backboard keeps its own picture.
void P001::drawFinishedBoard() {
    if (!_strokeRender || !_boardRender || !_lightCopy) return;
    engine::Sprite* boardSprite = _boardRender->getSprite();
    // The render texture's sprite is stored flipped; drawing both the same way up into the stroke
    // texture gives the backboard slot an upright picture.
    _lightCopy->setFlippedY(true);
    boardSprite->setFlippedY(false);
    _strokeRender->beginWithClear(0.f, 0.f, 0.f, 0.f);
    // Drawn first so that the painted board comes out on top of it.
    visitNode(_lightCopy, _boardRect);
    visitNode(_boardRender, _boardRect);
    _strokeRender->end();
    renderNow();
    // Both flips are put back, so later drawing of these sprites looks as it did before.
    _lightCopy->setFlippedY(false);
    boardSprite->setFlippedY(true);
    // The skeleton shows the stroke texture itself, so that texture must not be drawn into again
    // while the park is visible.
    if (_basketAnim)
        GameUtils::setSlotTexture(_basketAnim, "board_fine", _strokeRender->getSprite()->getTexture());
}

// The board is drawn before the fade begins, so the park already shows the finished work when it
// appears. Moving on to kFinished in the same call keeps update from starting the fade twice.
void P001::runFinalFade() {
    drawFinishedBoard();
    if (RZSprite* back = getBackButton())
        Interaction::hide(back, 1, 0.f, 1.f, engine::Vec2(-9999.f, -9999.f), false, nullptr, nullptr);
    gameInsideTransitionFade(_park, _closeUp, 1.f, engine::Color4B(255, 255, 255, 255));
    _step = kFinished;
}

// Runs once the park is in view. Taps on it stay off until the first shot has played through and
// onLittleBodyComplete enables them.
void P001::gameInsideTransitionFinish() {
    Common::sound.play("P001:011");
    if (_parkTouchLayer) _parkTouchLayer->setEnabled(false, true);
    if (!_park) return;
    engine::Node* target = _park->getSubNode("particleTarget");
    // The particles start after 0.5 seconds and the shot 0.81 later, 1.31 seconds after the
    // transition ends.
    _park->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::CallFunc::create([target] {
            if (target)
                GameUtils::playParticle(target, "particles/change04.plist", engine::Vec2(0.f, 0.f), true);
        }),
        engine::DelayTime::create(0.81f), engine::CallFunc::create([this] { startParkShot(); })));
}

void P001::startParkShot() {
    Common::sound.stop("P001:011");
    if (_basketAnim)
        _basketAnim->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.7f),
                                     engine::CallFunc::create([] { Common::sound.play("P001:012"); })));
    // Both skeletons start in the same frame, which keeps the shooter and the basket in time with
    // each other; the idle is queued behind the shot.
    for (RZSkeletonAnimation* skeleton : {_basketAnim, _littleBodyAnim})
        if (skeleton) {
            skeleton->playAnimation("aniPlay", true, 0);
            skeleton->addAnimation("aniPlayidle", true, 0);
        }
    // _park is not null here, because gameInsideTransitionFinish returns before scheduling this
    // without it.
    RZSprite* placeholder = _park->getSubSprite("arrowhint");
    if (!placeholder || _parkArrow) return;
    // The placeholder only marks the place; it is hidden and turned before the arrow is created
    // from it.
    placeholder->setVisible(false);
    placeholder->setRotation(-44.f);
    engine::Node* parent = placeholder->getParent();
    _parkArrow = TipArrowSprite::create(placeholder);
    if (!_parkArrow) return;
    _parkArrow->setColor(engine::Color3B(1, 255, 0));
    (parent ? parent : _park)->addChild(_parkArrow);
    _parkArrow->playTipAni(TQAniTypeArrowPoke, true, 3.f, 3.f, 1.f);
}

// Only the shot on track 0 counts. The idle completes here too, and without the name test it would
// play the sound and enable the park on every round.
void P001::onLittleBodyComplete(int track) {
    if (!_littleBodyAnim || _littleBodyAnim->getPlayingAnimationName(track) != "aniPlay" || track != 0)
        return;
    Common::sound.play("P001:011");
    if (_parkTouchLayer) _parkTouchLayer->setEnabled(true, true);
}

// Plays one more shot per tap. The layer is disabled until onLittleBodyComplete enables it again,
// so taps cannot pile up, yet the player may shoot as often as they like.
void P001::onParkClick() {
    if (_parkArrow) _parkArrow->stopTipAni();
    Common::sound.stop("P001:011");
    if (_basketAnim)
        _basketAnim->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.7f), engine::CallFunc::create([this] {
                                         Common::sound.play("P001:012");
                                         RZSprite* next = getNextButton();
                                         // Later shots find the button already visible and do not
                                         // show it again.
                                         if (!next || !next->isVisible()) showNextButton();
                                     })));
    for (RZSkeletonAnimation* skeleton : {_basketAnim, _littleBodyAnim})
        if (skeleton) {
            skeleton->playAnimation("aniPlay", true, 0);
            skeleton->addAnimation("aniPlayidle", true, 0);
        }
    if (_parkTouchLayer) _parkTouchLayer->setEnabled(false, true);
}
