/*
 * Makes autoreleased games, so whoever keeps one must retain it.
 */
#include "core/day/Game.h"

#include <new>

Game* Game::create() {
    Game* game = new (std::nothrow) Game();
    if (game) game->autorelease();
    return game;
}
