// The deck close-up's set-up and its first stage: the drill bores out the thirteen cracked stones,
// each only when the bit stays on it for half a second.
#include <cstdio>
#include <string>

#include "core/effects/SettlingBatch.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/textures/Image.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p003/P003.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Size;
using engine::Vec2;

namespace {
const Size kWhole(1.f, 1.f);
const Vec2 kInPlace(-9999.f, -9999.f);
const char* const kDrillKey = "P003.drill";
const char* const kCement = "game/p003_bridge/cement.png";
// A blob is 66 x 60 at most, turned any way, laid up to 10 points off a point of the hole; it
// settles once its fade, turn and growth (0.5 s) are over.
constexpr float kSettledCementMargin = 64.f;
constexpr float kBlobSettleSeconds = 0.6f;

// The text is cut at 31 characters. The longest name built here, the plank picture's path, has 29.
std::string numbered(const char* format, int n) {
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}
// The stones' groups, one per plank: 1-3, 4-5, 6-7, 8-10, 11-13.
int groupOf(int stone) {
    if (stone <= 3) return 0;
    if (stone <= 5) return 1;
    if (stone <= 7) return 2;
    if (stone <= 10) return 3;
    return 4;
}
}  // namespace

// Lays five unseen outlines of the planks at the points marked in the crack. With none missing,
// outline g has index g - 1 in _ghostBlocks, the same number that plank g gets as its user tag.
void P003::addFiveTipBlock() {
    Node* crack = _popup ? _popup->getSubNode("crack") : nullptr;
    if (!crack) return;
    for (int g = 1; g <= 5; ++g) {
        RZSprite* ghost = RZSprite::create(numbered("game/p003_bridge/block_%02d.png", g).c_str(), true);
        Node* point = _popup->getSubNodeIn(crack, numbered("point_%02d", g));
        if (!ghost || !point) continue;
        ghost->setPosition(point->getPosition());
        ghost->setOpacity(0);
        crack->addChild(ghost);
        // Saved after the opacity is set, so the saved state is the invisible one.
        ghost->saveCurrentProperties();
        _ghostBlocks.push_back(ghost);
    }
}

void P003::initPopupData() {
    if (RZLayer* board = _popup->getSubLayer("board")) {
        board->saveCurrentProperties();
        const Vec2 saved = board->getSavedPosition() - _visibleOrigin;
        board->setPosition(saved);
        // Saved a second time so that the position corrected by the visible origin becomes the
        // resting place, before the board is moved out to the left. With a saved x of 300 and an
        // origin of 20, it rests at 280 and waits at -180.
        board->saveCurrentProperties();
        board->setPositionX(_visibleOrigin.x - 200.f);
        board->setVisible(false);
        board->setLocalZOrder(9999);
        std::vector<Vec2> places;
        for (int b = 1; b <= 5; ++b) {
            RZSprite* block = dynamic_cast<RZSprite*>(_popup->getSubNodeIn(board, numbered("block_%02d", b)));
            if (!block) continue;
            block->saveCurrentProperties();
            block->setClickAble(true);
            block->setEnabled(true, true);
            block->noClickMoveEffect();
            block->setOnTouchAble(
                [this](Node* node, RZTouchEvent* event) { return onBlockTouchAble(node, event); });
            block->setOnWillMoveTo([](Node*, RZTouchEvent*) { return true; });
            block->setOnTouchEnded(
                [this](Node* node, RZTouchEvent* event) { onBlockTouchEnded(node, event); });
            // The tag is the plank's identity, 0 to 4, and stays with it wherever the shuffle puts
            // it.
            block->setUserTag(static_cast<float>(b - 1));
            places.push_back(block->getPosition());
            _blocks.push_back(block);
        }
        // Shuffles the places by swapping each one with a random one at or before it: for i = 4, j
        // is 0 to 4. A plank may stay where it was, and with fewer than two places the loop does
        // not run.
        for (size_t i = 1; i < places.size(); ++i) {
            const size_t j = static_cast<size_t>(lrand48()) % (i + 1);
            std::swap(places[i], places[j]);
        }
        // places and _blocks were filled in step, so the indices match as long as _blocks was
        // empty on entry.
        for (size_t i = 0; i < _blocks.size(); ++i) {
            _blocks[i]->setPosition(places[i]);
            // Saves the shuffled position over the one stored in the first loop.
            _blocks[i]->saveCurrentProperties();
        }
    }
    if (Node* crack = _popup->getSubNode("crack")) {
        for (int c = 1; c <= 13; ++c) {
            RZSprite* stone = dynamic_cast<RZSprite*>(_popup->getSubNodeIn(crack, numbered("crack%02d", c)));
            if (!stone) continue;
            stone->setUserTag(static_cast<float>(groupOf(c)));
            // The two tags differ in use: the user tag is the stone's group, while the plain tag
            // is its state, 0 for whole and 1 for bored out.
            stone->setTag(0);
            _cracks.push_back(stone);
        }
    }
    _blot = _popup->getSubSprite("blot");
    _holeCement = _popup->getSubSprite("hole_cement");
    if (_holeCement) _holeCement->setVisible(false);
    initBubble();
}

