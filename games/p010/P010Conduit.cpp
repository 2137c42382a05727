/*
 * Builds the pipe puzzle and runs it up to the high five. A backtracking generator first draws a
 * route from inlet to outlet, so a solution exists; its pieces are then turned out of place and
 * the other usable cells filled at random. Each tap turns one piece, after which a breadth-first
 * search from the inlet finds the cells the water can reach. When the outlet is among them the
 * valve is unlocked, and turning it fully starts the water and, after a delay, the completion
 * check. The generator and the search share the grid, but the generator works on _route and the
 * search on _queue, _visited and _reached.
 */
#include <cmath>
#include <cstdio>

#include "core/bubble/TipArrowSprite.h"
#include "core/common/UIScale.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p010/ConduitPath.h"
#include "games/p010/P010.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const char* const kConduitLayout = "game/json/p010_kitchen_conduit.json";
// The route must reach the end within this many passes and stay shorter than this many cells.
constexpr int kRouteTries = 150;
// Both limits are tested at the start of a pass. A route of 14 cells may still grow while one of
// 15 fails, and with 150 tries the 150th pass fails, so 149 can do work.
constexpr size_t kRouteLimit = 15;
// Full turn of the valve in degrees. The finger's movement is divided by three, so opening it
// takes 200 * 3 = 600 degrees of circling.
constexpr float kValveDone = 200.f;

// Row and column are written as one digit each: row 2, column 5 gives conduit_25. This stays
// unambiguous as long as both grid sizes are at most ten.
std::string cellName(int row, int column) {
    char name[32];
    std::snprintf(name, sizeof name, "conduit_%d%d", row, column);
    return name;
}
}  // namespace

void P010::initConduit() {
    _conduitLayout = RZLayerJson::create(kConduitLayout);
    if (!_conduitLayout) return;
    _conduitLayout->setIgnoreAnchorPointForPosition(false);
    _conduitLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _conduitLayout->setPosition(halfWindow());
    _conduitLayout->setScale(TO_SCALE_HEIGHT);
    _conduitHost = TQModalDialogEx::create(_conduitLayout, true);
    if (_conduitHost) {
        addChild(_conduitHost, 800);
        _conduitHost->setKeyEscapeClose(false);
    }

    _valve = _conduitLayout->getSubSprite("valve");
    if (_valve) {
        _valve->setClickAble(true);
        _valve->noClickMoveEffect();
        _valve->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onValveTouchAble(n, e); });
        _valve->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onValveWillMoveTo(n, e); });
        _valve->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onValveTouchEnded(n, e); });
        // Locked: onValveTouchAble refuses touches until afterConduitTurn sets the tag to 1.
        _valve->setTag(0);
    }
    if (RZSprite* placeholder = _conduitLayout->getSubSprite("arrowTip")) {
        _valveArrow = TipArrowSprite::create(placeholder);
        if (_valveArrow && _valve && _valve->getParent()) _valve->getParent()->addChild(_valveArrow, 50);
    }

    // The order is fixed: the first call makes the grid, the second draws a route on it, and the
    // third needs that route to dress and scramble the pieces.
    randomConduitMapBefore();
    randomConduitMap();
    randomConduitMapAfter();
}

void P010::releaseGrid() {
    for (auto& row : _grid)
        for (ConduitPath* cell : row) cell->release();
    _grid.clear();
    // These pointers and the lists below hold no references of their own, so they must be cleared
    // together with the grid.
    _startCell = _endCell = nullptr;
    _route.clear();
    _queue.clear();
    _visited.clear();
    _reached.clear();
}

ConduitPath* P010::cellAt(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(_grid.size())) return nullptr;
    const auto& cells = _grid[static_cast<size_t>(row)];
    if (column < 0 || column >= static_cast<int>(cells.size())) return nullptr;
    return cells[static_cast<size_t>(column)];
}

