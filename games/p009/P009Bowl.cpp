// The bowl close-up, first half: the four front pieces, the glue along the seam, the brush on the
// dirt and the water pipe; from the full bowl on, bubbles rise every two seconds.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/canvas/RZCanvas.h"
#include "framework/canvas/RZPen.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p009/P009.h"

using engine::Vec2;

namespace {
// Opacity runs from 0 to 255, so 90 leaves the mended glass at about 35 percent.
constexpr uint8_t kGlassOpacity = 90;
const engine::BlendFunc kKeepUnderStroke{engine::blend::ZERO, engine::blend::SRC_ALPHA};
// The reverse of the factors above: the picture is multiplied by one minus the stroke's alpha, so
// alpha 1 wipes the dirt and an unpainted pixel stays as it was.
const engine::BlendFunc kEraseUnderStroke{engine::blend::ZERO, engine::blend::ONE_MINUS_SRC_ALPHA};

engine::Node* childTagged(engine::Node* parent, int tag) {
    if (!parent) return nullptr;
    for (engine::Node* child : parent->getChildren())
        if (child->getTag() == tag) return child;
    return nullptr;
}
}  // namespace

// Puts the close-up in its starting state. Parts that slide in later have their resting place
// saved first and are then shifted aside, so later steps can move them to getSavedPosition();
// saving after the shift would make the shifted spot the destination. Nodes missing from the
// layout are skipped.
void P009::_initFish() {
    // The close-up is laid out in design space, where the visible window starts at the visible
    // origin already: shifting the trays by it again would push them under the back button on a
    // narrow window.
    const float originX = 0.f;
    for (const char* name : {"pieces", "goods", "fish"}) {
        RZBase* tray = _bowl->getSubBase(name);
        if (!tray) continue;
        engine::Node* node = tray->nodeInstance();
        node->setPositionX(node->getPositionX() - originX);
        tray->saveCurrentProperties();
        node->setVisible(false);
    }
    _pipe = _bowl->getSubSprite("pipe");
    if (_pipe) {
        _pipe->setPositionX(_pipe->getPositionX() - originX);
        // updatePipeIn slides the pipe back to this saved spot and _pipeParking measures from it,
        // so it has to be taken before the 400-point shift below.
        _pipe->saveCurrentProperties();
        _pipe->setPositionX(_pipe->getPositionX() + 400.f);
        _pipe->setVisible(false);
    }
    _water = _bowl->getSubSkeleton("water");
    if (_water) {
        _water->setEnabled(false, true);
        _water->setTouchSwallowsTouches(false);
        _water->setVisible(false);
    }
    // The bag stays untouchable until the hand has brought it in; updateFeedIn enables it at the
    // end of that slide.
    if (RZBase* bag = _bowl->getSubBase("feedbag")) bag->setEnabled(false, true);
    if (RZSprite* hand = _bowl->getSubSprite("vimsyHand")) {
        hand->setVisible(false);
        hand->setPositionX(hand->getPositionX() - originX);
        hand->saveCurrentProperties();
        // onFeedbagTouchAble sends the hand off again by the same 310 points, so the two numbers
        // belong together.
        hand->setPositionX(hand->getPositionX() + 310.f);
    }
    if (engine::Node* feed = _bowl->getSubNode("feed"))
        for (engine::Node* food : feed->getChildren()) {
            // These nodes are templates: dropFood clones one for a falling piece and leaves the
            // original hidden in the pool.
            food->setVisible(false);
            _foodPool.push_back(food);
        }
    _glueBottle = _bowl->getSubLayer("glue_bottleLayer");
    if (_glueBottle) _glueBottle->setVisible(false);
    _glueAnim = _bowl->getSubSkeleton("glueAnim");
    _brush = _bowl->getSubLayer("brushLayer");
    if (_brush) _brush->setVisible(false);
}

// ---- Front pieces

