/*
 * Runs the step in which leaning parts are tapped and fly to their targets. Setup spreads the
 * layers over shuffled points and lists them in _leanPieces, so initLeanPieces has to run before
 * initPiecesEvent, which walks that list. From then on the list is the shared state: a tap takes
 * its layer out, the tip picks a light from what is left, and updateGatherPieces waits until it is
 * empty. Taps count only in kGatherPieces, which updateBubbleIn enters and updateGatherPieces
 * leaves for kWait.
 */
#include <algorithm>

#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p012/P012.h"

using engine::Vec2;

void P012::initLeanPieces() {
    engine::Node* pointLayer = _loft->getSubNode("piece_lean_point");
    // Works on a copy, so the shuffle leaves the order of the node's own children alone.
    std::vector<engine::Node*> points(pointLayer->getChildren().begin(), pointLayer->getChildren().end());
    std::shuffle(points.begin(), points.end(), _leanShuffle);
    engine::Node* leanLayer = _loft->getSubNode("piece_lean");
    size_t j = 0;
    for (engine::Node* child : leanLayer->getChildren()) {
        auto* layer = dynamic_cast<RZLayer*>(child);
        // A layer without a point is neither moved nor listed, so the step can finish without it:
        // with 5 layers and 4 points, the fifth stays where it is. A child that is no RZLayer uses
        // up no point.
        if (!layer || j >= points.size()) continue;
        _leanPieces.push_back(layer);
        // Points and layers hang under different nodes, so the position goes through world space.
        layer->setPosition(toParentSpace(layer, worldOf(points[j++])));
        if (engine::Node* light = layer->getChildByName("light")) light->setVisible(false);
    }
}

void P012::initPiecesEvent() {
    for (RZLayer* layer : _leanPieces) {
        auto* sprite = dynamic_cast<RZSprite*>(layer->getChildByName("piece"));
        if (!sprite) continue;
        sprite->noClickMoveEffect();
        sprite->setOnTouchAble(
            [this](engine::Node* node, RZTouchEvent*) { return onLeanPieceTouched(node); });
        // A leaning part is tapped, never dragged.
        sprite->setOnWillMoveTo([](engine::Node*, RZTouchEvent*) { return false; });
        sprite->setOnTouchEnded([](engine::Node*, RZTouchEvent*) {});
    }
}

bool P012::onLeanPieceTouched(engine::Node* node) {
    if (_state != kGatherPieces) return false;
    auto* sprite = dynamic_cast<RZSprite*>(node);
    if (!sprite) return false;
    // Has to come before the erase below: the loop in there walks _leanPieces, and would miss the
    // light of the tapped layer once it is off the list.
    _stopTipPieces();
    engine::Node* layer = sprite->getParent();
    _leanPieces.erase(std::remove(_leanPieces.begin(), _leanPieces.end(), layer), _leanPieces.end());

    engine::Node* target = nullptr;
    // The tag pairs a piece with its target. The loop runs to the end, so the last match wins if
    // two targets share a tag.
    for (engine::Node* t : _targets)
        if (t && t->getTag() == sprite->getTag()) target = t;
    if (target) {
        GameUtils::layerChange(sprite, _piecesTarget, 0.f);
        sprite->setEnabled(false, false);
        using engine::EaseIn;
        using engine::EaseOut;
        // The hop takes 0.2 + 0.3 s and ends where it began (+100, then -100, with one full turn).
        // The flight adds 0.5 s, so the callbacks fire 0.5 s and 1 s after the tap. The target's
        // position is read now, not when the flight starts.
        sprite->runAction(engine::Sequence::create(
            engine::Spawn::create(EaseOut::create(engine::MoveBy::create(0.2f, Vec2(0.f, 100.f)), 1.f),
                                  EaseOut::create(engine::RotateBy::create(0.2f, 360.f), 1.f)),
            EaseIn::create(engine::MoveBy::create(0.3f, Vec2(0.f, -100.f)), 1.f),
            engine::CallFunc::create([] { Common::sound.play("P009:020"); }),
            engine::Spawn::create(EaseOut::create(engine::MoveTo::create(0.5f, target->getPosition()), 1.f),
                                  EaseOut::create(engine::SkewTo::create(0.5f, -22.f, 33.01f), 1.f),
                                  EaseOut::create(engine::ScaleTo::create(0.5f, 0.5f), 1.f)),
            engine::CallFunc::create([this] {
                Common::sound.play("P010:014");
                _tipPieces();
            })));
    }
    GameUtils::playParticle(layer, "particles/correct02.plist", Vec2::ZERO, true);
    if (_bubble)
        if (engine::Node* outline = _bubble->getChildByTag(sprite->getTag()))
            outline->runAction(engine::TintTo::create(0.5f, 255, 255, 255));
    return true;
}

void P012::_tipPieces() {
    // Also reached after the last piece has landed, when there is nothing left to hint at.
    if (_leanPieces.empty()) return;
    RZLayer* layer =
        _leanPieces[static_cast<size_t>(RZUtils::randomInt(static_cast<int>(_leanPieces.size())))];
    engine::Node* light = layer->getChildByName("light");
    if (!light) return;
    // The same layer can be drawn twice in a row, so what is left of an earlier tip is cleared
    // first.
    light->stopAllActions();
    Interaction::stopTip(light);
    light->setOpacity(0);
    light->setVisible(true);
    Interaction::tip(light, 1, 3.f, 0, true, 5.f, 1.f, nullptr, nullptr);
}

void P012::_stopTipPieces() {
    // Which light is blinking is not recorded, so the lights of all listed layers are reset.
    for (RZLayer* layer : _leanPieces) {
        engine::Node* light = layer->getChildByName("light");
        if (!light) continue;
        light->stopAllActions();
        light->setOpacity(0);
        Interaction::stopTip(light);
    }
}

void P012::updateBubbleIn() {
    const float in = Interaction::show(_bubble, 0, 0.5f, 1.f, 0.3f, nullptr, nullptr);
    // The callback captures this copy, as updateGatherPieces sets _bubble to null later.
    RZLayer* bubble = _bubble;
    bubble->runAction(engine::Sequence::create(
        engine::DelayTime::create(in + 0.2f),
        engine::CallFunc::create([bubble] { Interaction::idle(bubble, 0, 0.f, 1.f, nullptr); })));
    _tipPieces();
    setState(kGatherPieces);
}

void P012::updateGatherPieces() {
    if (!_leanPieces.empty()) return;
    GameUtils::playParticle(_loft->getSubNode("circle"), "particles/step01.plist", Vec2::ZERO, true);
    Common::sound.play("Vimsy:tone");
    // The bubble starts to hide after 1 s, as long as a tapped piece takes to land, and the
    // close-up fade follows 0.8 s later.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(1.f), engine::CallFunc::create([this] {
            // The bubble leaves the tree at the end of its hide; nothing touches it after this.
            RZLayer* bubble = _bubble;
            _bubble = nullptr;
            Interaction::hide(bubble, 0, 0.f, 1.f, Vec2(-9999.f, -9999.f), true, nullptr, nullptr);
        }),
        engine::DelayTime::create(0.8f), engine::CallFunc::create([this] {
            engine::Node* pieces = _closeUp->getSubNode("piece");
            pieces->setVisible(false);
            gameInsideTransitionFade(_closeUpHost, pieces, 1.f, engine::Color4B(255, 255, 255, 255));
        })));
    // Set at once and not in the callbacks: another call in kGatherPieces with the list still
    // empty would start the sequence again.
    setState(kWait);
}
