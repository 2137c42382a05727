// The cupboard half in the wardrobe close-up: the three drawers painted as one, then nine clothes
// carried from their hangers to the drawers whose icons match, in three batches.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/bubble/TipArrowSprite.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/effects/HSLSprGenerator.h"
#include "core/effects/QvRender.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/canvas/RZCanvas.h"
#include "framework/canvas/RZPen.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/scroll/RZScrollLayer.h"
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
const engine::Size kWhole(1.f, 1.f);
// The source colour counts for nothing and the target is scaled by one minus the stroke's alpha: a
// fully opaque stroke leaves nothing of the paint, a stroke of alpha 0.25 leaves 75 percent of it.
const engine::BlendFunc kEraseUnderStroke{engine::blend::ZERO, engine::blend::ONE_MINUS_SRC_ALPHA};
const engine::BlendFunc kOver{engine::blend::ONE, engine::blend::ONE_MINUS_SRC_ALPHA};
// Writes the source as it is, alpha included, whatever the target held before.
const engine::BlendFunc kReplace{engine::blend::ONE, engine::blend::ZERO};
// The result is the source times the alpha already in the target. Nothing of the target's colour
// survives; it works only as a stencil, so the source shows where the target is opaque and
// vanishes where it is transparent.
const engine::BlendFunc kInsideDestination{engine::blend::DST_ALPHA, engine::blend::ZERO};
// One above kOtherHangerZ, so the hanger being held is drawn over the other two.
constexpr int kHeldHangerZ = 10000000;
constexpr int kOtherHangerZ = 9999999;
// How far a hanger may be from its hook point, in world units, and still count as hanging on it.
// See isHangerInCircle.
constexpr float kHookRadius = 20.f;
// Number of non-transparent paint pixels from which isCompleteDraw takes the drawers as painted.
constexpr int kPaintedEnough = 100;

struct HueSat {
    float hue;
    float saturation;
};
// Indexed by brush number. Entry 0 shares its number with the eraser, which never reads a colour
// picture, so the brushes that use this table are 1 to 5.
const HueSat kColours[6] = {{0.f, 0.f},   {-78.f, 20.f}, {-30.f, 10.f},
                            {39.f, 34.f}, {106.f, 9.f},  {-175.f, 22.f}};