void P010::randomConduitMapBefore() {
    // Lets this be called again and again: the generator does so after each failed route.
    releaseGrid();
    _grid.assign(kRows, {});
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            ConduitPath* cell =
                ConduitPath::createWithPosition(Vec2(static_cast<float>(r), static_cast<float>(c)));
            // Matched by the release in releaseGrid; without it the cell would not be sure to
            // outlive this function.
            cell->retain();
            int type = ConduitPath::kWall;
            // One inlet, one outlet and a block of 3 by 5 usable cells; the rest of the 5 by 7
            // grid stays wall.
            if (r == 0 && c == 1)
                type = ConduitPath::kStart;
            else if (r == 3 && c == 6)
                type = ConduitPath::kEnd;
            else if (r >= 1 && r <= 3 && c >= 1 && c <= 5)
                type = ConduitPath::kUsable;
            cell->setNodeType(type);
            _grid[static_cast<size_t>(r)].push_back(cell);
        }
    _startCell = cellAt(0, 1);
    _endCell = cellAt(3, 6);
}

// Follows the direction numbers 0 left, 1 up, 2 right, 3 down. From row 2, column 3, direction 3
// leads to row 3, column 3; going up from the inlet in row 0 gives null.
ConduitPath* P010::neighbour(ConduitPath* cell, int direction) const {
    static const int kRowStep[4] = {0, -1, 0, 1};
    static const int kColumnStep[4] = {-1, 0, 1, 0};
    if (!cell || direction < 0 || direction > 3) return nullptr;
    return cellAt(cell->row() + kRowStep[direction], cell->column() + kColumnStep[direction]);
}

// A generation that fails starts again on a fresh grid, in this loop rather than by calling itself,
// so an unlucky run can never deepen the stack.
void P010::randomConduitMap() {
    for (;;) {
        _route.clear();
        _route.push_back(_startCell);
        // Each generation gets the full number of passes again.
        int tries = kRouteTries;
        bool complete = false;
        bool restart = false;
        while (!complete && !restart) restart = !randomConduitMapPass(tries, complete);
        if (complete) {
            // Crosses and T pieces must stay fewer than half the route (start in, end out).
            int branches = 0;
            for (ConduitPath* cell : _route)
                if (cell->getConduitType() == ConduitPath::kCross ||
                    cell->getConduitType() == ConduitPath::kTee)
                    ++branches;
            // Uses integer division: with 9 cells on the route the limit is 4, so 3 branching
            // pieces are accepted and 4 force a new generation.
            if (branches < static_cast<int>(_route.size()) / 2) return;
        }
        ++_routeRestarts;
        // The new grid also replaces _startCell, which is why the route is seeded again at the top
        // of the loop.
        randomConduitMapBefore();
    }
}

// Does one step of a depth-first search with the newest cell at the front of _route. A pass
// extends the route, drops a failed attempt or backs up by one cell. It returns false when a limit
// is hit or the inlet itself has run out of choices.
bool P010::randomConduitMapPass(int& tries, bool& complete) {
    if (--tries <= 0 || _route.size() >= kRouteLimit || _route.empty()) return false;
    ConduitPath* current = _route.front();
    int direction = -1, type = -1, rotation = -1;
    current->getRandomInfo(direction, type, rotation);
    // Three times -1 means this cell has nothing left to try. It is restored and removed, and the
    // cell before it, now at the front, carries on with its remaining choices in the next pass.
    if (direction == -1 && type == -1 && rotation == -1) {
        current->restoreAllInfo();
        _route.erase(_route.begin());
        return !_route.empty();
    }
    ConduitPath* next = randomCreateNextConduit(current, direction, type, rotation);
    if (!next) {
        // The neighbour is outside the grid, a wall or already on the route. No choice of piece
        // can change that, so the whole direction is dropped.
        current->giveupThisDirection();
        return true;
    }
    // The piece must open towards the cell the water comes from. If it does not, the route stays
    // as it is and the next pass asks the same cell for another choice.
    if (next->isConnectedDirection(direction)) {
        // The outlet ends the search and is not added, so the route holds the inlet and the cells
        // between.
        if (next == _endCell)
            complete = true;
        else
            _route.insert(_route.begin(), next);
    }
    return true;
}

ConduitPath* P010::randomCreateNextConduit(ConduitPath* cell, int direction, int type, int rotation) {
    ConduitPath* next = neighbour(cell, direction);
    if (!next || next->getNodeType() == ConduitPath::kWall) return nullptr;
    // A cell may be on the route only once; writing a new piece into it would break the part
    // already laid.
    for (ConduitPath* onRoute : _route)
        if (onRoute == next) return nullptr;
    next->setConduitType(type);
    next->setConduitRotation(rotation);
    return next;
}

