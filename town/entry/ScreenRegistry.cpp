#include <map>

#include "framework/layout/RZLayerJsonPreload.h"
#include "town/entry/ScreenEntry.h"
#include "town/home/P043.h"
#include "town/map/P000.h"

// Every screen the scene change can open, by number, in one place. The town's own screens are
// named directly; a repair game or the dress-up room lives above the town, so its entry functions
// are weak names here: the game's folder defines them (MIREL_SCREEN_ENTRY), and while it does not
// exist the names stay null and the number has no entry (a bubble's change to it then does
// nothing). A new game adds one MIREL_GAME line.
#define MIREL_GAME(number, Class)                                                             \
    __attribute__((weak)) engine::Node* Class##_createSceneNode(void* data);                  \
    __attribute__((weak)) void Class##_asyncLoadSceneResource();                              \
    namespace {                                                                               \
    const bool Class##_registered =                                                           \
        registerIfPresent(number, &Class##_createSceneNode, &Class##_asyncLoadSceneResource); \
    }

namespace {

bool registerIfPresent(GameNumber number, PLoader::CreateSceneSelector create,
                       PLoader::AsyncLoadSceneSelector preload) {
    if (!create || !preload) return false;
    new PLoader(number, create, preload);  // lives for the process, as the registry does
    return true;
}

// Number 13 (the sticker book) is a layer of the map, never a screen of its own.
const std::map<GameNumber, std::vector<const char*>>& layoutTable() {
    static const std::map<GameNumber, std::vector<const char*>> table{
        {0, {"game/json/p000_map.json"}},
        {1, {"game/json/p001_park1.json", "game/json/p001_popup01.json", "game/json/p001_popup02.json"}},
        {2, {"game/json/p002_park2.json", "game/json/p002_popup01.json", "game/json/p002_popup02.json"}},
        {3, {"game/json/p003_bridge.json", "game/json/p003_popup.json", "game/json/p003_popup01.json"}},
        {4, {"game/json/p004_ice.json", "game/json/p004_popup01.json", "game/json/p004_popup02.json"}},
        {5,
         {"game/json/p005_stage.json", "game/json/p005_popup01.json", "game/json/p005_popup02.json",
          "game/json/p005_popup03.json"}},
        {6, {"game/json/p006_ufo.json", "game/json/p006_popup.json"}},
        {7, {"game/json/p007_smoothie.json", "game/json/p007_popup.json"}},
        {8, {"game/json/p008_manor.json", "game/json/p008_manor_fix.json"}},
        {9, {"game/json/p009_livingroom.json", "game/json/p009_tile.json", "game/json/p009_fish.json"}},
        {10,
         {"game/json/p010_kitchen.json", "game/json/p010_kitchen_conduit.json",
          "game/json/p010_kitchen_icebox.json"}},
        {11,
         {"game/json/p011_bedroom.json", "game/json/p011_wardrobe.json", "game/json/p011_wallpaper.json",
          "game/json/p011_popup.json"}},
        {12, {"game/json/p012_loft.json", "game/json/p012_loft_fix.json"}},
        {14, {"game/json/p030_cloth.json"}},
        {15, {"game/json/p043_homepage.json"}},
    };
    return table;
}

PLoader s_map(0, &createScreenNode<P000>, &P000::asyncLoadSceneResource);
PLoader s_home(15, &createScreenNode<P043>, &P043::asyncLoadSceneResource);

}  // namespace

MIREL_GAME(1, P001)
MIREL_GAME(2, P002)
MIREL_GAME(3, P003)
MIREL_GAME(4, P004)
MIREL_GAME(5, P005)
MIREL_GAME(6, P006)
MIREL_GAME(7, P007)
MIREL_GAME(8, P008)
MIREL_GAME(9, P009)
MIREL_GAME(10, P010)
MIREL_GAME(11, P011)
MIREL_GAME(12, P012)
MIREL_GAME(14, P030)

namespace ScreenRegistry {

const std::vector<const char*>& layoutsOf(GameNumber number) {
    static const std::vector<const char*> none;
    auto it = layoutTable().find(number);
    return it == layoutTable().end() ? none : it->second;
}

void preloadLayouts(GameNumber number) {
    for (const char* file : layoutsOf(number))
        RZLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, nullptr);
}

std::vector<GameNumber> registeredNumbers() {
    std::vector<GameNumber> numbers;
    for (GameNumber n = 0; n <= 15; ++n)
        if (PLoader::getLoader(n)) numbers.push_back(n);
    return numbers;
}

}  // namespace ScreenRegistry
