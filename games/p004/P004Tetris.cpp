/*
 * Plays a three-stage puzzle in which dragged pieces fill a board of nine cells. Stages 0 and 1
 * deal up to four fruit pieces from a drawn set, and any full board wins; stage 2 deals machine
 * parts that must also lie in the right cells. A drag keeps its target in _targetCells, a release
 * checks it against _grid and books the cells there, and completeTetris closes the curtain and
 * deals the next stage or calls showMeFive. A piece carries its grey shadow as user object, shown
 * as help after two wrong drops.
 */
#include <algorithm>
#include <cstdio>

#include "core/effects/HSLSprGenerator.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/kit/UnionData.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZActionTimeline.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p004/P004.h"
#include "games/p004/TetrisRules.h"
#include "games/p004/TetrisSprite.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const engine::Size kScaleOne(1.f, 1.f);
// The base of the stacking order: shadows lie one below it, silhouettes two below, and the piece
// being dragged one above.
constexpr int kPieceZ = 99999;

// The squares of the pieces drawn cell by cell (their box is not all piece), in cells from the
// piece's centre.
std::vector<Vec2> drawnSquares(int type) {
    // Type 6 is a two by two box without its upper left square, type 7 the same without its lower
    // right, and type 9 a row of three with one square under the middle. An empty list means that
    // the type's own picture already shows its shape.
    switch (type) {
        case 6:
            return {{0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
        case 7:
            return {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}};
        case 9:
            return {{-1.f, 0.5f}, {0.f, 0.5f}, {1.f, 0.5f}, {0.f, -0.5f}};
        default:
            return {};
    }
}

std::string cellPicture(int type) {
    char file[48];
    std::snprintf(file, sizeof file, "game/p004_ice/fruit_%02d_cell.png", type);
    return file;
}

// Lays the cell pictures of a three-cell or T piece over its (unseen) box.
void addCells(Node* owner, int type, bool grey) {
    const std::vector<Vec2> squares = drawnSquares(type);
    if (squares.empty()) return;
    // The centre comes from the owner's size, so a bare shadow sprite needs its content size set
    // first. A square of (0.5, -0.5) lies half a cell to the right of the centre and half a cell
    // below it.
    const Vec2 centre(owner->getContentSize().width / 2.f, owner->getContentSize().height / 2.f);
    for (const Vec2& square : squares) {
        RZSprite* cell = grey ? HSLSprGenerator::getInstance()->generateSprbyHS(cellPicture(type).c_str(),
                                                                                0.f, -100.f, 0.f)
                              : RZSprite::create(cellPicture(type), true);
        if (!cell) continue;
        cell->setPosition(centre + square * TetrisRules::kCell);
        owner->addChild(cell);
    }
}

struct PartInfo {
    const char* skeleton;
    Vec2 offset;
};
// Indexed by type minus 10, so type 10 uses part2 and type 12 uses part; the number in a name is
// not the index. The offset shifts the skeleton from the middle of the part's bottom edge.
const PartInfo kParts[7] = {
    {"part2", {9.f, 19.f}}, {"part7", {5.f, 26.f}}, {"part", {2.f, -3.f}}, {"part3", {2.f, 28.f}},
    {"part5", {0.f, 0.f}},  {"part6", {0.f, 20.f}}, {"part4", {0.f, 0.f}},
};
}  // namespace

// ---- Set-up

void P004::initPopup1Data() {
    if (!_popup1) return;
    RZLayerJson* popup = _popup1;
    for (int i = 0; i < 9; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "cube_%02d", i + 1);
        Node* right = popup->getSubNode("cubeRight");
        Node* wrong = popup->getSubNode("cubeWrong");
        _cubeRight[i] = right ? popup->getSubNodeIn(right, name) : nullptr;
        _cubeWrong[i] = wrong ? popup->getSubNodeIn(wrong, name) : nullptr;
        for (Node* mark : {_cubeRight[i], _cubeWrong[i]}) {
            if (!mark) continue;
            mark->setVisible(false);
            mark->setOpacity(200);
        }
    }
    for (const char* name : {"cubePlace", "partLayer"})
        if (Node* node = popup->getSubNode(name)) node->setVisible(false);
    _hint = popup->getSubSprite("hint");
    if (_hint) _hint->setVisible(false);
    _curtainLayer = popup->getSubNode("curtainLayer");
    Node* backdrop = popup->getSubNode("cutain_bg");
    if (_curtainLayer && backdrop) _curtainLayer->setLocalZOrder(backdrop->getLocalZOrder() + 7);
    _stage = 0;
    _wrongDrops = 0;
    _grid.fill(nullptr);
    _grid3.fill(nullptr);
    // The finger is made once and reused, so a second set-up doesn't add another one to the popup.
    if (!_tetrisFinger) {
        _tetrisFinger = RZSprite::create("game/general/finger.png", true);
        if (_tetrisFinger) {
            _tetrisFinger->setAnchorPoint(Vec2(0.f, 1.f));
            _tetrisFinger->setVisible(false);
            popup->addChild(_tetrisFinger, 9999999);
        }
    }
}

