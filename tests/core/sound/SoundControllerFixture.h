/*
 * Gives the sound controller tests a small table of rows, silent files and helpers that move time
 * by hand. TestSound builds the rows, the controller template reads them by key, and
 * SoundControllerTest makes a new controller for each test and releases it afterwards. A test
 * plays a key, passes time with ticks(), and reads the key's record back through state(), file()
 * or getConParam.
 */
#pragma once

#include <string>
#include <vector>

#include "../../framework/sound/SoundFixture.h"
#include "core/sound/TQAudioControllerT.h"
#include "tables/SoundTemplate.h"

namespace soundtest {

// A sound table of its own, so each row shows one behaviour and its files are short silent WAVs
// written by the fixture.
struct TestSound : SoundTemplate {
    // The argument is ignored, so the rows are the same whatever table name or path the caller
    // passes.
    static std::vector<TestSound> buildRows(const std::string&) {
        struct Spec {
            const char* key;
            const char* files;
            const char* rule;
            // The three numbers in a row stand in this order: "1, 1, 0.5f" in T:delayedTimed is
            // full volume, a duration of 1 s and a delay of 0.5 s. A duration of 0 leaves the play
            // untimed, and a delay of 0 starts it at once.
            float volume, duration, delay;
            bool loop;
            const char* blockers;
        };
        // Several files in one row are separated by colons, several blockers by commas. The part
        // of a key before its colon is its group, which is why G:a, G:b and Gx:c exist.
        static const Spec specs[] = {
            {"T:plain", "sound/click.wav", "NoRepetitionRandom", 0.8f, 0, 0, false, ""},
            {"T:delayed", "sound/two.wav", "NoRepetitionRandom", 1, 0, 0.5f, false, ""},
            {"T:timed", "sound/ten.wav", "NoRepetitionRandom", 1, 5, 0, false, ""},
            {"T:delayedTimed", "sound/ten.wav", "NoRepetitionRandom", 1, 1, 0.5f, false, ""},
            {"T:blocker", "sound/pop.wav", "NoRepetitionRandom", 1, 0, 0, false, ""},
            {"T:timedBlocker", "sound/ten.wav", "NoRepetitionRandom", 1, 2, 0, false, ""},
            // An empty piece and keys without rows block nothing.
            {"T:blocked", "sound/click.wav", "NoRepetitionRandom", 1, 0, 0, false,
             "T:blocker,,T:timedBlocker,T:nothing"},
            {"T:self", "sound/pop.wav", "NoRepetitionRandom", 1, 0, 0, false, "T:self"},
            {"T:order", "sound/o1.wav:sound/o2.wav:sound/o3.wav", "Order", 1, 0, 0, false, ""},
            {"T:alternate", "sound/n1.wav:sound/n2.wav", "NoRepetitionRandom", 1, 0, 0, false, ""},
            {"T:single", "sound/n1.wav", "NoRepetitionRandom", 1, 0, 0, false, ""},
            {"T:random", "sound/o1.wav:sound/o2.wav:sound/o3.wav", "Random", 1, 0, 0, false, ""},
            {"T:shares", "sound/click.wav:sound/n1.wav", "NoRepetitionRandom", 1, 0, 0, false, ""},
            {"T:music", "music/theme.wav", "NoRepetitionRandom", 0.4f, 0, 0, false, ""},
            {"T:nofile", "", "NoRepetitionRandom", 1, 0, 0, false, ""},
            {"T:lost", "sound/lost.wav", "NoRepetitionRandom", 1, 0, 0, false, ""},
            {"T:twin", "c/k.wav", "NoRepetitionRandom", 1, 0, 0, false, ""},
            {"G:a", "sound/o1.wav", "NoRepetitionRandom", 1, 0, 0, false, ""},
            {"G:b", "sound/o2.wav", "NoRepetitionRandom", 1, 0, 0, false, ""},
            {"Gx:c", "sound/o3.wav", "NoRepetitionRandom", 1, 0, 0, false, ""},
        };
        std::vector<TestSound> rows;
        for (const Spec& s : specs) {
            TestSound row;
            row.key = s.key;
            row.files = s.files;
            row.rule = s.rule;
            row.volume = s.volume;
            row.duration = s.duration;
            row.delay = s.delay;
            row.loop = s.loop;
            row.blockers = s.blockers;
            rows.push_back(row);
        }
        return rows;
    }
};

using Controller = TQAudioControllerT<TestSound>;

class SoundControllerTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        writeWav("sound/two.wav", 2.0);
        // Ten seconds is longer than the durations of the rows using this file (5, 1 and 2 s), so
        // a stop within that time comes from the controller and not from the file's end.
        writeWav("sound/ten.wav", 10.0);
        for (const char* name : {"o1", "o2", "o3", "n1", "n2"})
            writeWav(std::string("sound/") + name + ".wav", 0.5);
        // A fixed seed makes numbers drawn from the drand48 family the same on each run, so tests
        // of random picks don't vary.
        srand48(7);
        sound = new Controller();
    }
    void TearDown() override {
        // Goes before the base teardown, so the controller is let go while the base fixture's
        // set-up still stands.
        sound->release();
        SoundTest::TearDown();
    }

    // The tick as the scheduler would call it, `count` times.
    void ticks(int count, float dt = 0.1f) {
        for (int i = 0; i < count; ++i) sound->tick(dt);
    }
    // Returns -1 when the key has no record, so a comparison with a real state fails instead of
    // reading through null.
    int state(const std::string& key) const {
        const ConParam* record = sound->getConParam(key);
        return record ? record->state : -1;
    }
    std::string file(const std::string& key) const {
        const ConParam* record = sound->getConParam(key);
        return record ? record->file : std::string();
    }
    // The base names of the files a key picks over `count` plays.
    std::vector<std::string> picks(const std::string& key, int count) {
        // The name is read from the record right after play returns, so this suits keys that start
        // without a delay or blockers.
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            sound->play(key);
            out.push_back(file(key));
        }
        return out;
    }

    Controller* sound = nullptr;
};

}  // namespace soundtest