void P010::randomConduitMapAfter() {
    if (!_conduitLayout) return;
    Node* lineArea = _conduitLayout->getSubNode("layer_lineArea");
    Node* waterArea = _conduitLayout->getSubNode("layer_waterArea");
    Node* conduitArea = _conduitLayout->getSubNode("layer_conduitArea");
    auto inArea = [this](Node* area, const std::string& name) -> Node* {
        return area ? _conduitLayout->getSubNodeIn(area, name) : nullptr;
    };
    for (ConduitPath* cell : _route) {
        // The inlet cell is on the route too, but only the usable cells have a piece in the layout.
        if (cell->getNodeType() != ConduitPath::kUsable) continue;
        auto* conduit = dynamic_cast<RZSprite*>(inArea(conduitArea, cellName(cell->row(), cell->column())));
        if (!conduit) continue;
        cell->setConduit(conduit);
        // Each solved piece is moved on by one quarter turn, for example from 3 to (3 + 1) % 4 =
        // 0. Three taps bring it back, so the route can still be completed.
        cell->setConduitRotation((cell->getConduitRotation() + 1) % 4);
        conduit->setRotation(static_cast<float>(cell->getConduitRotation() * 90));
    }
    _route.clear();

    for (auto& row : _grid)
        for (ConduitPath* cell : row) {
            // In play mode a cell turns its sprites with its rotation, so the mode has to be set
            // before the rotations below.
            cell->setMode(1);
            cell->restoreAllInfo();
            if (cell->getNodeType() != ConduitPath::kUsable) continue;
            const std::string name = cellName(cell->row(), cell->column());
            // A cell that got no sprite in the loop above gets a random piece, so the usable cells
            // off the route are filled as well and do not give the route away.
            if (!cell->getConduit()) {
                cell->setConduit(dynamic_cast<RZSprite*>(inArea(conduitArea, name)));
                cell->setConduitType(RZUtils::randomInt(2));
                cell->setConduitRotation(RZUtils::randomInt(4));
            }
            if (!cell->getLine()) {
                if (auto* line = dynamic_cast<RZSprite*>(inArea(lineArea, name))) {
                    line->setVisible(false);
                    cell->setLine(line);
                }
            }
            if (!cell->getWater() && waterArea) {
                char file[64];
                // File numbers start at 1 while types start at 0, so a corner, type 1, loads
                // water02. The line and conduit pictures are numbered the same way.
                std::snprintf(file, sizeof file, "game/skeleton/p010_kitchen/water%02d",
                              cell->getConduitType() + 1);
                if (RZSkeletonAnimation* water = RZSkeletonAnimation::createWithFile(file, 1.f)) {
                    water->setVisible(false);
                    if (Node* place = inArea(waterArea, name)) water->setPosition(place->getPosition());
                    waterArea->addChild(water);
                    cell->setWater(water);
                }
            }
            // Sets the value it already has on purpose: the line and the water may only just have
            // been attached and must be turned to match the piece.
            cell->setConduitRotation(cell->getConduitRotation());
            char file[64];
            if (RZSprite* conduit = cell->getConduit()) {
                std::snprintf(file, sizeof file, "game/p010_kitchen/conduit_%02d.png",
                              cell->getConduitType() + 1);
                conduit->loadSpriteTexture(file, false, true);
                conduit->noClickMoveEffect();
                conduit->setOnClick([this](Node* n, RZTouchEvent* e) { onConduitClick(n, e); });
                // Lets onConduitClick find the cell from the tapped sprite. The pointer is
                // borrowed and holds only while this grid exists.
                conduit->setUserData(cell);
            }
            if (RZSprite* line = cell->getLine()) {
                std::snprintf(file, sizeof file, "game/p010_kitchen/line_%02d.png",
                              cell->getConduitType() + 1);
                line->loadSpriteTexture(file, false, true);
            }
        }

    checkConnectedPath();
    // The scrambled pieces may happen to connect, which would leave nothing to solve. Rotations
    // are drawn anew until they do not; the types stay, so the drawn route remains possible.
    while (_pipesDone) {
        for (auto& row : _grid)
            for (ConduitPath* cell : row)
                if (cell->getNodeType() == ConduitPath::kUsable)
                    cell->setConduitRotation(RZUtils::randomInt(4));
        checkConnectedPath();
    }
}

