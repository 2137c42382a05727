/*
 * Checks which entry PLoader returns for a number and how game numbers and names are turned into
 * each other.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/scenes/CommonGameNames.h"
#include "core/scenes/PLoader.h"

namespace {

// This maker and makeOther do the same, and only their addresses tell the test which entry it was
// given.
engine::Node* makeNothing(void*) {
    return nullptr;
}
engine::Node* makeOther(void*) {
    return nullptr;
}
void preloadNothing() {}

// Two sources registering the same number: the first one stays, whichever order they load in.
PLoader s_first(201, makeNothing, preloadNothing);
// Statics of one source are built from top to bottom, so this entry arrives second and must not
// replace s_first.
PLoader s_second(201, makeOther, nullptr);

TEST(PLoader, TheFirstEntryOfANumberStays) {
    PLoader* entry = PLoader::getLoader(201);
    ASSERT_EQ(entry, &s_first);
    EXPECT_EQ(entry->getGameNumber(), 201);
    EXPECT_EQ(entry->getCreateSceneSelector(), &makeNothing);
    EXPECT_EQ(entry->getAsyncLoadSceneSelector(), &preloadNothing);
    EXPECT_EQ(PLoader::getLoader(13), nullptr) << "the sticker book opens over the map, it is no screen";
    EXPECT_EQ(PLoader::getLoader(-1), nullptr);
    EXPECT_EQ(PLoader::getLoader(202), nullptr);
}

TEST(GameNames, NumbersAndNamesBothWays) {
    // Numbers without a name of their own become P and at least three digits: 7 gives P007, 1234
    // gives P1234.
    const struct {
        GameNumber number;
        const char* name;
    } names[] = {{0, "Map"},    {1, "P001"},     {7, "P007"},  {12, "P012"}, {13, "Book"},
                 {14, "Cloth"}, {15, "Welcome"}, {16, "P016"}, {43, "P043"}, {1234, "P1234"}};
    for (const auto& entry : names) EXPECT_EQ(Common::getGameName(entry.number), entry.name) << entry.number;

    // Reading stops at the first character that is no digit, so P7x gives 7. Unknown names give 0,
    // which is also the map's number.
    const struct {
        const char* name;
        GameNumber number;
    } numbers[] = {{"Welcome", 15}, {"P010", 10}, {"Map", 0}, {"Cloth", 14}, {"Book", 13},
                   {"P020", 20},    {"X", 0},     {"map", 0}, {"P7x", 7},    {"", 0}};
    for (const auto& entry : numbers)
        EXPECT_EQ(Common::getGameNumber(entry.name), entry.number) << entry.name;
}

}  // namespace