// Prepares the hole for the cement stage. The batch is a child of the hole and the grid has the
// hole's size, so addBubble can use one converted point for both.
void P003::initBubble() {
    _hole = _popup->getSubSprite("hole");
    if (!_hole) return;
    _hole->setVisible(true);
    _hole->noClickMoveEffect();
    _hole->setOpacity(255);
    const Size size = _hole->getContentSize();
    _blobBatch = SettlingBatch::create(kCement, size, kSettledCementMargin, kBlobSettleSeconds);
    // Without a batch no blobs are drawn, but the grid still counts the cells.
    if (_blobBatch) _hole->addChild(_blobBatch);
    _grid.reset(size.width, size.height);
    if (engine::Image* image = GameUtils::createImageFromNode(_hole, kWhole)) {
        // A cell whose centre is transparent in the hole's picture lies outside its shape and is
        // not asked for. If no picture can be made, every cell of the box stays needed.
        for (int i = 0; i < CementGrid::kCells; ++i)
            if (GameUtils::isTransparentPoint(image, _grid.cellCentre(i)) == 1) _grid.setNeedless(i);
        // The picture is owned here and given back once all cells have been tested.
        image->release();
    }
    _blobZ = 100;
}

void P003::startDrill() {
    _toolHand->showTool("drill", 0.f);
    _drillActive = true;
    _drillScheduled = true;
    schedule([this](float dt) { updateDrill(dt); }, 0.01f, kDrillKey);
}

bool P003::onDrillTouchAble(Node*, RZTouchEvent*) {
    Common::sound.play("Common:touch");
    return true;
}

// Starts the half-second timer of a stone under the bit. Stopping that timer when the bit leaves
// is left to updateDrill, because no move event comes while the finger rests.
bool P003::onDrillWillMoveTo(Node* node, RZTouchEvent*) {
    Node* bit = node->getChildByName("layer");
    if (!bit || !_drillActive) return true;
    for (RZSprite* stone : _cracks) {
        // Skips stones already bored out and those whose timer is running; the user object marks
        // the latter.
        if (stone->getTag() != 0 || stone->getUserObject()) continue;
        if (!GameUtils::isNodeIntersectOtherNode(bit, stone, kWhole, kWhole)) continue;
        char child[16];
        // The names run from drill0 to drill1 and from smoke0 to smoke19. quietDrill and drillDone
        // pause them by these names, so the ranges must stay in step.
        std::snprintf(child, sizeof child, "drill%d", RZUtils::randomInt(2));
        GameUtils::onPlayParticle(bit, "drill03", Vec2::ZERO, child, 0);
        std::snprintf(child, sizeof child, "smoke%d", RZUtils::randomInt(20));
        Node* parent = stone->getParent();
        const Vec2 world = parent->convertToWorldSpace(stone->getPosition());
        GameUtils::onPlayParticle(_popup, "smoke", _popup->convertToNodeSpace(world), child, 999999);
        // The timer is an action on the stone itself. If it runs out, the stone counts as bored at
        // once, before its 0.4 s fade begins.
        engine::Action* drilling = Sequence::create(
            DelayTime::create(0.5f), CallFunc::create([stone] {
                stone->setTag(1);
                // Clears the mark, so updateDrill no longer treats the stone as being bored.
                stone->setUserObject(nullptr);
                Interaction::hide(stone, TQAniTypeHideFade, 0.f, 0.4f, kInPlace, false, nullptr,
                                  CallFunc::create([stone] { stone->setVisible(false); }));
            }),
            nullptr);
        stone->setUserObject(drilling);
        stone->runAction(drilling);
        // One move starts one stone at most. A neighbour also under the bit gets its turn on the
        // next move, so several timers can run side by side.
        break;
    }
    return true;
}