// A node's position is in its parent's space, so the conversion goes through the parent and not
// the node itself. Without a parent the raw position is returned.
Vec2 worldOf(Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

// The size is cut to whole pixels, so a box 200.7 wide gets a texture 200 wide. Returns null if
// the texture can't be made, and callers keep that null and test for it. The new texture is owned
// by the parent it is added to.
engine::RenderTexture* boxRender(const engine::Rect& box, Node* parent, int z) {
    auto* render =
        engine::RenderTexture::create(static_cast<int>(box.size.width), static_cast<int>(box.size.height));
    if (!render) return nullptr;
    render->setIgnoreAnchorPointForPosition(true);
    render->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Placed by its corner (the anchor is ignored), so it lies exactly over the box.
    render->setPosition(Vec2(box.getMinX(), box.getMinY()));
    // Smooth sampling matters because completeAllDraw later shows such a texture at another scale.
    if (render->getSprite()) render->getSprite()->getTexture()->setAntiAliasTexParameters();
    parent->addChild(render, z);
    return render;
}

// Draws a render texture's picture into another one of the same size.
void drawInto(engine::RenderTexture* source, engine::RenderTexture* target) {
    // The target is not cleared first: the picture is combined with what is already there, using
    // whatever blend function the source's sprite has at that moment. Callers set that function,
    // or clear the target, before calling.
    if (!source || !target || !source->getSprite()) return;
    engine::Sprite* picture = source->getSprite();
    // The source may be hidden or placed over its drawer. It is shown at the origin just for this
    // drawing, and both values are put back at the end.
    const bool visible = source->isVisible();
    const Vec2 position = source->getPosition();
    source->setVisible(true);
    // The render textures ignore their anchor for placement: their corner is their position.
    source->setPosition(Vec2::ZERO);
    target->begin();
    source->visit();
    target->end();
    // Runs the queued drawing now, so the target holds the picture when the function returns.
    // onPop1SceneTouchEnded, for one, clears the source straight afterwards.
    engine::Director::getInstance()->getRenderer()->render();
    source->setPosition(position);
    source->setVisible(visible);
    (void)picture;
}

// Takes out every occurrence of the pointer and leaves the list as it is when there is none. The
// node itself is not touched.
void removeFrom(std::vector<RZLayer*>& list, RZLayer* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

int P011::paintedPixels(int drawer) const {
    const Drawer& d = _drawers[static_cast<size_t>(drawer)];
    return d.paint ? QvRender::getNotAlphaPixelCount(d.paint) : 0;
}

// Loads the close-up and wires its touch handlers. The tags handed out here are indices used all
// through the painting and hanger code, so their numbering has to stay in step with the arrays
// they point into.
void P011::initWardrobeData() {
    VimsyHand* hand = getToolHand();
    const int handZ = hand ? hand->getLocalZOrder() : kZToolHand;
    _wardrobeLayout = RZLayerJson::create(kWardrobeLayout);
    if (!_wardrobeLayout) return;
    _wardrobeLayout->setIgnoreAnchorPointForPosition(false);
    _wardrobeLayout->setVisible(false);
    _wardrobeLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _wardrobeLayout->setPosition(Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f));
    _wardrobeDialog = TQModalDialogEx::create(_wardrobeLayout, true);
    // One below the tool hand, so the hand stays in front of the close-up.
    addChild(_wardrobeDialog, handZ - 1);
    _wardrobeDialog->setKeyEscapeClose(false);
    _wardrobeLayout->noClickMoveEffect();
    _wardrobeLayout->setEnabled(true, false);
    _wardrobeLayout->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onPop1SceneTouchAble(n, e); });
    _wardrobeLayout->setOnWillMoveTo(
        [this](Node* n, RZTouchEvent* e) { return onPop1SceneWillMoveTo(n, e); });
    _wardrobeLayout->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onPop1SceneTouchEnded(n, e); });

    _brushList = _wardrobeLayout->getSubScrollLayer("brushLayer_0");
    if (_brushList) {
        _brushList->setTouchSwallowsTouches(true);
        _brushList->setPositionX(_brushList->getPositionX() +
                                 engine::Director::getInstance()->getVisibleOrigin().x);
        // The saved position is the place on screen, so it is recorded after the visible origin
        // has been added and before the list is pushed 500 to the left. wardrobeEntry slides the
        // list back to it.
        _brushList->saveCurrentPosition();
        _brushList->setVisible(false);
        _brushList->showLast(false, false);
        _brushList->setFirstPageLoaded(true);
        _brushList->setPositionX(_brushList->getSavedPosition().x - 500.f);
        std::vector<std::string> names{"eraser"};
        for (int i = 1; i <= 8; ++i) names.push_back(numbered("brush_%02d", i));
        for (size_t i = 0; i < names.size(); ++i) {
            auto* item = dynamic_cast<RZSprite*>(_wardrobeLayout->getSubNodeIn(_brushList, names[i]));
            if (!item) continue;
            // The eraser gets 0 and the brushes 1 to 8. The tag becomes _selectedBrush and the
            // index into _colours. It comes from the name's place and not from the size of
            // _brushItems, so a missing item does not shift the others.
            item->setTag(static_cast<int>(i));
            item->saveCurrentProperties();
            item->setClickAble(true);
            item->noClickMoveEffect();
            item->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onBrushItemTouchAble(n, e); });
            item->setOnWillMoveTo([](Node*, RZTouchEvent*) { return false; });
            // Releases the guard taken in onBrushItemTouchAble; while it is set, no other brush
            // can be picked.
            item->setOnTouchEnded([this](Node*, RZTouchEvent*) { _brushTouching = false; });
            _brushItems.push_back(item);
        }
    }
    if (Node* colour = _wardrobeLayout->getSubNode("color")) colour->setVisible(false);

    _cupboardNode = _wardrobeLayout->getSubNode("cupboard");
    _wardrobeNode = _wardrobeLayout->getSubNodeIn(_cupboardNode, "wardrobe");
    for (int i = 0; i < 3; ++i) {
        Drawer& d = _drawers[static_cast<size_t>(i)];
        d.layer = dynamic_cast<RZLayer*>(
            _wardrobeLayout->getSubNodeIn(_cupboardNode, numbered("drawer_%02d", i + 1)));
        if (!d.layer) continue;
        d.side = d.layer->getChildByName("side");
        d.sprite = dynamic_cast<RZSprite*>(d.layer->getChildByName("drawer"));
        d.handle = d.layer->getChildByName("handle");
        d.icon = d.layer->getChildByName("icon");
        d.iconMark = d.icon ? d.icon->getChildByName("icon_0") : nullptr;
        if (d.iconMark) d.iconMark->setVisible(false);
        if (!d.sprite) continue;
        // The original sprite is hidden and serves as the shape for the painting steps. Its
        // visible clone is what touchWardrobeIndex tests, and moveWardrobe leaves the clone out,
        // so the touch area does not shift when a drawer opens.
        d.sprite->setVisible(false);
        d.touch =
            dynamic_cast<RZSprite*>(d.sprite->cloneToNode(d.layer, d.sprite->getLocalZOrder(), false, true));
        if (d.touch) d.touch->setVisible(true);
        initRender(i);
    }

    _hangersLayer = _wardrobeLayout->getSubLayer("hangers");
    if (_hangersLayer) _hangersLayer->setVisible(false);
    for (int i = 0; i < 3; ++i) {
        auto* hanger = dynamic_cast<RZLayer*>(
            _wardrobeLayout->getSubNodeIn(_hangersLayer, numbered("hanger_%02d", i + 1)));
        _hangers[static_cast<size_t>(i)] = hanger;
        if (!hanger) continue;
        // The index into _hangers and _batch, and, plus one, the number of the hanger's hook
        // point.
        hanger->setTag(i);
        hanger->noClickMoveEffect();
        hanger->setEnabled(true, true);
        // The saved scale is what the hanger is enlarged from when grabbed and returned to when
        // let go.
        hanger->saveCurrentProperties();
        hanger->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onHangersTouchAble(n, e); });
        hanger->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onHangersWillMoveTo(n, e); });
        hanger->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onHangersTouchEnded(n, e); });
    }
    Node* clothes = _wardrobeLayout->getSubNode("clothe");
    if (clothes) clothes->setVisible(false);
    for (int i = 1; i <= 12; ++i) {
        auto* item =
            dynamic_cast<RZLayer*>(_wardrobeLayout->getSubNodeIn(clothes, numbered("clothe_%02d", i)));
        if (!item) continue;
        // The tag is the index of the matching drawer, four clothes to each: 1 to 4 give 0, 5 to 8
        // give 1 and 9 to 12 give 2. Number 7, for example, is (7 - 1) / 4 = 1, the second drawer.
        item->setTag((i - 1) / 4);
        // The outer tag is taken by the drawer, so the clothes' own number is kept on this child.
        // completeOneCloth reads it to find the folded picture.
        if (Node* number = item->getChildByName("01")) number->setTag(i - 1);
        item->setVisible(false);
        _wardrobeClothes.push_back(item);
    }
    Node* folds = _wardrobeLayout->getSubNode("fold");
    if (folds) folds->setVisible(true);
    for (int i = 1; i <= 12; ++i) {
        auto* fold = dynamic_cast<RZLayer*>(_wardrobeLayout->getSubNodeIn(folds, numbered("fold_%02d", i)));
        if (!fold) continue;
        fold->setTag(i - 1);
        fold->setVisible(false);
        // completeOneCloth looks folds up by position, so fold_07 must end up at index 6. That
        // holds as long as the layout has all the folds before it.
        _folds.push_back(fold);
    }
    // Kept far off screen until playHandTipClothesLeftAndRightBeginPos gives it a place.
    _wardrobeFinger = TipArrowSprite::create("game/general/finger.png", Vec2(-9999.f, -9999.f), 0.f, 1.f);
    if (_wardrobeFinger) {
        _wardrobeFinger->setmoveDistance(100.f);
        _wardrobeLayout->addChild(_wardrobeFinger, 9999999);
    }
}

void P011::initSortClothes() {
    // Works on a copy, because randomThreeClothesToHanger erases what it hands out while
    // _wardrobeClothes keeps the full set. It has to run after initWardrobeData has filled that
    // set and before the first batch is drawn.
    _remainingClothes = _wardrobeClothes;
}

