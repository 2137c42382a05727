// The workbench's board matching: a stack of boards at the bottom, an endless row of five board
// pairs above it, and the drop of the centred pair onto the stack.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/bubble/TipArrowSprite.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "games/p002/BoardSprite.h"
#include "games/p002/P002.h"
#include "games/p002/SeesawRules.h"

namespace {
// Brings an index back into the five-pair ring. The callers write the left neighbour as a + 4, so
// for a = 1 it is wrap(5) = 0; a negative index works as well, wrap(-1) being (-1 + 5) % 5 = 4.
int wrap(int i) {
    return ((i % 5) + 5) % 5;
}

long drawLrand48() {
    return lrand48();
}

// An eased move of a pair along the row.
engine::FiniteTimeAction* slide(float t, const engine::Vec2& to) {
    return engine::EaseBackOut::create(engine::MoveTo::create(t, to));
}
}  // namespace

// The row is centred on the stack layer, which keeps the middle pair straight above the stack.
// Before initJson2Data has run the result is 0.
float P002::centreX() const {
    return _stackLayer ? _stackLayer->getPositionX() : 0.f;
}

// Builds the workbench but leaves its row and stack hidden and its drag layer disabled;
// moveInBoard reveals them, and the end of the first slide enables the touch.
void P002::initJson2Data() {
    _bench = RZLayerJson::create(kBenchLayout);
    if (!_bench) return;
    _bench->setIgnoreAnchorPointForPosition(false);
    _bench->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _bench->setPosition(winHalf());
    _benchDialog = TQModalDialogEx::create(_bench, true);
    const int z = _toolHand ? _toolHand->getLocalZOrder() - 1 : kZToolHand - 1;
    if (_benchDialog) addChild(_benchDialog, z);

    _puzzleLayer = _bench->getSubNode("puzzleLayer");
    engine::Node* base = _bench->getSubNode("board_00");
    _boardMark = _bench->getSubNode("board");

    _stackLayer = RZLayer::create();
    _stackLayer->setPosition(engine::Vec2(_visibleSize.width * 0.5f + _visibleOrigin.x, 0.f));
    // The saved y is 0; only then is the layer lowered to -300. moveInBoard rises from there and
    // adds its offset to the saved 0, so swapping these lines would leave the stack 300 too low.
    _stackLayer->saveCurrentProperties();
    _stackLayer->setPositionY(-300.f);
    _bench->addChild(_stackLayer, 999999);
    if (base) {
        GameUtils::layerChange(base, _stackLayer, 0.f);
        base->setPosition(engine::Vec2::ZERO);
    }
    if (_boardMark) {
        GameUtils::layerChange(_boardMark, _stackLayer, 0.f);
        _boardMark->setPosition(engine::Vec2::ZERO);
        _boardMark->setVisible(false);
    }

    RZLayer* rowLayer = _bench->getSubLayer("boardLyaer");
    if (rowLayer) {
        rowLayer->setPositionY(rowLayer->getPositionY() - 150.f);
        rowLayer->saveCurrentProperties();
        rowLayer->setEnabled(false, true);
        // The row layer is pushed past the right edge while the pairs are still inside it. They
        // are then moved to the bench and saved there, so their saved positions lie off screen;
        // that is where rowLeaves sends them.
        rowLayer->setPositionX(_visibleSize.width + _visibleOrigin.x + 100.f);
    }
    for (int n = 1; n <= 5; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "board_%02d", n);
        Pair& pair = _row[n - 1];
        pair.node = rowLayer ? _bench->getSubNodeIn(rowLayer, name) : nullptr;
        if (!pair.node) continue;
        pair.upperMark = _bench->getSubNodeIn(pair.node, "board_a");
        pair.candidateMark = _bench->getSubNodeIn(pair.node, "board_b");
        if (pair.upperMark) pair.upperMark->setVisible(false);
        if (pair.candidateMark) pair.candidateMark->setVisible(false);
        GameUtils::layerChange(pair.node, _bench, 0.f);
        // Saved after the change of parent, because the saved values have to be in the bench's
        // coordinates: the later moves of the pair run in that space.
        if (RZBase* base = RZBase::convertToRZBase(pair.node)) base->saveCurrentProperties();
    }

    _moveLayer = _bench->getSubLayer("moveLayer");
    if (_moveLayer) {
        _moveLayer->setEnabled(false, true);
        _moveLayer->noClickMoveEffect();
        _moveLayer->saveCurrentProperties();
        _moveLayer->setOnTouchAble(
            [this](engine::Node* n, RZTouchEvent* e) { return onMoveLayerTouchAble(n, e); });
        _moveLayer->setOnWillMoveTo(
            [this](engine::Node* n, RZTouchEvent* e) { return onMoveLayerWillMoveTo(n, e); });
        _moveLayer->setOnTouchEnded(
            [this](engine::Node* n, RZTouchEvent* e) { onMoveLayerTouchEnded(n, e); });
    }

    initNailsAndHammer();

    if (_puzzleLayer) _puzzleLayer->setVisible(false);
    _stackLayer->setVisible(false);
    for (Pair& pair : _row)
        if (pair.node) pair.node->setVisible(false);

    _finger = TipArrowSprite::create("game/general/finger.png", engine::Vec2(-9999.f, -9999.f), 0.f, 1.f);
    if (_finger) _bench->addChild(_finger, 9999999);
}

