/*
 * Judges a repair from two sides: the persisted store, compared with the copy taken earlier, and
 * the live GameManager, read as it is now. Each unmet condition adds a line to `missing` instead
 * of returning at once, so one failure names them all; success is an empty list.
 */
#include "support/game/FinishedRepair.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "core/day/Building.h"
#include "core/day/EEvent.h"
#include "core/day/GameManager.h"
#include "support/game/GameStage.h"

namespace testsupport {

namespace {

std::string valueOf(const std::map<std::string, std::string>& store, const std::string& key) {
    auto it = store.find(key);
    return it == store.end() ? std::string() : it->second;
}

// Empty text gives an empty list, and an item that is no number counts as 0: "1,,1" becomes 1, 0,
// 1.
std::vector<int> listOf(const std::string& text) {
    std::vector<int> values;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) values.push_back(std::atoi(item.c_str()));
    return values;
}

}  // namespace

::testing::AssertionResult finishedRepair(const GameStage& stage, GameNumber g,
                                          const std::map<std::string, std::string>& before) {
    const std::map<std::string, std::string> after = stage.storeContents();
    std::vector<std::string> missing;

    // A player's first visit to the map stores the list empty; an absent list has nothing got.
    std::vector<int> had = listOf(valueOf(before, "paster_list"));
    const std::vector<int> has = listOf(valueOf(after, "paster_list"));
    // Both lists get the same length so they can be compared by index. With nothing stored before
    // and "0,1,0" now, `had` becomes 0, 0, 0 and `gained` ends at 1.
    had.resize(has.size(), 0);
    int gained = 0, lost = 0;
    for (size_t i = 0; i < has.size(); ++i) {
        if (has[i] != 0 && had[i] == 0) ++gained;
        if (has[i] == 0 && had[i] != 0) ++lost;
    }
    if (gained != 1 || lost != 0)
        missing.push_back("one new sticker (paster_list \"" + valueOf(before, "paster_list") + "\" -> \"" +
                          valueOf(after, "paster_list") + "\")");
    for (const char* key : {"smiley_count", "smiley_count_curr"}) {
        // An absent counter reads as 0, so a first repair has to leave 1.
        const int was = std::atoi(valueOf(before, key).c_str());
        const int is = std::atoi(valueOf(after, key).c_str());
        if (is != was + 1)
            missing.push_back(std::string("one smiley more in ") + key + " (" + std::to_string(was) + " -> " +
                              std::to_string(is) + ")");
    }

    GameManager* manager = GameManager::getInstance();
    bool event = false, eventDone = false;
    // Several events may carry the game's number; one complete event is enough, and null entries
    // are passed over. The buildings below are judged the same way.
    for (EEvent* e : manager->getEventList())
        if (e && e->getGameId() == g) event = true, eventDone = eventDone || e->isComplete();
    if (!event)
        missing.push_back("a day's event of the game");
    else if (!eventDone)
        missing.push_back("the day's event complete");
    bool building = false, mended = false;
    for (Building* b : manager->getBuildingList())
        if (b && b->getGameId() == g) building = true, mended = mended || b->isRepaired();
    if (!building)
        missing.push_back("a building of the game");
    else if (!mended)
        missing.push_back("the building mended");
    if (manager->getGameByGameNunber(g)) missing.push_back("the game gone from today's games");

    if (missing.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "game " << g << " is not a finished repair; missing:";
    for (const std::string& m : missing) failure << "\n  " << m;
    return failure;
}

}  // namespace testsupport
