#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/scenes/PLoader.h"
#include "host/RecordingBridgeTransport.h"
#include "support/Driver.h"

class AppDelegate;
class Loading;
class PBase;

namespace testsupport {

// The game on the headless host, from an empty store: the built resource pack on the search path,
// the bridge recorded, a fresh day state, no change running and the log captured. `launch` starts
// it as the device does (the delegate's launch, the splash). The scene is drawn only when the screen
// is read (Director::setSceneDrawHeld). One at a time; a test that has no GL skips in SetUp through
// ready().
class GameStage {
public:
    // `shape`: the window the game is shown in (Driver::setWindow), set before anything boots.
    explicit GameStage(const WindowShape& shape = windowShapes().front());
    ~GameStage();
    GameStage(const GameStage&) = delete;
    GameStage& operator=(const GameStage&) = delete;

    bool ready() const { return _driver && _driver->ready(); }
    Driver& driver() { return *_driver; }
    engine::RecordingBridgeTransport& bridge() { return _bridge; }

    // Reads from the built pack (launch does it too), for tests that make a screen themselves.
    void usePack();
    // The delegate's launch: the splash runs and, 3 s later, the home page.
    AppDelegate* launch();
    AppDelegate* delegate() const { return _delegate.get(); }

    // The screen shown now (the running scene's scene base), or null.
    PBase* screen() const;
    GameNumber screenNumber() const;
    Loading* overlay() const;
    // Steps until `number` is shown with no change running (at most `limitMs`).
    ::testing::AssertionResult waitForScreen(GameNumber number, int limitMs = 20000);

    // Every key of the persisted store with its value.
    std::map<std::string, std::string> storeContents() const;
    // What changed from `before` to now: "key: old -> new" lines ("-" for absent), sorted by key.
    std::string storeChanges(const std::map<std::string, std::string>& before) const;

private:
    std::unique_ptr<Driver> _driver;
    engine::RecordingBridgeTransport _bridge;
    std::unique_ptr<AppDelegate> _delegate;
    std::vector<std::string> _savedPaths;
};

}  // namespace testsupport
