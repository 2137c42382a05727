#pragma once

#include "core/scene/PBase.h"

class RZLayer;

namespace testsupport {

// A repair game reduced to its end: one full-window button, "finishButton", whose tap calls
// PBase::gameFinish. The rest is the scene base's, as in every game: the back button, the next
// button, the finale and "game_into_count".
class StandInRepairGame : public PBase {
public:
    static void asyncLoadSceneResource() {}

    explicit StandInRepairGame(GameNumber number) : _number(number) {}
    bool init() override;
    GameNumber getGameNumber() const override { return _number; }

    RZLayer* getFinishButton() const { return _finishButton; }
    int getFinishTaps() const { return _finishTaps; }

private:
    GameNumber _number;
    RZLayer* _finishButton = nullptr;
    int _finishTaps = 0;
};

// Registers the stand-in under these numbers (for this test process only). The registry keeps the
// first entry of a number, so call it only for numbers no game linked into the test registers;
// numbers already registered are left as they are and reported false.
bool registerStandInRepairGame(GameNumber number);

}  // namespace testsupport
