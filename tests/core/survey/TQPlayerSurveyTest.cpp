/*
 * Drives the player survey dialogs with taps and checks what they report, store and call back.
 * open() shows a survey, tapNamed() presses a button by its layout name, events() reads the
 * reports sent over the bridge, and stored() reads the flag that marks a survey as answered. The
 * layouts come from the pack folder, so the tests are built only when MIREL_PACK_DIR is defined.
 * Language, stored flags and the done counter carry over within a test and are reset where a round
 * needs it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../widgets/WidgetStage.h"
#include "core/ConfigLanguageSetting.h"
#include "core/dialogs/TQModalDialog.h"
#include "core/survey/TQPlayerSurvey.h"
#include "engine/label/Label.h"
#include "engine/store/KeyValueStore.h"
#include "framework/layout/RZLayerJson.h"

using engine::Node;

#ifdef MIREL_PACK_DIR

namespace {

class TQPlayerSurveyTest : public WidgetStage {
protected:
    void SetUp() override {
        WidgetStage::SetUp();
        // A skip in the base SetUp only leaves that function, so this one has to return by itself
        // before it touches the engine.
        if (IsSkipped()) return;
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_PACK_DIR) + "/", false);
        ConfigLanguageSetting::instance()->setCurLanguage(1);
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when the driver may not be ready. Setting
        // language 1 again undoes the changes made by tests that switch to 0.
        if (driver.ready()) ConfigLanguageSetting::instance()->setCurLanguage(1);
        WidgetStage::TearDown();
    }

    // The check on the pointer can't end the test from inside a function that returns a value, so
    // callers assert on the result again. The wait gives the box time to open before it is tapped.
    TQPlayerSurvey* open(int type) {
        TQPlayerSurvey* survey = TQPlayerSurvey::showDialog(
            type, [this] { ++done; }, nullptr, 50);
        EXPECT_NE(survey, nullptr);
        wait(0.6f);
        return survey;
    }
    // True means that the tap was made, not that the survey accepted it: a tap on a closing box
    // also returns true.
    bool tapNamed(TQPlayerSurvey* survey, const std::string& name) {
        return driver.tap(survey->getLayout()->getSubNode(name));
    }
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const auto& call : bridge.callsOf(TQPlayerSurvey::kEventAction)) out.push_back(call.text);
        return out;
    }
    // A key that was never stored reads as 0, the same as not answered.
    int stored(const char* key) { return engine::KeyValueStore::getInstance()->getIntegerForKey(key, 0); }

    int done = 0;
};

TEST_F(TQPlayerSurveyTest, GenderButtonsReportTheirOwnGenderOnce) {
    struct Case {
        // Language 1 gives reports marked CN and language 0 gives reports marked EN.
        int language;
        const char* button;
        const char* event;
    } cases[] = {{1, "boy_button", "genderCN,boy"},
                 {1, "girl_button", "genderCN,girl"},
                 {0, "boy_button", "genderEN,boy"},
                 {0, "girl_button", "genderEN,girl"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Calls, counter and stored flag outlast a round. With the flag still at 1 from the round
        // before, the survey would count as answered.
        bridge.clearCalls();
        done = 0;
        engine::KeyValueStore::getInstance()->setIntegerForKey("playerSurveyGender", 0);
        ConfigLanguageSetting::instance()->setCurLanguage(c.language);
        TQPlayerSurvey* survey = open(TQPlayerSurvey::kSurveyGender);
        ASSERT_NE(survey, nullptr);
        ASSERT_TRUE(tapNamed(survey, c.button));
        EXPECT_EQ(events(), std::vector<std::string>{c.event});
        EXPECT_EQ(stored("playerSurveyGender"), 1);
        EXPECT_EQ(done, 1);
        // The box closes; a second tap while it goes answers nothing.
        ASSERT_TRUE(tapNamed(survey, c.button));
        EXPECT_EQ(events().size(), 1u);
        wait(0.8f);
        EXPECT_EQ(survey->getChildrenCount(), 0u);  // the dialog has gone
        // Only the dialog inside goes away by itself; the survey node stays in its parent until it
        // is removed.
        survey->removeFromParent();
    }

    // Answered, it is not asked again.
    const size_t children = scene->getChildrenCount();
    TQPlayerSurvey::showGenderDialog([this] { ++done; }, scene, 1);
    // The last round left the counter at 1. An answered survey adds no node but still runs the
    // callback, so the caller's flow goes on.
    EXPECT_EQ(done, 2);
    EXPECT_EQ(scene->getChildrenCount(), children);
}

TEST_F(TQPlayerSurveyTest, AgeKeypadTakesOneOrTwoDigitsNotStartingWithZero) {
    struct Case {
        const char* what;
        std::vector<std::string> taps;
        const char* shown;
        bool deleteShown;
    } cases[] = {
        {"a first 0 is ignored", {"number_0"}, "", false},
        {"a third digit is ignored", {"number_1", "number_0", "number_5"}, "10", true},
        {"delete empties the field and hides itself", {"number_3", "delete_button"}, "", false},
        {"0 may come second", {"number_4", "number_0"}, "40", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TQPlayerSurvey* survey = open(TQPlayerSurvey::kSurveyAgeKids);
        ASSERT_NE(survey, nullptr);
        // Each case gets a new survey, so the field is empty at the first tap.
        for (const std::string& tap : c.taps) ASSERT_TRUE(tapNamed(survey, tap)) << tap;
        EXPECT_EQ(survey->getLayout()->getSubLabel("age_input_label")->getString(), c.shown);
        EXPECT_EQ(survey->getLayout()->getSubNode("delete_button")->isVisible(), c.deleteShown);
        // Digits and delete only change the field; nothing is reported without the OK button.
        EXPECT_TRUE(events().empty());
        survey->removeFromParent();
    }
}

TEST_F(TQPlayerSurveyTest, OkSendsTheAgeOrShowsTheHint) {
    ConfigLanguageSetting::instance()->setCurLanguage(0);
    TQPlayerSurvey* survey = open(TQPlayerSurvey::kSurveyAgeGirls);
    ASSERT_NE(survey, nullptr);
    ASSERT_TRUE(tapNamed(survey, "ok_button"));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(bridge.callsOf(7).size(), 1u);  // the platform's message box with the hint
    EXPECT_TRUE(survey->getDialog()->isShowing());
    // With an empty field, OK neither closes the box nor calls back, so the player can still type
    // an age.
    EXPECT_EQ(done, 0);

    ASSERT_TRUE(tapNamed(survey, "number_7"));
    ASSERT_TRUE(tapNamed(survey, "ok_button"));
    EXPECT_EQ(events(), std::vector<std::string>{"ageEN,7"});
    EXPECT_EQ(stored("playerSurveyAge"), 1);
    EXPECT_EQ(done, 1);

    // Either age survey is then answered.
    TQPlayerSurvey::showAgeDialogKids([this] { ++done; }, nullptr, 1);
    TQPlayerSurvey::showAgeDialogGirls([this] { ++done; }, nullptr, 1);
    // One call from the OK button and one from each of the two dialogs. Both age surveys read the
    // same stored flag.
    EXPECT_EQ(done, 3);
    // Age and gender are stored under separate keys, so answering one leaves the other open.
    EXPECT_EQ(stored("playerSurveyGender"), 0);
}

TEST_F(TQPlayerSurveyTest, UnknownTypeOrMissingLayoutShowsNothing) {
    const size_t children = scene->getChildrenCount();
    EXPECT_EQ(TQPlayerSurvey::showDialog(
                  4, [this] { ++done; }, scene, 1),
              nullptr);
    // Leaves only the test's own folder to search, so the layout from the pack can't be found.
    engine::FileUtils::getInstance()->setSearchPaths({dir});
    EXPECT_EQ(TQPlayerSurvey::showDialog(
                  1, [this] { ++done; }, scene, 1),
              nullptr);
    EXPECT_EQ(scene->getChildrenCount(), children);
    // Unlike an answered survey, one that can't be shown does not run the callback.
    EXPECT_EQ(done, 0);
}

}  // namespace

#endif
