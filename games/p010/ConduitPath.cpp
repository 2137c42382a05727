/*
 * Models one cell of a pipe grid: its shape, its turn and the sides still open. In mode 0 the cell
 * is blank, and getRandomInfo hands out untried combinations of direction, type and rotation until
 * none is left. In mode 1 it keeps its pipe and turns its sprites with it. When water arrives,
 * isConnectedDirection uses up the opening it enters by and orients the water picture, and
 * playWaterAction later starts the flow after a delay set by the cell's depth.
 */
#include "games/p010/ConduitPath.h"

#include <utility>

#include "engine/actions/Actions.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"

namespace {
// How long the water of one depth waits behind the depth before it.
constexpr float kWaterStepDelay = 0.67f;
}  // namespace

ConduitPath* ConduitPath::createWithPosition(const engine::Vec2& position) {
    auto* cell = new ConduitPath();
    if (!cell->initWithPosition(position)) {
        delete cell;
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

bool ConduitPath::initWithPosition(const engine::Vec2& position) {
    _position = position;
    return true;
}

// Sides are numbered 0 to 3. A corner opens to its rotation and the side before it, so rotation 2
// gives 2 and 1. A tee lacks the side before its rotation, so rotation 1 lacks 0. The order
// matters, as getNextDirRandom takes from the front.
std::vector<int> ConduitPath::openingsOf(int type, int rotation) {
    switch (type) {
        case kStraight:
            return (rotation % 2 == 0) ? std::vector<int>{2, 0} : std::vector<int>{3, 1};
        case kCorner:
            switch (rotation) {
                case 0:
                    return {3, 0};
                case 1:
                    return {0, 1};
                case 2:
                    return {2, 1};
                case 3:
                    return {2, 3};
                default:
                    return {};
            }
        case kCross:
            return {2, 3, 0, 1};
        case kTee:
            switch (rotation) {
                case 0:
                    return {2, 0, 1};
                case 1:
                    return {2, 3, 1};
                case 2:
                    return {2, 3, 0};
                case 3:
                    return {3, 0, 1};
                default:
                    return {};
            }
        default:
            return {};
    }
}

void ConduitPath::setNodeType(int type) {
    _nodeType = type;
    if (type == kStart) _openings.push_back(3);
    if (type == kEnd) _openings.push_back(0);
}

void ConduitPath::setConduitType(int type) {
    if (_nodeType == kEnd) return;
    _conduitType = type;
}

// The type must be set first, because the rotation is reduced by it: a straight pipe looks the
// same after a half turn, so 3 becomes 1, and a cross has the single rotation 0.
void ConduitPath::setConduitRotation(int rotation) {
    if (_nodeType == kEnd) return;
    if (_conduitType == kStraight && rotation >= 2) rotation -= 2;
    if (_conduitType == kCross) rotation = 0;
    _conduitRotation = rotation;
    resetNextDirList();
    if (_mode == 1) turnSprites();
}

void ConduitPath::turnSprites() {
    const float degrees = static_cast<float>(_conduitRotation * 90);
    if (_conduit) _conduit->setRotation(degrees);
    if (_line) _line->setRotation(degrees);
}

// Brings back openings that earlier checks used up and forgets the entry side. Start and end cells
// keep their fixed opening.
void ConduitPath::resetNextDirList() {
    if (_nodeType != kUsable) return;
    _entryDir = -1;
    _openings = openingsOf(_conduitType, _conduitRotation);
}

// Water moving in the given direction enters by the opposite side. That opening is removed on a
// match, so what remains are the exits and a second call for the same side fails.
bool ConduitPath::isConnectedDirection(int direction) {
    const int facing = reverse(direction);
    for (auto it = _openings.begin(); it != _openings.end(); ++it) {
        if (*it != facing) continue;
        // Set before resetWaterRotation, which chooses the picture's placement by it.
        _entryDir = facing;
        resetWaterRotation();
        _openings.erase(it);
        return true;
    }
    return false;
}

// In mode 0 the pipe itself is wiped; in mode 1 type and rotation survive, while depth and parent
// are cleared and the openings are filled again.
void ConduitPath::restoreAllInfo() {
    if (_mode == 0) {
        _conduitType = kNone;
        _conduitRotation = -1;
    }
    _chosenDir = _chosenType = _chosenRotation = -1;
    _openings.clear();
    _types.clear();
    _rotations.clear();
    if (_nodeType == kStart) _openings.push_back(3);
    if (_nodeType == kEnd) _openings.push_back(0);
    if (_mode == 1) {
        _level = 0;
        _fahter = nullptr;
        resetNextDirList();
    }
}

// Swaps each element with one at a random index drawn with the bound i + 1. Lists of fewer than
// two elements are left alone.
void ConduitPath::shuffle(std::vector<int>& list) {
    for (size_t i = 1; i < list.size(); ++i)
        std::swap(list[i], list[static_cast<size_t>(RZUtils::randomInt(static_cast<int>(i) + 1))]);
}

// Directions come in list order. In mode 0 each new direction starts with all four types again, in
// random order.
int ConduitPath::getNextDirRandom() {
    if (_openings.empty()) return -1;
    const int direction = _openings.front();
    _openings.erase(_openings.begin());
    if (_mode == 0) {
        _types = {kStraight, kCorner, kCross, kTee};
        shuffle(_types);
    }
    return direction;
}

int ConduitPath::getNextTypeRandom() {
    if (_types.empty()) return -1;
    const int type = _types.front();
    _types.erase(_types.begin());
    // Offers just the rotations that differ for the type: two for a straight pipe, one for a
    // cross, four for the rest.
    switch (type) {
        case kStraight:
            _rotations = {0, 1};
            break;
        case kCross:
            _rotations = {0};
            break;
        default:
            _rotations = {0, 1, 2, 3};
            break;
    }
    shuffle(_rotations);
    return type;
}

int ConduitPath::getNextRotationRandom() {
    if (_rotations.empty()) return -1;
    const int rotation = _rotations.front();
    _rotations.erase(_rotations.begin());
    return rotation;
}

// Steps through the choices like a counter: rotations run out first, then types, then directions.
// In mode 0 one direction yields up to 2 + 4 + 1 + 4 = 11 combinations. Three times -1 means that
// nothing is left, and later calls keep giving that until the cell is reset.
void ConduitPath::getRandomInfo(int& direction, int& type, int& rotation) {
    if (_chosenDir == -1 && _chosenType == -1 && _chosenRotation == -1) {
        _chosenDir = getNextDirRandom();
        _chosenType = _chosenDir == -1 ? -1 : getNextTypeRandom();
        _chosenRotation = _chosenType == -1 ? -1 : getNextRotationRandom();
    } else if (!_rotations.empty()) {
        _chosenRotation = getNextRotationRandom();
    } else if (!_types.empty()) {
        _chosenType = getNextTypeRandom();
        _chosenRotation = getNextRotationRandom();
    } else if (!_openings.empty()) {
        _chosenDir = getNextDirRandom();
        _chosenType = getNextTypeRandom();
        _chosenRotation = getNextRotationRandom();
    } else {
        _chosenDir = _chosenType = _chosenRotation = -1;
    }
    direction = _chosenDir;
    type = _chosenType;
    rotation = _chosenRotation;
}

// The direction has already left _openings, so emptying the other two lists makes the next
// getRandomInfo go on to the next direction.
void ConduitPath::giveupThisDirection() {
    _chosenDir = _chosenType = _chosenRotation = -1;
    _types.clear();
    _rotations.clear();
}

void ConduitPath::resetWaterRotation() {
    if (!_water) return;
    auto set = [this](float sx, float sy, float degrees) {
        _water->setScaleX(sx);
        _water->setScaleY(sy);
        _water->setRotation(degrees);
    };
    const int e = _entryDir;
    switch (_conduitType) {
        case kStraight:
        case kCross:
            _water->setRotation(static_cast<float>(e * 90));
            break;
        case kCorner:
            // A corner can be entered from two sides. One picture serves both, mirrored by a
            // negative scale when the water runs through it the other way.
            if (_conduitRotation == 0 && e == 0) set(1, 1, 0);
            if (_conduitRotation == 0 && e == 3) set(-1, 1, 90);
            if (_conduitRotation == 1 && e == 0) set(1, -1, 0);
            if (_conduitRotation == 1 && e == 1) set(1, 1, 90);
            if (_conduitRotation == 2 && e == 1) set(1, -1, 90);
            if (_conduitRotation == 2 && e == 2) set(1, 1, 180);
            if (_conduitRotation == 3 && e == 2) set(1, -1, 180);
            if (_conduitRotation == 3 && e == 3) set(1, 1, 270);
            break;
        case kTee: {
            const int r = _conduitRotation;
            if (r < 0) break;
            const float degrees = static_cast<float>(r * 90);
            // The bar's two ends keep the picture; the far end of the bar flips it.
            if (e == r || e == (r + 1) % 4) set(1, 1, degrees);
            // With rotation 1 the openings are 1, 2 and 3; entry from 3 gives the mirrored picture
            // at 90 degrees.
            if (e == (r + 2) % 4) set(-1, 1, degrees);
            break;
        }
        default:
            break;
    }
}

// Depth 1 starts at once and depth 3 after 2 * 0.67 = 1.34 s. The delay is returned even without a
// water sprite; at depth 0 it is negative, and the wait itself is then held at 0.
float ConduitPath::playWaterAction() {
    const float delay = static_cast<float>(_level - 1) * kWaterStepDelay;
    if (!_water) return delay;
    // A tee has two flows: one for water entering by the stem, the side after its rotation, and
    // one for either end of the bar.
    const bool stem = _conduitType == kTee && _entryDir == (_conduitRotation + 1) % 4;
    const bool bar = _conduitType == kTee && !stem;
    const char* action = stem ? "aniAction02" : bar ? "aniAction01" : "aniAction";
    const char* bubbles = stem ? "aniBubbles02" : bar ? "aniBubbles01" : "aniBubbles";
    RZSkeletonAnimation* water = _water;
    water->runAction(engine::Sequence::create(engine::DelayTime::create(delay > 0.f ? delay : 0.f),
                                              engine::CallFunc::create([water, action, bubbles] {
                                                  water->setVisible(true);
                                                  water->playAnimation(action, false, 0);
                                                  // Queued behind the one-shot flow, so the bubbles
                                                  // loop once the pipe has filled.
                                                  water->addAnimation(bubbles, true, 0);
                                              }),
                                              nullptr));
    return delay;
}
