// The wall close-up's set-up and its new paper: three strips, each a style from the board, a roll
// dragged down the wall, a wipe and a cut.
#include <cmath>

#include "core/bubble/TipArrowSprite.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/effects/MotionStreakEx.h"
#include "core/effects/QvRender.h"
#include "core/effects/SettlingBatch.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/textures/Image.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/canvas/RZCanvas.h"
#include "framework/canvas/RZPen.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p011/P011.h"
#include "games/p011/P011Names.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// Indexed by the roll's tag, which is its style number, so the order has to match roll_01 to
// roll_04 in the layout.
const char* const g_paperAniSkinName[4] = {"lv", "hong", "lan", "huang"};
// Starting points for the pull-down hint, one per strip, 235 points apart and given in the space
// of the layout's roll_point node. They serve only when the hint gets no point of its own.
const Vec2 g_paperBeginPos[3] = {Vec2(428.f, 720.f), Vec2(663.f, 720.f), Vec2(898.f, 720.f)};
// Multiplies what is already in the buffer by the stroke's alpha. Paper under a full stroke (alpha
// 1) stays, under alpha 0.25 a quarter of it stays, and where nothing was drawn it disappears.
const engine::BlendFunc kKeepUnderStroke{engine::blend::ZERO, engine::blend::SRC_ALPHA};
// The reverse: the paper is multiplied by one minus the stroke's alpha. A full stroke removes it,
// and untouched places keep it whole.
const engine::BlendFunc kEraseUnderStroke{engine::blend::ZERO, engine::blend::ONE_MINUS_SRC_ALPHA};
// How far from y = 0 in its parent's space the roll may go before the strip counts as rolled. For
// a roll grabbed at y = -100, an offset of -500 gives 600 and rolling goes on, while -590 gives
// 690 and ends it.
constexpr float kRollReach = 687.f;
constexpr int kOwnTouchId = 4712;
const Vec2 kStepParticleOffset(0.f, 150.f);

// A touch of our own at a world point, as the canvases read real ones (y grows downwards in
// the window's coordinates, `uiDown` points further down).
engine::Touch* touchAt(const Vec2& world, float uiDown) {
    // One object serves every call and is never released. The next call overwrites its
    // coordinates, so a caller must use the result at once and not keep it.
    static engine::Touch* s_touch = nullptr;
    if (!s_touch) s_touch = new engine::Touch();
    const Vec2 ui = engine::Director::getInstance()->convertToUI(world);
    s_touch->setTouchInfo(kOwnTouchId, ui.x, ui.y + uiDown);
    return s_touch;
}

// A node's position is given in its parent's space, so it is the parent that converts it. Without
// a parent the position is returned as it stands.
Vec2 worldOf(Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

// Makes an empty off-screen picture the size of the box and hangs it in the parent at the given
// depth. Fractions of the width and height are cut off, and null comes back if it cannot be
// created, so callers test for it.
engine::RenderTexture* boxRender(const engine::Rect& box, Node* parent, int z) {
    auto* render =
        engine::RenderTexture::create(static_cast<int>(box.size.width), static_cast<int>(box.size.height));
    if (!render) return nullptr;
    render->setIgnoreAnchorPointForPosition(true);
    render->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Placed by its corner (the anchor is ignored), so it lies exactly over the box.
    render->setPosition(Vec2(box.getMinX(), box.getMinY()));
    if (render->getSprite()) render->getSprite()->getTexture()->setAntiAliasTexParameters();
    parent->addChild(render, z);
    return render;
}

// Makes a hidden canvas that collects strokes over the same box as boxRender. Its picture is never
// shown itself; it is combined with the paper in a render texture, where the blend decides whether
// strokes keep or erase.
RZCanvas* boxCanvas(const engine::Rect& box, Node* parent, int z, const char* pen, float penSize,
                    const engine::BlendFunc& blend) {
    RZCanvas* canvas = RZCanvas::create();
    if (!canvas) return nullptr;
    canvas->setCanvasSize(static_cast<int>(box.size.width), static_cast<int>(box.size.height));
    canvas->setIgnoreAnchorPointForPosition(false);
    canvas->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Here the anchor counts, so the canvas is placed by its middle. For a box at (100, 0) of 200
    // x 600 it sits at (200, 300), while the render texture sits at (100, 0); both cover the same
    // area and must go on doing so.
    canvas->setPosition(Vec2(box.getMidX(), box.getMidY()));
    canvas->setVisible(false);
    canvas->setEnabled(false, true);
    // Drawing stays off until a handler turns it on for its own stroke, so touches meant for other
    // tasks leave no marks.
    canvas->setTouchDrawEnabled(false);
    canvas->setTouchDrawOutside(true);
    // If the pen cannot be made, the canvas is still returned, without the pen and size asked for.
    if (RZPen* made = RZPen::create(pen)) {
        made->setPenSize(penSize);
        canvas->setPen(made);
    }
    if (engine::Sprite* picture = canvas->getCanvasSprite()) picture->setBlendFunc(blend);
    parent->addChild(canvas, z);
    return canvas;
}
}  // namespace

RZLayer* P011::rollOfStyle(int style) const {
    return style >= 0 && style < 4 ? _rolls[static_cast<size_t>(style)] : nullptr;
}

