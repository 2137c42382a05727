#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/scenes/PLoader.h"

namespace testsupport {

class GameStage;

// What every finished repair of game `g` leaves, against the store as it was before the repair's
// finish (`before`, from GameStage::storeContents): exactly one new sticker in "paster_list", one
// smiley more in "smiley_count" and in "smiley_count_curr", the day's event of `g` complete, its
// building mended and the game no longer among today's games. The failure lists every part missing.
::testing::AssertionResult finishedRepair(const GameStage& stage, GameNumber g,
                                          const std::map<std::string, std::string>& before);

}  // namespace testsupport