void P002::randomFirstBaseBoard() {
    if (!_stackLayer) return;
    BoardSprite* board = BoardSprite::create(RZUtils::randomInt(8) + 1);
    if (!board) return;
    if (_boardMark) {
        board->setAnchorPoint(_boardMark->getAnchorPoint());
        board->setPosition(_boardMark->getPosition());
    }
    _stackLayer->addChild(board);
    board->retain();
    _stack.push_back(board);
}

// Deals both boards of each pair; the top board's matching type goes into the candidate draw. Both
// lists are read at 0 to 4 and so need five entries. Old boards must be gone first, since the
// pointers are overwritten here without detaching anything.
void P002::randomFiveBoard() {
    BoardSprite* top = getTopBoard();
    if (!top) return;
    const std::vector<int> candidates = SeesawRules::candidates(top->getOkMatchType(), drawLrand48);
    const std::vector<int> uppers = SeesawRules::upperBoards(drawLrand48);
    for (int k = 0; k < 5; ++k) {
        Pair& pair = _row[k];
        if (!pair.node) continue;
        pair.candidate = BoardSprite::create(candidates[k]);
        if (pair.candidate) {
            pair.candidate->setFlippedY(true);
            pair.candidate->setAnchorPoint(engine::Vec2(0.5f, 1.f));
            if (pair.candidateMark) pair.candidate->setPosition(pair.candidateMark->getPosition());
            pair.node->addChild(pair.candidate);
        }
    }
    for (int k = 0; k < 5; ++k) {
        Pair& pair = _row[k];
        if (!pair.node) continue;
        // Two matches done means this is the third and last round, so every upper board is type 0
        // and the finished seat gets a plain top.
        const bool plain = _matchCount == 2;
        pair.upper = BoardSprite::create(plain ? 0 : uppers[k]);
        if (pair.upper) {
            if (plain) pair.upper->setFlippedY(true);
            pair.upper->setAnchorPoint(engine::Vec2(0.5f, 0.f));
            if (pair.upperMark) pair.upper->setPosition(pair.upperMark->getPosition());
            pair.node->addChild(pair.upper);
        }
    }
}

// Gives the rise that brings the top board's y to 320 on an even stack; on an odd one the board's
// height is counted in as well. A single board at y 0 with height 120 gives 320 - 0 - 120 = 200.
float P002::getBaseBoardOffset() const {
    BoardSprite* top = getTopBoard();
    if (!top) return 0.f;
    float offset = 320.f - top->getPositionY();
    if (_stack.size() % 2 == 1) offset -= top->getContentSize().height;
    return offset;
}