void P009::updatePiecesIn() {
    // Opens the puzzle: the loose pieces are wired for dragging, matched by tag with their places
    // in the bowl front and dealt to shuffled spots. _step becomes kPiecing last, and the touch
    // callbacks refuse in other steps, so no piece can be picked up halfway through the deal.
    RZLayer* pieces = _bowl->getSubLayer("pieces");
    engine::Node* front = _bowl->getSubNode("fishbowl_front");
    if (!pieces || !front) {
        _step = kIdle;
        return;
    }
    pieces->setVisible(true);
    _boardIn(pieces);
    Common::sound.play("Common:move");
    std::vector<RZSprite*> list;
    for (int i = 2; i <= 5; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "front_%02d", i);
        auto* piece = dynamic_cast<RZSprite*>(_bowl->getSubNodeIn(pieces, name));
        if (!piece) continue;
        list.push_back(piece);
        // A target is listed only when its loose piece was found, so the puzzle does not wait for
        // a place that nothing can fill.
        if (engine::Node* target = childTagged(front, piece->getTag())) _frontTargets.push_back(target);
        piece->noClickMoveEffect();
        piece->setOnTouchAble([this, piece](engine::Node*, RZTouchEvent* event) {
            if (_step != kPiecing) return false;
            Common::sound.play("Common:touch");
            _preTouch(piece, event);
            return true;
        });
        piece->setOnWillMoveTo([this](engine::Node*, RZTouchEvent*) { return _step == kPiecing; });
        piece->setOnTouchEnded([this, piece](engine::Node*, RZTouchEvent* event) {
            if (_step == kPiecing) onFrontPieceTouchEnded(piece, event);
        });
    }
    std::vector<Vec2> places;
    for (RZSprite* piece : list) places.push_back(piece->getPosition());
    // A Fisher-Yates shuffle of the positions. Both bounds of the distribution are included, so a
    // place may stay where it is. With four places the picks have 2, 3 and 4 choices, which gives
    // 24 equally likely orders; with one place or none the loop does not run.
    for (size_t i = 1; i < places.size(); ++i) {
        std::uniform_int_distribution<size_t> pick(0, i);
        std::swap(places[i], places[pick(_deal)]);
    }
    for (size_t k = 0; k < list.size(); ++k) {
        list[k]->setPosition(places[k]);
        list[k]->saveCurrentPosition();
    }
    _step = kPiecing;
}

// A piece fits when the place with its tag is still open and the finger, not the piece's centre,
// lies within it; otherwise it goes to _postTouch. A fitting piece glides to the spot, then the
// bowl's own node is made visible there and the loose piece is removed.
void P009::onFrontPieceTouchEnded(RZSprite* piece, RZTouchEvent* event) {
    auto found = std::find_if(_frontTargets.begin(), _frontTargets.end(),
                              [piece](engine::Node* t) { return t->getTag() == piece->getTag(); });
    RZBase* target = found == _frontTargets.end() ? nullptr : RZBase::convertToRZBase(*found);
    if (!target || !target->containsTouchLocation(event->touch)) {
        Common::sound.play("Common:return");
        _postTouch(piece);
        return;
    }
    // Copied out of the iterator because the erase below makes it invalid, while the delayed
    // callback still needs the node.
    engine::Node* place = *found;
    Common::sound.play("P009:018");
    // Piece and place sit under different parents, so the goal goes through world space into the
    // coordinates the piece moves in.
    const Vec2 goal = toParent(piece, worldOf(place));
    piece->stopAllActions();
    piece->setEnabled(false, true);
    _frontTargets.erase(found);
    const float length =
        Interaction::move(piece, TQAniTypeMoveQuick, goal, 0.f, 0.f, Vec2(0.f, 0.f), 1.f, nullptr, nullptr);
    piece->runAction(engine::Sequence::create(
        engine::DelayTime::create(length), engine::CallFunc::create([this, place, piece] {
            place->setVisible(true);
            GameUtils::playParticle(piece, "particles/correct01.plist", Vec2(0.f, 0.f), true);
            if (_frontTargets.empty()) {
                engine::Node* front = _bowl->getSubNode("fishbowl_front");
                engine::Node* line = _bowl->getSubNodeIn(front, "line");
                const float hide = line ? Interaction::hide(line, TQAniTypeHideFade, 0.f, 1.f,
                                                            Vec2(-9999.f, -9999.f), false, nullptr, nullptr)
                                        : 0.f;
                _step = kIdle;
                // Run by the game and not by the piece, whose actions end with its removal at the
                // bottom of the outer callback.
                runAction(engine::Sequence::create(
                    engine::DelayTime::create(hide + 0.5f), engine::CallFunc::create([this] {
                        _playParticleAtPos(_bowl, windowCentre(), "particles/step01.plist");
                        playTone();
                        engine::Node* pieces = _bowl->getSubNode("pieces");
                        _boardOut(pieces, nullptr);
                        pieces->runAction(engine::Sequence::create(
                            engine::DelayTime::create(1.2f),
                            engine::CallFunc::create([this] { _step = kGlueIn; }), nullptr));
                    }),
                    nullptr));
            }
            piece->removeFromParentAndCleanup(true);
        }),
        nullptr));
}