// Finds the skeleton through the tag set in initWallpaper: tag 2 looks for the child "roll03". The
// result is null when the child is absent or of another type, and callers skip the animation then.
RZSkeletonAnimation* P011::rollSkeleton(RZLayer* roll) const {
    if (!roll) return nullptr;
    return dynamic_cast<RZSkeletonAnimation*>(roll->getChildByName(numbered("roll%02d", roll->getTag() + 1)));
}

// Builds both dialogs, then finds and wires the nodes of each wall task, leaving the tools and
// strips hidden for their turn. It gives up early if a layout or the wall sprite is missing, so
// members set further down can stay null.
void P011::initWallpaper() {
    const Vec2 centre(_winSize.width * 0.5f, _winSize.height * 0.5f);
    VimsyHand* hand = getToolHand();
    // The wall's close-up goes one level below the tool hand and the style board one above it.
    // With the hand at 100 they get 99 and 101, so the hand covers the wall but not the board.
    const int handZ = hand ? hand->getLocalZOrder() : kZToolHand;

    _wallLayout = RZLayerJson::create(kWallLayout);
    _boardLayout = RZLayerJson::create(kBoardLayout);
    if (!_wallLayout || !_boardLayout) return;
    _wallLayout->setIgnoreAnchorPointForPosition(false);
    _wallLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _wallLayout->setPosition(centre);
    // The layout as a whole takes no touches yet. onPaperRollWillMoveTo turns it on for wiping,
    // and its handlers check isEnabled first.
    _wallLayout->setEnabled(false, false);
    _wallLayout->noClickMoveEffect();
    _wallLayout->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onPop2SceneTouchAble(n, e); });
    _wallLayout->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onPop2SceneWillMoveTo(n, e); });
    _wallLayout->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onPop2SceneTouchEnded(n, e); });
    _wallDialog = TQModalDialogEx::create(_wallLayout, true);
    _wallDialog->setKeyEscapeClose(false);
    addChild(_wallDialog, handZ - 1);

    _boardLayout->setIgnoreAnchorPointForPosition(false);
    _boardLayout->setVisible(false);
    _boardLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _boardLayout->setPosition(centre);
    _boardDialog = TQModalDialogEx::create(_boardLayout, false);
    _boardDialog->setKeyEscapeClose(false);
    addChild(_boardDialog, handZ + 1);
    Node* popup = _boardLayout->getSubNode("Popup");
    for (int i = 1; i <= 4; ++i) {
        auto* button = dynamic_cast<RZSprite*>(_boardLayout->getSubNodeIn(popup, numbered("icon_%02d", i)));
        if (!button) continue;
        // The tag is the style number, from 0 for icon_01 to 3 for icon_04, and it is what the
        // touch handler reads back.
        button->setTag(i - 1);
        button->setEnabled(true, true);
        button->noClickMoveEffect();
        button->setOnTouchAble([](Node*, RZTouchEvent*) {
            Common::sound.play("Common:button2");
            return true;
        });
        // Refusing the move keeps the button in its place while the finger slides on it.
        button->setOnWillMoveTo([](Node*, RZTouchEvent*) { return false; });
        button->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onBoardButtonTouchEnded(n, e); });
    }

    // The wall and its first tasks.
    _wall = _wallLayout->getSubSprite("metope");
    if (!_wall) return;
    _wall->setVisible(true);
    _wall->setOpacity(255);
    _wall->noClickMoveEffect();
    // A blob is 66 x 60 at most, turned any way, laid up to 10 points off a point of the wall; it
    // settles once its fade, turn and growth (0.5 s) are over.
    _cementBatch = SettlingBatch::create("game/p003_bridge/cement.png", _wall->getContentSize(), 64.f, 0.6f);
    if (_cementBatch) _wall->addChild(_cementBatch);
    _wallImage = GameUtils::createImageFromNode(_wall, engine::Size(1.f, 1.f));
    _holeCement = _wallLayout->getSubSprite("hole_cement");
    if (_holeCement) _holeCement->setVisible(false);
    if (Node* unused = _wallLayout->getSubNode("cement")) unused->setVisible(false);
    _cementKnife = _wallLayout->getSubSprite("cement_knife");
    if (_cementKnife) _cementKnife->setAnchorPoint(Vec2(0.65f, 0.3f));
    _blade = _wallLayout->getSubLayer("blade");
    _brush = _wallLayout->getSubSprite("brush");
    // The three tools have different types, so they are cast to their common base for one loop. A
    // null pointer stays null through the cast, which is why the test inside still works.
    for (RZBase* tool :
         {static_cast<RZBase*>(_cementKnife), static_cast<RZBase*>(_blade), static_cast<RZBase*>(_brush)})
        if (tool) tool->nodeInstance()->setVisible(false);

    Node* broken = _wallLayout->getSubNode("paper_broken");
    for (int i = 1; i <= 3; ++i) {
        RZSkeletonAnimation* piece =
            dynamic_cast<RZSkeletonAnimation*>(_wallLayout->getSubNodeIn(broken, numbered("broken_%02d", i)));
        if (!piece) continue;
        piece->setUserTag(-1.f);
        piece->setTag(i - 1);
        piece->noClickMoveEffect();
        piece->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onBrokenPaperTouchAble(n, e); });
        piece->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onBrokenPaperWillMoveTo(n, e); });
        piece->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onBrokenPaperTouchEnded(n, e); });
        // A piece missing from the layout is skipped. An index in this list therefore equals the
        // piece's tag only while the ones before it were found.
        _brokenPieces.push_back(piece);
    }

    // The papers, one layer per style, each strip hidden until its roll has passed.
    for (int style = 0; style < 4; ++style) {
        auto* layer = dynamic_cast<RZLayer*>(_wallLayout->getSubNode(numbered("paper_%02d", style + 1)));
        // Stored even when null, so that the index stays equal to the style.
        _paperLayers[static_cast<size_t>(style)] = layer;
        if (!layer) continue;
        layer->setVisible(false);
        // Gives names such as "01a" and "03b"; the letter is passed as an int, which is what %c
        // expects.
        for (int strip = 1; strip <= 3; ++strip)
            for (char letter : {'a', 'b'})
                if (auto* sprite = dynamic_cast<RZSprite*>(
                        _wallLayout->getSubNodeIn(layer, numbered("%02d%c", strip, letter)))) {
                    sprite->setVisible(false);
                    // Records the layout's place for the strip. The rolling code reads it back as
                    // the saved position when it swaps A for B.
                    sprite->saveCurrentProperties();
                }
        layer->setVisible(true);
    }
    Node* paperRoll = _wallLayout->getSubNode("paper_roll");
    for (int style = 0; style < 4; ++style) {
        auto* roll =
            dynamic_cast<RZLayer*>(_wallLayout->getSubNodeIn(paperRoll, numbered("roll_%02d", style + 1)));
        _rolls[static_cast<size_t>(style)] = roll;
        if (!roll) continue;
        roll->setTag(style);
        roll->setVisible(false);
        roll->saveCurrentProperties();
        roll->noClickMoveEffect();
        roll->setEnabled(true, true);
        // The roll may only go up and down. Its x is set for the strip in moveInPaperRoll.
        roll->setHorizontalMove(false);
        roll->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onPaperRollTouchAble(n, e); });
        roll->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onPaperRollWillMoveTo(n, e); });
        roll->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onPaperRollTouchEnded(n, e); });
    }
    Node* lines = _wallLayout->getSubNode("line");
    // Lifts the lines and knives above the papers, masks and wipe buffers, whose depths are
    // derived from the strips.
    if (lines) lines->setLocalZOrder(99999999);
    for (int strip = 0; strip < 3; ++strip) {
        auto* line =
            dynamic_cast<RZSprite*>(_wallLayout->getSubNodeIn(lines, numbered("line_%02d", strip + 1)));
        auto* knife =
            dynamic_cast<RZSprite*>(_wallLayout->getSubNodeIn(lines, numbered("knife_%02d", strip + 1)));
        _lines[static_cast<size_t>(strip)] = line;
        _knives[static_cast<size_t>(strip)] = knife;
        if (line) {
            line->saveCurrentProperties();
            line->setVisible(false);
        }
        if (knife) {
            // Save before moving: the layout's position is where the knife will start the cut. The
            // -500 below only parks it until completePaperRoll slides it back.
            knife->saveCurrentProperties();
            knife->setVisible(false);
            knife->setPositionY(-500.f);
            knife->setTag(strip);
            knife->setEnabled(true, true);
            knife->noClickMoveEffect();
            knife->setVerticalMove(false);
            knife->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onKnifeTouchAble(n, e); });
            knife->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onKnifeWillMoveTo(n, e); });
            knife->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onKnifeTouchEnded(n, e); });
        }
    }
    if (Node* palms = _wallLayout->getSubNode("palm")) {
        palms->setVisible(true);
        // Above the line node's 99,999,999 and still within an int's limit of 2,147,483,647.
        palms->setLocalZOrder(1000000000);
        for (int strip = 0; strip < 3; ++strip) {
            auto* palm =
                dynamic_cast<RZSprite*>(_wallLayout->getSubNodeIn(palms, numbered("palm_%02d", strip + 1)));
            _palms[static_cast<size_t>(strip)] = palm;
            if (!palm) continue;
            // The palms are made transparent, not hidden, because playHandMoveTip brings them in
            // with a fade. The position saved next is where stopHandMoveTip puts them back.
            palm->setOpacity(0);
            palm->saveCurrentProperties();
        }
    }
    const Vec2 firstKnife = _knives[0] ? _knives[0]->getSavedPosition() : Vec2::ZERO;
    _wallFinger = TipArrowSprite::create("game/general/finger.png", firstKnife, 0.f, 1.f);
    if (_wallFinger) _wallLayout->addChild(_wallFinger, 99999);
}