// Builds the painting surfaces of one drawer, all sized to the box of its sprite, which must
// exist. The finished paint lies just above the sprite, the stroke in progress above the paint,
// and the preview of a stroke made on another drawer above both.
void P011::initRender(int drawer) {
    Drawer& d = _drawers[static_cast<size_t>(drawer)];
    Node* parent = d.sprite->getParent();
    d.box = d.sprite->getBoundingBox();
    const int z = d.sprite->getLocalZOrder();
    d.paint = boxRender(d.box, parent, z + 1);
    d.stroke = boxRender(d.box, parent, z + 2);
    d.roomCopy = boxRender(d.box, parent, z + 1);
    // Stays hidden during painting; completeAllDraw fills it and moves it into the room.
    if (d.roomCopy) d.roomCopy->setVisible(false);
    d.canvas = RZCanvas::create();
    if (d.canvas) {
        d.canvas->setCanvasSize(static_cast<int>(d.box.size.width), static_cast<int>(d.box.size.height));
        d.canvas->setIgnoreAnchorPointForPosition(false);
        d.canvas->setAnchorPoint(Vec2(0.5f, 0.5f));
        d.canvas->setPosition(Vec2(d.box.getMidX(), d.box.getMidY()));
        d.canvas->setVisible(false);
        // The canvas does not listen for touches itself. The layout's handlers pass them on
        // through doTouchBegan, doTouchMoved and doTouchEnded, which lets one finger be handed
        // from drawer to drawer.
        d.canvas->setEnabled(false, true);
        d.canvas->setTouchDrawEnabled(false);
        d.canvas->setTouchDrawOutside(true);
        if (RZPen* pen = RZPen::create("pen/solid_brush.png")) {
            pen->setPenSize(0.6f);
            d.canvas->setPen(pen);
        }
        parent->addChild(d.canvas, z + 1);
    }
    d.preview = RZSprite::create("game/p011_bedroom/wardrobe_null.png", true);
    if (d.preview) {
        // The preview later borrows the texture of a render texture, whose rows run from bottom to
        // top, so it is flipped to appear upright.
        d.preview->setFlippedY(true);
        d.preview->setPosition(Vec2(d.box.getMidX(), d.box.getMidY()));
        d.preview->setVisible(false);
        parent->addChild(d.preview, z + 3);
    }
}

// Fills _colours by brush number: 0 to 5 are tinted copies of one picture, 6 to 8 come from the
// layout as color_01 to color_03 (6 - 5 = 1). The layout must be loaded by now. The pictures stay
// hidden, as they are only sources for rendering strokes.
void P011::initMapBackground() {
    for (int i = 0; i < 9; ++i) {
        RZSprite* picture = nullptr;
        if (i < 6) {
            picture = HSLSprGenerator::getInstance()->generateSprbyHS(
                "game/p011_bedroom/wardrobe_02.png", kColours[i].hue, kColours[i].saturation, 0.f);
            if (picture && _wardrobeLayout) _wardrobeLayout->addChild(picture);
        } else {
            Node* colour = _wardrobeLayout->getSubNode("color");
            picture =
                dynamic_cast<RZSprite*>(_wardrobeLayout->getSubNodeIn(colour, numbered("color_%02d", i - 5)));
        }
        if (picture) picture->setVisible(false);
        _colours[static_cast<size_t>(i)] = picture;
    }
}

// ---- Entry and brushes

void P011::wardrobeEntry() {
    if (!_brushList) return;
    _brushList->setVisible(true);
    _brushList->setFirstPageLoaded(true);
    runAction(Sequence::create(DelayTime::create(0.3f),
                               CallFunc::create([] { Common::sound.play("Common:move"); }), nullptr));
    RZScrollLayer* list = _brushList;
    // The list is enabled only after both moves, 0.8 plus 2 seconds, so no brush can be picked
    // while it slides in.
    _brushList->runAction(Sequence::create(
        engine::EaseOut::create(
            engine::MoveTo::create(0.8f, Vec2(_brushList->getSavedPosition().x, _brushList->getPositionY())),
            1.f),
        engine::EaseBackOut::create(engine::MoveTo::create(2.f, _brushList->getSavedPosition())),
        CallFunc::create([list] { list->setEnabled(true, true); }), nullptr));
    if (_hangersLayer) _hangersLayer->setVisible(true);
}

bool P011::onBrushItemTouchAble(Node* node, RZTouchEvent*) {
    auto* item = dynamic_cast<RZSprite*>(node);
    // Only one brush can be touched at a time; the guard is released when that touch ends.
    if (!item || _brushTouching) return false;
    _brushTouching = true;
    _selectedBrush = item->getTag();
    // A brush already pulled out stands 50 away from its saved place, so touching it again selects
    // it without repeating the sound and the move.
    if (item->getPosition().distance(item->getSavedPosition()) < 0.5f) {
        Common::sound.play("P001:007");
        moveInBrush(_selectedBrush);
    }
    return true;
}

void P011::moveInBrush(int tag) {
    RZSprite* chosen = nullptr;
    for (RZSprite* item : _brushItems) {
        item->stopAllActions();
        // Every brush goes back first, the chosen one too. The chosen one then waits the same 0.3
        // seconds before sliding out, so its two moves follow each other instead of pulling at the
        // same position together.
        item->runAction(engine::MoveTo::create(0.3f, item->getSavedPosition()));
        if (item->getTag() == tag) chosen = item;
    }
    if (chosen)
        chosen->runAction(Sequence::create(
            DelayTime::create(0.3f),
            engine::MoveTo::create(0.3f, chosen->getSavedPosition() + Vec2(50.f, 0.f)), nullptr));
}

// ---- Painting

bool P011::onPop1SceneTouchAble(Node*, RZTouchEvent* event) {
    if (_step != kPainting) return true;
    // With no brush chosen yet nothing is started. Otherwise all the canvases begin a stroke, and
    // the first move ends it on those that are not under the finger.
    if (_selectedBrush >= 0)
        for (Drawer& d : _drawers)
            if (d.canvas) {
                d.canvas->setTouchDrawEnabled(true);
                d.canvas->doTouchBegan(event->touch);
            }
    return true;
}

// Returns the first drawer whose canvas is under the touch, or -1 for none.
int P011::getCurrentTouchRender(engine::Touch* touch) const {
    for (int i = 0; i < 3; ++i) {
        const Drawer& d = _drawers[static_cast<size_t>(i)];
        if (d.canvas && GameUtils::isTouchInsideNode(touch, d.canvas, kWhole)) return i;
    }
    return -1;
}