// ---- Glue

void P009::updateGlueIn() {
    // Sets up painting with two surfaces the size of front_00. _canvas collects the strokes and
    // _workRender shows the glue line masked by them, redrawn by _dopaintFishBlowl on touch and on
    // move. updateBrushIn uses both again for the dirt, so they are not freed when the glue is
    // done; updatePipeIn does that.
    engine::Node* front = _bowl->getSubNode("fishbowl_front");
    _glueLine = dynamic_cast<RZSprite*>(_bowl->getSubNodeIn(front, "glue_line"));
    _front00 = dynamic_cast<RZSprite*>(_bowl->getSubNodeIn(front, "front_00"));
    VimsyHand* hand = getToolHand();
    if (!_glueLine || !_front00 || !_glueBottle || !hand) {
        _step = kIdle;
        return;
    }
    _glueLine->setVisible(false);
    _glueBottle->setVisible(true);
    hand->hide(nullptr);
    hand->addToolWithNode(_glueBottle, "glue_bottle", Vec2(0.f, 0.f), 0, nullptr, nullptr, nullptr);
    hand->showTool("glue_bottle", 0.f);
    // The bottle can be held in other steps too, but a stroke begins only in kGluing. The repaint
    // makes the first dab appear without waiting for a move.
    hand->setOnToolTouchAble("glue_bottle", [this](engine::Node*, RZTouchEvent* event) {
        if (_step == kGluing && _canvas) {
            Common::sound.play("Common:touch");
            _canvas->setTouchDrawEnabled(true, false, false, false);
            _canvas->doTouchBegan(event->touch);
            _dopaintFishBlowl();
        }
        return true;
    });
    hand->setOnToolWillMoveTo("glue_bottle",
                              [this](engine::Node* n, RZTouchEvent* e) { return onGlueWillMoveTo(n, e); });
    hand->setOnToolTouchEnded("glue_bottle", [this](engine::Node*, RZTouchEvent* event) {
        // Once the seam is complete, onGlueWillMoveTo has closed the stroke itself and left
        // kGluing, so a later lift has nothing to do.
        if (_step != kGluing) return;
        if (_canvas) {
            _canvas->doTouchEnded(event->touch);
            _canvas->setTouchDrawEnabled(false, false, false, false);
        }
        if (_glueAnim) _glueAnim->stopAnimation(0);
        Common::sound.stop("P009:002");
    });

    // Kept in a member because _dopaintFishBlowl needs the same box in both the glue and the brush
    // step. It is in the coordinates of the parent, which is why the surfaces are added to that
    // parent.
    _front00Box = _front00->getBoundingBox();
    const engine::Rect& b = _front00Box;
    engine::Node* parent = _front00->getParent();
    const int z = _front00->getLocalZOrder();
    _workRender =
        engine::RenderTexture::create(static_cast<int>(b.size.width), static_cast<int>(b.size.height));
    if (_workRender) {
        _workRender->setIgnoreAnchorPointForPosition(false);
        _workRender->setAnchorPoint(Vec2(0.5f, 0.5f));
        _workRender->setPosition(Vec2(b.getMidX(), b.getMidY()));
        _workRender->getSprite()->getTexture()->setAntiAliasTexParameters();
        parent->addChild(_workRender, z + 100);
    }
    _canvas = RZCanvas::create();
    if (_canvas) {
        // The canvas is not shown directly; its strokes reach the screen through _workRender.
        _canvas->setVisible(false);
        _canvas->setCanvasSize(static_cast<int>(b.size.width), static_cast<int>(b.size.height));
        _canvas->setIgnoreAnchorPointForPosition(false);
        _canvas->setAnchorPoint(Vec2(0.5f, 0.5f));
        _canvas->setPosition(Vec2(b.getMidX(), b.getMidY() + 1.f));
        if (RZPen* pen = RZPen::create("pen/solid_brush.png")) {
            pen->setPenSize(1.f);
            _canvas->setPen(pen);
        }
        // Strokes land 120 to the left of the touch and 120 above it while the bottle is in use;
        // updateBrushIn sets this back to zero.
        _canvas->setTouchDrawOffset(Vec2(-120.f, 120.f), true);
        if (engine::Sprite* sprite = _canvas->getCanvasSprite()) {
            sprite->setBlendFunc(kKeepUnderStroke);
            sprite->setVisible(true);
        }
        parent->addChild(_canvas, z + 101);
    }
    _step = kGluing;
}