// Called on release, on every tick with the bit off the stones and at the end of the stage, so it
// must bear being repeated.
void P003::quietDrill() {
    if (Node* drill = _popup->getSubNode("drill")) {
        if (Node* bit = drill->getChildByName("layer")) {
            GameUtils::pauseParticle(bit, "drill0");
            GameUtils::pauseParticle(bit, "drill1");
        }
    }
    if (RZSkeletonAnimation* motor = _popup->getSubSkeleton("drill00")) motor->stopAllAnimation();
    Common::sound.stop("P003:001");
}

void P003::onDrillTouchEnded(Node*, RZTouchEvent*) {
    // Only the effects stop here. A stone's timer runs on until updateDrill finds the bit off that
    // stone.
    quietDrill();
}

bool P003::isTouchBlock() const {
    Node* drill = _popup->getSubNode("drill");
    Node* bit = drill ? drill->getChildByName("layer") : nullptr;
    if (!bit) return false;
    // A bored stone still counts while it is fading, so motor and sound last until it has gone
    // from sight.
    for (RZSprite* stone : _cracks)
        if ((stone->isVisible() || stone->getTag() == 0) &&
            GameUtils::isNodeIntersectOtherNode(bit, stone, kWhole, kWhole))
            return true;
    return false;
}

bool P003::isDrillComplete() const {
    for (RZSprite* stone : _cracks)
        if (stone->getTag() != 1) return false;
    // With no stones at all the stage is not complete.
    return !_cracks.empty();
}

// Runs every hundredth of a second and goes by where the bit is, not by touch events, so a resting
// bit keeps drilling.
void P003::updateDrill(float) {
    Node* drill = _popup->getSubNode("drill");
    Node* bit = drill ? drill->getChildByName("layer") : nullptr;
    if (!bit) return;
    if (!isTouchBlock()) {
        quietDrill();
    } else if (RZSkeletonAnimation* motor = _popup->getSubSkeleton("drill00")) {
        // Started only when nothing is playing; otherwise every tick would set the motion back to
        // its beginning.
        if (motor->getPlayingAnimationName(0).empty()) motor->playAnimation("aniAct", false, 0);
        if (!Common::sound.isPlaying("P003:001")) Common::sound.play("P003:001");
    }
    // The half second must be unbroken. If the bit leaves after 0.4 s the timer is dropped, and
    // coming back starts a new one from zero.
    for (RZSprite* stone : _cracks) {
        auto* drilling = dynamic_cast<engine::Action*>(stone->getUserObject());
        if (!drilling || GameUtils::isNodeIntersectOtherNode(bit, stone, kWhole, kWhole)) continue;
        stone->stopAction(drilling);
        stone->setUserObject(nullptr);
    }
    if (_drillActive && isDrillComplete()) drillDone();
}

void P003::drillDone() {
    _drillActive = false;
    _drillScheduled = false;
    // The timer goes before quietDrill below, since a further tick over a fading stone would start
    // motor and sound again.
    unschedule(kDrillKey);
    for (int i = 0; i < 20; ++i) GameUtils::pauseParticle(_popup, "smoke" + std::to_string(i));
    if (Node* drill = _popup->getSubNode("drill"))
        if (RZBase* base = RZBase::convertToRZBase(drill)) base->setEnabled(false, true);
    quietDrill();
    playStepParticle(_popup, Vec2::ZERO);
    if (Node* cement = _popup->getSubNode("cement")) cement->setVisible(true);
    for (RZSprite* stone : _cracks)
        Interaction::hide(stone, TQAniTypeHideFade, 0.f, 0.4f, kInPlace, false, nullptr, nullptr);
    // The drill is put away at 0.5 s and the cement knife appears at 2 s.
    _popup->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                           Common::sound.stop("P003:001");
                                           _toolHand->setToolOnComplete();
                                       }),
                                       DelayTime::create(1.5f),
                                       CallFunc::create([this] { _toolHand->showTool("cement_knife", 0.f); }),
                                       nullptr));
}
