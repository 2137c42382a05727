#pragma once

#include <map>

namespace engine {
class Node;
}

// A screen's number: 0 town map, 1 to 12 the repair games, 13 sticker book, 14 dress-up room, 15
// home page.
using GameNumber = int;

// One screen's entry in the scene registry: how to build it and how to preload its files. Every
// screen's source holds one as a static object, so the registry is complete before the game starts;
// the scene change looks screens up by number and screens never name each other.
class PLoader {
public:
    // Builds the screen with the caller's data: made, data stored, autoreleased, initialised. Never
    // null.
    using CreateSceneSelector = engine::Node* (*)(void* data);
    // Queues the screen's layout preloads (each posts a start and, once loaded, a completion).
    using AsyncLoadSceneSelector = void (*)();

    // Registers itself unless the number already has an entry: the first one stays.
    PLoader(GameNumber number, CreateSceneSelector create, AsyncLoadSceneSelector preload);

    GameNumber getGameNumber() const { return _gameNumber; }
    CreateSceneSelector getCreateSceneSelector() const { return _create; }
    AsyncLoadSceneSelector getAsyncLoadSceneSelector() const { return _preload; }

    // The entry of that number, or null (13 and unregistered numbers have none).
    static PLoader* getLoader(GameNumber number);

private:
    GameNumber _gameNumber;
    CreateSceneSelector _create;
    AsyncLoadSceneSelector _preload;

    // Made by the first entry, whatever order the static initialisers run in; entries live for the
    // process and are never removed.
    static std::map<GameNumber, PLoader*>* s_loaderMap;
};