// ---- Hints

void P011::setHandTipUpAndDown() {
    // Sets the finger up for a downward hint but does not start it; playHandTipUpAndDownBeginPos
    // does that. The rotation and its correction are opposite values, here and in the cutting
    // hint, so change them as a pair.
    if (!_wallFinger) return;
    _wallFinger->stopTipAni();
    _wallFinger->updateRotation(-90.f);
    _wallFinger->correctArrowRotation(90.f);
    _wallFinger->setmoveDistance(200.f);
}

void P011::playHandTipUpAndDownBeginPos(int index, const Vec2* point) {
    if (!_wallFinger) return;
    Vec2 world;
    if (point) {
        world = *point;
    } else {
        Node* points = _wallLayout->getSubNode("roll_point");
        // An index outside 0 to 2 falls back to the first strip instead of reading past the table.
        const Vec2 local = g_paperBeginPos[index < 0 || index > 2 ? 0 : index];
        world = points ? points->convertToWorldSpace(local) : local;
    }
    // The start is worked out in world space because it can come from different parents, then
    // turned into the space of the finger's own parent.
    _wallFinger->updatePosition(_wallFinger->getParent()->convertToNodeSpace(world));
    _wallFinger->playTipAni(2, true, 3.f, 3.f, 1.f);
}

