/*
 * Checks how the sound controller turns table rows into plays, delays, timed stops, pauses, blocks
 * and file picks. Most tests play a key, pass time with ticks() or frames(), then compare the
 * key's record with the lines in trace(), which show what reached the sound backend. The record
 * and the effect are separate things: a record can be finished with while its effect still sounds.
 * Ticks are steps of 0.1 s given straight to the controller, while frames let the scheduler call
 * it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "SoundControllerFixture.h"
#include "core/sound/Common.h"

namespace soundtest {
namespace {

TEST_F(SoundControllerTest, UnknownKeysPlayNothingAndMakeNoRecord) {
    ConfigDataTemplate<TestSound>::Tem("T:absent");  // leaves an entry without a row behind
    // Three ways to have no row: an entry looked up earlier without a row, a key not looked up
    // before, and an empty key. Each call in the loop must do nothing and must not create a record
    // as a side effect.
    for (const char* key : {"T:absent", "T:unknown", ""}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(Controller::hasSoundKey(key));
        EXPECT_EQ(sound->play(key), -1);
        // The arguments after the key are duration, delay, loop, a pointer left null here, and
        // volume. Giving them all must not get round the missing row.
        EXPECT_EQ(sound->play(key, 1.0f, 0.0f, false, nullptr, 1.0f), -1);
        sound->preloadOne(key);
        sound->stop(key);
        sound->pause(key);
        sound->playBackgroundMusic(key, -1.0f);
        EXPECT_FALSE(sound->isPlaying(key));
        EXPECT_EQ(sound->getConParam(key), nullptr);
        EXPECT_EQ(sound->getSoundFilePath(key, nullptr), "");
    }
    EXPECT_TRUE(trace().empty());
    EXPECT_TRUE(Controller::hasSoundKey("T:plain"));
}

TEST_F(SoundControllerTest, UntimedPlayStartsAtOnceWithTheRowsValues) {
    // The controller's tick is not scheduled until something is played; the play below schedules
    // it.
    EXPECT_FALSE(sound->isScheduled());
    const int id = sound->play("T:plain");
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(sound->isScheduled());
    const ConParam* record = sound->getConParam("T:plain");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->id, id);
    // For an untimed play kDone comes at once, because the controller has nothing left to count.
    // It does not mean silence, so isPlaying has to look at the effect itself.
    EXPECT_EQ(record->state, ConParam::kDone);
    EXPECT_EQ(record->file, "click");
    EXPECT_FALSE(record->loop);
    EXPECT_FLOAT_EQ(record->volume, 0.8f);
    EXPECT_TRUE(sound->isPlaying("T:plain"));
    // A trace line holds the action, the effect id, the file's base name and the volume to two
    // places; a looping play ends in "loop".
    EXPECT_EQ(trace(), std::vector<std::string>{"Play 0 click 0.80"});

    // Untimed plays are the sound manager's to end: the click is 0.5 s long.
    frames(40);
    // At 60 frames a second, 40 frames are about 0.67 s, past the end of the click. The record
    // stays as it was and only the answer of isPlaying changes.
    EXPECT_FALSE(sound->isPlaying("T:plain"));
    EXPECT_EQ(state("T:plain"), ConParam::kDone);

    // The caller's values override the row's.
    EXPECT_EQ(sound->play("T:plain", 0.0f, 0.0f, true, nullptr, 0.3f), 1);
    EXPECT_EQ(trace().back(), "Play 1 click 0.30 loop");
}

TEST_F(SoundControllerTest, DelayedRowStartsOnceHalfASecondOfTicksHasPassed) {
    EXPECT_EQ(sound->play("T:delayed"), -1);  // nothing has sounded for the key yet
    EXPECT_EQ(state("T:delayed"), ConParam::kWaiting);
    EXPECT_FALSE(sound->isPlaying("T:delayed"));
    ticks(4);
    EXPECT_TRUE(trace().empty());
    // The fifth tick brings the waited time to 0.5 s and starts the effect in that same tick.
    ticks(1);
    EXPECT_EQ(trace(), std::vector<std::string>{"Play 0 two 1.00"});
    EXPECT_EQ(state("T:delayed"), ConParam::kDone);
    EXPECT_TRUE(sound->isPlaying("T:delayed"));

    // A second delayed play answers with the effect still sounding, which is what isPlaying
    // reports while the new one waits.
    EXPECT_EQ(sound->play("T:delayed"), 0);
    EXPECT_EQ(state("T:delayed"), ConParam::kWaiting);
    EXPECT_TRUE(sound->isPlaying("T:delayed"));
    ticks(5);
    // The record takes the new id only when the waiting effect starts; until then it keeps 0, the
    // id of the earlier one.
    EXPECT_EQ(sound->getConParam("T:delayed")->id, 1);
    EXPECT_EQ(trace().back(), "Play 1 two 1.00");
}

TEST_F(SoundControllerTest, TimedRowStopsAtTheFirstTickPastItsDuration) {
    const int id = sound->play("T:timed");
    EXPECT_EQ(state("T:timed"), ConParam::kTimed);
    EXPECT_TRUE(sound->isPlaying("T:timed"));
    ticks(50);  // exactly 5 s
    EXPECT_EQ(state("T:timed"), ConParam::kTimed);
    EXPECT_TRUE(RZUtils::isEffectPlaying(id));
    // Reaching the duration is not enough for a stop: after 50 ticks the 5 s are used up and the
    // effect still sounds, and the 51st goes past them. A delay differs, as it ends on the tick
    // that reaches it.
    ticks(1);
    EXPECT_EQ(state("T:timed"), ConParam::kDone);
    EXPECT_EQ(trace(), (std::vector<std::string>{"Play 0 ten 1.00", "Stop 0"}));
    EXPECT_FALSE(sound->isPlaying("T:timed"));
}

TEST_F(SoundControllerTest, DelayedTimedRowWaitsThenPlaysForItsDuration) {
    EXPECT_EQ(sound->play("T:delayedTimed"), -1);
    ticks(5);
    EXPECT_EQ(state("T:delayedTimed"), ConParam::kTimed);
    EXPECT_EQ(trace(), std::vector<std::string>{"Play 0 ten 1.00"});
    // The duration counts from the start of the effect, not from the play call. Five ticks went on
    // the delay, ten more use up the 1 s, and the sixteenth stops it.
    ticks(10);
    EXPECT_EQ(state("T:delayedTimed"), ConParam::kTimed);
    ticks(1);
    EXPECT_EQ(state("T:delayedTimed"), ConParam::kDone);
    EXPECT_EQ(trace().back(), "Stop 0");
}

TEST_F(SoundControllerTest, TheSchedulersTickDrivesDelaysAndTimedStops) {
    // No tick is called by hand here, so the delay and the stop show that play has scheduled the
    // controller by itself.
    sound->play("T:delayedTimed");
    frames(24);  // 0.4 s
    EXPECT_TRUE(trace().empty());
    // The checks at 0.4 s and 0.7 s stand well clear of the 0.5 s delay, so the result doesn't
    // hang on which frame the tick falls in.
    frames(18);  // 0.7 s
    ASSERT_EQ(trace().size(), 1u);
    frames(42);  // 1.4 s: playing for at most 0.9 s
    EXPECT_EQ(trace().size(), 1u);
    frames(30);  // 1.9 s: past 0.5 + 1 s and one tick
    EXPECT_EQ(trace().back(), "Stop 0");

    // A reset director loses every timer; the next play schedules the tick again.
    engine::Director::getInstance()->resetForTests();
    EXPECT_FALSE(sound->isScheduled());
    sound->play("T:delayed");
    EXPECT_TRUE(sound->isScheduled());
    // About 0.67 s, enough for the 0.5 s delay of T:delayed.
    frames(40);
    EXPECT_EQ(trace().back(), "Play 1 two 1.00");
}

TEST_F(SoundControllerTest, PauseFreezesTimedAndWaitingKeysUntilTheKeyIsPlayedOrStopped) {
    const int id = sound->play("T:timed");
    ticks(10);
    sound->pause("T:timed");
    EXPECT_FALSE(sound->isPlaying("T:timed"));
    EXPECT_EQ(trace().back(), "Pause 0");
    // Ten seconds of ticks would end the remaining time more than twice over if the pause did not
    // hold it.
    ticks(100);
    EXPECT_EQ(state("T:timed"), ConParam::kTimed);
    // The record's duration holds the time left, not the row's value: 5 s less the ten ticks
    // before the pause is 4 s.
    EXPECT_NEAR(sound->getConParam("T:timed")->duration, 4.0f, 1e-4f);
    EXPECT_TRUE(RZUtils::isEffectPaused(id));
    // The screen resumes the effect itself; the key counts as paused until it is played again.
    RZUtils::resumeEffect(id);
    EXPECT_FALSE(sound->isPlaying("T:timed"));
    sound->play("T:timed");
    EXPECT_TRUE(sound->isPlaying("T:timed"));
    EXPECT_FALSE(sound->getConParam("T:timed")->paused);

    // A waiting key that is paused never starts, whatever releases the pause but a new play.
    struct Release {
        const char* name;
        // The lambdas capture nothing, so they fit a plain function pointer and get the controller
        // as an argument.
        void (*run)(Controller*);
        bool startsLater;
    } releases[] = {
        {"play", [](Controller* c) { c->play("T:delayed"); }, true},
        {"stop", [](Controller* c) { c->stop("T:delayed"); }, false},
        {"stopAll", [](Controller* c) { c->stopAll(); }, false},
    };
    for (const Release& r : releases) {
        SCOPED_TRACE(r.name);
        sound->play("T:delayed");
        sound->pause("T:delayed");
        // Clears what earlier rounds sent, so an empty trace after 2 s of ticks shows that the
        // paused delay did not run.
        backend->clearRecords();
        ticks(20);
        EXPECT_TRUE(trace().empty());
        r.run(sound);
        EXPECT_FALSE(sound->getConParam("T:delayed")->paused);
        // Releasing the pause may itself send lines such as a stop, and only a later start matters
        // here.
        backend->clearRecords();
        // Six ticks are 0.6 s, enough for the full 0.5 s delay that a new play begins again.
        ticks(6);
        const std::vector<std::string> lines = trace();
        const bool started = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            // Only a play line carries the base name between spaces; stop and pause lines hold
            // just the id.
            return line.find(" two ") != line.npos;
        });
        EXPECT_EQ(started, r.startsLater);
        // Silences the effect started by the "play" round, so the next round begins with nothing
        // sounding.
        sound->stopAll();
    }
}

TEST_F(SoundControllerTest, BlockersKeepAKeyFromStartingWhileTheySound) {
    // Blockers that never played block nothing.
    EXPECT_NE(sound->play("T:blocked"), -1);
    // Leaves T:blocked silent before the cases below set up their blockers.
    sound->stop("T:blocked");

    // Each case puts a blocker into one condition, then T:blocked is played once. What decides is
    // whether the blocker has an effect that sounds or is paused, not whether its record exists.
    struct Case {
        const char* name;
        void (*arrange)(Controller*);
        bool blocked;
    } cases[] = {
        {"blocker playing", [](Controller* c) { c->play("T:blocker"); }, true},
        {"blocker paused",
         [](Controller* c) {
             // A paused blocker still blocks, although isPlaying answers false for a paused key.
             // The two questions must not be merged into one check.
             c->play("T:blocker");
             c->pause("T:blocker");
         },
         true},
        {"blocker stopped",
         [](Controller* c) {
             c->play("T:blocker");
             c->stop("T:blocker");
         },
         false},
        {"timed blocker", [](Controller* c) { c->play("T:timedBlocker"); }, true},
        {"timed blocker paused",
         [](Controller* c) {
             c->play("T:timedBlocker");
             c->pause("T:timedBlocker");
         },
         true},
        {"timed blocker ran out",
         [](Controller* c) {
             c->play("T:timedBlocker");
             // 21 ticks are 2.1 s. The twentieth only reaches the blocker's 2 s, and it takes one
             // more to stop it.
             for (int i = 0; i < 21; ++i) c->tick(0.1f);
         },
         false},
        // Waiting blocks only while the effect before it still sounds.
        {"blocker waiting with nothing sounding",
         [](Controller* c) { c->play("T:blocker", 0.0f, 1.0f, false, nullptr, 1.0f); }, false},
        {"blocker waiting over its sounding effect",
         [](Controller* c) {
             // No time passes between the two plays, so the first pop is still sounding when
             // T:blocked is tried, while the record already says that a play is waiting.
             c->play("T:blocker");
             c->play("T:blocker", 0.0f, 1.0f, false, nullptr, 1.0f);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the records and blockers of the case before, which also makes the check for a
        // missing T:blocked record meaningful.
        sound->clearAll();
        c.arrange(sound);
        // Taken after arrange, so the blocker's own plays and pauses are not counted against the
        // blocked key.
        const size_t sent = backend->getRecords().size();
        const ConParam* before = sound->getConParam("T:blocked");
        const int result = sound->play("T:blocked");
        // A delayed play can also answer -1, but T:blocked has no delay and its file exists, so
        // here -1 means that it was blocked.
        EXPECT_EQ(result == -1, c.blocked);
        if (c.blocked) {
            EXPECT_EQ(backend->getRecords().size(), sent);
            EXPECT_EQ(before, nullptr);  // not even a record made
            EXPECT_EQ(sound->getConParam("T:blocked"), nullptr);
        }
    }
}

TEST_F(SoundControllerTest, ARowThatBlocksItselfCannotRestartWhileItSounds) {
    const int first = sound->play("T:self");
    EXPECT_NE(first, -1);
    EXPECT_EQ(sound->play("T:self"), -1);
    // The refused play must not overwrite the record, which still names the effect that is
    // sounding.
    EXPECT_EQ(sound->getConParam("T:self")->id, first);
    frames(40);  // the 0.5 s pop has ended
    const int second = sound->play("T:self");
    EXPECT_NE(second, -1);
    EXPECT_NE(second, first);
}

TEST_F(SoundControllerTest, PickRules) {
    // Order goes round the files from the first, and starts over after clearAll.
    EXPECT_EQ(picks("T:order", 5), (std::vector<std::string>{"o1", "o2", "o3", "o1", "o2"}));
    sound->clearAll();
    EXPECT_EQ(picks("T:order", 2), (std::vector<std::string>{"o1", "o2"}));

    // NoRepetitionRandom never picks the same file twice running; with one file it has no choice.
    std::vector<std::string> alternate = picks("T:alternate", 20);
    // Starts at 1 because each pick is compared with the one before it. With two files this forces
    // them to take turns.
    for (size_t i = 1; i < alternate.size(); ++i) EXPECT_NE(alternate[i], alternate[i - 1]) << i;
    for (const std::string& name : picks("T:single", 5)) EXPECT_EQ(name, "n1");

    // Any other rule is a plain draw, repeats allowed, every file reachable.
    std::vector<std::string> drawn = picks("T:random", 40);
    for (const char* name : {"o1", "o2", "o3"})
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), name), drawn.end()) << name;
    // Forty even draws from three files would miss a repeat with a chance of (2/3)^39, about one
    // in seven million, so a missing repeat points to the wrong rule.
    EXPECT_NE(std::adjacent_find(drawn.begin(), drawn.end()), drawn.end());
    // A plain draw leaves the Order key's place alone.
    EXPECT_EQ(picks("T:order", 1), std::vector<std::string>{"o3"});
}

TEST_F(SoundControllerTest, StopAllStopsEveryEffectButTheMusic) {
    sound->playBackgroundMusic("T:music", -1.0f);  // the row's volume
    EXPECT_EQ(trace(), std::vector<std::string>{"Play 0 theme 0.40 loop"});
    sound->playBackgroundMusic("T:music", 0.9f);  // the same track keeps playing
    EXPECT_EQ(trace().size(), 1u);

    sound->play("T:plain");
    sound->play("T:timed");
    sound->play("T:delayed");
    // This effect is played past the controller and has no key or record, so stopAll has to reach
    // further than its own records to silence it.
    RZUtils::addEffect("sound/pop.wav");
    const int direct = RZUtils::playEffect("pop", false, 1.0f);
    sound->stopAll();
    for (const char* key : {"T:plain", "T:timed", "T:delayed"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(state(key), ConParam::kDone);
        EXPECT_FALSE(sound->isPlaying(key));
    }
    EXPECT_FALSE(RZUtils::isEffectPlayingOrPaused(direct));
    // The music has an effect id like the others, so stopAll must pick it out and leave it
    // running.
    EXPECT_TRUE(RZUtils::isEffectPlaying(RZUtils::getBackgroundMusicId()));
    ticks(10);  // the stopped delay never fires
    const std::vector<std::string> lines = trace();
    // The four plays are theme, click, ten and pop. T:delayed would make a fifth if its 0.5 s
    // delay had outlived stopAll.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Play", 0) == 0; }),
              4);
}

TEST_F(SoundControllerTest, FilesAreRegisteredOnceAndCountedPerKey) {
    sound->preloadOne("T:plain");
    sound->preloadOne("T:plain");
    sound->preloadOne("T:shares");
    EXPECT_EQ(state("T:plain"), ConParam::kMade);
    // The count is the number of keys using the file, not the number of calls: T:plain counts once
    // for its two preloads and T:shares once, which makes 2.
    EXPECT_EQ(sound->getFileCount("sound/click.wav"), 2);
    EXPECT_EQ(sound->getFileCount("sound/n1.wav"), 1);
    EXPECT_EQ(std::count(RZUtils::s_effectVector.begin(), RZUtils::s_effectVector.end(), "sound/click.wav"),
              1);
    EXPECT_TRUE(trace().empty());  // preloading plays nothing

    sound->clearAll();
    EXPECT_EQ(sound->getConParam("T:plain"), nullptr);
    EXPECT_EQ(sound->getFileCount("sound/click.wav"), 0);
    // Once no key uses a file, clearAll takes it off the registered list as well.
    EXPECT_TRUE(RZUtils::s_effectVector.empty());

    // A row without a file makes a record and registers nothing.
    EXPECT_EQ(sound->play("T:nofile"), -1);
    EXPECT_NE(sound->getConParam("T:nofile"), nullptr);
    EXPECT_TRUE(RZUtils::s_effectVector.empty());
}

TEST_F(SoundControllerTest, AMissingFileIsLoggedAndItsKeyPlaysNothing) {
    engine::LogSink::setCapture(true);
    EXPECT_EQ(sound->play("T:lost"), -1);
    // The file is registered at the first play, and that is where the missing file is logged. The
    // second play finds the key already registered, so the count stays at 1.
    EXPECT_EQ(engine::LogSink::countContaining("Not found sound file: sound/lost.wav"), 1u);
    EXPECT_EQ(sound->play("T:lost"), -1);
    EXPECT_EQ(engine::LogSink::countContaining("Not found sound file"), 1u);  // registered once
    EXPECT_TRUE(trace().empty());

    // Effects are known by base name: a file of the same name elsewhere plays the one registered
    // first.
    RZUtils::addEffect("a/k.wav");
    EXPECT_NE(sound->play("T:twin"), -1);
    // The row names c/k.wav, yet the effect that plays is a/k.wav, since both are known as "k".
    EXPECT_EQ(backend->getRecords().back().file, fullPath("a/k.wav"));
}

TEST_F(SoundControllerTest, GroupPreloadTakesWholeGroupFieldsOnly) {
    // The group is compared as the whole text before the colon. Matching by prefix would take in
    // Gx:c too.
    sound->preloadGroup("G");
    EXPECT_EQ(state("G:a"), ConParam::kMade);
    EXPECT_EQ(state("G:b"), ConParam::kMade);
    EXPECT_EQ(sound->getConParam("Gx:c"), nullptr);
}

TEST_F(SoundControllerTest, MutedEffectsStillGetIdsAndStopOnTime) {
    RZUtils::setIsEffectMute(true);
    const int id = sound->play("T:timed");
    EXPECT_NE(id, -1);
    // Muting brings the output volume to zero but the effect still runs under a real id, so timing
    // and stops work as they do unmuted.
    EXPECT_FLOAT_EQ(backend->getOutputVolume(id), 0.0f);
    ticks(51);
    EXPECT_EQ(state("T:timed"), ConParam::kDone);
    EXPECT_FALSE(RZUtils::isEffectPlayingOrPaused(id));
    // The mute switch belongs to RZUtils and not to the controller that the fixture releases, so
    // the test sets it back itself.
    RZUtils::setIsEffectMute(false);
}

TEST_F(SoundControllerTest, TheGamesControllerPreloadsTheCommonGroup) {
    engine::LogSink::setCapture(true);
    // Works on Common::sound, the game's own controller with its real table, and not on the
    // fixture's.
    Common::loadCommonEffect();
    for (const char* key : {"Common:button2", "Common:Clap", "Common:star"}) {
        SCOPED_TRACE(key);
        const ConParam* record = Common::sound.getConParam(key);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->state, ConParam::kMade);
    }
    // A key from another group must stay without a record after the common group is loaded.
    EXPECT_EQ(Common::sound.getConParam("BGM:homepage"), nullptr);
    // The fixture's teardown releases only its own controller, so the records made here have to be
    // cleared by hand.
    Common::sound.clearAll();
    EXPECT_EQ(Common::sound.getConParam("Common:button2"), nullptr);
}

}  // namespace
}  // namespace soundtest
