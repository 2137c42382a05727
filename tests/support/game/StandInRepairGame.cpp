/*
 * Makes a bare repair game for the numbers 1 to 12 and enters it in the PLoader registry, so a
 * test can reach a repair's finish with one tap. The registry entry takes a plain function, so
 * each number has its own instance of makeFor, found through a table; the game it makes calls
 * gameFinish from its button.
 */
#include "support/game/StandInRepairGame.h"

#include <map>

#include "core/scenes/PLoader.h"
#include "engine/label/Label.h"
#include "framework/layers/RZLayer.h"

namespace testsupport {

namespace {

// One create function per number, since the registry hands a create function no number.
template <GameNumber N>
engine::Node* makeFor(void* data) {
    auto* game = new StandInRepairGame(N);
    // Set before init, so that the data is already there when PBase::init runs.
    game->setSceneData(data);
    game->autorelease();
    game->init();
    return game;
}

using Maker = engine::Node* (*)(void*);
const std::map<GameNumber, Maker>& makers() {
    static const std::map<GameNumber, Maker> table = {
        {1, makeFor<1>}, {2, makeFor<2>},   {3, makeFor<3>},   {4, makeFor<4>},
        {5, makeFor<5>}, {6, makeFor<6>},   {7, makeFor<7>},   {8, makeFor<8>},
        {9, makeFor<9>}, {10, makeFor<10>}, {11, makeFor<11>}, {12, makeFor<12>}};
    return table;
}

}  // namespace

bool StandInRepairGame::init() {
    if (!PBase::init()) return false;
    _finishButton = RZLayer::create();
    _finishButton->setName("finishButton");
    _finishButton->setContentSize(engine::Size(1363.f, 600.f));
    _finishButton->setClickAble(true);
    _finishButton->setOnClick([this](engine::Node*, RZTouchEvent*) {
        ++_finishTaps;
        gameFinish();
    });
    addChild(_finishButton, 10);
    engine::Label* title = engine::Label::createWithSystemFont(getGameName() + ": tap to finish", "", 40);
    if (title) {
        title->setPosition(engine::Vec2(681.5f, 384.f));
        _finishButton->addChild(title);
    }
    return true;
}

bool registerStandInRepairGame(GameNumber number) {
    // A number outside 1 to 12, or one already taken, is refused before anything is allocated.
    auto maker = makers().find(number);
    if (maker == makers().end() || PLoader::getLoader(number)) return false;
    // Entries live for the process, as the screens' own static ones do.
    new PLoader(number, maker->second, &StandInRepairGame::asyncLoadSceneResource);
    // The pointer from `new` isn't kept here, so a lookup confirms that the entry was registered.
    return PLoader::getLoader(number) != nullptr;
}

}  // namespace testsupport