void P002::moveInBoard() {
    if (!_bench || !_stackLayer) return;
    for (const char* name : {"board_top_02", "board_top_01"})
        if (engine::Node* half = _bench->getSubNode(name)) half->setVisible(true);
    if (_puzzleLayer) _puzzleLayer->setVisible(true);
    _stackLayer->setVisible(true);
    for (Pair& pair : _row)
        if (pair.node) pair.node->setVisible(true);
    Common::sound.play("P002:007");
    _stackLayer->runAction(engine::EaseOut::create(
        engine::MoveTo::create(0.5f,
                               _stackLayer->getSavedPosition() + engine::Vec2(0.f, getBaseBoardOffset())),
        1.f));
    _rowIndex = 1;
    boardMovetInScreen(1, true, 1.f);
}

// Slides pair a to the centre at full size and the others to 500 and 1000 on either side. For a =
// 1, pair 0 goes to -500, 2 to 500, 4 to -1000 and 3 to 1000. a must already lie in 0 to 4, as it
// is used without wrap.
void P002::boardMovetInScreen(int a, bool instantSides, float t) {
    if (!_row[a].node) return;
    _rowMoving = true;
    if (instantSides) {
        for (int i = 0; i < 5; ++i) {
            if (!_row[i].node) continue;
            if (i != a) _row[i].node->setScale(0.8f);
            _row[i].node->stopAllActions();
        }
    }
    const float c = centreX();
    const float y = _row[a].node->getPositionY();
    _row[a].node->runAction(
        engine::Spawn::create(slide(t, engine::Vec2(c, y)), engine::ScaleTo::create(t, 1.f)));
    const struct {
        int index;
        float dx;
        bool far;
    } sides[] = {
        {a + 4, -500.f, false}, {a + 1, 500.f, false}, {a + 3, -1000.f, true}, {a + 2, 1000.f, true}};
    for (const auto& side : sides) {
        engine::Node* node = _row[wrap(side.index)].node;
        if (!node) continue;
        const engine::Vec2 to(c + side.dx, y);
        // At the start the pairs wait beyond the right edge, so sliding the far left one would
        // carry it across the whole bench; the outermost two jump instead.
        if (side.far && instantSides)
            node->setPosition(to);
        else
            node->runAction(slide(t, to));
    }
    _row[a].node->runAction(engine::Sequence::create(engine::DelayTime::create(t),
                                                     engine::CallFunc::create([this, a] { rowSettled(a); })));
}

// Opens the row to touch once it is in place. The side pairs get their height and the 0.8 scale
// back, and clearing _rowMoving lets a downward swipe count.
void P002::rowSettled(int a) {
    for (int i = 0; i < 5; ++i) {
        if (i == a || !_row[i].node) continue;
        stopBoardTip(_row[i].node);
        _row[i].node->setScale(0.8f);
    }
    if (_moveLayer) {
        _moveLayer->setHorizontalMove(true);
        _moveLayer->setVerticalMove(true);
        _moveLayer->setEnabled(true, true);
    }
    playBoardTip(_row[a].node);
    playHandTipUpAndDown();
    _rowMoving = false;
}