// Rebuilds the visible picture from nothing: clear, draw the picture, then the canvas over it. The
// order matters because both blend modes just scale what is already in the texture; with the
// strokes first, the picture would land on top unmasked.
void P009::_dopaintFishBlowl() {
    if (!_workRender || !_front00) return;
    // Steps other than kGluing fall to the dirt. updateBrushIn relies on that, as it paints once
    // before it sets kBrushing.
    engine::Node* picture =
        _step == kGluing ? static_cast<engine::Node*>(_glueLine) : _bowl->getSubNode("dirty");
    _workRender->beginWithClear(0.f, 0.f, 0.f, 0.f);
    _visitNode(picture, _front00Box);
    _visitNode(_canvas, _front00Box);
    _workRender->end();
    renderNow();
}

bool P009::onGlueWillMoveTo(engine::Node*, RZTouchEvent* event) {
    if (_step != kGluing) return false;
    engine::Node* trigger = _bowl->getSubNode("glueTriggerLayer");
    // The trigger area rules just the sound and the squeezing animation; the stroke below is fed
    // wherever the bottle is.
    if (_glueAnim && _getWorldBoundingBox(trigger).containsPoint(worldOf(_glueAnim))) {
        // Moves come in quick succession, so sound and animation are started only when they are
        // not running; restarting them on a move would hold them at their beginning.
        if (!Common::sound.isPlaying("P009:002")) {
            Common::sound.stop("P009:002");
            _glueSoundId = Common::sound.play("P009:002");
        }
        if (_glueAnim->getPlayingAnimationName(0) != "aniPush") _glueAnim->playAnimation("aniPush", true);
    } else {
        // Switching the loop off lets the sound run out instead of cutting it short.
        if (_glueSoundId >= 0) engine::AudioEngine::setLoop(_glueSoundId, false);
        if (_glueAnim) _glueAnim->stopAllAnimation();
    }
    if (_canvas) _canvas->doTouchMoved(event->touch);
    _dopaintFishBlowl();
    const int64_t now = RZUtils::millisecond();
    // The test needs a move and more than 1200 ms since the last test: after one at 5000, a move
    // at 6200 is passed over and one at 6201 tests again.
    if (now - _lastCheckMs > 1200) {
        if (_isPaintComplete(11.5f, false)) {
            Common::sound.stop("P009:002");
            // Leaving kGluing at once makes the next move return at the top, so the ending below
            // cannot be started twice.
            _step = kIdle;
            if (_glueAnim) _glueAnim->stopAllAnimation();
            if (_canvas) {
                _canvas->doTouchEnded(event->touch);
                _canvas->setTouchDrawEnabled(false, false, false, false);
            }
            _glueLine->setVisible(true);
            _glueLine->setOpacity(0);
            // The ending is a chain: 0.5 s to fade the glue line in, 0.5 s of pause while the
            // glass starts to fade, 1 s to fade the line out, 1 s to fade the dirt in and 0.5 s of
            // rest. kBrushIn is thus set about 3.5 s after the seam is complete.
            _glueLine->runAction(engine::Sequence::create(
                engine::FadeIn::create(0.5f), engine::CallFunc::create([this] {
                    _playParticleAtPos(_bowl, windowCentre(), "particles/step01.plist");
                    playTone();
                    engine::Node* front = _front00->getParent();
                    // The other parts of the front fade as the single pane takes over. Left out
                    // are the pane and the glue line, which have fades of their own, and the two
                    // surfaces that the brush step needs again.
                    for (engine::Node* child : front->getChildren())
                        if (child != _front00 && child != _glueLine && child != _workRender &&
                            child != _canvas)
                            child->runAction(engine::FadeOut::create(1.f));
                    _front00->setVisible(true);
                    _front00->setOpacity(0);
                    // Mended glass the player can see the water, decorations and fish through.
                    _front00->runAction(engine::FadeTo::create(1.f, kGlassOpacity));
                    if (VimsyHand* hand = getToolHand()) hand->setToolOnComplete();
                }),
                engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                    // The glue strokes must be gone before the brush step, where the same canvas
                    // erases: whatever stayed on it would open holes in the dirt.
                    if (_workRender) _workRender->clear(0.f, 0.f, 0.f, 0.f);
                    if (_canvas) _canvas->clear(0.f, 0.f, 0.f, 0.f);
                    renderNow();
                    _glueLine->runAction(engine::Sequence::create(
                        engine::FadeOut::create(1.f), engine::CallFunc::create([this] {
                            RZSprite* dirty = _bowl->getSubSprite("dirty");
                            if (!dirty) return;
                            dirty->setVisible(true);
                            dirty->setOpacity(0);
                            dirty->runAction(engine::Sequence::create(
                                engine::FadeIn::create(1.f), engine::DelayTime::create(0.5f),
                                engine::CallFunc::create([this] { _step = kBrushIn; }), nullptr));
                        }),
                        nullptr));
                }),
                nullptr));
        }
        _lastCheckMs = now;
    }
    return true;
}