ConduitPath* P010::checkCreateNextConduit(ConduitPath* cell, int direction) {
    ConduitPath* next = neighbour(cell, direction);
    if (!next || next->getNodeType() == ConduitPath::kWall) return nullptr;
    // Leaving out queued and visited cells means a cell enters the queue at most once, so the
    // search ends even when the pipes form a loop.
    for (ConduitPath* queued : _queue)
        if (queued == next) return nullptr;
    for (ConduitPath* seen : _visited)
        if (seen == next) return nullptr;
    return next;
}

void P010::checkConnectedPath() {
    _pipesDone = false;
    _queue.clear();
    _visited.clear();
    _reached.clear();
    for (auto& row : _grid)
        for (ConduitPath* cell : row) cell->restoreAllInfo();
    if (!_startCell) return;
    _queue.push_back(_startCell);
    while (!_queue.empty()) {
        // Taking from the front and adding at the back makes the search breadth-first: cells are
        // found in order of their distance from the inlet.
        ConduitPath* cell = _queue.front();
        _queue.erase(_queue.begin());
        _visited.push_back(cell);
        // The search goes on after the outlet is found, so that _reached also holds the side
        // branches the water will run into.
        if (cell == _endCell) _pipesDone = true;
        for (int d : cell->getNextDirList()) {
            ConduitPath* next = checkCreateNextConduit(cell, d);
            // Two pieces connect only if both are open at their shared edge: this cell towards d,
            // and the neighbour back towards this cell.
            if (!next || !next->isConnectedDirection(d)) continue;
            // These links lead from a cell back to the inlet, and the level is the number of steps
            // from it. Both are used once the pipes connect: the links to show the direct path,
            // the level to time the water.
            next->setFahter(cell);
            next->setLevel(cell->getLevel() + 1);
            _queue.push_back(next);
            _reached.push_back(next);
        }
    }
}

void P010::onConduitClick(Node* node, RZTouchEvent*) {
    if (_pipesDone || !RZUtils::canClick("conduit", 500)) return;
    auto* cell = static_cast<ConduitPath*>(node->getUserData());
    if (!cell) return;
    // The turn may break the connection, so the old hints are stopped before the piece starts to
    // move.
    for (ConduitPath* reached : _reached) {
        if (reached->getLine()) Interaction::stopTip(reached->getLine());
        reached->restoreAllInfo();
    }
    Common::sound.play("P010:004");
    // Counts quarter turns in a ring: 1 becomes 2, shown as 180 degrees, and 3 goes back to 0.
    const int rotation = cell->getConduitRotation() == 3 ? 0 : cell->getConduitRotation() + 1;
    node->runAction(Sequence::create(engine::RotateTo::create(0.3f, static_cast<float>(rotation * 90)),
                                     CallFunc::create([this, cell, rotation] {
                                         // The cell takes the new rotation when the animation has
                                         // finished, and the search must follow it, or it would
                                         // still see the old openings.
                                         cell->setConduitRotation(rotation);
                                         afterConduitTurn(cell);
                                     }),
                                     nullptr));
}

void P010::afterConduitTurn(ConduitPath*) {
    if (_pipesDone) return;
    checkConnectedPath();
    if (!_pipesDone) {
        // Not connected yet: the lines show how far the water would get, side branches included.
        for (ConduitPath* reached : _reached)
            if (reached != _endCell && reached->getLine())
                Interaction::tip(reached->getLine(), 1, 0.f, 1, false, 5.f, 1.f, nullptr, nullptr);
        return;
    }
    playSmallStepParticle1(_conduitLayout, Vec2::ZERO, true);
    _pipesDone = true;
    if (_valve) {
        // Unlocking takes both steps, since the valve was disabled on entering the close-up and
        // its touch handler also checks the tag.
        _valve->setEnabled(true, true);
        _valve->setTag(1);
    }
    if (_valveArrow) _valveArrow->playTipAni(3, true, 0.f, 3.f, 1.f);
    // Follows the links back from the cell before the outlet, so the direct path is shown and
    // dead-end branches are not.
    for (ConduitPath* cell = _endCell ? _endCell->getFahter() : nullptr; cell; cell = cell->getFahter())
        if (cell->getLine()) Interaction::tip(cell->getLine(), 1, 0.f, 1, true, 1.5f, 1.f, nullptr, nullptr);
}