// Straightens the row after a swipe. All five pairs slide from wherever the drag left them, so
// unlike boardMovetInScreen none jumps.
void P002::boardMovetInScreen2(int a, float t) {
    for (Pair& pair : _row)
        if (pair.node) pair.node->stopAllActions();
    if (!_row[a].node) return;
    _rowMoving = true;
    for (int i = 0; i < 5; ++i)
        if (i != a && _row[i].node) _row[i].node->setScale(0.8f);
    const float c = centreX();
    const float y = _row[a].node->getPositionY();
    _row[a].node->runAction(
        engine::Spawn::create(slide(t, engine::Vec2(c, y)), engine::ScaleTo::create(t, 1.f)));
    const int sides[4] = {a + 4, a + 1, a + 3, a + 2};
    const float dx[4] = {-500.f, 500.f, -1000.f, 1000.f};
    for (int k = 0; k < 4; ++k)
        if (engine::Node* node = _row[wrap(sides[k])].node)
            node->runAction(slide(t, engine::Vec2(c + dx[k], y)));
    engine::Node* timer = _row[wrap(a + 2)].node;
    if (!timer) timer = _row[a].node;
    timer->runAction(
        engine::Sequence::create(engine::DelayTime::create(t), engine::CallFunc::create([this, a] {
                                     if (_moveLayer) {
                                         _moveLayer->setHorizontalMove(true);
                                         _moveLayer->setVerticalMove(true);
                                         _moveLayer->setEnabled(true, true);
                                     }
                                     playBoardTip(_row[a].node);
                                     playHandTipUpAndDown();
                                     _rowMoving = false;
                                 })));
}

// Same arrangement as boardMovetInScreen2, set at once. It doesn't restart the bobbing or enable
// the drag layer; onDropArrived does both itself after calling it.
void P002::boardMovetInScreen4(int a) {
    if (!_row[a].node) return;
    for (int i = 0; i < 5; ++i) {
        if (!_row[i].node) continue;
        if (i != a) _row[i].node->setScale(0.8f);
        _row[i].node->stopAllActions();
    }
    const float c = centreX();
    const float y = _row[a].node->getPositionY();
    _row[a].node->setPosition(engine::Vec2(c, y));
    _row[a].node->setScale(1.f);
    const int sides[4] = {a + 4, a + 1, a + 3, a + 2};
    const float dx[4] = {-500.f, 500.f, -1000.f, 1000.f};
    for (int k = 0; k < 4; ++k)
        if (engine::Node* node = _row[wrap(sides[k])].node) node->setPosition(engine::Vec2(c + dx[k], y));
    _rowMoving = false;
}

// Shifts the whole row by s and hands the centre to a neighbour as soon as the current pair passes
// the middle, not when the neighbour reaches it. The pair at the far end is then carried round to
// the other side, so the row has no end.
void P002::moveCurScreenBoard(float s) {
    const int a = _rowIndex;
    for (int k : {a, a + 4, a + 3, a + 1, a + 2})
        if (engine::Node* node = _row[wrap(k)].node) node->setPositionX(node->getPositionX() + s);
    engine::Node* current = _row[a].node;
    if (!current) return;
    const float c = centreX();
    auto scaleTo = [this](int i, float scale) {
        if (engine::Node* node = _row[wrap(i)].node) node->runAction(engine::ScaleTo::create(0.1f, scale));
    };
    if (s > 0.f && current->getPositionX() > c) {
        scaleTo(a, 0.8f);
        scaleTo(a + 4, 1.f);
        engine::Node* far = _row[wrap(a + 2)].node;
        engine::Node* left = _row[wrap(a + 3)].node;
        // With a = 1 and that pair now at c + 10, pairs 0 and 4 are at c - 490 and c - 990, and
        // pair 3 goes from c + 1010 to c - 1490. Around the new centre, pair 0, there are again
        // two pairs on each side, 500 apart.
        if (far && left) far->setPositionX(left->getPositionX() - 500.f);
        _rowIndex = wrap(a + 4);
    } else if (s <= 0.f && current->getPositionX() < c) {
        scaleTo(a, 0.8f);
        scaleTo(a + 1, 1.f);
        engine::Node* far = _row[wrap(a + 3)].node;
        engine::Node* right = _row[wrap(a + 2)].node;
        if (far && right) far->setPositionX(right->getPositionX() + 500.f);
        _rowIndex = wrap(a + 1);
    }
}