void P004::startTetris() {
    if (!_popup1 || !_hint) return;
    // The second wait matches the 1 s slide to the trays, because showHandTip offers only pieces
    // that stand exactly on theirs.
    runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] {
                                   _hint->setVisible(true);
                                   getTetrisIndex();
                                   addTetrisToScene(_types);
                               }),
                               DelayTime::create(1.f), CallFunc::create([this] { showHandTip(); }), nullptr));
}

void P004::getTetrisIndex() {
    // Fills _types with the pieces to deal and _set with the drawn set, which createShadow needs
    // to place the shadows. It therefore has to run before addTetrisToScene(_types).
    _set = TetrisRules::drawFruitSet([](int n) { return RZUtils::randomInt(n); }, &_types);
}

Vec2 P004::hintPosition() const {
    return _hint ? _hint->getPosition() : Vec2::ZERO;
}

Vec2 P004::getPutDownTetrisPos(int type, int anchor) const {
    return TetrisRules::putDownPos(type, anchor);
}

void P004::wirePiece(TetrisSprite* piece) {
    piece->setTouchSwallowsTouches(false);
    piece->setClickAble(true);
    piece->setEnabled(true, true);
    piece->noClickMoveEffect();
    piece->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onTetrisTouchAble(n, e); });
    piece->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onTetrisWillMoveTo(n, e); });
    piece->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onTetrisTouchEnded(n, e); });
}

void P004::addTetrisToScene(const std::vector<int>& types) {
    // The trays stand in the visible window: its origin moves them up on a long phone, where the
    // window cuts the design's bottom, as it moves them right on a 4:3 tablet.
    const float w = _visibleSize.width, h = _visibleSize.height, ox = _visibleOrigin.x, oy = _visibleOrigin.y;
    // The first piece enters from the left, the next two from below and the last from the right.
    // The tray becomes the saved position, to which a failed drop returns the piece.
    const Vec2 starts[4] = {
        {-400.f, h / 2.f}, {w / 3.f, -200.f}, {2.f * w / 3.f, -200.f}, {w + 400.f, h / 2.f}};
    const Vec2 trays[4] = {{ox + 150.f, oy + h / 2.f + 100.f},
                           {ox + 150.f, oy + 200.f},
                           {w + ox - 150.f, oy + 200.f},
                           {w + ox - 150.f, oy + h / 2.f + 100.f}};
    for (size_t i = 0; i < types.size() && i < 4; ++i) {
        TetrisSprite* piece = TetrisSprite::create(types[i], false);
        if (!piece) continue;
        if (!drawnSquares(types[i]).empty()) {
            // The box picture only gives the piece its size and touch area; the cells draw the
            // shape. The box is blended away rather than faded, since a faded piece would fade its
            // cells with it.
            piece->setBlendFunc(engine::BlendFunc{engine::blend::ZERO, engine::blend::ONE});
            addCells(piece, types[i], false);
        }
        piece->setPosition(starts[i]);
        piece->setSavedPosition(trays[i]);
        _popup1->addChild(piece, kPieceZ);
        // The piece must already be in the popup with its stacking order, since createShadow
        // derives the shadow's from it: 99999 gives 99998.
        createShadow(piece);
        wirePiece(piece);
        _pieces.push_back(piece);
        piece->runAction(engine::EaseOut::create(engine::MoveTo::create(1.f, trays[i]), 1.f));
    }
    Common::sound.play("P001:001");
}

