#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"

class RZSkeletonAnimation;
class RZSprite;

// One cell of the kitchen's pipe grid. Directions: 0 left, 1 up, 2 right, 3 down; rotations are
// quarter turns clockwise. While the route is drawn (mode 0) the cell also keeps the generator's
// tries from it; in play (mode 1) it turns its sprites with its rotation.
class ConduitPath : public engine::Ref {
public:
    enum NodeType { kWall = 0, kUsable = 1, kStart = 2, kEnd = 3 };
    enum ConduitType { kNone = -1, kStraight = 0, kCorner = 1, kCross = 2, kTee = 3 };

    // Position: x is the row, y the column.
    static ConduitPath* createWithPosition(const engine::Vec2& position);
    ~ConduitPath() override = default;

    bool isEqual(const ConduitPath* other) const { return other && other->_position == _position; }

    virtual const engine::Vec2& getPosition() const { return _position; }
    virtual void setPosition(const engine::Vec2& position) { _position = position; }
    virtual RZSprite* getConduit() const { return _conduit; }
    virtual void setConduit(RZSprite* conduit) { _conduit = conduit; }
    virtual RZSprite* getLine() const { return _line; }
    virtual void setLine(RZSprite* line) { _line = line; }
    virtual RZSkeletonAnimation* getWater() const { return _water; }
    virtual void setWater(RZSkeletonAnimation* water) { _water = water; }
    virtual int getMode() const { return _mode; }
    virtual void setMode(int mode) { _mode = mode; }
    virtual int getLevel() const { return _level; }
    virtual void setLevel(int level) { _level = level; }
    virtual ConduitPath* getFahter() const { return _fahter; }
    virtual void setFahter(ConduitPath* fahter) { _fahter = fahter; }
    virtual int getNodeType() const { return _nodeType; }
    virtual int getConduitType() const { return _conduitType; }
    virtual int getConduitRotation() const { return _conduitRotation; }
    virtual int getEntryDir() const { return _entryDir; }

    int row() const { return static_cast<int>(_position.x); }
    int column() const { return static_cast<int>(_position.y); }

    void setNodeType(int type);
    void setConduitType(int type);
    void setConduitRotation(int rotation);
    void resetNextDirList();
    std::vector<int> getNextDirList() const { return _openings; }
    // Water arrives moving in direction `direction`; true when the cell has the opening facing it.
    bool isConnectedDirection(int direction);
    void restoreAllInfo();

    int getNextDirRandom();
    int getNextTypeRandom();
    int getNextRotationRandom();
    void getRandomInfo(int& direction, int& type, int& rotation);
    void giveupThisDirection();

    void resetWaterRotation();
    // Starts the water after its depth's delay; returns the delay.
    float playWaterAction();

    // The openings of a piece, in the order the generator tries them.
    static std::vector<int> openingsOf(int type, int rotation);
    static int reverse(int direction) { return (direction + 2) % 4; }

private:
    ConduitPath() = default;
    bool initWithPosition(const engine::Vec2& position);
    void turnSprites();
    // The standard shuffle on the game's 48-bit generator.
    static void shuffle(std::vector<int>& list);

    engine::Vec2 _position;
    RZSprite* _conduit = nullptr;
    RZSprite* _line = nullptr;
    RZSkeletonAnimation* _water = nullptr;
    int _mode = 0;
    int _level = 0;
    ConduitPath* _fahter = nullptr;
    int _nodeType = kWall;
    int _conduitType = kNone;
    int _conduitRotation = -1;
    int _entryDir = -1;
    int _chosenDir = -1;
    int _chosenType = -1;
    int _chosenRotation = -1;
    std::vector<int> _openings;
    std::vector<int> _types;
    std::vector<int> _rotations;
};