// The bob swings 5 above and below the saved height, not the current one, so repeated starts and
// stops can't make a pair drift. Earlier actions are stopped first, or several loops would pull at
// the same node.
void P002::playBoardTip(engine::Node* node) {
    if (!node || !_row[_rowIndex].node) return;
    node->stopAllActions();
    const float x = node->getPositionX();
    const float y = RZBase::convertToRZBase(_row[_rowIndex].node)->getSavedPosition().y;
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveTo::create(2.f, engine::Vec2(x, y - 5.f)),
                                 engine::MoveTo::create(2.f, engine::Vec2(x, y + 5.f)))));
}

void P002::stopBoardTip(engine::Node* node) {
    if (!node || !_row[_rowIndex].node) return;
    node->stopAllActions();
    node->setPositionY(RZBase::convertToRZBase(_row[_rowIndex].node)->getSavedPosition().y);
}

void P002::setHandTipUpAndDown() {
    if (!_finger) return;
    _finger->updateRotation(-90.f);
    _finger->correctArrowRotation(90.f);
    _finger->resetMoveDistance(200.f);
    _finger->updatePosition(
        engine::Vec2(_visibleSize.width * 0.5f + _visibleOrigin.x, _visibleSize.height - 100.f));
}

void P002::playHandTipUpAndDown() {
    if (!_finger) return;
    setHandTipUpAndDown();
    _finger->playTipAni(2, true, 5.f, 3.f, 1.f);
}

// Compares the drag layer's start and end, so a swipe out and back also passes; the caller
// therefore looks at _horizontalMode as well.
bool P002::isClickScreen() const {
    return _dragStart.distance(_dragEnd) <= 10.f;
}

bool P002::onMoveLayerTouchAble(engine::Node*, RZTouchEvent*) {
    if (_finger) _finger->stopTipAni();
    const float y =
        _row[_rowIndex].node ? RZBase::convertToRZBase(_row[_rowIndex].node)->getSavedPosition().y : 0.f;
    for (Pair& pair : _row) {
        if (!pair.node) continue;
        pair.node->stopAllActions();
        pair.node->setPositionY(y);
        pair.node->setRotation(0.f);
    }
    // Stopping the pairs' actions also stops a settle that was under way; the row is at rest
    // under the finger now, so a swipe of this touch may drop.
    _rowMoving = false;
    _dragStart = _dragPrevious = _moveLayer->getPosition();
    _horizontalMode = _downMode = _dropUnderWay = false;
    return true;
}

// The first direction to exceed 20 fixes the mode for the rest of the touch. At dx 25 the row
// follows sideways; at dx 8 and dy 30 the centred pair drops at once, without waiting for the
// finger to lift, and _dropUnderWay stops a second drop.
bool P002::onMoveLayerWillMoveTo(engine::Node*, RZTouchEvent*) {
    const engine::Vec2 p = _moveLayer->getPosition();
    const float dx = std::fabs(_dragStart.x - p.x);
    if (dx > 20.f && !_downMode) {
        if (!Common::sound.isPlaying("P002:007")) Common::sound.play("P002:007");
        _horizontalMode = true;
        _moveLayer->setHorizontalMove(true);
        _moveLayer->setVerticalMove(false);
        // The row runs ahead of the finger by a fifth: a step of 10 moves it 12.
        moveCurScreenBoard((p.x - _dragPrevious.x) * 1.2f);
    }
    if (dx <= 20.f && std::fabs(_dragStart.y - p.y) > 20.f && !_horizontalMode && !_rowMoving &&
        !_dropUnderWay) {
        _downMode = true;
        _moveLayer->setHorizontalMove(false);
        _moveLayer->setVerticalMove(true);
        _dropUnderWay = true;
        Common::sound.play("P001:001");
        boardMovetInScreen3(_rowIndex);
    }
    // Updated below the threshold too, so the row starts with a single small step instead of
    // jumping by the 20 already travelled.
    _dragPrevious = p;
    return true;
}