// Paints under the finger and keeps the other two drawers in step. While the finger stays on one
// drawer the others only show a preview; when it leaves that drawer the real textures are copied.
bool P011::onPop1SceneWillMoveTo(Node*, RZTouchEvent* event) {
    if (_step != kPainting || !event->touch) return false;
    if (_cupboardNode && GameUtils::isTouchInsideNode(event->touch, _cupboardNode, kWhole)) {
        const int d = getCurrentTouchRender(event->touch);
        for (int i = 0; i < 3; ++i) {
            Drawer& other = _drawers[static_cast<size_t>(i)];
            // A stroke may run on one canvas only, so those the finger is not on are ended,
            // including the ones that onPop1SceneTouchAble started.
            if (i != d && other.canvas && other.canvas->isTouchDrawing())
                other.canvas->doTouchEnded(event->touch);
        }
        if (_selectedBrush < 0) return false;
        const bool eraser = _selectedBrush == 0;
        if (d < 0) {
            // The finger is on the cupboard but between the drawers, so what was drawn so far is
            // fixed on the other two.
            if (_currentDrawer >= 0) copyRender(_currentDrawer, eraser, false);
            return false;
        }
        if (!Common::sound.isPlaying("P001:008")) Common::sound.play("P001:008");
        // On crossing to another drawer, the stroke made on the old one is copied across first.
        // The new drawer then carries on from the same marks.
        if (_currentDrawer >= 0 && d != _currentDrawer) copyRender(_currentDrawer, eraser, false);
        _currentDrawer = d;
        Drawer& drawer = _drawers[static_cast<size_t>(d)];
        if (!drawer.canvas) return false;
        // A canvas the finger has just entered has no stroke running and must begin one before it
        // can be moved.
        if (drawer.canvas->isTouchDrawing()) {
            drawer.canvas->doTouchMoved(event->touch);
        } else {
            drawer.canvas->setTouchDrawEnabled(true);
            drawer.canvas->doTouchBegan(event->touch);
        }
        if (!eraser) {
            RZSprite* colour = _colours[static_cast<size_t>(_selectedBrush)];
            if (drawer.stroke && colour && drawer.sprite) {
                // The colour picture is given the drawer sprite's position so that the two line up
                // when they are combined with the canvas.
                colour->setPosition(drawer.sprite->getPosition());
                QvRender::render(drawer.stroke, drawer.canvas, drawer.sprite, colour);
            }
            copyRender(d, false, true);
        } else if (drawer.paint) {
            engine::Sprite* picture = drawer.canvas->getCanvasSprite();
            // The eraser skips the stroke texture and cuts straight into the paint. begin()
            // without a clear keeps the paint, and the canvas picture then takes away alpha where
            // the finger has passed.
            if (picture) picture->setBlendFunc(kEraseUnderStroke);
            drawer.paint->begin();
            QvRender::visitNode(drawer.canvas, drawer.box);
            drawer.paint->end();
            renderNow();
            // Puts the canvas back to the hidden, centred state that initRender gave it.
            drawer.canvas->setVisible(false);
            drawer.canvas->setPosition(Vec2(drawer.box.getMidX(), drawer.box.getMidY()));
            copyRender(d, true, true);
        }
        return false;
    }
    // The finger has left the cupboard. The stroke is fixed on the other drawers and the current
    // drawer forgotten, so lifting the finger does not copy it a second time.
    if (_currentDrawer >= 0 && getCurrentTouchRender(event->touch) < 0) {
        copyRender(_currentDrawer, _selectedBrush == 0, false);
        _currentDrawer = -1;
    }
    return false;
}

void P011::onPop1SceneTouchEnded(Node*, RZTouchEvent* event) {
    if (_step != kPainting || _selectedBrush < 0) return;
    Common::sound.stop("P001:008");
    // This has to come before the loop below. It gives the other drawers the same stroke, and the
    // loop then merges each drawer's stroke into its own paint, so all three end up alike.
    if (_currentDrawer >= 0) copyRender(_currentDrawer, _selectedBrush == 0, false);
    for (Drawer& d : _drawers) {
        if (!d.canvas) continue;
        if (d.canvas->isTouchDrawing()) d.canvas->doTouchEnded(event->touch);
        d.canvas->setTouchDrawEnabled(false);
        d.canvas->clear(0.f, 0.f, 0.f, 0.f);
        if (d.stroke && d.paint && d.stroke->getSprite()) {
            engine::Sprite* picture = d.stroke->getSprite();
            const engine::BlendFunc own = picture->getBlendFunc();
            // The stroke is laid over the older paint instead of replacing it. The sprite's own
            // blend function is put back because the same sprite is also drawn on screen.
            picture->setBlendFunc(kOver);
            drawInto(d.stroke, d.paint);
            picture->setBlendFunc(own);
            // The stroke is now part of the paint; left in place it would be merged again at the
            // next touch.
            d.stroke->clear(0.f, 0.f, 0.f, 0.f);
        }
        if (d.preview) d.preview->setVisible(false);
    }
    _currentDrawer = -1;
    // Checked after every touch, because erasing can bring the paint below the limit again, and
    // then the button has to go.
    if (isCompleteDraw())
        showNextButton();
    else
        hideNextButton();
}

// Carries the state of one drawer to the other two. The eraser changes the paint itself, so there
// the paint is copied; a brush changes only the stroke. With preview set, the others merely show
// the source texture, and no pixels are copied.
void P011::copyRender(int drawer, bool eraserMode, bool preview) {
    Drawer& a = _drawers[static_cast<size_t>(drawer)];
    for (int k = 0; k < 3; ++k) {
        if (k == drawer) continue;
        Drawer& other = _drawers[static_cast<size_t>(k)];
        engine::RenderTexture* source = eraserMode ? a.paint : a.stroke;
        engine::RenderTexture* target = eraserMode ? other.paint : other.stroke;
        if (!source || !target) continue;
        if (eraserMode && other.canvas) other.canvas->clear(0.f, 0.f, 0.f, 0.f);
        if (preview) {
            if (a.preview) a.preview->setVisible(false);
            if (other.preview && source->getSprite()) {
                other.preview->setTexture(source->getSprite()->getTexture());
                // The preview was created from another picture, so its rectangle has to be set to
                // the size of the drawer's box along with the new texture.
                other.preview->setTextureRect(engine::Rect(0.f, 0.f, a.box.size.width, a.box.size.height));
                other.preview->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
                other.preview->setOpacityModifyRGB(true);
                other.preview->setVisible(true);
            }
            continue;
        }
        if (a.preview) a.preview->setVisible(false);
        if (other.preview) other.preview->setVisible(false);
        // The marks on the canvas are copied as well as the texture, because onPop1SceneWillMoveTo
        // draws the stroke from the canvas once the finger reaches that drawer.
        if (a.canvas && other.canvas) a.canvas->cloneTo(other.canvas);
        // Cleared first so that the target becomes an exact copy. Without this, places erased in
        // the source would still show the target's old paint.
        target->clear(0.f, 0.f, 0.f, 0.f);
        drawInto(source, target);
    }
}

bool P011::isCompleteDraw() const {
    // One drawer is enough to check, since copyRender and the end of each touch keep all three
    // alike. Exactly 100 pixels pass, 99 do not.
    return _drawers[0].paint && QvRender::getNotAlphaPixelCount(_drawers[0].paint) >= kPaintedEnough;
}

// ---- Hangers