float P010::getDegreeDiffWithLastTouch(float current, float last) {
    if (current == last) return 0.f;
    const bool bothNearRight = current > -90.f && current < 90.f && last > -90.f && last < 90.f;
    // Crossing from 180 to -180: last 170 and current -170 give -340 + 360 = 20 degrees. The next
    // line handles the way back, giving -20. When both angles lie between -90 and 90 the sign
    // changes at 0, where plain subtraction is right: from 10 to -10 is -20.
    if (last > 0.f && current < 0.f && !bothNearRight) return current - last + 360.f;
    if (last < 0.f && current > 0.f && !bothNearRight) return current - last - 360.f;
    return current - last;
}

bool P010::onValveTouchAble(Node*, RZTouchEvent*) {
    if (!_valve || _valve->getTag() != 1) return false;
    if (_valveArrow) _valveArrow->stopTipAni();
    // A new touch can begin anywhere around the valve; without a fresh reference angle the valve
    // would jump.
    _valveReanchor = true;
    return true;
}

bool P010::onValveWillMoveTo(Node*, RZTouchEvent* event) {
    // The event's point is where a drag would put the valve; the angle needs the finger itself.
    Node* parent = _valve->getParent();
    if (!parent || !event->touch) return false;
    // Converted to the parent's space because the valve's position is given there too.
    const Vec2 touch = parent->convertToNodeSpace(event->touch->getLocation());
    const Vec2 delta = touch - _valve->getPosition();
    const float distance = delta.length();
    // Near the centre a tiny movement changes the angle a lot, and far out the finger has left the
    // valve. In both cases the turn stops, and coming back into the ring sets a new reference
    // angle.
    if (distance < 25.f || distance > 100.f) {
        _valveReanchor = true;
        return false;
    }
    // atan2 counts anticlockwise while the valve's rotation counts clockwise, hence the minus
    // sign. A finger straight above the centre gives -90.
    const float angle = -std::atan2(delta.y, delta.x) * 180.f / 3.14159265f;
    if (_valveReanchor) {
        _valveReanchor = false;
        _valveLastAngle = angle;
        return false;
    }
    // A finger movement of 30 degrees turns the valve by 10.
    float rotation = _valve->getRotation() + getDegreeDiffWithLastTouch(angle, _valveLastAngle) / 3.f;
    if (rotation < 0.f) rotation = 0.f;
    if (rotation > kValveDone) rotation = kValveDone;
    // Silent at both stops, and not restarted while it is still sounding, since this runs for each
    // movement of the finger.
    if (rotation > 0.f && rotation < kValveDone && !Common::sound.isPlaying("P010:005"))
        Common::sound.play("P010:005");
    _valve->setRotation(rotation);
    // Updated even when the rotation was held at a stop, so turning the other way takes effect at
    // once.
    _valveLastAngle = angle;
    if (rotation >= kValveDone) {
        playSmallStepParticle1(_valve, Vec2::ZERO, true);
        completeAction();
        _valve->setEnabled(false, true);
        // Ends the touch still in progress, so further movement of the same finger cannot run the
        // completion a second time.
        _valve->endThisTouch(event->touch);
    }
    return false;
}

void P010::onValveTouchEnded(Node*, RZTouchEvent*) {
    Common::sound.stop("P010:005");
    // The hint comes back only while the valve is still to be opened; at the full turn it has been
    // disabled.
    if (_valve->isEnabled() && _valveArrow) _valveArrow->playTipAniDelay(3, 3.f);
}

void P010::completeAction() {
    Common::sound.play("P010:006");
    float wait = 0.f;
    // _reached is ordered by distance from the inlet, so the delay kept from the last cell is that
    // of the deepest one. Cells on dead-end branches get water too.
    for (ConduitPath* cell : _reached) {
        if (cell == _endCell) continue;
        if (cell->getLine()) Interaction::stopTip(cell->getLine());
        wait = cell->playWaterAction();
    }
    // One second after the last cell's water has started, the tone and particle play; a second
    // later checkComplete asks for the high five. With a last delay of 3 s that makes 4 s and 5 s.
    runAction(Sequence::create(DelayTime::create(wait + 1.f), CallFunc::create([this] {
                                   Common::sound.play("Vimsy:tone");
                                   keepFinishParticle(playParticle(_conduitLayout, "end01", Vec2::ZERO));
                               }),
                               DelayTime::create(1.f), CallFunc::create([this] { checkComplete(); }),
                               nullptr));
}