// Sets up and plays the cutting hint in one call. It starts from the knife's saved position, so
// the hint shows the whole cut from its beginning even if the knife was dropped halfway along the
// line.
void P011::playHandTipLeftAndRightBeginPos(int strip) {
    if (!_wallFinger || strip < 0 || strip > 2 || !_knives[static_cast<size_t>(strip)]) return;
    _wallFinger->stopTipAni();
    _wallFinger->updateRotation(180.f);
    _wallFinger->correctArrowRotation(-180.f);
    // The finger was added at 99999, below the line node, and would be covered by it. It is lifted
    // 999 above that node here and is not lowered again.
    if (Node* lines = _wallLayout->getSubNode("line"))
        _wallFinger->setLocalZOrder(lines->getLocalZOrder() + 999);
    if (_lines[0]) _wallFinger->setmoveDistance(_lines[0]->getContentSize().width);
    RZSprite* knife = _knives[static_cast<size_t>(strip)];
    const Vec2 world = knife->getParent()->convertToWorldSpace(knife->getSavedPosition());
    _wallFinger->updatePosition(_wallFinger->getParent()->convertToNodeSpace(world));
    _wallFinger->playTipAni(2, true, 3.f, 3.f, 1.f);
}

void P011::playHandMoveTip(Node* palm) {
    if (!palm) return;
    palm->stopAllActions();
    palm->setOpacity(0);
    // Returns a new sequence at each call, because one action object cannot stand at three places
    // in the same sequence.
    auto sweep = [] {
        return Sequence::create(engine::MoveBy::create(1.f, Vec2(0.f, -150.f)),
                                engine::MoveBy::create(1.f, Vec2(0.f, 150.f)), nullptr);
    };
    palm->runAction(engine::RepeatForever::create(
        Sequence::create(engine::FadeIn::create(0.15f), sweep(), sweep(), sweep(),
                         engine::FadeOut::create(0.15f), DelayTime::create(3.f), nullptr)));
}

void P011::stopHandMoveTip(Node* palm) {
    auto* base = dynamic_cast<RZSprite*>(palm);
    if (!base) return;
    base->stopAllActions();
    base->setOpacity(0);
    // The sweep may have been cut off up to 150 points below its start. Without this the next hint
    // would begin from there.
    base->setPosition(base->getSavedPosition());
}

// ---- Style board

void P011::openStyleBoard() {
    _boardLayout->setVisible(true);
    _boardDialog->show(3);
    _boardDialog->setKeyEscapeClose(false);
}

// Takes the picked style: loads its strips, builds the roll mask, closes the board and sends the
// roll in half a second later. The strip number comes from _paperPosIndex, not from the button.
void P011::onBoardButtonTouchEnded(Node* node, RZTouchEvent* event) {
    auto* button = dynamic_cast<RZSprite*>(node);
    if (!button) return;
    const int style = button->getTag();
    const int strip = _paperPosIndex;
    if (strip > 2 || style < 0 || style > 3) return;
    _chosenStyles.push_back(style);
    // The button stays off until the delayed call below, so a second tap on it cannot add the
    // style twice. It is turned on again there because the next strip may use the same style.
    button->setEnabled(false, true);
    if (event->touch) button->cancelThisTouch(event->touch);
    RZLayer* layer = _paperLayers[static_cast<size_t>(style)];
    if (layer) layer->setVisible(true);
    // Points the strip arrays at the new style's sprites. Strips papered earlier in another style
    // are not touched, as their sprites belong to other layers. With no layer the entries become
    // null and the later handlers skip their drawing.
    for (int i = 0; i < 3; ++i) {
        _stripA[static_cast<size_t>(i)] =
            layer ? dynamic_cast<RZSprite*>(_wallLayout->getSubNodeIn(layer, numbered("%02da", i + 1)))
                  : nullptr;
        _stripB[static_cast<size_t>(i)] =
            layer ? dynamic_cast<RZSprite*>(_wallLayout->getSubNodeIn(layer, numbered("%02db", i + 1)))
                  : nullptr;
    }
    setPaperIndex(style);
    // Must come after the arrays are filled, since it takes the mask's size and place from the A
    // sprite.
    initRollRender(strip);
    _boardDialog->close(-1);
    // Style and strip are captured by value, so the delayed call works with this pick whatever the
    // members hold by then.
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this, button, style, strip] {
                                   button->setEnabled(true, true);
                                   moveInPaperRoll(style, strip);
                               }),
                               nullptr));
}

