/*
 * Fills the time in which the game is prepared and then hands the window to the home page. Control
 * moves through scheduled calls: entering the scene schedules the building, and the building
 * either schedules the switch or makes it directly. The finished scene waits in _nextScene under a
 * reference of its own, which is given up after the switch or, if the splash goes first, in the
 * destructor. A home page whose layout cannot be read ends the director instead.
 */
#include "core/app/Splash.h"

#include "core/day/GameManager.h"
#include "core/scene/PBase.h"
#include "core/scenes/PLoader.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Scene.h"
#include "engine/sprites/Sprite.h"

#include <algorithm>
#include "framework/utils/RZUtils.h"

namespace {
constexpr GameNumber kHomePage = 15;
}

// The scene is returned even when the splash cannot be made; it is then empty and nothing leads on
// to the home page.
engine::Scene* Splash::createScene() {
    engine::Scene* scene = engine::Scene::create();
    auto* splash = new (std::nothrow) Splash();
    if (splash && splash->init()) {
        splash->autorelease();
        scene->addChild(splash);
    } else {
        delete splash;
    }
    return scene;
}

Splash::~Splash() {
    if (_nextScene) _nextScene->release();
}

bool Splash::init() {
    if (!engine::Layer::init()) return false;
    // Taken before the picture loads, so loading it counts towards the minimum time.
    _startTime = RZUtils::millisecond();
    addPicture();
    return true;
}

void Splash::addPicture() {
    if (!engine::FileUtils::getInstance()->isFileExist(kPicture)) {
        engine::log("Splash: no splash picture %s; the splash stays empty", kPicture);
        return;
    }
    engine::Sprite* picture = engine::Sprite::create(kPicture);
    if (!picture) return;  // the texture cache has said why
    // Covers the visible area whatever the window's shape, as the screens' backgrounds do.
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size size = picture->getContentSize();
    // The larger ratio covers both axes. A 1136 x 640 picture on a 1024 x 768 view has ratios of
    // about 0.9 and 1.2; 1.2 makes it about 1363 x 768, and the sides overflow evenly. A zero size
    // is left unscaled to avoid dividing by it.
    if (size.width > 0.f && size.height > 0.f)
        picture->setScale(std::max(visible.width / size.width, visible.height / size.height));
    picture->setPosition(origin.x + visible.width / 2.f, origin.y + visible.height / 2.f);
    addChild(picture);
}

void Splash::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    // Scheduling hands control back to the loop before the slow building begins.
    scheduleOnce([this](float dt) { onCreateNextScene(dt); }, 0.f, "onCreateNextScene");
}

void Splash::onCreateNextScene(float) {
    // The day is set up before the home page is created, so the page is built with the new day in
    // place.
    GameManager::getInstance()->initNewDay();
    engine::Scene* scene = engine::Scene::create();
    // The home page is made as its registry entry makes it, with no data.
    if (PLoader* home = PLoader::getLoader(kHomePage)) {
        engine::Node* page = home->getCreateSceneSelector()(nullptr);
        if (auto* screen = dynamic_cast<PBase*>(page); screen && screen->hasUnreadableLayout()) {
            // Nothing to go on to: an empty home page would leave the player on a blank window.
            engine::logPrint(engine::LogPriority::Error, "RZUtils",
                             "Splash: the home page's layout %s cannot be read; the game cannot start",
                             screen->getUnreadableLayout().c_str());
            engine::Director::getInstance()->end();
            return;
        }
        if (page) scene->addChild(page);
    } else {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "Splash: no home page is registered");
    }
    _nextScene = scene;
    // The scene is not running yet, so this reference keeps it alive through the wait.
    _nextScene->retain();
    // Building that ends 1200 ms after the start leaves 1800, scheduled as 1.8 s; from 3000 ms on
    // nothing remains and the switch happens at once.
    const int64_t remaining = _startTime + kMinimumMs - RZUtils::millisecond();
    if (remaining > 0) {
        engine::log("onGotoNextScene---->1");
        scheduleOnce([this](float dt) { onGotoNextScene(dt); }, static_cast<float>(remaining) / 1000.f,
                     "onGotoNextScene");
    } else {
        engine::log("onGotoNextScene---->2");
        onGotoNextScene(0.f);
    }
}

void Splash::onGotoNextScene(float) {
    engine::log("onGotoNextScene---->3");
    engine::log("onGotoNextScene---->5");
    engine::Scene* next = _nextScene;
    // Clearing the member first keeps the destructor from releasing the scene a second time. The
    // local pointer carries the reference to the release at the end, after the director has been
    // given the scene.
    _nextScene = nullptr;
    // The replacement frees this layer at the end of the frame; nothing of it is used after.
    engine::Director::getInstance()->replaceScene(next);
    engine::log("onGotoNextScene---->6");
    RZUtils::callaction_void(kFirstSceneUpAction, "");
    engine::log("onGotoNextScene---->7");
    next->release();
}