// Makes the grey twin that marks where the piece belongs, hidden and fully faded until
// tipCorrectWay needs it. Pieces drawn by cells get a bare sprite of the same size with grey cells
// on it; the others get their whole picture without colour.
void P004::createShadow(TetrisSprite* piece) {
    const int type = piece->getType();
    RZSprite* shadow = nullptr;
    if (!drawnSquares(type).empty()) {
        shadow = RZSprite::create();
        if (shadow) {
            shadow->setContentSize(piece->getContentSize());
            // The bare parent draws nothing itself, so its opacity has to reach the cells for the
            // fades to show.
            shadow->setCascadeOpacityEnabled(true);
            addCells(shadow, type, true);
        }
    } else {
        shadow = HSLSprGenerator::getInstance()->generateSprbyHS(TetrisSprite::getSpritePath(type).c_str(),
                                                                 0.f, -100.f, 0.f);
    }
    if (!shadow) return;
    shadow->setVisible(false);
    shadow->setOpacity(0);
    _popup1->addChild(shadow, piece->getLocalZOrder() - 1);
    piece->setUserObject(shadow);
    // Fruit places depend on the drawn set and machine places do not: type 12 asks for place 3,
    // while type 7 asks for its place within _set.
    const int anchor = type > 9 ? TetrisRules::getShadowPos(type - 9) : TetrisRules::getShadowPos(type, _set);
    if (anchor >= 0) shadow->setPosition(hintPosition() + getPutDownTetrisPos(type, anchor));
}

// Clears a finished stage. The shadows go through the user object before that link is cut, while
// the pieces are only hidden. Both grids have to be empty before the next deal, because the fixed
// machine parts book their cells as they are added.
void P004::removeTetris() {
    for (TetrisSprite* piece : _pieces) {
        if (auto* shadow = dynamic_cast<Node*>(piece->getUserObject())) shadow->removeFromParent();
        piece->setUserObject(nullptr);
        piece->setVisible(false);
    }
    _pieces.clear();
    _grid.fill(nullptr);
    _grid3.fill(nullptr);
}

// ---- Geometry

int P004::getTouchIndex(const Vec2& world) const {
    for (int i = 0; i < 9; ++i) {
        Node* cell = _cubeRight[i];
        if (!cell || !cell->getParent()) continue;
        if (GameUtils::isPointInsideNode(cell->getParent()->convertToNodeSpace(world), cell, kScaleOne))
            return i;
    }
    return -1;
}

bool P004::isInsertHintRegion(const Vec2& world) const {
    if (!_hint) return false;
    const Vec2 p = _hint->convertToNodeSpace(world);
    const engine::Size size = _hint->getContentSize();
    // The region reaches 63 units past the board on each side, so a release at (-40, 100) still
    // counts as on the board even if no cell lies there.
    return p.x >= -63.f && p.x <= size.width + 63.f && p.y >= -63.f && p.y <= size.height + 63.f;
}

bool P004::isPutDownTetirs(const std::vector<int>& cells, int count) const {
    // The number must match exactly, so a target with fewer cells than the piece covers is
    // refused, as is one with a taken cell or an index outside 0 to 8.
    if (static_cast<int>(cells.size()) != count) return false;
    return std::all_of(cells.begin(), cells.end(), [this](int c) { return c >= 0 && c < 9 && !_grid[c]; });
}

// Books or frees cells in _grid, and from stage 2 on also in _grid3, which is checked for the
// machine's layout. Freeing doesn't look at which piece holds a cell, so the caller must pass only
// that piece's own cells.
void P004::setPutDownBool(const std::vector<int>& cells, bool on, TetrisSprite* piece) {
    for (int c : cells) {
        if (c < 0 || c >= 9) continue;
        _grid[c] = on ? piece : nullptr;
        if (_stage >= 2) _grid3[c] = on ? piece : nullptr;
    }
}

void P004::setTetrisLocalOrder(TetrisSprite* top) {
    for (TetrisSprite* piece : _pieces) piece->setLocalZOrder(piece == top ? kPieceZ + 1 : kPieceZ);
}

void P004::setAllTetrisIsMove(bool on) {
    for (TetrisSprite* piece : _pieces) piece->setEnabled(on, true);
}

void P004::hideAllTip() {
    for (int i = 0; i < 9; ++i) {
        if (_cubeRight[i]) _cubeRight[i]->setVisible(false);
        if (_cubeWrong[i]) _cubeWrong[i]->setVisible(false);
    }
}