// ---- Rolling

void P011::initRollRender(int strip) {
    RZSprite* a = _stripA[static_cast<size_t>(strip)];
    if (!a) return;
    const engine::Rect box = a->getBoundingBox();
    const int z = a->getLocalZOrder() + 1;
    _rollMasks[static_cast<size_t>(strip)] = boxRender(box, a->getParent(), z);
    RZCanvas* canvas =
        boxCanvas(box, a->getParent(), z, "game/p011_bedroom/rollpen.png", 1.f, kKeepUnderStroke);
    if (canvas) canvas->setTouchDrawOffset(Vec2(0.f, 50.f), true);
    _rollCanvases[static_cast<size_t>(strip)] = canvas;
}

// Brings the chosen roll to the top of its strip and makes it draggable on arrival. It does
// nothing if the roll, the B sprite or the strip's point is missing.
void P011::moveInPaperRoll(int style, int strip) {
    RZLayer* roll = rollOfStyle(style);
    RZSprite* b = _stripB[static_cast<size_t>(strip)];
    Node* points = _wallLayout->getSubNode("roll_point");
    Node* point = _wallLayout->getSubNodeIn(points, numbered("point_%d%d", strip + 1, 1));
    if (!roll || !b || !point) return;
    roll->setVisible(true);
    // The point and the roll have different parents, so its place goes through world space.
    const Vec2 target = roll->getParent()->convertToNodeSpace(worldOf(point));
    _stripPixels[static_cast<size_t>(strip)] = QvRender::getNotAlphaPixelCount(b);
    // Puts the roll over its strip before the slide, since it may last have been used on another
    // one.
    roll->setPositionX(target.x);
    Common::sound.play("P011:008");
    Interaction::move(roll, TQAniTypeMoveSlow, target, 0.2f, 0.f, Vec2::ZERO, 1.f, nullptr,
                      CallFunc::create([this, roll] {
                          // Saved on arrival, because the bottom position is later worked out from
                          // this height and the strip's length.
                          roll->saveCurrentPosition();
                          roll->setEnabled(true, true);
                          setHandTipUpAndDown();
                          // The hint starts half a roll's height below the roll's position.
                          const Vec2 at = worldOf(roll) - Vec2(0.f, roll->getContentSize().height / 2.f);
                          playHandTipUpAndDownBeginPos(_paperPosIndex, &at);
                      }));
}

// Starts a pull. The stroke begins at the roll and not under the finger, 12 points below the
// roll's position, so the paper appears at the roll wherever it was grabbed.
bool P011::onPaperRollTouchAble(Node* node, RZTouchEvent* event) {
    auto* roll = dynamic_cast<RZLayer*>(node);
    const int strip = _paperPosIndex;
    if (!roll || strip > 2) return false;
    if (RZSkeletonAnimation* skeleton = rollSkeleton(roll))
        skeleton->setSkin(g_paperAniSkinName[roll->getTag() & 3]);
    if (_wallFinger) _wallFinger->stopTipAni();
    // Both points start equal, so the first move is measured from where the finger came down.
    _rollLast = _rollCurrent = roll->getParent()->convertToNodeSpace(event->touch->getLocation());
    if (RZCanvas* canvas = _rollCanvases[static_cast<size_t>(strip)]) {
        canvas->setTouchDrawEnabled(true);
        canvas->doTouchBegan(touchAt(worldOf(roll), 12.f));
    }
    _rollStart = roll->getPosition();
    return true;
}

