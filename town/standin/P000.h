#pragma once

#include "core/scene/PBase.h"

// A plain town map until the real hub comes: a title, one button per repair game of today (the
// games already repaired are gone from the list) and a button that starts a new day.
class P000 : public PBase {
public:
    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    P000() = default;
    bool init() override;
    GameNumber getGameNumber() const override { return 0; }

    // What the map offers now, for tests: the game numbers whose buttons show.
    std::vector<GameNumber> getOfferedGames() const;

private:
    void showTodaysGames();
    void openGame(GameNumber number);
    void startNewDay();

public:
    // Whether a map was made since launch: the first one builds the day (tests start afresh).
    static bool s_entered;
};