void P004::showTip(TetrisSprite* piece, RZTouchEvent* event) {
    const Vec2 world = event->touch->getLocation();
    const int touched = getTouchIndex(world);
    // A release uses these same cells, so the piece drops where the last marks were shown. They
    // index the nine-cell arrays directly and therefore have to lie between 0 and 8.
    _targetCells = TetrisRules::tipCells(piece->getType(), _hint->convertToNodeSpace(world), touched);
    hideAllTip();
    for (int c : _targetCells) {
        Node* mark = _grid[c] ? _cubeWrong[c] : _cubeRight[c];
        if (mark) mark->setVisible(true);
    }
}

// ---- Dragging

bool P004::onTetrisTouchAble(Node* node, RZTouchEvent* event) {
    auto* piece = dynamic_cast<TetrisSprite*>(node);
    if (!piece || !_hint) return false;
    const Vec2 world = event->touch->getLocation();
    // Each touch starts with no target, so a release in the border never reuses an earlier drag's.
    _targetCells.clear();
    if (isInsertHintRegion(world)) {
        const int cell = getTouchIndex(world);
        // A piece's touch area is its box, which for three-cell and T pieces also covers cells
        // they don't fill. On the board a touch is accepted only if the touched cell is booked for
        // this very piece.
        if (cell >= 0 && _grid[cell] != piece) {
            hideHandTip();
            return false;
        }
    }
    hideHandTip();
    setTetrisLocalOrder(piece);
    // Lifting a piece frees its cells, or it would block its own old place. The list comes from
    // the piece, so it is read before clearTetris.
    setPutDownBool(piece->getArrayIndex(), false, piece);
    piece->clearTetris();
    Interaction::move(piece, TQAniTypeMoveLinear, piece->getParent()->convertToNodeSpace(world), 0.f, 0.1f,
                      Vec2::ZERO, 1.f, nullptr, nullptr);
    return true;
}

bool P004::onTetrisWillMoveTo(Node* node, RZTouchEvent* event) {
    auto* piece = dynamic_cast<TetrisSprite*>(node);
    hideHandTip();
    if (!piece) return true;
    const Vec2 world = event->touch->getLocation();
    // Over a cell the target is renewed, and outside the region the marks go. In the border, where
    // no cell is hit, the last marks and target stay, so a release just past the edge still drops
    // the piece.
    if (isInsertHintRegion(world) && getTouchIndex(world) >= 0)
        showTip(piece, event);
    else if (!isInsertHintRegion(world))
        hideAllTip();
    return true;
}

void P004::onTetrisTouchEnded(Node* node, RZTouchEvent* event) {
    auto* piece = dynamic_cast<TetrisSprite*>(node);
    if (!piece) return;
    // Nothing can be picked up until this piece has settled. A return to the tray or an unfinished
    // board unlocks the pieces again; a finished one leaves them locked for the curtain.
    setAllTetrisIsMove(false);
    const Vec2 world = event->touch->getLocation();
    const bool inRegion = isInsertHintRegion(world);
    const std::vector<int> cells = _targetCells;
    auto backToTray = [this, piece](bool wrong) {
        Interaction::move(piece, TQAniTypeMoveSlow, piece->getSavedPosition(), 0.f, 0.1f, Vec2::ZERO, 1.f,
                          nullptr, nullptr);
        setAllTetrisIsMove(true);
        piece->clearTetris();
        // Only a drop on unsuitable cells counts; a release without a usable target passes false.
        // The second such drop shows the shadows, and tipCorrectWay sets the counter back to 0.
        if (wrong && ++_wrongDrops == 2) tipCorrectWay();
        showHandTip();
    };
    if (inRegion && !cells.empty() && isPutDownTetirs(cells, piece->getTetrisNumber())) {
        Common::sound.play("P004:018");
        // The cells are taken now: nothing else can be dropped while the piece slides in.
        piece->setArrayIndex(cells);
        setPutDownBool(cells, true, piece);
        // The first target cell is the anchor from which the piece's place on the board is worked
        // out.
        const Vec2 to = hintPosition() + getPutDownTetrisPos(piece->getType(), cells.front());
        Interaction::move(piece, TQAniTypeMoveSlow, to, 0.f, 0.2f, Vec2::ZERO, 1.f, nullptr,
                          CallFunc::create([this] {
                              // The check waits for the end of the slide, so the last piece is in
                              // place before completeTetris hands them all to the curtain layer.
                              if (isCompleteTetris()) {
                                  hideHandTip();
                                  stopTipCorrectWay();
                                  _wrongDrops = 0;
                                  completeTetris();
                              } else {
                                  setAllTetrisIsMove(true);
                                  showHandTip();
                              }
                          }));
    } else if (inRegion && !cells.empty()) {
        Common::sound.play("P004:001");
        Interaction::tipNotRepeat(piece, TQAniTypeTipShake, nullptr, UnionData::create(2));
        backToTray(true);
    } else {
        backToTray(false);
    }
    hideAllTip();
}