// ---- Brush

void P009::updateBrushIn() {
    // Takes over the canvas and render texture from the glue step and turns their use round: the
    // picture is now the dirt, and strokes remove it. If a surface, the brush or the hand is
    // missing, the step goes idle.
    VimsyHand* hand = getToolHand();
    if (!_canvas || !_workRender || !_brush || !hand) {
        _step = kIdle;
        return;
    }
    if (engine::Sprite* sprite = _canvas->getCanvasSprite()) sprite->setBlendFunc(kEraseUnderStroke);
    if (RZPen* pen = _canvas->getPen()) pen->setPenSize(2.f);
    _canvas->setTouchDrawOffset(Vec2(0.f, 0.f), true);
    // Drops the time left by the glue tests, so it cannot delay the first test here.
    _lastCheckMs = 0;
    _workRender->setVisible(true);
    _brush->setVisible(true);
    hand->hide(nullptr);
    hand->addToolWithNode(_brush, "brush", Vec2(0.f, 0.f), 0, nullptr, nullptr, nullptr);
    hand->showTool("brush", 0.f);
    // The real dirt gives way to its copy in _workRender, which the next call paints straight
    // away.
    if (engine::Node* dirty = _bowl->getSubNode("dirty")) dirty->setVisible(false);
    _dopaintFishBlowl();
    hand->setOnToolTouchAble("brush", [this](engine::Node*, RZTouchEvent* event) {
        if (_step == kBrushing && _canvas) {
            Common::sound.play("Common:touch");
            _canvas->setTouchDrawEnabled(true, false, false, false);
            _canvas->doTouchBegan(event->touch);
            _dopaintFishBlowl();
        }
        return true;
    });
    hand->setOnToolWillMoveTo("brush",
                              [this](engine::Node* n, RZTouchEvent* e) { return onBrushWillMoveTo(n, e); });
    hand->setOnToolTouchEnded("brush", [this](engine::Node*, RZTouchEvent* event) {
        if (_step != kBrushing || !_canvas) return;
        _canvas->doTouchEnded(event->touch);
        _canvas->setTouchDrawEnabled(false, false, false, false);
    });
    _step = kBrushing;
}

bool P009::onBrushWillMoveTo(engine::Node*, RZTouchEvent* event) {
    if (_step != kBrushing) return false;
    if (_canvas) _canvas->doTouchMoved(event->touch);
    _dopaintFishBlowl();
    // An effect or sound still running is left alone and one that has run out is started again, so
    // steady brushing seems continuous.
    if (auto* particle =
            dynamic_cast<engine::ParticleSystemQuad*>(_bowl->getSubNodeIn(_brush, "brushparticle")))
        if (!particle->isActive()) particle->resetSystem();
    if (!Common::sound.isPlaying("P009:003")) {
        Common::sound.stop("P009:003");
        Common::sound.play("P009:003");
    }
    const int64_t now = RZUtils::millisecond();
    if (now - _lastCheckMs > 1200) {
        if (_isPaintComplete(99.f, true)) {
            _step = kIdle;
            // The render texture's sprite is no child of the scene and runs no actions.
            _workRender->runAction(
                engine::Sequence::create(engine::DelayTime::create(0.5f), engine::Hide::create(), nullptr));
            // Timed to match the hiding of _workRender above. kPipeIn follows half a second later,
            // one second in all, which gives that Hide time to run before updatePipeIn removes the
            // texture.
            runAction(engine::Sequence::create(
                engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                    playTone();
                    _playParticleAtPos(_bowl, windowCentre(), "particles/step01.plist");
                    if (VimsyHand* hand = getToolHand()) hand->setToolOnComplete();
                    runLater(0.5f, [this] {
                        _step = kPipeIn;
                        Common::sound.play("Common:move");
                    });
                }),
                nullptr));
        }
        _lastCheckMs = now;
    }
    return true;
}

