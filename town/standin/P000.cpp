/*
 * Builds the scene under number 0, where the player picks one of today's games or starts a new
 * day. The day itself lives in GameManager: init has it build one when needed, then shows a button
 * for each game the manager still returns. Clicks leave through Loading, after storing a jump type
 * that the next map's init reads.
 */
#include "town/standin/P000.h"

#include <string>

#include "core/day/Game.h"
#include "core/day/GameManager.h"
#include "core/scenes/Loading.h"
#include "core/sound/Common.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"

namespace {
const char* const kLayout = "game/json/p000_map.json";
constexpr int kJumpNewDay = 2;
constexpr int kJumpIntoGame = 8;
PLoader s_loader(0, &P000::createSceneNode, &P000::asyncLoadSceneResource);

std::string buttonName(GameNumber number) {
    return "game_" + std::to_string(number);
}
}  // namespace

bool P000::s_entered = false;

engine::Node* P000::createSceneNode(void* data) {
    auto* map = new P000();
    map->setSceneData(data);
    map->autorelease();
    map->init();
    return map;
}

void P000::asyncLoadSceneResource() {
    RZLayerJsonPreload::getInstance()->asyncPreload(kLayout, nullptr, nullptr);
}

bool P000::init() {
    if (!PBase::init()) return false;
    GameManager* manager = GameManager::getInstance();
    // Must run before showTodaysGames, which reads the day built here. A later map with jump type
    // 1 or 8 keeps the current day; only 2 rebuilds it.
    if (!s_entered || manager->getJumpType() == kJumpNewDay) manager->initNewDay();
    s_entered = true;
    initSceneJson(kLayout);
    if (_sceneLayout) {
        // The lambda copies n, so button game_7 still opens 7 after the loop has ended.
        for (GameNumber n = 1; n <= 12; ++n)
            _sceneLayout->setSubNodeOnClick(
                buttonName(n), [this, n](engine::Node*, RZTouchEvent*) { openGame(n); }, 1, 0, true);
        _sceneLayout->setSubNodeOnClick(
            "newday", [this](engine::Node*, RZTouchEvent*) { startNewDay(); }, 1, 0, true);
    }
    showTodaysGames();
    return true;
}

void P000::showTodaysGames() {
    if (!_sceneLayout) return;
    GameManager* manager = GameManager::getInstance();
    for (GameNumber n = 1; n <= 12; ++n)
        if (engine::Node* button = _sceneLayout->getSubNode(buttonName(n)))
            button->setVisible(manager->getGameByGameNunber(n) != nullptr);
}

// Reads visibility back from the buttons, in ascending order; empty when there is no layout.
std::vector<GameNumber> P000::getOfferedGames() const {
    std::vector<GameNumber> games;
    if (!_sceneLayout) return games;
    for (GameNumber n = 1; n <= 12; ++n)
        if (engine::Node* button = _sceneLayout->getSubNode(buttonName(n)))
            if (button->isVisible()) games.push_back(n);
    return games;
}

void P000::openGame(GameNumber number) {
    Common::sound.play("Common:button2");
    GameManager::getInstance()->setJumpType(kJumpIntoGame);
    Loading::gotoScene(number, nullptr);
}

// Builds nothing itself: jump type 2 makes the next map's init call initNewDay, so it is set
// before the scene change.
void P000::startNewDay() {
    Common::sound.play("Common:button");
    GameManager* manager = GameManager::getInstance();
    manager->setNewDay(true);
    manager->setJumpType(kJumpNewDay);
    Loading::gotoScene(0, nullptr);
}