// ---- Stages

bool P004::isCompleteTetris() {
    // In the fruit stages a full board is enough, whichever piece lies where.
    if (_stage <= 1)
        return std::all_of(_grid.begin(), _grid.end(), [](TetrisSprite* p) { return p != nullptr; });
    if (isThreeCompleteTetris()) return true;
    // A full machine with parts in the wrong places brings the help at once. The counter is set to
    // 2 because tipCorrectWay does nothing at any other value.
    if (std::all_of(_grid3.begin(), _grid3.end(), [](TetrisSprite* p) { return p != nullptr; })) {
        _wrongDrops = 2;
        tipCorrectWay();
    }
    return false;
}

// Turns _grid3 into the type standing on each cell, so the fixed parts give 16 at cell 4 and 14 at
// cell 7, and lets TetrisRules judge the whole. An empty cell ends the check before its null could
// be read.
bool P004::isThreeCompleteTetris() const {
    std::array<int, 9> types{};
    for (int i = 0; i < 9; ++i) {
        if (!_grid3[i]) return false;
        types[i] = _grid3[i]->getType();
    }
    return TetrisRules::isMachineLayout(types);
}

void P004::completeTetris() {
    if (_curtainLayer)
        GameUtils::playParticle(
            _curtainLayer, "particles/change02.plist",
            Vec2(_curtainLayer->getContentSize().width / 2.f, _curtainLayer->getContentSize().height / 2.f),
            true);
    Common::sound.play("Vimsy:tone");
    if (_hint) _hint->setVisible(false);
    setAllTetrisIsMove(false);
    const int ended = _stage;
    // Raised before changeTetrisLocal, which picks the curtain by the new value: after stage 0 it
    // reads 1 and takes curtain_03d, while the timeline curtain03Close is chosen from the old
    // value.
    ++_stage;
    float wait = 2.f;
    if (ended == 2) {
        Common::sound.play("P004:017");
        // The fixed parts join the others so that they too move to the curtain layer and are
        // cleared by removeTetris.
        for (TetrisSprite* part : _fixedParts) _pieces.push_back(part);
        _fixedParts.clear();
        wait = 3.f;
    }
    changeTetrisLocal();
    const char* timeline = ended == 0 ? "curtain03Close" : ended == 1 ? "curtain02Close" : "curtain01Close";
    runAction(Sequence::create(
        DelayTime::create(wait), CallFunc::create([this, ended, timeline] {
            Common::sound.stop("P004:017");
            Common::sound.play("P004:016");
            _popup1->playAnimation(timeline, false, false, nullptr, nullptr);
            const float length = _popup1->getAnimationDuration(timeline) + 0.5f;
            runAction(Sequence::create(
                DelayTime::create(length), CallFunc::create([this, ended] {
                    // The old pieces and grids go first, because the deals below append to _pieces
                    // and the machine deal books cells 4 and 7.
                    removeTetris();
                    if (ended == 2) {
                        showMeFive();
                        return;
                    }
                    Interaction::show(_hint, TQAniTypeShowFade, 0.f, 1.f, 0.5f, nullptr, nullptr);
                    if (ended == 0) {
                        getTetrisIndex();
                        addTetrisToScene(_types);
                        runAction(Sequence::create(DelayTime::create(1.f),
                                                   CallFunc::create([this] { showHandTip(); }), nullptr));
                    } else {
                        // _stage is already 2 here, without which the fixed parts would not be
                        // entered in _grid3. The silhouettes follow the parts because they take
                        // their depth from the first piece.
                        addTetrisToScene();
                        tipMachineCorrectWay();
                        showHandTip();
                        runAction(Sequence::create(DelayTime::create(1.f),
                                                   CallFunc::create([this] { showHandTip(); }), nullptr));
                    }
                }),
                nullptr));
        }),
        nullptr));
}