void P011::moveInHanger() {
    if (_hangersLayer) _hangersLayer->setVisible(true);
    _wardrobeLayout->playAnimation("move", true, false, nullptr, nullptr);
    const float moveLength = _wardrobeLayout->getAnimationDuration("move");
    runAction(Sequence::create(
        DelayTime::create(moveLength + 0.5f), CallFunc::create([this] {
            // The clothes are hung before the movein animation starts, so the hangers carry them
            // from its first frame.
            randomThreeClothesToHanger();
            completeAllDraw();
            Common::sound.play("Common:move");
            _wardrobeLayout->playAnimation("movein", true, false, nullptr, nullptr);
            runAction(Sequence::create(
                DelayTime::create(_wardrobeLayout->getAnimationDuration("movein")), CallFunc::create([this] {
                    for (Drawer& d : _drawers) {
                        // Saved only now, when the animation has finished. moveWardrobe reckons
                        // its open and closed places from these positions, so saving them earlier
                        // would make the drawers slide to wrong places.
                        for (Node* part : {d.side, static_cast<Node*>(d.sprite), d.handle, d.icon})
                            if (auto* base = dynamic_cast<RZBase*>(part)) base->saveCurrentPosition();
                        if (d.touch) d.touch->saveCurrentPosition();
                        if (d.iconMark)
                            Interaction::show(d.iconMark, TQAniTypeShowPop, 0.f, 1.f, 0.3f, nullptr, nullptr);
                    }
                    // The close-up's dialog hands its content back disabled; the hangers must take touches.
                    for (RZLayer* hanger : _hangers)
                        if (hanger) {
                            hanger->saveCurrentPosition();
                            hanger->setEnabled(true, true);
                        }
                    playHandTipClothesLeftAndRightBeginPos();
                }),
                nullptr));
        }),
        nullptr));
}

void P011::randomThreeClothesToHanger() {
    // Shuffles by swapping each entry with one at or before it: at i = 1 the partner is 0 or 1, at
    // i = 2 it is 0, 1 or 2. Lists of none or one pass through unchanged.
    for (size_t i = 1; i < _remainingClothes.size(); ++i) {
        const size_t j = static_cast<size_t>(lrand48()) % (i + 1);
        std::swap(_remainingClothes[i], _remainingClothes[j]);
    }
    // Places that are not filled below stay null, and the touch handlers test for that.
    _batch.fill(nullptr);
    for (int k = 0; k < 3 && k < static_cast<int>(_remainingClothes.size()); ++k) {
        RZLayer* item = _remainingClothes[static_cast<size_t>(k)];
        RZLayer* hanger = _hangers[static_cast<size_t>(k)];
        if (!hanger) continue;
        if (Node* clothes = item->getParent()) clothes->setVisible(true);
        item->setVisible(true);
        _batch[static_cast<size_t>(k)] = item;
        GameUtils::layerChange(item, hanger, 0.f);
        Node* hook = hanger->getChildByName("hangers");
        Node* point = hanger->getChildByName("clothe_piont");
        // One below the hook, so the hook is drawn over the clothes.
        item->setLocalZOrder(hook ? hook->getLocalZOrder() - 1 : 0);
        item->setUserTag(static_cast<float>(k));
        if (point) item->setPosition(point->getPosition());
        item->setRotation(0.f);
        item->setScale(1.f);
        // completeOneCloth squeezes the clothes starting from this saved scale.
        item->saveCurrentProperties();
    }
    const size_t taken = std::min<size_t>(3, _remainingClothes.size());
    // What has been hung is taken out and can't come up again. Twelve clothes shrink to nine, six
    // and three over the three batches, so three of them are not used in a round.
    _remainingClothes.erase(_remainingClothes.begin(), _remainingClothes.begin() + static_cast<long>(taken));
}

// Makes a finished picture of each painted drawer and sets it over the matching drawer in the
// room.
void P011::completeAllDraw() {
    Node* roomDrawers = _sceneLayout->getSubNode("drawer");
    for (int i = 0; i < 3; ++i) {
        Drawer& d = _drawers[static_cast<size_t>(i)];
        if (!d.roomCopy || !d.sprite) continue;
        d.roomCopy->beginWithClear(0.f, 0.f, 0.f, 0.f);
        const engine::BlendFunc own = d.sprite->getBlendFunc();
        // First the drawer's own pixels and alpha are written into the empty copy; they are the
        // stencil for the paint drawn next.
        d.sprite->setBlendFunc(kReplace);
        QvRender::visitNode(d.sprite, d.box);
        d.roomCopy->end();
        // The drawing has to be carried out before the sprite is hidden and gets its own blend
        // function back.
        renderNow();
        d.sprite->setVisible(false);
        d.sprite->setBlendFunc(own);
        if (d.paint && d.paint->getSprite()) {
            engine::Sprite* picture = d.paint->getSprite();
            const engine::BlendFunc paintOwn = picture->getBlendFunc();
            // Keeps the paint only where the drawer is opaque, so strokes that ran over its edge
            // are cut off. Unpainted places become transparent, and the room's own drawer shows
            // through there.
            picture->setBlendFunc(kInsideDestination);
            drawInto(d.paint, d.roomCopy);
            picture->setBlendFunc(paintOwn);
        }
        d.roomCopy->setVisible(false);
        Node* room = _sceneLayout->getSubNodeIn(roomDrawers, numbered("drawer_%02d", i + 1));
        if (!room || !room->getParent()) continue;
        // The close-up's drawer is bigger than the room's: the copy is fitted over the room's drawer.
        const engine::Size shown(room->getContentSize().width * room->getScaleX(),
                                 room->getContentSize().height * room->getScaleY());
        // boxRender set a centred anchor but had it ignored. From here on it counts, so the
        // position given below is the centre and not the corner.
        d.roomCopy->setIgnoreAnchorPointForPosition(false);
        d.roomCopy->setContentSize(d.box.size);
        // A box 400 wide over a room drawer shown 100 wide gives a scale of 0.25. A box with no
        // width keeps scale 1 instead of dividing by zero.
        d.roomCopy->setScaleX(d.box.size.width > 0.f ? shown.width / d.box.size.width : 1.f);
        d.roomCopy->setScaleY(d.box.size.height > 0.f ? shown.height / d.box.size.height : 1.f);
        // The parent holds the copy, so an extra reference keeps it alive between leaving the old
        // parent and joining the new one.
        d.roomCopy->retain();
        d.roomCopy->removeFromParent();
        room->getParent()->addChild(d.roomCopy, room->getLocalZOrder() + 1);
        d.roomCopy->release();
        // Works for any anchor of the room's drawer. Placed at (100, 50) with anchor (0.5, 0) and
        // shown 80 by 40, it has its corner at (60, 50), and the copy's centre goes to (100, 70).
        const Vec2 corner = room->getPosition() - Vec2(room->getAnchorPoint().x * shown.width,
                                                       room->getAnchorPoint().y * shown.height);
        d.roomCopy->setPosition(corner + Vec2(shown.width / 2.f, shown.height / 2.f));
    }
    if (_basket) _basket->setVisible(false);
}