void P002::onMoveLayerTouchEnded(engine::Node*, RZTouchEvent*) {
    // Read before the layer is put back; afterwards it would equal the start, and each touch would
    // count as a tap.
    _dragEnd = _moveLayer->getPosition();
    _moveLayer->restoreSavedPosition(0.f);
    if (_dropUnderWay) return;
    if (isClickScreen()) {
        if (_horizontalMode) {
            boardMovetInScreen2(_rowIndex, 0.5f);
        } else if (_rowMoving) {
            boardMovetInScreen2(_rowIndex, 0.1f);
        } else {
            Common::sound.play("P001:001");
            boardMovetInScreen3(_rowIndex);
        }
        return;
    }
    engine::Node* current = _row[_rowIndex].node;
    if (!current) return;
    const engine::Vec2 place(centreX(), RZBase::convertToRZBase(current)->getSavedPosition().y);
    if (current->getPosition().distance(place) < 10.f)
        boardMovetInScreen4(_rowIndex);
    else
        boardMovetInScreen2(_rowIndex, 0.6f);
}

// Lowers pair a onto the stack. Touch stays off from here until a wrong pair is back in place or
// the next row has settled.
void P002::boardMovetInScreen3(int a) {
    if (_moveLayer) _moveLayer->setEnabled(false, true);
    for (Pair& pair : _row)
        if (pair.node) pair.node->stopAllActions();
    BoardSprite* top = getTopBoard();
    engine::Node* n = _row[a].node;
    BoardSprite* k = _row[a].candidate;
    if (!top || !n || !k) return;
    // The top board's place taken into the pair's own space, so the drop lands the same whatever
    // the window's shape.
    const engine::Vec2 w = n->getParent()->convertToNodeSpace(top->getPositionWorld());
    // With the pair at 600, the top board at 100 and heights of 100 and 120, d = 500 - 220 + 102 =
    // 382, so the pair stops at 218.
    float d = (n->getPositionY() - w.y) - (top->getContentSize().height + k->getContentSize().height) + 102.f;
    if (k->getType() != top->getOkMatchType()) {
        const int o = SeesawRules::matchMoveOffset(k->getType(), top->getType());
        // A wrong candidate has the 102 taken back and stops higher. With an offset of 40 the 382
        // above becomes 325 and the pair stops at 275; a negative offset counts as 0.
        d = d - 102.f + 5.f + (o >= 0 ? static_cast<float>(o) : 0.f);
    }
    Interaction::moveWithEndFunc(n, 1, engine::Vec2(centreX(), n->getPositionY() - d),
                                 engine::CallFunc::create([this, a, d] { onDropArrived(a, d); }));
}

void P002::rowLeaves(int a) {
    // Pairs from left to right, each sent to the saved place of slot i, so they keep their order
    // on the way out. For a = 1 the order is 4, 0, 1, 2, 3: the centred pair 1 goes to slot 2.
    const int order[5] = {a + 3, a + 4, a, a + 1, a + 2};
    for (int i = 0; i < 5; ++i) {
        engine::Node* node = _row[wrap(order[i])].node;
        if (!node || !_row[i].node) continue;
        node->runAction(engine::EaseOut::create(
            engine::MoveTo::create(1.f, RZBase::convertToRZBase(_row[i].node)->getSavedPosition()), 0.5f));
    }
}

