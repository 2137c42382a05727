/*
 * Puts PBase screens on a game stage and checks what the base gives them by game number: the
 * music, the buttons and layouts around the game, the cross fade and the delayed particle. A test
 * calls show, which builds a TestScreen, adds it to the shared scene and steps two frames before
 * anything is asserted. From there the test steps the driver to move time on. Results are read
 * from the screen's own notes, from GameManager, from the key-value store and from the recorded
 * audio.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/day/GameManager.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/hand/VimsyHand.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "core/sound/Common.h"
#include "core/widgets/TQPopupMenu.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/node/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/game/GameStage.h"

namespace {

using engine::Vec2;
using testsupport::stepMs;

// A screen of any number, noting the hooks the base calls.
class TestScreen : public PBase {
public:
    // init runs after the constructor is done, so a virtual call from it reaches this class and
    // finds _number set. The screen comes back autoreleased: a caller that wants to keep it has to
    // give it a parent, as show does.
    static TestScreen* make(GameNumber number) {
        auto* screen = new TestScreen(number);
        screen->autorelease();
        screen->init();
        return screen;
    }
    GameNumber getGameNumber() const override { return _number; }
    // The base handles the click first and the count comes on top, so the real behaviour, such as
    // the button being disabled afterwards, stays under test.
    void onNextButtonClick() override {
        PBase::onNextButtonClick();
        ++nextClicks;
    }
    // Both hooks stamp the clock the test reads for its start, so the difference is the delay of
    // the hook. A value of -1 means the hook has not run, and a later fade overwrites the stamps
    // of an earlier one.
    void gameInsideTransitionSet() override { setAt = RZUtils::millisecond(); }
    void gameInsideTransitionFinish() override { finishAt = RZUtils::millisecond(); }
    int nextClicks = 0;
    int64_t setAt = -1;
    int64_t finishAt = -1;

private:
    explicit TestScreen(GameNumber number) : _number(number) {}
    GameNumber _number;
};

class SceneBase : public ::testing::Test {
protected:
    // A skip returns from here with scene still null. The test body is then not run, but TearDown
    // is, and resetting the stage is fine in that state.
    void SetUp() override {
        stage = std::make_unique<testsupport::GameStage>();
        if (!stage->ready()) GTEST_SKIP() << "no headless GL";
        stage->usePack();
        scene = engine::Scene::create();
        driver().run(scene);
    }
    void TearDown() override { stage.reset(); }
    testsupport::Driver& driver() { return stage->driver(); }
    // The scene holds the screen, and nothing here removes the one shown before. Tests that show
    // several screens have them side by side unless they take them off themselves.
    TestScreen* show(GameNumber number) {
        TestScreen* screen = TestScreen::make(number);
        scene->addChild(screen);
        driver().step(2);
        return screen;
    }
    // The file of the music that plays now.
    std::string music() const {
        // Walks the records from the newest back and takes the first looping play, so an effect
        // played once after the music does not hide it. An empty string means there is no backend
        // or no looping play yet.
        engine::RecordingAudioBackend* audio = stage->driver().audio();
        if (!audio) return "";
        for (auto it = audio->getRecords().rbegin(); it != audio->getRecords().rend(); ++it)
            if (it->op == engine::RecordingAudioBackend::Op::Play && it->loop) return it->file;
        return "";
    }
    // Compares only the end of the path, because the recorded file may carry a folder in front.
    // For "pack/a/b.mp3" and "a/b.mp3" it compares 7 characters from position 5. The size check
    // must come first, or the subtraction would wrap around, and an empty expected path is refused
    // because it would match any file.
    static bool plays(const std::string& file, const char* key) {
        const std::string expected = Common::sound.getSoundFilePath(key, nullptr);
        return !expected.empty() && file.size() >= expected.size() &&
               file.compare(file.size() - expected.size(), expected.size(), expected) == 0;
    }

    std::unique_ptr<testsupport::GameStage> stage;
    engine::Scene* scene = nullptr;
};

TEST_F(SceneBase, EachScreenPlaysItsOwnMusic) {
    // Games 1, 2, 3 and 5 share one tune and 4, 6 and 12 another, so the choice does not follow
    // the order of the numbers.
    const struct {
        GameNumber number;
        const char* key;
    } cases[] = {{1, "BGM:game1"},  {2, "BGM:game1"},  {3, "BGM:game1"},
                 {5, "BGM:game1"},  {4, "BGM:game2"},  {6, "BGM:game2"},
                 {12, "BGM:game2"}, {14, "BGM:cloth"}, {15, "BGM:homepage"}};
    for (const auto& c : cases) {
        TestScreen* screen = show(c.number);
        EXPECT_TRUE(plays(music(), c.key)) << c.number << " plays " << music();
        EXPECT_EQ(GameManager::getInstance()->getCurrentGameNumber(), c.number);
        screen->removeFromParent();
    }
    // The map alternates its two tunes, and every new map starts with the first.
    for (int map = 0; map < 2; ++map) {
        // Each round ends on the first tune. If the position in the alternation were carried over,
        // the second map would start with "BGM:Vimsys_family" and this check would fail.
        TestScreen* screen = show(0);
        EXPECT_TRUE(plays(music(), "BGM:cloth")) << music();
        screen->playGameBgMusic();
        EXPECT_TRUE(plays(music(), "BGM:Vimsys_family")) << music();
        screen->playGameBgMusic();
        EXPECT_TRUE(plays(music(), "BGM:cloth")) << music();
        screen->removeFromParent();
    }
}

TEST_F(SceneBase, EachKindOfScreenGetsItsChrome) {
    TestScreen* game = show(7);
    ASSERT_NE(game->getBackButton(), nullptr);
    EXPECT_TRUE(testsupport::isShown(game->getBackButton()));
    // The next button exists from the start but is hidden and disabled until showNextButton is
    // called.
    ASSERT_NE(game->getNextButton(), nullptr);
    EXPECT_FALSE(game->getNextButton()->isVisible());
    EXPECT_FALSE(game->getNextButton()->isEnabled());
    ASSERT_NE(game->getToolHand(), nullptr);
    EXPECT_EQ(game->getToolHand()->getLocalZOrder(), PBase::kZToolHand);
    ASSERT_NE(game->getFiveLayout(), nullptr);
    EXPECT_FALSE(game->getFiveLayout()->isVisible());
    EXPECT_EQ(game->getFiveLayout()->getLocalZOrder(), PBase::kZFinale);
    ASSERT_NE(game->getCurtainLayout(), nullptr);
    EXPECT_FALSE(game->getCurtainLayout()->isVisible());
    EXPECT_EQ(game->getPopupMenu(), nullptr);
    EXPECT_EQ(game->getTopLayer()->getLocalZOrder(), PBase::kZTopLayer);
    // Every repair game entered counts, and the count is on the disk at once.
    show(8);
    // A second store opened on the same database sees only what has been written out, not what the
    // first one holds in memory. The count of 2 stands for games 7 and 8, and "-" would mean the
    // key is absent.
    engine::KeyValueStore other(engine::KeyValueStore::getInstance()->getDatabasePath());
    EXPECT_EQ(other.getStringForKey("game_into_count", "-"), "2");

    TestScreen* map = show(0);
    EXPECT_NE(map->getPopupMenu(), nullptr);
    EXPECT_EQ(map->getBackButton(), nullptr);
    EXPECT_EQ(map->getFiveLayout(), nullptr);

    // The home page has no back button: the device back key asks the platform to end the app.
    scene->removeAllChildren();
    // The earlier screens were removed first, so their back buttons cannot answer the key in place
    // of the home page.
    TestScreen* home = show(15);
    EXPECT_EQ(home->getBackButton(), nullptr);
    driver().pressKey(testsupport::Driver::KeyCode::KEY_BACK);
    EXPECT_EQ(stage->bridge().callsOf(16).size(), 1u);
    // Neither the map nor the home page added to the count of repair games.
    EXPECT_EQ(other.getStringForKey("game_into_count", "-"), "2");
}

TEST_F(SceneBase, TheBackButtonLeavesAGameForTheMap) {
    TestScreen* game = show(9);
    driver().step(10);
    ASSERT_TRUE(driver().tap(game->getBackButton()));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    EXPECT_EQ(GameManager::getInstance()->getBackGameId(), 9);
    // The game is finished: its back button and the back key do nothing more.
    Loading::s_isLoading = false;
    // With the loading flag cleared and the jump type at 0, another leave would not be held back
    // by a running change and would show as a new jump type.
    GameManager::getInstance()->setJumpType(0);
    game->getBackButton()->setEnabled(false, true);
    driver().step(60);
    driver().pressKey(testsupport::Driver::KeyCode::KEY_BACK);
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 0);
}

TEST_F(SceneBase, TheNextButtonShowsOnceAndClicksOnlyWhenReleasedOnIt) {
    TestScreen* game = show(2);
    RZSprite* next = game->getNextButton();
    game->hideNextButton();  // hidden already: nothing happens
    EXPECT_FALSE(next->isVisible());
    game->showNextButton();
    // The second call comes while the first show may still be running and must not start another
    // one on top.
    game->showNextButton();
    stepMs(driver(), 1000);
    EXPECT_TRUE(next->isVisible());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(next->getNumberOfRunningActions(), 0) << "one show, not two";

    // Dragging off the button ends the touch without a click; lifting on it clicks.
    const Vec2 on = testsupport::Driver::pointOf(next);
    // The touch begins on the button and is lifted 300 units away on both axes, so it ends
    // outside.
    driver().drag(on, on + Vec2(-300, -300), 10);
    EXPECT_EQ(game->nextClicks, 0);
    EXPECT_TRUE(next->isVisible());
    driver().tap(next);
    EXPECT_EQ(game->nextClicks, 1);
    // One click also takes the button out of use, which is checked once a second has passed.
    stepMs(driver(), 1000);
    EXPECT_FALSE(next->isEnabled());
}

TEST_F(SceneBase, ACrossFadeSwapsWhatItIsGivenEvenWithOneNodeMissing) {
    TestScreen* game = show(10);
    RZLayer* closeUp = RZLayer::create();
    game->addChild(closeUp);
    const int64_t start = RZUtils::millisecond();
    // The swap happens halfway through the fade: with 1 second, gameInsideTransitionSet is due at
    // 500 ms and gameInsideTransitionFinish at 1000 ms, each within 40 ms. The checks at 600 and
    // 1200 ms lie just behind those moments.
    game->gameInsideTransitionFade(nullptr, closeUp, 1.f, engine::Color4B(255, 255, 255, 255));
    stepMs(driver(), 600);
    EXPECT_FALSE(closeUp->isVisible());
    EXPECT_NEAR(static_cast<double>(game->setAt - start), 500.0, 40.0);
    stepMs(driver(), 600);
    EXPECT_NEAR(static_cast<double>(game->finishAt - start), 1000.0, 40.0);

    // A dialog to show comes with its own show; the layer to hide goes.
    RZLayer* content = RZLayer::create();
    TQModalDialogEx* dialog = TQModalDialogEx::create(content, false);
    game->addChild(dialog);
    RZLayer* view = RZLayer::create();
    game->addChild(view);
    // The first node is the one to show and the second the one to hide.
    game->gameInsideTransitionFade(dialog, view, 1.f, engine::Color4B(0, 0, 0, 255));
    stepMs(driver(), 600);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(view->isVisible());
    // With both nodes null there is nothing to swap, and the fade only has to run to its end, well
    // inside the 500 ms that follow.
    game->gameInsideTransitionFade(nullptr, nullptr, 0.2f, engine::Color4B(0, 0, 0, 255));
    stepMs(driver(), 500);
}

TEST_F(SceneBase, AStoppedBrokenParticleNeverComes) {
    TestScreen* game = show(11);
    RZLayer* wall = RZLayer::create();
    game->addChild(wall);
    // The particle is added to the screen and not to the wall, so the screen's child count tells
    // whether it came.
    const size_t before = game->getChildrenCount();
    // The particle is due after 2 seconds and is stopped after 1. The next 2 seconds carry the
    // test to 3, past the moment it would have appeared.
    game->playBrokenParticle(2.f, wall, Vec2());
    stepMs(driver(), 1000);
    game->stopBrokenParticle(wall);
    stepMs(driver(), 2000);
    EXPECT_EQ(game->getChildrenCount(), before);
    game->stopBrokenParticle(wall);  // nothing to stop: nothing happens
    // This overload takes no delay, so one step is enough for the particle to be there.
    game->playBrokenParticle(wall, Vec2());
    driver().step();
    EXPECT_EQ(game->getChildrenCount(), before + 1) << "the particle plays beside the node";
}

}  // namespace