void P011::playHandTipClothesLeftAndRightBeginPos() {
    if (!_wardrobeFinger) return;
    _wardrobeFinger->stopTipAni();
    // No tip while a hanger is held or still on its way back. Callers therefore take their hanger
    // off this list before they ask for a tip.
    if (!_touchedHangers.empty()) return;
    std::vector<int> visible;
    // Collects the hangers that still carry their clothes. Clothes already put away have another
    // parent and drop out.
    for (int k = 0; k < 3; ++k)
        if (_batch[static_cast<size_t>(k)] && _batch[static_cast<size_t>(k)]->isVisible() &&
            _batch[static_cast<size_t>(k)]->getParent() == _hangers[static_cast<size_t>(k)])
            visible.push_back(k);
    if (visible.empty()) return;
    const int k = visible[static_cast<size_t>(RZUtils::randomInt(static_cast<int>(visible.size())))];
    _wardrobeFinger->setmoveDistance(100.f);
    const Vec2 world = worldOf(_hangers[static_cast<size_t>(k)]) - Vec2(0.f, 100.f);
    // The spot is worked out in world space, 100 below the hanger, because the finger and the
    // hanger have different parents.
    _wardrobeFinger->updatePosition(_wardrobeLayout->convertToNodeSpace(world));
    _wardrobeFinger->playTipAni(2, true, 3.f, 3.f, 1.f);
}

// Hanger tag 0 belongs to point 01. If the layout has no such point the hanger's own position is
// used; its distance to the hook is then zero, and it never counts as taken off.
Vec2 P011::hookPointWorld(RZLayer* hanger) const {
    Node* points = _wardrobeLayout->getSubNode("hanger_point");
    Node* point = _wardrobeLayout->getSubNodeIn(points, numbered("%02d", hanger->getTag() + 1));
    return point ? worldOf(point) : worldOf(hanger);
}

bool P011::isHangerInCircle(RZLayer* hanger, engine::Touch*) const {
    // Measures from the hanger's position and not from the finger; a distance of exactly 20 still
    // counts as on the hook.
    return worldOf(hanger).distance(hookPointWorld(hanger)) <= kHookRadius;
}

// A hanger can be taken only by its clothes: an empty hanger, or one whose clothes have gone to a
// drawer, refuses the touch.
bool P011::onHangersTouchAble(Node* node, RZTouchEvent* event) {
    auto* hanger = dynamic_cast<RZLayer*>(node);
    if (!hanger || _step != kHangers) return false;
    RZLayer* item = _batch[static_cast<size_t>(hanger->getTag())];
    if (!item || item->getParent() != hanger || !event->touch ||
        !GameUtils::isTouchInsideNode(event->touch, item, kWhole))
        return false;
    Common::sound.play("Common:touch");
    _touchedHangers.push_back(hanger);
    // Blocks a second touch on the same hanger. It is enabled again when the hanger is back on its
    // hook, or by gotoNext after its clothes have been put away.
    hanger->setEnabled(false, true);
    for (RZLayer* other : _hangers)
        if (other) other->setLocalZOrder(kOtherHangerZ);
    hanger->setLocalZOrder(kHeldHangerZ);
    hanger->runAction(
        engine::ScaleTo::create(0.1f, hanger->getSavedScaleX() * 1.1f, hanger->getSavedScaleY() * 1.1f));
    if (_wardrobeFinger) _wardrobeFinger->stopTipAni();
    if (std::find(_offHook.begin(), _offHook.end(), item) == _offHook.end()) {
        const float angle = getSpriteCurrentAngle(event->touch->getLocation(), hookPointWorld(hanger));
        // While it still hangs, the hanger swings towards the finger. An angle of 90 gives no
        // rotation, an angle of 120 gives -30.
        hanger->runAction(engine::RotateTo::create(0.1f, -(angle - 90.f)));
    }
    return true;
}

// A drag has two phases. Within the hook's circle the hanger only swings; the first move beyond it
// lifts the clothes off for good, and from then on the drawers react to the finger.
bool P011::onHangersWillMoveTo(Node* node, RZTouchEvent* event) {
    auto* hanger = dynamic_cast<RZLayer*>(node);
    if (!hanger || !event->touch) return false;
    RZLayer* item = _batch[static_cast<size_t>(hanger->getTag())];
    const bool offHook = item && std::find(_offHook.begin(), _offHook.end(), item) != _offHook.end();
    if (isHangerInCircle(hanger, event->touch)) {
        if (!offHook) {
            const float angle = getSpriteCurrentAngle(event->touch->getLocation(), hookPointWorld(hanger));
            hanger->setRotation(-(angle - 90.f));
        }
        return true;
    }
    if (!offHook && item) {
        Common::sound.play("P011:001");
        // The clothes' tag is their drawer, so the mark that pulses is the one on the right
        // drawer.
        if (Node* mark = _drawers[static_cast<size_t>(item->getTag())].iconMark)
            Interaction::tip(mark, TQAniTypeTipPulse, 0.f, 0, true, 3.f, 1.f, nullptr, nullptr);
        // From here on the swinging is skipped and a release over a drawer counts. The entry is
        // removed when the hanger is back on its hook.
        _offHook.push_back(item);
        hanger->runAction(engine::EaseInOut::create(engine::RotateTo::create(0.2f, 0.f), 1.f));
        const Vec2 finger = hanger->getParent()->convertToNodeSpace(event->touch->getLocation());
        // The hanger goes to a point 100 above the finger, so the clothes hang near the finger
        // instead of under the hook.
        Interaction::move(hanger, TQAniTypeMoveLinear, finger + Vec2(0.f, 100.f), 0.f, 0.f, Vec2::ZERO, 1.f,
                          nullptr, nullptr);
        hangerComeBackOriPos(hanger);
        return false;
    }
    const int d = touchWardrobeIndex(event->touch);
    // Closes every drawer but the one under the finger; with -1 all of them close, except those
    // still receiving clothes.
    closeWardrobe(d);
    if (d >= 0) openWardrobe(d);
    return true;
}