// Lets the roll follow a downward pull, uncovering paper as it goes, and at the bottom swaps the
// strip over to wiping. True lets the roll move; false holds it where it is.
bool P011::onPaperRollWillMoveTo(Node* node, RZTouchEvent* event) {
    auto* roll = dynamic_cast<RZLayer*>(node);
    const int strip = _paperPosIndex;
    if (!roll || strip > 2) return false;
    _rollCurrent = roll->getParent()->convertToNodeSpace(event->touch->getLocation());
    // The last point is not updated on a refused move, so after going up the finger must pass its
    // lowest point again. With the last y at 300, moves to 340 and 310 are refused and 290 is
    // accepted.
    if (!(_rollCurrent.y < _rollLast.y)) return false;
    const float e = _rollStart.y + event->offset.y;
    RZSprite* a = _stripA[static_cast<size_t>(strip)];
    RZSprite* b = _stripB[static_cast<size_t>(strip)];
    RZCanvas* canvas = _rollCanvases[static_cast<size_t>(strip)];
    engine::RenderTexture* mask = _rollMasks[static_cast<size_t>(strip)];
    RZSkeletonAnimation* skeleton = rollSkeleton(roll);
    if (std::fabs(e) < kRollReach) {
        // Started only when nothing is playing; restarting at each move would hold the animation
        // at its first frame.
        if (skeleton && skeleton->getPlayingAnimationName(0).empty())
            skeleton->playAnimation("aniRoll", false, 0);
        if (!Common::sound.isPlaying("P011:008")) Common::sound.play("P011:008");
        const float stepLength = _rollLast.y - _rollCurrent.y;
        // The roll has not moved yet at this point, so the stroke is drawn ahead of it. A step of
        // 80 points is drawn 80 below the roll, keeping up with a fast pull, while steps up to 50
        // use a fixed 20.
        if (canvas) canvas->doTouchMoved(touchAt(worldOf(roll), stepLength > 50.f ? stepLength : 20.f));
        if (mask && canvas && a) {
            // The canvas keeps the whole stroke, so the mask can be emptied and built again from A
            // without losing paper uncovered earlier.
            mask->clear(0.f, 0.f, 0.f, 0.f);
            QvRender::render(mask, canvas, a, a->getBoundingBox());
        }
        _rollLast = _rollCurrent;
        return true;
    }
    // The bottom: the finished strip takes the fresh paper's place, to be wiped smooth.
    GameUtils::playParticle(roll, "particles/correct02.plist", Vec2(0.f, -35.f), true);
    if (skeleton) skeleton->stopAllAnimation();
    Common::sound.stop("P011:008");
    // Ends the pull from the game's side, as the finger may still be down. The roll stays off
    // until moveInPaperRoll turns it on again.
    roll->setEnabled(false, true);
    if (event->touch) roll->cancelThisTouch(event->touch);
    // Ended here if still open. onPaperRollTouchEnded makes the same check, so whichever runs
    // second does nothing.
    if (canvas && canvas->isTouchDrawing()) canvas->doTouchEnded(touchAt(worldOf(roll), 0.f));
    if (canvas) canvas->setTouchDrawEnabled(false);
    if (a && b) {
        // A goes back to its layout height before the wipe buffer is made from its bounding box;
        // otherwise the buffer could lie off the strip.
        a->setPositionY(a->getSavedPosition().y);
        a->setVisible(false);
        if (mask) mask->setVisible(false);
        b->setPositionY(a->getSavedPosition().y);
        // Parks the roll at the strip's lower end. From a saved height of 700 and a strip 600 high
        // it lands at 101. The place is saved because finishCut starts its movement from it.
        roll->setPositionY(roll->getSavedPosition().y - a->getContentSize().height + 1.f);
        roll->saveCurrentPosition();
        initPaperRollRender(a, strip);
        b->setVisible(true);
    }
    // From here the whole layout takes touches, so a wipe can begin anywhere on it.
    _wallLayout->setEnabled(true, false);
    _step = kWiping;
    _wiping = true;
    _currentPalm = _palms[static_cast<size_t>(strip)];
    playHandMoveTip(_currentPalm);
    return false;
}

void P011::onPaperRollTouchEnded(Node* node, RZTouchEvent* event) {
    auto* roll = dynamic_cast<RZLayer*>(node);
    const int strip = _paperPosIndex;
    if (!roll || strip > 2) return;
    if (RZSkeletonAnimation* skeleton = rollSkeleton(roll)) skeleton->stopAllAnimation();
    Common::sound.stop("P011:008");
    if (RZCanvas* canvas = _rollCanvases[static_cast<size_t>(strip)]) {
        if (canvas->isTouchDrawing()) canvas->doTouchEnded(touchAt(worldOf(roll), 12.f));
        canvas->setTouchDrawEnabled(false);
    }
    (void)event;
    // After the bottom was reached the palm hint is running, and the pull-down finger must not
    // come back. In any other case the strip is unfinished and the hint returns at the roll's
    // present height.
    if (_step == kWiping) return;
    setHandTipUpAndDown();
    const Vec2 at = worldOf(roll) - Vec2(0.f, roll->getContentSize().height / 2.f);
    playHandTipUpAndDownBeginPos(strip, &at);
}

// ---- Wiping

void P011::initPaperRollRender(RZSprite* sprite, int strip) {
    const engine::Rect box = sprite->getBoundingBox();
    const int z = sprite->getLocalZOrder() + 1;
    engine::RenderTexture* wipe = boxRender(box, sprite->getParent(), z);
    _wipeRenders[static_cast<size_t>(strip)] = wipe;
    _wipeCanvases[static_cast<size_t>(strip)] =
        boxCanvas(box, sprite->getParent(), z, "pen/solid_brush.png", 2.f, kEraseUnderStroke);
    if (wipe) QvRender::render(wipe, sprite, box);
}

// Starts a wiping stroke and takes the palm hint away. While the layout is enabled it accepts
// touches in other steps too, but draws nothing for them.
bool P011::onPop2SceneTouchAble(Node*, RZTouchEvent* event) {
    if (!_wallLayout->isEnabled()) return false;
    const int strip = _paperPosIndex;
    if (_step == kWiping && strip <= 2) {
        stopHandMoveTip(_currentPalm);
        RZCanvas* canvas = _wipeCanvases[static_cast<size_t>(strip)];
        engine::RenderTexture* wipe = _wipeRenders[static_cast<size_t>(strip)];
        RZSprite* a = _stripA[static_cast<size_t>(strip)];
        if (canvas && wipe && a) {
            canvas->setTouchDrawEnabled(true);
            canvas->doTouchBegan(event->touch);
            QvRender::render(wipe, canvas, a, a->getBoundingBox());
        }
    }
    return true;
}