void P004::changeTetrisLocal() {
    // Stage 3 means that the machine is complete: its parts start running and the silhouettes are
    // no longer needed.
    if (_stage == 3) {
        for (RZSkeletonAnimation* skeleton : _partSkeletons) skeleton->playAnimation("aniRun", true);
        for (RZSprite* silhouette : _silhouettes) silhouette->setVisible(false);
    }
    if (!_curtainLayer) return;
    const char* curtainName = _stage == 1 ? "curtain_03d" : _stage == 2 ? "curtain_02r" : "curtain_01";
    Node* curtain = _popup1->getSubNodeIn(_curtainLayer, curtainName);
    // One below this stage's curtain, so that the curtain covers the pieces when it closes.
    const int z = curtain ? curtain->getLocalZOrder() - 1 : 0;
    for (TetrisSprite* piece : _pieces) {
        GameUtils::layerChange(piece, _curtainLayer, 0.f);
        piece->setLocalZOrder(z);
    }
}

RZSkeletonAnimation* P004::getTetrisSkeleton(int index) {
    if (index < 0 || index >= 7) return nullptr;
    const std::string base = std::string("game/skeleton/p004_ice/part/") + kParts[index].skeleton;
    return RZSkeletonAnimation::createWithFile(base + ".json", base + ".atlas", 1.f);
}

// Deals the seven machine parts, types 10 to 16. Types 14 and 16 go straight onto the board and
// into _fixedParts, with no touch handlers. The other five slide to trays and join _pieces, 10 to
// 12 from the left, 13 and 15 from the right.
void P004::addTetrisToScene() {
    const float w = _visibleSize.width, h = _visibleSize.height, ox = _visibleOrigin.x, oy = _visibleOrigin.y;
    const Vec2 left(-400.f, h / 2.f), right(w + 400.f, h / 2.f);
    // The empty entries belong to types 14 and 16, which have no tray. With a height of 720 the
    // left trays stand 180, 360 and 540 above the window's origin.
    const Vec2 trays[7] = {{ox + 100.f, oy + h / 4.f},
                           {ox + 100.f, oy + h / 2.f},
                           {ox + 100.f, oy + 3.f * h / 4.f},
                           {w + ox - 150.f, oy + h / 4.f},
                           {},
                           {w + ox - 150.f, oy + 3.f * h / 4.f},
                           {}};
    for (int i = 0; i < 7; ++i) {
        const int type = i + 10;
        TetrisSprite* part = TetrisSprite::create(type, true);
        if (!part) continue;
        const bool fixed = type == 14 || type == 16;
        part->setPosition(type <= 12 ? left : right);
        part->setSavedPosition(trays[i]);
        _popup1->addChild(part, kPieceZ);
        createShadow(part);
        if (RZSkeletonAnimation* skeleton = getTetrisSkeleton(i)) {
            skeleton->setAnchorPoint(Vec2(0.5f, 0.f));
            skeleton->setPosition(Vec2(part->getContentSize().width / 2.f, 0.f) + kParts[i].offset);
            skeleton->playAnimation("aniIdle", true);
            part->addChild(skeleton);
            _partSkeletons.push_back(skeleton);
        }
        if (fixed) {
            const int cell = type == 16 ? 4 : 7;
            part->setPosition(hintPosition() + getPutDownTetrisPos(type, cell));
            part->saveCurrentProperties();
            // The part fades in slightly enlarged, and the callback after the fade shrinks it to 1
            // along with the hit effect.
            part->setScale(1.1f);
            part->setArrayIndex({cell});
            // Booked like an ordinary drop, so no other part can take the cell and the layout
            // check finds this type there.
            setPutDownBool({cell}, true, part);
            _fixedParts.push_back(part);
            const Vec2 centre(part->getContentSize().width / 2.f, part->getContentSize().height / 2.f);
            Interaction::show(part, TQAniTypeShowFade, 0.f, 1.f, 0.3f, nullptr,
                              CallFunc::create([part, centre] {
                                  part->runAction(engine::ScaleTo::create(0.5f, 1.f));
                                  GameUtils::onPlayParticle(part, "p004_hit", centre, "hit", 10);
                              }));
            continue;
        }
        wirePiece(part);
        part->runAction(engine::EaseOut::create(engine::MoveTo::create(1.f, trays[i]), 1.f));
        _pieces.push_back(part);
    }
    Common::sound.play("P001:001");
}

