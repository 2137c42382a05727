/*
 * Drives the phone's task list through simulated taps, drags and key presses and checks what the
 * player would see and what the map is told. The fixture deals a new day, `open()` builds the
 * phone over the map and waits until it is ready, and the building number handed over on hiding is
 * collected in `chosen`. The tests compare three views of the same state: the day's event list,
 * the notes and mails in the layout, and `chosen`. The help sound keys are checked apart from
 * this, without a stage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../LayerStage.h"
#include "core/common/UIScale.h"
#include "core/day/EEvent.h"
#include "core/day/Game.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/scenes/Loading.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "support/Gestures.h"
#include "support/Monkey.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "town/phone/HelpSound.h"
#include "town/phone/Task.h"

namespace {

using engine::Vec2;
using testsupport::stepUntil;

class Phone : public townlayers::LayerStage, public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape window() const override { return GetParam(); }
    // Returning from the base's SetUp after a skip does not end this one, so the skip is checked
    // before the manager is used. Dealing the day here gives each test an event list before the
    // phone is built from it.
    void SetUp() override {
        LayerStage::SetUp();
        if (IsSkipped()) return;
        manager()->initNewDay();
    }
    // One test resizes the window itself, so the frame size is put back and the UI scale
    // recomputed from it before the stage is torn down; otherwise later tests would inherit the
    // changed scale. The view is checked for null first.
    void TearDown() override {
        if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView())
            view->setFrameSize(1363.f, 768.f);
        Common::updateUIScale();
        LayerStage::TearDown();
    }
    // Returns null if the phone cannot be created, which callers must assert on. A phone that is
    // not ready within 3000 ms is recorded as a failure but still returned, since EXPECT does not
    // leave the function.
    Task* open() {
        Task* task = Task::create(map);
        if (!task) return nullptr;
        task->setOnHideCallBack([this](intptr_t building) { chosen.push_back(static_cast<int>(building)); });
        task->show();
        EXPECT_TRUE(stepUntil(
            driver(), [task] { return task->isReady(); }, 3000));
        driver().step(40);  // the notes settle (the sleep offer moves them down)
        return task;
    }
    engine::Node* node(Task* task, const std::string& name) { return task->getLayout()->getSubNode(name); }
    // Turns a zero-based index into the layout's one-based, two-digit name: 0 gives note_01, 8
    // gives note_09 and 9 gives note_10.
    std::string noteName(int i) const { return (i < 9 ? "note_0" : "note_") + std::to_string(i + 1); }
    // One entry per hide callback, so its size shows how often the phone reported closing. An
    // entry of 0 means it closed without a building being chosen.
    std::vector<int> chosen;
};

// The building decides between a customer's two keys: model 1 at building 12 gets the plain key,
// at building 3 the one ending in 01. Models 8 and 0 have no key here and give an empty string,
// and a customer without a key never counts as playing.
TEST(HelpVoices, EachCustomerHasItsKeyAndSomeAnotherAtTheirOwnBuilding) {
    const struct {
        int model, building;
        const char* key;
    } cases[] = {{1, 12, "Vampire:help"},
                 {1, 3, "Vampire:help01"},
                 {3, 7, "Boy:help"},
                 {3, 1, "Boy:help01"},
                 {5, 8, "Wolf:help"},
                 {5, 2, "Wolf:help01"},
                 {9, 4, "Pelko:help"},
                 {8, 4, ""},
                 {0, 1, ""}};
    for (const auto& c : cases) EXPECT_EQ(HelpSound::keyOf(c.model, c.building), c.key) << c.model;
    EXPECT_FALSE(HelpSound::isPlaying(8, 4));
}

TEST_P(Phone, ListsTodaysTasksInOrderAndDropsTheSurplusNotes) {
    // A reference to the manager's own list, not a copy: the trimming loop below ends because each
    // erase shortens this same vector.
    std::vector<EEvent*>& events = manager()->getEventList();
    ASSERT_GE(events.size(), 3u);
    // A day with three tasks left on the list.
    while (events.size() > 3) manager()->eraseEventByGameId(events.back()->getGameId());
    Task* task = open();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < Task::kNotes; ++i) {
        SCOPED_TRACE(noteName(i));
        engine::Node* note = node(task, noteName(i));
        if (i >= 3) {
            // A surplus note may be either missing from the layout or merely hidden; both pass.
            EXPECT_FALSE(note && testsupport::isShown(note)) << "a note without a task is gone";
            continue;
        }
        ASSERT_TRUE(testsupport::isShown(note));
        // The event keeps a link to its note, which other tests here use to find the note to tap.
        EXPECT_EQ(events[i]->getUserNode(), note);
        auto* logo = testsupport::findIn<RZSprite>(note, "logo");
        char file[64];
        // The picture follows the customer's model, padded to two digits: model 3 expects
        // logo_03.png.
        std::snprintf(file, sizeof file, "game/mission/logo_%02d.png", events[i]->getModelId());
        EXPECT_EQ(logo->getSpriteFileName(), file);
        EXPECT_TRUE(testsupport::isShown(testsupport::Driver::find(note, "new")));
        EXPECT_TRUE(testsupport::isShown(testsupport::Driver::find(note, "help")));
        if (i > 0) {
            // World y grows upwards, so a larger middle y means the earlier task hangs higher.
            EXPECT_GT(testsupport::worldRect(node(task, noteName(i - 1))).getMidY(),
                      testsupport::worldRect(note).getMidY());
        }
    }
}

TEST_P(Phone, AMailOpensOnATapAndGoSendsTheMapToItsBuildingOnce) {
    Task* task = open();
    ASSERT_NE(task, nullptr);
    EEvent* first = manager()->getEventList().front();
    const int building = first->getBuildingId();
    // A finger that slides on the note scrolls and opens nothing.
    driver().drag(node(task, noteName(0)), Vec2(0, 12), 6);
    driver().step(40);
    EXPECT_EQ(task->getCurrentEvent(), nullptr);
    driver().tap(node(task, noteName(0)));
    ASSERT_TRUE(stepUntil(
        driver(), [task] { return task->isReady(); }, 2000));
    EXPECT_EQ(task->getCurrentEvent(), first);
    char mail[32];
    // Mails are named by game id, not by position in the list: game 7 opens mail_07.
    std::snprintf(mail, sizeof mail, "mail_%02d", first->getGameId());
    EXPECT_TRUE(testsupport::isShown(node(task, mail)));
    EXPECT_TRUE(first->isView());
    EXPECT_FALSE(testsupport::isShown(testsupport::Driver::find(first->getUserNode(), "new")));
    driver().tap(node(task, "go"));
    // The frame's image is given up as soon as "go" is tapped, before the closing has run its
    // course. The back key pressed next falls into that closing and must not report a second time,
    // so `chosen` has to hold exactly one entry.
    EXPECT_FALSE(task->holdsFrameImage());
    driver().pressKey(testsupport::Driver::KeyCode::KEY_BACK);
    driver().step(60);  // the dialog and the phone are gone by now
    EXPECT_EQ(chosen, std::vector<int>{building});
}

TEST_P(Phone, BackFromTheMailReturnsToTheList) {
    Task* task = open();
    ASSERT_NE(task, nullptr);
    driver().tap(node(task, noteName(1)));
    ASSERT_TRUE(stepUntil(
        driver(), [task] { return task->isReady(); }, 2000));
    driver().tap(node(task, "back"));
    // Being ready is not enough here, because the phone is also ready while a mail is open; the
    // current event must be cleared too.
    ASSERT_TRUE(stepUntil(
        driver(), [task] { return task->isReady() && !task->getCurrentEvent(); }, 2000));
    EXPECT_TRUE(testsupport::isShown(node(task, noteName(0))));
    EXPECT_FALSE(testsupport::isShown(node(task, "mailLayer")));
    EXPECT_TRUE(chosen.empty());
}

// Deleting takes the task off the phone; the game itself stays on today's list, so the building is
// still broken and the day does not end by itself.
TEST_P(Phone, DeletingATaskAfterConfirmingRemovesItsNoteAndTheTaskOnly) {
    Task* task = open();
    ASSERT_NE(task, nullptr);
    std::vector<EEvent*>& events = manager()->getEventList();
    const size_t before = events.size();
    // The id and the note are read now, because the event leaves the list once the deletion is
    // confirmed.
    const int game = events.front()->getGameId();
    engine::Node* note = events.front()->getUserNode();
    driver().tap(note);
    ASSERT_TRUE(stepUntil(
        driver(), [task] { return task->isReady(); }, 2000));
    // "no" first: the mail stays.
    driver().tap(node(task, "delete"));
    ASSERT_TRUE(stepUntil(
        driver(), [task] { return task->isReady(); }, 2000));
    EXPECT_TRUE(testsupport::isShown(node(task, "delete_icon")));
    driver().tap(node(task, "no"));
    ASSERT_TRUE(stepUntil(
        driver(), [task] { return task->isReady(); }, 2000));
    EXPECT_EQ(events.size(), before);
    driver().tap(node(task, "delete"));
    ASSERT_TRUE(stepUntil(
        driver(), [task] { return task->isReady(); }, 2000));
    driver().tap(node(task, "yes"));
    ASSERT_TRUE(stepUntil(
        driver(), [task] { return task->isReady() && !task->getCurrentEvent(); }, 3000));
    EXPECT_EQ(events.size(), before - 1);
    // The count alone would not show which task went, so the remaining ones are checked against
    // the deleted id.
    for (EEvent* e : events) EXPECT_NE(e->getGameId(), game);
    EXPECT_NE(manager()->getGameByGameNunber(game), nullptr) << "the game stays on today's list";
    EXPECT_TRUE(chosen.empty());
}

// The frame's picture takes taps where it is drawn and lets them through where it is see-through,
// whatever the window's shape scales the phone to.
TEST_P(Phone, ATapOnASeeThroughPartOfTheFrameClosesItAndAnOpaquePartDoesNot) {
    const struct {
        const char* name;
        float width, height;
    } windows[] = {{"4:3", 1024.f, 768.f}, {"2:1", 1536.f, 768.f}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        // The previous window's closing left a 0 in here, which would spoil the check that the
        // frame's taps choose nothing.
        chosen.clear();
        // Size first, then scale, then the phone: the scale is derived from the frame, and the
        // expected height of 720 scaled units below relies on it.
        engine::Director::getInstance()->getOpenGLView()->setFrameSize(w.width, w.height);
        Common::updateUIScale();
        Task* task = open();
        ASSERT_NE(task, nullptr);
        const engine::Rect frame = testsupport::worldRect(node(task, "phone_frame"));
        EXPECT_NEAR(frame.size.height, 720.f * TO_SCALE_HEIGHT, 1.f);
        // The border beside the screen is drawn; the corner of the picture's box is not.
        driver().tap(Vec2(frame.getMinX() + frame.size.width * 0.04f, frame.getMidY()));
        driver().tap(
            Vec2(frame.getMaxX() - frame.size.width * 0.04f, frame.getMidY() - 100.f * TO_SCALE_HEIGHT));
        driver().step(30);
        EXPECT_TRUE(chosen.empty());
        driver().tap(
            Vec2(frame.getMinX() + frame.size.width * 0.03f, frame.getMaxY() - frame.size.height * 0.03f));
        // The tap 3% in from the top left corner closes the phone, reporting 0 for no building.
        EXPECT_EQ(chosen, std::vector<int>{0});
        EXPECT_FALSE(task->holdsFrameImage());
        // Gives the closed phone time to go before the next window shape opens another on the same
        // map.
        driver().step(120);
    }
}

TEST_P(Phone, LooksLikeItsGoldenWithThreeTasks) {
    std::vector<EEvent*>& events = manager()->getEventList();
    while (events.size() > 3) manager()->eraseEventByGameId(events.back()->getGameId());
    // The day's draw depends on what ran before; the picture wants the same three customers.
    for (int i = 0; i < 3; ++i) events[i]->setModelId(i + 1);
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(driver().matchesGolden(MIREL_TEST_DIR "/goldens/phone_three_tasks.png", 2));
}

// Each task's marks stand apart: the "new" badge beside the call for help, not over it, and the call
// is a finger's target inside the window.
TEST_P(Phone, ATasksNewBadgeLeavesItsCallForHelpClearAndTappable) {
    Task* task = open();
    ASSERT_NE(task, nullptr);
    // Hidden notes and notes lacking one of the marks are skipped, so without this count the test
    // could pass having compared nothing.
    int seen = 0;
    for (int i = 0; i < 6; ++i) {
        engine::Node* note = node(task, noteName(i));
        if (!testsupport::isShown(note)) continue;
        engine::Node* badge = task->getLayout()->getSubNodeIn(note, "new");
        engine::Node* help = task->getLayout()->getSubNodeIn(note, "help");
        ASSERT_TRUE(badge && help);
        if (!testsupport::isShown(badge) || !testsupport::isShown(help)) continue;
        ++seen;
        EXPECT_FALSE(testsupport::worldRect(badge).intersectsRect(testsupport::worldRect(help)))
            << testsupport::describe(badge) << " over " << testsupport::describe(help);
        EXPECT_TRUE(driver().reaches(help)) << noteName(i);
    }
    EXPECT_GT(seen, 0) << "no task with both marks";
}

TEST_P(Phone, MonkeyOnThePhone) {
    testsupport::RandomStandIn random(testsupport::monkeySeed(60));
    ASSERT_NE(open(), nullptr);
    testsupport::MonkeyOptions options;
    options.seed = random.seed();
    options.actions = testsupport::monkeyTouches(150);
    options.allowed = {"sound file", "no scene"};
    options.afterEach = [this](int) {
        // Each opening may report closing at most once; the list is emptied whenever a new phone
        // is opened. A failed ASSERT leaves only this lambda, not the whole test.
        ASSERT_LE(chosen.size(), 1u);
        // Closed, slept or dressed up: a fresh day and a fresh phone.
        if (map->getChildrenCount() == 0 && !Loading::s_isLoading) {
            chosen.clear();
            manager()->setNewDay(true);
            manager()->initNewDay();
            // Built directly rather than with `open()`, which would step the driver from inside
            // the monkey's own callback.
            Task* task = Task::create(map);
            ASSERT_NE(task, nullptr);
            task->setOnHideCallBack([this](intptr_t b) { chosen.push_back(static_cast<int>(b)); });
            task->show();
        }
    };
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

}  // namespace

// Runs every `TEST_P` above once per window shape; the plain `TEST` on the help keys is not
// multiplied.
INSTANTIATE_AT_WINDOW_SHAPES(Phone);
