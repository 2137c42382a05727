/*
 * Runs the application's start and its moves to and from the background. The constructor installs
 * the deciphering file layer; launch then prepares the view, language, search paths and picture
 * sheets before it starts the first scene. The two background handlers share _backgroundTime,
 * which decides whether a return counts as a new session.
 */
#include "core/app/AppDelegate.h"

#include <string>
#include <vector>

#include "core/ConfigLanguageSetting.h"
#include "core/ResourceKeySetting.h"
#include "core/TQDecryptFileUtils.h"
#include "core/app/Splash.h"
#include "core/common/UIScale.h"
#include "core/sound/Common.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/files/FileUtils.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "framework/utils/RZUtils.h"

namespace {
constexpr float kDesignWidth = 1363.f;
constexpr float kDesignHeight = 768.f;
// Must match the value that calcLanguageName maps to "Chinese".
constexpr int kChinese = 1;
}  // namespace

AppDelegate::AppDelegate() {
    // The key is a setting with the game's default, so it need not live in this source.
    const std::string key = ResourceKeySetting::read();
    // Done in the constructor so that the files read during launch already pass through the
    // deciphering layer.
    TQDecryptFileUtils::getInstance()->setDecryptEnabled(true, key.c_str());
}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    director->setProjection(engine::Director::Projection::_2D);
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::NO_BORDER);
    Common::updateUIScale();

    ConfigLanguageSetting* language = ConfigLanguageSetting::instance();
    // Overwrites whatever language was stored, so each launch starts in Chinese.
    language->setCurLanguage(kChinese);
    if (language->getCurLanguage() == kChinese) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        // Goes first in the list so that a file under zh-cn/ is found before its namesake in the
        // other paths; this has to happen before the sheets and the first scene look up files.
        paths.insert(paths.begin(), "zh-cn/");
        files->setSearchPaths(paths);
    }

    // Pictures the pack builder put into sheets load from them by their own file names.
    engine::SpriteFrameCache::getInstance()->addPictureSheets("picture_sheets.plist");

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    director->runWithScene(Splash::createScene());

    RZUtils::start();
    RZUtils::randomize();
    _sessionTimer.sessionStart();
    Common::loadCommonEffect();

    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "applicationDidFinishLaunching",
                     "-- APP TARGET Brisel --");
    engine::log("morvanel.......%s", language->getCurLanguageName().c_str());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    RZUtils::pauseSound3x();
    _backgroundTime = RZUtils::millisecond();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    RZUtils::resumeSound();
    const int64_t away = RZUtils::millisecond() - _backgroundTime;
    // For whole milliseconds this means away >= kNewSessionMs: an absence of exactly that length
    // already counts as a new session.
    if (away > kNewSessionMs - 1) {
        _sessionTimer.sessionResume();
        RZUtils::onAppResume(true);
    } else {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s %d", "applicationWillEnterForeground",
                         "session resume less than:", static_cast<int>(kNewSessionMs));
        RZUtils::onAppResume(false);
    }
}
