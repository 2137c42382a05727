#include "core/scenes/PLoader.h"

// Zero-initialised before any dynamic initialiser runs, so the first registration finds it null
// whichever source's initialisers come first.
std::map<GameNumber, PLoader*>* PLoader::s_loaderMap = nullptr;

PLoader::PLoader(GameNumber number, CreateSceneSelector create, AsyncLoadSceneSelector preload)
    : _gameNumber(number), _create(create), _preload(preload) {
    if (!s_loaderMap) s_loaderMap = new std::map<GameNumber, PLoader*>();
    s_loaderMap->emplace(number, this);
}

PLoader* PLoader::getLoader(GameNumber number) {
    if (!s_loaderMap) return nullptr;
    auto it = s_loaderMap->find(number);
    return it == s_loaderMap->end() ? nullptr : it->second;
}