// A wrong candidate leaves stack and count untouched: the pair shakes, rises and may be tried
// again. A match hands its boards to the stack and then either starts the next round or, at the
// third, clears the bench for nailing.
void P002::onDropArrived(int a, float d) {
    BoardSprite* top = getTopBoard();
    Pair& pair = _row[a];
    engine::Node* n = pair.node;
    if (!top || !n || !pair.candidate) return;
    if (pair.candidate->getType() != top->getOkMatchType()) {
        Common::sound.play("P004:001");
        Interaction::tip(
            n, 4, 0.f, 2, false, 5.f, 1.f, nullptr, engine::CallFunc::create([this, a, n] {
                n->setRotation(0.f);
                Interaction::moveWithEndFunc(
                    n, 1, engine::Vec2(n->getPositionX(), RZBase::convertToRZBase(n)->getSavedPosition().y),
                    engine::CallFunc::create([this, a, n] {
                        // Stops actions on the whole row, so it has to come before playBoardTip
                        // starts the bob.
                        boardMovetInScreen4(a);
                        if (_moveLayer) {
                            _moveLayer->setHorizontalMove(true);
                            _moveLayer->setVerticalMove(true);
                            _moveLayer->setEnabled(true, true);
                        }
                        playHandTipUpAndDown();
                        playBoardTip(n);
                    }));
            }));
        return;
    }
    ++_matchCount;
    Common::sound.play("P002:001");
    const float topHeight = top->getContentSize().height;
    GameUtils::playParticle(top, "particles/correct04.plist", engine::Vec2(0.f, topHeight), true);
    // Candidate first, upper second, so the upper board ends up as the new top that the next
    // candidates must match.
    for (BoardSprite* board : {pair.candidate, pair.upper}) {
        if (!board) continue;
        GameUtils::layerChange(board, _stackLayer, 0.f);
        board->retain();
        _stack.push_back(board);
    }
    // Cleared so that startNextStage doesn't remove boards that now belong to the stack.
    pair.candidate = nullptr;
    pair.upper = nullptr;
    Interaction::moveWithEndFunc(
        n, 1, n->getPosition() + engine::Vec2(0.f, d), engine::CallFunc::create([this, a, topHeight] {
            if (_matchCount == 3) {
                if (_moveLayer) _moveLayer->setEnabled(false, true);
                Common::sound.play("Vimsy:tone");
                // The stack waits one second and drops away before the row leaves; the 1.5 seconds
                // after that outlast the one-second moves of rowLeaves, so the pairs are hidden
                // only when they have arrived.
                _stackLayer->runAction(engine::Sequence::create(
                    engine::DelayTime::create(1.f),
                    engine::EaseBackIn::create(engine::MoveBy::create(0.5f, engine::Vec2(0.f, -800.f))),
                    engine::CallFunc::create([this, a] {
                        Common::sound.play("P002:007");
                        rowLeaves(a);
                    }),
                    engine::DelayTime::create(1.5f), engine::CallFunc::create([this] {
                        // The row is back at its start beyond the right edge, where the edge of
                        // its wider boards would still show during the nailing.
                        for (Pair& gone : _row)
                            if (gone.node) gone.node->setVisible(false);
                        board02In();
                    })));
                return;
            }
            Common::sound.play("P002:007");
            rowLeaves(a);
            // Makes room for the two boards just added: with a height of 120 the stack sinks by 2
            // * 120 - 100 = 140.
            Interaction::move(_stackLayer, 1,
                              _stackLayer->getPosition() - engine::Vec2(0.f, 2.f * topHeight - 100.f), 0.f,
                              0.f, engine::Vec2::ZERO, 1.f, nullptr, engine::CallFunc::create([this] {
                                  _bench->runActionDelay(0.5f, [this] { startNextStage(); });
                              }));
        }));
}

void P002::startNextStage() {
    for (Pair& pair : _row) {
        if (!pair.node) continue;
        // rowLeaves may have left a pair on another pair's slot; each one goes back to its own
        // here.
        pair.node->setPosition(RZBase::convertToRZBase(pair.node)->getSavedPosition());
        // The matched pair has a null candidate and is skipped; the others lose the boards of the
        // last round before new ones are dealt.
        if (pair.candidate) {
            pair.candidate->removeFromParent();
            pair.candidate = nullptr;
            if (pair.upper) pair.upper->removeFromParent();
            pair.upper = nullptr;
        }
    }
    randomFiveBoard();
    _rowIndex = 1;
    _bench->runActionDelay(1.2f, [this] {
        Common::sound.play("P002:007");
        boardMovetInScreen(1, true, 1.f);
    });
}