// ---- Water

void P009::updatePipeIn() {
    // The pointers are nulled on removal because the tool callbacks test _canvas before they draw.
    if (_workRender) {
        _workRender->removeFromParent();
        _workRender = nullptr;
    }
    if (_canvas) {
        _canvas->removeFromParent();
        _canvas = nullptr;
    }
    if (!_pipe) {
        _step = kIdle;
        return;
    }
    _pipe->setVisible(true);
    const float length = Interaction::move(_pipe, TQAniTypeMoveSlow, _pipe->getSavedPosition(), 0.f, 0.f,
                                           Vec2(0.f, 0.f), 1.f, nullptr, nullptr);
    // Touches count from the moment the pipe has arrived. The kIdle at the end of this method is
    // set before this callback runs and keeps touches out during the slide.
    _pipe->runAction(engine::Sequence::create(
        engine::DelayTime::create(length), engine::CallFunc::create([this] { _step = kFilling; }), nullptr));
    // The jet is added to this layer, so following the outlet keeps the water at the mouth of the
    // pipe while it is dragged.
    if (RZBase* out = _bowl->getSubBase("outwaterLayer"))
        if (engine::Node* outlet = _bowl->getSubNodeIn(_pipe, "outlet"))
            out->followNode(outlet, Vec2(0.f, 0.f), true, true);
    if (RZBase* grip = RZBase::convertToRZBase(_bowl->getSubNodeIn(_pipe, "pipetouchlayer"))) {
        // The grip serves as a hit area: disabled and hidden, it still has a box for the touch
        // callback below to measure.
        grip->setEnabled(false, true);
        grip->nodeInstance()->setVisible(false);
    }
    _pipe->noClickMoveEffect();
    _pipe->setOnTouchAble([this](engine::Node*, RZTouchEvent* event) {
        engine::Node* grip = _bowl->getSubNodeIn(_pipe, "pipetouchlayer");
        if (!_getWorldBoundingBox(grip).containsPoint(event->touch->getLocation())) return false;
        if (_step != kFilling) return false;
        for (const char* key : {"P009:004", "P009:005"}) {
            Common::sound.stop(key);
            Common::sound.play(key);
        }
        _waterJet = _addParticleToNode(_bowl->getSubNode("outwaterLayer"), "particles/water.plist");
        // _waterJet is used again at touch end and when the bowl is full, so the jet must not
        // delete itself.
        if (_waterJet) _waterJet->setAutoRemoveOnFinish(false);
        // The level starts to rise half a second after the jet. The delay runs on the pipe so that
        // stopAllActions at touch end can cancel it: a tap of 0.3 s adds no water.
        _pipe->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                                  engine::CallFunc::create([this] {
                                                      _filling = true;
                                                      if (_water) _water->playAnimation("aniUp", true);
                                                  }),
                                                  nullptr));
        return true;
    });
    _pipe->setOnWillMoveTo([this](engine::Node*, RZTouchEvent* event) {
        if (_step != kFilling) return false;
        const Vec2 world = worldOf(_pipe);
        const Vec2 step = event->stepOffset;
        // The pipe slides sideways between 500 and 1084 in world units: at 1070 a step of 30 would
        // give 1100 and is cut to 1084. The height stays, and the callback returns false because
        // it has set the position itself.
        const float x = std::max(500.f, std::min(1084.f, world.x + step.x));
        _pipe->setPositionX(toParent(_pipe, Vec2(x, world.y)).x);
        return false;
    });
    _pipe->setOnTouchEnded([this](engine::Node*, RZTouchEvent*) {
        if (_step != kFilling) return;
        Common::sound.stop("P009:004");
        Common::sound.stop("P009:005");
        if (_waterJet) _waterJet->stopSystem();
        _pipe->stopAllActions();
        // A tap too short to start aniUp has no rise to finish, so the closing animation is
        // skipped.
        if (_water && _water->getPlayingAnimationName(0) == "aniUp") {
            _water->playAnimation("aniEnd", false);
            _water->addAnimation("aniIdle", true);
        }
        _filling = false;
    });
    _pipe->setEnabled(true, true);
    _step = kIdle;
}

