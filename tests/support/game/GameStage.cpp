#include "support/game/GameStage.h"

#include <sqlite3.h>

#include "core/TQDecryptFileUtils.h"
#include "core/app/AppDelegate.h"
#include "core/common/UIScale.h"
#include "core/day/GameManager.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "core/widgets/TQToolbar.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/textures/TextureCache.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/utils/RZUtils.h"
#include "support/FrameTimes.h"
#include "support/Gestures.h"

namespace testsupport {

namespace {

// The layouts shown under `node` (itself and every ancestor visible), by file name without folder
// and extension, in drawing order: what tells one stage of a screen from another.
void shownLayouts(engine::Node* node, std::string& out) {
    if (!node->isVisible()) return;
    if (auto* layout = dynamic_cast<RZLayerJson*>(node)) {
        std::string name = layout->getJsonFileName();
        const size_t slash = name.find_last_of('/');
        if (slash != std::string::npos) name.erase(0, slash + 1);
        const size_t dot = name.rfind(".json");
        if (dot != std::string::npos) name.erase(dot);
        if (!name.empty() && ("+" + out + "+").find("+" + name + "+") == std::string::npos)
            out += (out.empty() ? "" : "+") + name;
    }
    for (engine::Node* child : node->getChildren()) shownLayouts(child, out);
}

}  // namespace

GameStage::GameStage(const WindowShape& shape) : _driver(std::make_unique<Driver>()) {
    if (!_driver->ready()) return;
    _driver->setWindow(shape);
    // A booted game steps thousands of frames between looks at the screen; software GL spends
    // nearly all of a frame drawing it, so the scene is drawn only when the screen is read.
    // Frame timing wants every frame drawn as the device draws it.
    engine::Director::getInstance()->setSceneDrawHeld(!FrameTimes::fromEnvironment());
    _driver->setFrameLabel([this] {
        std::string layouts;
        if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
            shownLayouts(scene, layouts);
        return "screen " + std::to_string(screenNumber()) + (Loading::s_isLoading ? " changing" : "") + "\t" +
               (layouts.empty() ? "-" : layouts);
    });
    // Undrawn frames take a fraction of a millisecond, so the virtual clock would race ahead of the
    // loader threads, by as much as the machine is slow. Each frame first lets the loaders finish
    // what they hold: a load then takes the same frames on every run and every machine.
    _driver->addBeforeInput([] {
        constexpr int kLongestWaitMs = 5000;
        RZLayerJsonPreload::getInstance()->waitUntilWorkersIdle(kLongestWaitMs);
        engine::Director::getInstance()->getTextureCache()->waitUntilLoaderIdle(kLongestWaitMs);
    });
    GameManager::destroy();
    Loading::s_isLoading = false;
    TQToolbar::setBackKeyEnabled(true);
    TQToolbar::s_keyBackClickedTime = 0;
    TQToolbar::s_keyMenuClickedTime = 0;
    RZUtils::s_canClickLastTimeMap.clear();
    TO_SCALE_WIDTH = TO_SCALE_HEIGHT = 1.f;
    engine::BridgeTransport::install(&_bridge);
    _savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
    engine::LogSink::setCapture(true, false);
    engine::LogSink::takeRecords();
}

GameStage::~GameStage() {
    if (!_driver->ready()) return;
    _driver.reset();
    _delegate.reset();
    RZLayerJsonPreload::shutdown();
    GameManager::destroy();
    Loading::s_isLoading = false;
    TQToolbar::setBackKeyEnabled(true);
    engine::LogSink::setCapture(false);
    engine::BridgeTransport::install(nullptr);
    // The delegate installed the deciphering file layer; the next test starts on the plain one.
    TQDecryptFileUtils::getInstance()->setDecryptEnabled(false, nullptr);
    engine::FileUtils::getInstance()->setSearchPaths(_savedPaths);
}

void GameStage::usePack() {
#ifdef MIREL_PACK_DIR
    engine::FileUtils::getInstance()->setSearchPaths({std::string(MIREL_PACK_DIR) + "/"});
#endif
}

AppDelegate* GameStage::launch() {
    if (!ready()) return nullptr;
    _delegate = std::make_unique<AppDelegate>();
    // The delegate's file layer reads from the built pack.
    usePack();
    _delegate->applicationDidFinishLaunching();
    _driver->step();
    return _delegate.get();
}

PBase* GameStage::screen() const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* base = dynamic_cast<PBase*>(child)) return base;
    return nullptr;
}

GameNumber GameStage::screenNumber() const {
    PBase* shown = screen();
    return shown ? shown->getGameNumber() : -1;
}

Loading* GameStage::overlay() const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<Loading*>(scene->getChildByTag(Loading::kTag)) : nullptr;
}

::testing::AssertionResult GameStage::waitForScreen(GameNumber number, int limitMs) {
    return stepUntil(
        *_driver, [this, number] { return screenNumber() == number && !Loading::s_isLoading; }, limitMs,
        [this] {
            return "screen " + std::to_string(screenNumber()) +
                   (Loading::s_isLoading ? ", a change running" : "");
        });
}

std::map<std::string, std::string> GameStage::storeContents() const {
    std::map<std::string, std::string> contents;
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    if (!store || store->isInMemory()) return contents;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(store->getDatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM data", -1, &select, nullptr) == SQLITE_OK) {
            while (sqlite3_step(select) == SQLITE_ROW)
                contents[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] =
                    reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return contents;
}

std::string GameStage::storeChanges(const std::map<std::string, std::string>& before) const {
    const std::map<std::string, std::string> now = storeContents();
    std::map<std::string, std::string> lines;
    for (const auto& [key, value] : now) {
        auto old = before.find(key);
        if (old == before.end())
            lines[key] = key + ": - -> " + value;
        else if (old->second != value)
            lines[key] = key + ": " + old->second + " -> " + value;
    }
    for (const auto& [key, value] : before)
        if (!now.count(key)) lines[key] = key + ": " + value + " -> -";
    std::string out;
    for (const auto& entry : lines) out += entry.second + "\n";
    return out;
}

}  // namespace testsupport