// Makes the hook seem to stay behind while the clothes are dragged: the real one is hidden and a
// copy flies back to the hook point.
void P011::hangerComeBackOriPos(RZLayer* hanger) {
    auto* hook = dynamic_cast<RZSprite*>(hanger->getChildByName("hangers"));
    if (!hook || !_hangersLayer) return;
    auto* copy =
        dynamic_cast<RZSprite*>(hook->cloneToNode(_hangersLayer, hanger->getLocalZOrder() + 1, false, true));
    if (!copy) return;
    copy->setLocalZOrder(_hangersLayer->getLocalZOrder() - 1);
    // Stored on the hanger so that clothComeBackHanger and completeOneCloth can find the copy,
    // remove it and show the real hook again.
    hanger->setUserObject(copy);
    hook->setVisible(false);
    copy->runAction(engine::EaseInOut::create(engine::ScaleTo::create(0.2f, hook->getScaleX()), 1.f));
    copy->runAction(engine::EaseInOut::create(engine::RotateTo::create(0.2f, 0.f), 1.f));
    // The hook's place is measured from the hanger's corner, so taking off the anchor gives its
    // offset from the hanger's position. A hook at (50, 90) with the anchor at (50, 100) ends up
    // 10 below the hook point.
    const Vec2 target = _hangersLayer->convertToNodeSpace(hookPointWorld(hanger)) +
                        (hook->getPosition() - hanger->getAnchorPointInPoints());
    Interaction::move(copy, TQAniTypeMoveQuick, target, 0.f, 0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
}

// The touch must be inside the wardrobe before the drawers are tried in order. Returns -1 when it
// is on none of them.
int P011::touchWardrobeIndex(engine::Touch* touch) const {
    if (!_wardrobeNode || !GameUtils::isTouchInsideNode(touch, _wardrobeNode, kWhole)) return -1;
    for (int i = 0; i < 3; ++i) {
        const Drawer& d = _drawers[static_cast<size_t>(i)];
        if (d.touch && GameUtils::isTouchInsideNode(touch, d.touch, kWhole)) return i;
    }
    return -1;
}

void P011::openWardrobe(int drawer) {
    Drawer& d = _drawers[static_cast<size_t>(drawer)];
    // openCount is the number of clothes on their way into this drawer. Such a drawer, or one
    // already open, is left alone, so the sound and the slide are not repeated on every move.
    if (d.openCount != 0 || d.open) return;
    Common::sound.play("P011:003");
    d.open = true;
    d.layer->setUserData(d.layer);
    moveWardrobe(drawer, true);
}

void P011::closeWardrobe(int except) {
    for (int i = 0; i < 3; ++i) {
        Drawer& d = _drawers[static_cast<size_t>(i)];
        // A drawer still receiving clothes stays open, even when all are asked to close with -1.
        if (i == except || !d.open || d.openCount >= 1) continue;
        Common::sound.play("P011:017");
        d.openCount = 0;
        d.open = false;
        d.layer->setUserData(nullptr);
        moveWardrobe(i, false);
    }
}

void P011::moveWardrobe(int drawer, bool open) {
    Drawer& d = _drawers[static_cast<size_t>(drawer)];
    // Opening shifts the parts by -60 in y from their saved places. Reckoning from there, and not
    // from where they are now, keeps an interrupted slide from adding up.
    const Vec2 lift = open ? Vec2(0.f, -60.f) : Vec2::ZERO;
    auto slide = [lift](Node* node, const Vec2& saved) {
        if (!node) return;
        node->stopAllActions();
        node->runAction(engine::EaseInOut::create(engine::MoveTo::create(0.5f, saved + lift), 1.f));
    };
    for (Node* part : {d.side, static_cast<Node*>(d.sprite), d.handle, d.icon})
        if (auto* base = dynamic_cast<RZBase*>(part)) slide(part, base->getSavedPosition());
    // The paint stays on the drawer's front: it follows the drawer sprite's place.
    if (d.paint) slide(d.paint, Vec2(d.box.getMinX(), d.box.getMinY()));
}

void P011::onHangersTouchEnded(Node* node, RZTouchEvent* event) {
    auto* hanger = dynamic_cast<RZLayer*>(node);
    if (!hanger) return;
    for (Drawer& d : _drawers)
        if (d.iconMark) Interaction::stopTip(d.iconMark);
    RZLayer* item = _batch[static_cast<size_t>(hanger->getTag())];
    const bool offHook = item && std::find(_offHook.begin(), _offHook.end(), item) != _offHook.end();
    // A release counts only after the clothes have left their hook. A hanger that merely swung
    // goes straight back, wherever the finger is.
    const int d = offHook && event->touch ? touchWardrobeIndex(event->touch) : -1;
    if (offHook && d >= 0) {
        // Must come before openCount is raised, since openWardrobe does nothing once the count is
        // above zero. It matters when the finger is let go over a drawer that has not been opened
        // yet.
        openWardrobe(d);
        if (d == item->getTag()) {
            ++_drawers[static_cast<size_t>(d)].openCount;
            if (_wardrobeFinger) _wardrobeFinger->stopTipAni();
            completeOneCloth(hanger, d);
        } else {
            closeWardrobe(-1);
            clothComeBackHanger(hanger, true);
        }
        return;
    }
    clothComeBackHanger(hanger, false);
}

void P011::clothComeBackHanger(RZLayer* hanger, bool wrong) {
    const Vec2 target = _hangersLayer->convertToNodeSpace(hookPointWorld(hanger));
    RZLayer* item = _batch[static_cast<size_t>(hanger->getTag())];
    // The whole way back is packed into one action, so it can start at once or wait for the
    // shaking to end.
    auto back = CallFunc::create([this, hanger, item, target] {
        hanger->runAction(engine::EaseInOut::create(
            engine::ScaleTo::create(0.2f, hanger->getSavedScaleX(), hanger->getSavedScaleY()), 1.f));
        hanger->runAction(engine::EaseInOut::create(engine::RotateTo::create(0.2f, 0.f), 1.f));
        Common::sound.play("Common:return");
        Interaction::move(hanger, TQAniTypeMoveQuick, target, 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                          CallFunc::create([this, hanger, item] {
                              if (Node* hook = hanger->getChildByName("hangers")) hook->setVisible(true);
                              // There is a copy only if the hanger was taken off its hook;
                              // otherwise the cast gives null and nothing is removed.
                              if (auto* copy = dynamic_cast<Node*>(hanger->getUserObject()))
                                  copy->removeFromParent();
                              hanger->setUserObject(nullptr);
                              if (item)
                                  _offHook.erase(std::remove(_offHook.begin(), _offHook.end(), item),
                                                 _offHook.end());
                              hanger->setEnabled(true, true);
                              // Has to happen before the tip is asked for, because the tip is
                              // withheld while any hanger is in this list.
                              removeFrom(_touchedHangers, hanger);
                              playHandTipClothesLeftAndRightBeginPos();
                          }));
    });
    if (wrong) {
        runAction(Sequence::create(DelayTime::create(0.2f),
                                   CallFunc::create([] { Common::sound.play("Common:error"); }), nullptr));
        // For a wrong drawer the hanger shakes first, and the way back is handed over as the step
        // that follows.
        Interaction::tip(hanger, TQAniTypeTipShake, 0.2f, 2, false, 5.f, 1.f, nullptr, back);
    } else {
        hanger->runAction(back);
    }
}

void P011::completeOneCloth(RZLayer* hanger, int drawer) {
    RZLayer* item = _batch[static_cast<size_t>(hanger->getTag())];
    if (!item) return;
    // The clothes leave the hanger here, so it can return empty. The changed parent also keeps the
    // hanger from being grabbed again and leaves it out of the finger tip.
    GameUtils::layerChange(item, _wardrobeLayout, 0.f);
    item->setLocalZOrder(1000000000);
    item->runAction(engine::RotateTo::create(0.2f, 0.f));

    hanger->setEnabled(false, true);
    // Stops the enlarging and turning that may still be running, then sets the resting scale and
    // angle at once so that nothing works against the move back.
    hanger->stopAllActions();
    hanger->setScaleX(hanger->getSavedScaleX());
    hanger->setScaleY(hanger->getSavedScaleY());
    hanger->setRotation(0.f);
    Interaction::move(hanger, TQAniTypeMoveQuick, _hangersLayer->convertToNodeSpace(hookPointWorld(hanger)),
                      0.f, 0.f, Vec2::ZERO, 1.f, nullptr, CallFunc::create([this, hanger, item] {
                          if (Node* hook = hanger->getChildByName("hangers")) hook->setVisible(true);
                          if (auto* copy = dynamic_cast<Node*>(hanger->getUserObject()))
                              copy->removeFromParent();
                          hanger->setUserObject(nullptr);
                          _offHook.erase(std::remove(_offHook.begin(), _offHook.end(), item), _offHook.end());
                          removeFrom(_touchedHangers, hanger);
                      }));

    Node* number = item->getChildByName("01");
    const int n = number ? number->getTag() : 0;
    Node* points = _wardrobeLayout->getSubNode("fold_point");
    Node* a = _wardrobeLayout->getSubNodeIn(points, numbered("drawer_%02d_a", drawer + 1));
    Node* b = _wardrobeLayout->getSubNodeIn(points, numbered("drawer_%02d_b", drawer + 1));
    RZLayer* fold = n >= 0 && n < static_cast<int>(_folds.size()) ? _folds[static_cast<size_t>(n)] : nullptr;
    if (!a || !b || !fold) return;
    // Both points are kept in world space, since the clothes and the fold have different parents
    // and each converts them into its own.
    const Vec2 aWorld = worldOf(a);
    const Vec2 bWorld = worldOf(b);
    // Refers to the entry in _drawers and not to a local copy, so the delayed steps below can go
    // on using it after this function has returned.
    Drawer& d = _drawers[static_cast<size_t>(drawer)];
    item->runAction(Sequence::create(
        engine::EaseInOut::create(
            engine::Spawn::create(
                engine::ScaleTo::create(0.3f, item->getSavedScaleX(), item->getSavedScaleY() * 0.6f),
                engine::MoveTo::create(0.3f, item->getParent()->convertToNodeSpace(aWorld)), nullptr),
            1.f),
        CallFunc::create([this, item, fold, aWorld, bWorld, drawer, &d] {
            Common::sound.play("P011:002");
            fold->setVisible(true);
            item->setVisible(false);
            // Held by an extra reference while it changes parents, as removal could otherwise free
            // it.
            fold->retain();
            fold->removeFromParent();
            // One below the drawer's front, so the fold disappears behind it as it slides from
            // point a to point b.
            d.layer->addChild(fold, (d.sprite ? d.sprite->getLocalZOrder() : 0) - 1);
            fold->release();
            fold->setPosition(d.layer->convertToNodeSpace(aWorld));
            fold->saveCurrentProperties();
            Interaction::change(
                fold, TQAniTypeChangeBounce, 0.f, 1.f, CallFunc::create([this, fold, bWorld, drawer, &d] {
                    fold->runAction(Sequence::create(
                        engine::EaseIn::create(
                            engine::MoveTo::create(0.3f, d.layer->convertToNodeSpace(bWorld)), 1.f),
                        CallFunc::create([this, fold, drawer, &d] {
                            Common::sound.play("P011:016");
                            if (d.paint)
                                GameUtils::playParticle(d.paint, "particles/correct01.plist", Vec2::ZERO,
                                                        true);
                            fold->setVisible(false);
                            // Lowered before closing, since closeWardrobe skips a drawer with a
                            // count above zero. With two clothes going into the same drawer, the
                            // first brings the count from 2 to 1 and it stays open; the second
                            // brings it to 0 and it closes.
                            --d.openCount;
                            closeWardrobe(-1);
                            ++_foldedCount;
                            ++_correctCount;
                            // Counts within the batch. The first and second fold only bring back
                            // the tip; the third resets the count and moves on to the next batch.
                            if (_correctCount < 3) {
                                playHandTipClothesLeftAndRightBeginPos();
                                return;
                            }
                            _correctCount = 0;
                            ++_batchCount;
                            gotoNext();
                            (void)drawer;
                        }),
                        nullptr));
                }));
        }),
        nullptr));
}

void P011::gotoNext() {
    // Three batches of three clothes make nine, and then the game is over.
    if (_batchCount == 3) {
        if (_wardrobeFinger) {
            _wardrobeFinger->setVisible(false);
            _wardrobeFinger->removeFromParent();
            // Set to null because the layout may have freed it; the other methods test the pointer
            // before using it.
            _wardrobeFinger = nullptr;
        }
        for (RZLayer* hanger : _hangers)
            if (hanger)
                Interaction::move(hanger, TQAniTypeMoveSlow, hanger->getPosition() + Vec2(500.f, 0.f), 0.f,
                                  0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
        playFinishParticle(_wardrobeLayout, Vec2::ZERO);
        Common::sound.play("Vimsy:tone");
        runAction(Sequence::create(DelayTime::create(3.f), CallFunc::create([this] {
                                       if (_hangersLayer) _hangersLayer->setVisible(false);
                                       showMeFive();
                                   }),
                                   nullptr));
        return;
    }
    for (RZLayer* hanger : _hangers)
        if (hanger) {
            Interaction::move(hanger, TQAniTypeMoveSlow, hanger->getPosition() + Vec2(500.f, 0.f), 0.f, 0.f,
                              Vec2::ZERO, 1.f, nullptr, nullptr);
            // completeOneCloth left the hangers disabled. They are enabled here already, but a
            // touch is still refused until new clothes hang on them.
            hanger->setEnabled(true, true);
        }
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                   // The next clothes are hung half a second after the empty
                                   // hangers set off, just before the animation that brings them
                                   // in again.
                                   randomThreeClothesToHanger();
                                   Common::sound.play("Common:move");
                                   _wardrobeLayout->playAnimation("movein", true, false, nullptr, nullptr);
                                   runAction(Sequence::create(
                                       DelayTime::create(_wardrobeLayout->getAnimationDuration("movein")),
                                       CallFunc::create([this] { playHandTipClothesLeftAndRightBeginPos(); }),
                                       nullptr));
                               }),
                               nullptr));
}