// Raises the water while _filling is set, then runs the ending. The level grows by 3 at a time:
// 166 rises give 498 and the 167th gives 501, which passes the 500 mark after at least 16.7 s of
// pouring from an empty bowl. The next call takes the lower part, finger down or not, and leaves
// kFilling.
void P009::updateFilling(float dt) {
    if (_waterLevel < 500.f) {
        if (!_filling) return;
        _riseTimer += dt;
        if (_riseTimer > 0.1f) {
            if (_water && !_water->isVisible()) _water->setVisible(true);
            if (_water) _water->setPositionY(_water->getPositionY() + 3.f);
            // Time beyond the tenth of a second is dropped: with frames of 0.04 s the third
            // reaches 0.12 and lifts the water, and the count restarts at 0, not 0.02.
            _riseTimer = 0.f;
            _waterLevel += 3.f;
        }
        return;
    }
    // The touch-ended callback does nothing once _step has left kFilling, so the sounds, the jet
    // and the rising animation are ended here as well.
    Common::sound.stop("P009:004");
    Common::sound.stop("P009:005");
    Common::sound.play("Vimsy:tone");
    if (_waterJet) _waterJet->stopSystem();
    if (_water) {
        _water->playAnimation("aniEnd", false);
        _water->addAnimation("aniIdle", true);
    }
    _playParticleAtPos(_bowl, windowCentre(), "particles/step01.plist");
    const float length = Interaction::move(_pipe, TQAniTypeMoveSlow, _pipeParking(), 0.f, 0.f, Vec2(0.f, 0.f),
                                           1.f, nullptr, nullptr);
    _pipe->runAction(
        engine::Sequence::create(engine::DelayTime::create(1.f), engine::DelayTime::create(length),
                                 engine::CallFunc::create([this] { _step = kGoodsIn; }), nullptr));
    // Removing the timer under this key first keeps a second one from running beside it.
    unschedule("bubbleRise");
    schedule([this](float t) { onBubbleRise(t); }, 2.f, "bubbleRise");
    _step = kIdle;
}

Vec2 P009::_pipeParking() const {
    const Vec2 saved = _pipe->getSavedPosition();
    engine::Node* parent = _pipe->getParent();
    if (!parent) return saved + Vec2(400.f, 0.f);
    engine::Director* director = engine::Director::getInstance();
    const float right = director->getVisibleOrigin().x + director->getVisibleSize().width;
    // A 400-point shift leaves part of the pipe on screen, under the next button, in a window as
    // wide as the design or wider; the pipe goes at least that far and always out of sight.
    const float edge = parent->convertToNodeSpace(Vec2(right, 0.f)).x;
    // The distance from the anchor to the farther side, so it also covers an off-centre anchor or
    // a mirrored, negative scale: a width of 200 at scale -1 with anchor 0.25 gives 150.
    const float halfWidth = _pipe->getContentSize().width * std::fabs(_pipe->getScaleX()) *
                            std::max(_pipe->getAnchorPoint().x, 1.f - _pipe->getAnchorPoint().x);
    // With a saved x of 900, an edge at 1136 and a half width of 100, 1300 beats 1256; with the
    // edge at 1400 the pipe goes on to 1520.
    return Vec2(std::max(saved.x + 400.f, edge + halfWidth + 20.f), saved.y);
}

void P009::onBubbleRise(float) {
    engine::Node* goods = _bowl->getSubNode("goodsRT");
    RZLayer* range = _bowl->getSubLayer("range_goods");
    if (!goods || !range) return;
    // A first draw of 3 or less pins the fraction at 0.2; otherwise a second draw sets it in
    // twentieths, so 12 gives 0.6 of the width.
    const float fx = RZUtils::randomInt(20) <= 3 ? 0.2f : static_cast<float>(RZUtils::randomInt(20)) / 20.f;
    const float fy = static_cast<float>(RZUtils::randomInt(10)) / 10.f;
    const engine::Size size = range->getContentScaleSize();
    engine::ParticleSystemQuad* bubbles = engine::ParticleSystemQuad::create("particles/bubbleRise.plist");
    if (!bubbles) return;
    bubbles->setPosition(Vec2(fx * size.width, fy * size.height));
    bubbles->resetSystem();
    // Each rise removes itself when done, so a long stay does not pile them up.
    bubbles->setAutoRemoveOnFinish(true);
    goods->addChild(bubbles);
}