// Extends the stroke and redraws the paper that is left. It returns false on every path, since the
// wall must not move with the finger.
bool P011::onPop2SceneWillMoveTo(Node*, RZTouchEvent* event) {
    const int strip = _paperPosIndex;
    if (!_wallLayout->isEnabled() || _step != kWiping || strip > 2) return false;
    if (!Common::sound.isPlaying("P011:009")) Common::sound.play("P011:009");
    RZCanvas* canvas = _wipeCanvases[static_cast<size_t>(strip)];
    engine::RenderTexture* wipe = _wipeRenders[static_cast<size_t>(strip)];
    RZSprite* a = _stripA[static_cast<size_t>(strip)];
    if (canvas && wipe && a) {
        // A touch that was accepted before wiping began has no open stroke, so its first move
        // starts one.
        if (!canvas->isTouchDrawing()) {
            canvas->setTouchDrawEnabled(true);
            canvas->doTouchBegan(event->touch);
        } else {
            canvas->doTouchMoved(event->touch);
        }
        // Built anew from the full A sprite minus the strokes on the canvas. Earlier strokes stay
        // wiped because the canvas still holds them.
        wipe->clear(0.f, 0.f, 0.f, 0.f);
        QvRender::render(wipe, canvas, a, a->getBoundingBox());
    }
    return false;
}

void P011::onPop2SceneTouchEnded(Node*, RZTouchEvent* event) {
    const int strip = _paperPosIndex;
    if (!_wallLayout->isEnabled() || _step != kWiping || strip > 2) return;
    if (RZCanvas* canvas = _wipeCanvases[static_cast<size_t>(strip)]) {
        if (canvas->isTouchDrawing()) canvas->doTouchEnded(event->touch);
        canvas->setTouchDrawEnabled(false);
    }
    Common::sound.stop("P011:009");
    // The hint is started before the check on purpose of order: completePaperRoll stops it again
    // if this stroke finished the strip, and otherwise it invites the next one.
    playHandMoveTip(_currentPalm);
    completePaperRoll();
}

// With 100,000 reference pixels, 15,000 left give 0.15 and the strip is done, while 30,000 give
// 0.3 and it is not. Without a buffer or a positive reference it answers false, which also avoids
// dividing by zero.
bool P011::isCompletePaperRoll(int strip) const {
    engine::RenderTexture* wipe = _wipeRenders[static_cast<size_t>(strip)];
    const int reference = _stripPixels[static_cast<size_t>(strip)];
    if (!wipe || reference <= 0) return false;
    return static_cast<float>(QvRender::getNotAlphaPixelCount(wipe)) / static_cast<float>(reference) <=
           kWipeLeftShare;
}

// Moves a wiped strip on to cutting. It is called at the end of each stroke and returns at once if
// the wipe was already accepted or too much paper is left.
void P011::completePaperRoll() {
    const int strip = _paperPosIndex;
    if (!_wiping || strip > 2 || !isCompletePaperRoll(strip)) return;
    stopHandMoveTip(_currentPalm);
    RZSprite* b = _stripB[static_cast<size_t>(strip)];
    if (b)
        GameUtils::playParticle(b, "particles/correct01.plist", Vec2(0.f, -b->getContentSize().height / 2.f),
                                true);
    _wiping = false;
    _wallLayout->setEnabled(false, false);
    _wallLayout->setEnabled(true, false);
    // Up to a fifth of the paper may still be there, so it fades out over half a second instead of
    // vanishing at once.
    if (engine::RenderTexture* wipe = _wipeRenders[static_cast<size_t>(strip)]) {
        if (engine::Sprite* sprite = wipe->getSprite())
            sprite->runAction(
                Sequence::create(engine::FadeOut::create(0.5f), engine::Hide::create(), nullptr));
    }
    if (RZSprite* a = _stripA[static_cast<size_t>(strip)]) a->setVisible(false);
    _step = kCutting;
    RZSprite* knife = _knives[static_cast<size_t>(strip)];
    RZSprite* line = _lines[static_cast<size_t>(strip)];
    if (!knife || !line) return;
    knife->setVisible(true);
    // The close-up's dialog hands its content back disabled; the knife must take the cut.
    knife->setEnabled(true, true);
    // The knife waits a second and slides up from its parking place. The line fades in once it has
    // arrived, and the hint follows last, so the finger does not point at a cut that is not there
    // yet.
    knife->runAction(Sequence::create(
        DelayTime::create(1.f), CallFunc::create([] { Common::sound.play("Common:move"); }),
        engine::EaseBackOut::create(engine::MoveTo::create(0.5f, knife->getSavedPosition())),
        CallFunc::create([this, line, strip] {
            Interaction::showWithEndFunc(line, TQAniTypeShowFade, CallFunc::create([this, strip] {
                                             playHandTipLeftAndRightBeginPos(strip);
                                         }));
        }),
        nullptr));
}

// ---- Cutting

bool P011::onKnifeTouchAble(Node* node, RZTouchEvent*) {
    if (_wallFinger) _wallFinger->stopTipAni();
    _streak = p004::MotionStreakEx::createStreak(0.5f, 2.f, 8.f, engine::Color3B(255, 255, 255),
                                                 "game/p004_ice/quad_dot.png");
    if (_streak) {
        _streaks.push_back(_streak);
        node->getParent()->addChild(_streak, 9999999);
        _streak->setPosition(node->getPosition());
        _streak->followNode(node);
        _streak->start();
    }
    return true;
}