void P004::tipMachineCorrectWay() {
    // Two below the pieces, which also puts the silhouettes under the shadows.
    const int z = _pieces.empty() ? kPieceZ - 2 : _pieces.front()->getLocalZOrder() - 2;
    for (int type = 10; type <= 16; ++type) {
        RZSprite* silhouette = RZSprite::create(TetrisSprite::getSpritePath(type), true);
        if (!silhouette) continue;
        GameUtils::changeSpriteToBlack(silhouette, 127);
        silhouette->setPosition(hintPosition() +
                                getPutDownTetrisPos(type, TetrisSprite::getTetrisCorrectPosIndex(type)));
        _popup1->addChild(silhouette, z);
        silhouette->setOpacity(0);
        silhouette->runAction(engine::FadeTo::create(1.f, 127));
        _silhouettes.push_back(silhouette);
    }
}

// ---- Hints

void P004::tipCorrectWay() {
    if (_wrongDrops != 2) return;
    _wrongDrops = 0;
    // Covers the four fruit pieces or the five movable machine parts, and fewer if fewer were
    // made.
    const size_t count = std::min(_pieces.size(), static_cast<size_t>(_stage <= 1 ? 4 : 5));
    for (size_t i = 0; i < count; ++i) {
        auto* shadow = dynamic_cast<Node*>(_pieces[i]->getUserObject());
        if (!shadow) continue;
        // A shadow may still be pulsing from earlier help, so that loop is stopped before a new
        // one starts.
        shadow->stopAllActions();
        shadow->setVisible(true);
        shadow->runAction(engine::RepeatForever::create(
            Sequence::create(engine::FadeTo::create(0.8f, 127), engine::FadeTo::create(0.8f, 76), nullptr)));
    }
}

// Ends the pulse and hides the shadows but leaves them attached to their pieces, for removeTetris
// to take away.
void P004::stopTipCorrectWay() {
    for (TetrisSprite* piece : _pieces) {
        auto* shadow = dynamic_cast<Node*>(piece->getUserObject());
        if (!shadow) continue;
        shadow->stopAllActions();
        shadow->setVisible(false);
    }
}

void P004::showHandTip() {
    if (!_tetrisFinger || !_popup1) return;
    _popup1->runAction(Sequence::create(
        DelayTime::create(0.5f), CallFunc::create([this] {
            std::vector<TetrisSprite*> waiting;
            // A piece is waiting if it is still in the popup and exactly on its tray; one on the
            // board, in the hand or sliding in is left out. If none is waiting, the finger is left
            // alone.
            for (TetrisSprite* piece : _pieces)
                if (piece->getParent() == _popup1 && piece->getPosition() == piece->getSavedPosition())
                    waiting.push_back(piece);
            if (waiting.empty()) return;
            TetrisSprite* piece =
                waiting[static_cast<size_t>(RZUtils::randomInt(static_cast<int>(waiting.size())))];
            const Vec2 start = piece->getPosition();
            const Vec2 to = hintPosition() +
                            Vec2(_hint->getContentSize().width / 2.f, _hint->getContentSize().height / 2.f);
            _tetrisFinger->stopAllActions();
            _tetrisFinger->setPosition(start);
            _tetrisFinger->setOpacity(0);
            // Each round goes from the tray to the board and returns to the start while the finger
            // is faded out, so the jump back isn't seen.
            _tetrisFinger->runAction(engine::RepeatForever::create(
                Sequence::create(DelayTime::create(2.f), engine::Show::create(), engine::FadeIn::create(0.1f),
                                 DelayTime::create(0.2f), engine::MoveTo::create(1.f, to),
                                 DelayTime::create(0.2f), engine::FadeOut::create(0.1f),
                                 engine::Place::create(start), engine::Hide::create(), nullptr)));
        }),
        nullptr));
}

void P004::hideHandTip() {
    if (!_tetrisFinger) return;
    // The loop is stopped before hiding, as its Show step would bring the finger back.
    _tetrisFinger->stopAllActions();
    _tetrisFinger->setVisible(false);
}