// Keeps the knife on its line and ends the cut near the right end. With the line's middle at 600
// and a width of 200, the range is 500 to 700: a target of 490 is held at 500, 640 is followed,
// and 675 or more finishes.
bool P011::onKnifeWillMoveTo(Node* node, RZTouchEvent* event) {
    auto* knife = dynamic_cast<RZSprite*>(node);
    if (!knife) return false;
    const int strip = knife->getTag();
    RZSprite* line = strip >= 0 && strip < 3 ? _lines[static_cast<size_t>(strip)] : nullptr;
    // The length comes from a child that is also named "line", not from the line sprite itself.
    Node* edge = line ? line->getChildByName("line") : nullptr;
    if (!line || !edge) return false;
    const float x0 = line->getSavedPosition().x;
    const float w = edge->getContentSize().width;
    const float left = x0 - w / 2.f;
    const float right = x0 + w / 2.f;
    const float g = event->point.x;
    if (g < left) {
        knife->setPositionX(left);
        return false;
    }
    // The move's target, not where the knife stands now: the last move of a quick stroke (or several
    // moves arriving in one frame) would otherwise carry it past the end without the cut counting.
    if (g < right - 25.f) {
        if (!Common::sound.isPlaying("P011:010")) Common::sound.play("P011:010");
        if (_streak) _streak->setPosition(knife->getPosition());
        return true;
    }
    knife->setPositionX(right - 25.f);
    // Turned off before the touch ends, which tells onKnifeTouchEnded that the cut is complete.
    knife->setEnabled(false, true);
    if (event->touch) knife->cancelThisTouch(event->touch);
    finishCut(strip);
    return false;
}

// Clears the cutting tools away, then drops the roll out of the picture and either opens the board
// for the next strip or ends the wall's work.
void P011::finishCut(int strip) {
    if (_wallFinger) _wallFinger->stopTipAni();
    for (p004::MotionStreakEx* streak : _streaks) streak->removeFromParent();
    // Removed trails may be freed, so the list is emptied and the current pointer set to null with
    // them.
    _streaks.clear();
    _streak = nullptr;
    Common::sound.stop("P011:010");
    RZLayer* roll = rollOfStyle(_paperIndex);
    RZSprite* line = _lines[static_cast<size_t>(strip)];
    RZSprite* knife = _knives[static_cast<size_t>(strip)];
    if (roll) GameUtils::playParticle(roll, "particles/correct01.plist", Vec2::ZERO, true);
    Interaction::hide(line, TQAniTypeHideFade, 0.f, 1.f, Vec2(-9999.f, -9999.f), false, nullptr, nullptr);
    Interaction::hide(knife, TQAniTypeHideFade, 0.f, 1.f, Vec2(-9999.f, -9999.f), false, nullptr, nullptr);
    if (!roll) return;
    // The roll first slips 10 points down in 0.2 seconds from its parked place, rests for 0.3 and
    // then moves 400 further down.
    roll->runAction(Sequence::create(
        engine::EaseInOut::create(engine::MoveTo::create(0.2f, roll->getSavedPosition() - Vec2(0.f, 10.f)),
                                  1.f),
        DelayTime::create(0.3f), CallFunc::create([this, roll, strip] {
            Interaction::move(
                roll, TQAniTypeMoveSlow, roll->getPosition() - Vec2(0.f, 400.f), 0.f, 0.f, Vec2::ZERO, 1.f,
                nullptr, CallFunc::create([this, roll, strip] {
                    if (strip < 2) {
                        Node* parent = roll->getParent();
                        // The same roll may be chosen again for the next strip, so it is moved
                        // back and hidden. moveInPaperRoll then shows it and sets its x.
                        roll->setPosition(parent->convertToNodeSpace(parent->getPosition()));
                        roll->setVisible(false);
                        // Raised before the board opens, because the pick made there reads this
                        // index to know which strip it is for.
                        setPaperPosIndex(strip + 1);
                        openStyleBoard();
                        return;
                    }
                    playFinishParticle(_wallLayout, kStepParticleOffset);
                    Common::sound.play("Vimsy:tone");
                    // Reached only after the third strip, when no further roll or board is due.
                    _step = kWallDone;
                    if (_wallFinger) _wallFinger->stopTipAni();
                    roll->setEnabled(false, true);
                    Interaction::move(
                        roll, TQAniTypeMoveSlow, roll->getPosition() - Vec2(0.f, 500.f), 0.f, 0.f, Vec2::ZERO,
                        1.f, nullptr, CallFunc::create([this] {
                            // The high five starts two seconds after the last roll's second
                            // movement is over.
                            runAction(Sequence::create(DelayTime::create(2.f),
                                                       CallFunc::create([this] { showMeFive(); }), nullptr));
                        }));
                }));
        }),
        nullptr));
}

void P011::onKnifeTouchEnded(Node* node, RZTouchEvent*) {
    auto* knife = dynamic_cast<RZSprite*>(node);
    // An enabled knife means that the finger was lifted before the end of the line, so the hint
    // returns. After a complete cut the knife is off and nothing plays.
    if (knife && knife->isEnabled()) playHandTipLeftAndRightBeginPos(knife->getTag());
}
