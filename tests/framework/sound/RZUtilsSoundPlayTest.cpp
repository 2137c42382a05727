/*
 * Checks playing, registering, pausing, muting and stopping sounds through RZUtils. The first part
 * is a table of sequences: each entry runs a few calls, and one parameterized test compares the
 * whole trace of backend calls with the expected lines. The single tests after it look at state
 * the trace does not show, such as the two registration vectors, the preload cache, log records
 * and the time at which sounds end. Effects have to be registered before they can be played by
 * key, while music is played straight from its path.
 */
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "SoundFixture.h"

namespace soundtest {
namespace {

using State = AudioEngine::AudioState;

// Click gets index 0 and pop index 1. A sequence that plays either by key must call this first,
// since an unregistered key plays nothing and uses up no id.
void registerEffects() {
    RZUtils::addEffect("sound/click.wav");
    RZUtils::addEffect("sound/pop.wav");
}

// Ids count from 0 in the order sounds start, so the expected lines can name them.
struct SequenceCase {
    // Also used as the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // Runs inside the test body, so a failed EXPECT in it counts against that test and the trace
    // is still compared afterwards.
    std::function<void()> run;
    // Compared as a whole and in order: one extra, missing or swapped call fails the case. Volumes
    // are the ones sent to the backend, after mute and global factor, with two decimals.
    std::vector<std::string> expected;
};

const SequenceCase kSequences[] = {
    {"MusicIgnoresTheGlobalFactorEffectsDoNot",
     [] {
         registerEffects();
         RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
         // With the invalid id as second argument the playing music is scaled too, to 0.6 * 0.5 =
         // 0.30. The effect started later gets 0.8 * 0.5 = 0.40.
         AudioEngine::setAllVolume(0.5f, AudioEngine::INVALID_AUDIO_ID);
         RZUtils::playEffect("click", false, 0.8f);
     },
     {"Play 0 theme 0.60 loop", "Volume 0 0.30", "Play 1 click 0.40"}},
    {"SameMusicIsLeftAloneAnotherReplacesIt",
     [] {
         int first = RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
         // Asking for the music already running returns its id and ignores the new volume, so 0.6
         // stays and nothing is sent.
         EXPECT_EQ(RZUtils::playBackgroundMusic("music/theme.wav", 0.2f), first);
         EXPECT_FLOAT_EQ(RZUtils::getBackgroundMusicVolume(), 0.6f);
         RZUtils::pauseBackgroundMusic();
         EXPECT_EQ(RZUtils::playBackgroundMusic("music/theme.wav", 0.2f), first);  // paused still counts
         // Another path stops id 0 before id 1 starts. The file needs no registration as an effect
         // to be played as music.
         RZUtils::playBackgroundMusic("sound/pop.wav", 0.3f);
         EXPECT_EQ(RZUtils::getBackgroundMusicId(), 1);
     },
     {"Play 0 theme 0.60 loop", "Pause 0", "Stop 0", "Play 1 pop 0.30 loop"}},
    {"MusicTheEngineLostStartsAgain",
     [] {
         int first = RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
         // Stopped through the engine directly, not through RZUtils, so the shortcut for the same
         // music must notice that id 0 is dead and start id 1.
         AudioEngine::stop(first);
         EXPECT_EQ(RZUtils::playBackgroundMusic("music/theme.wav", 0.5f), first + 1);
     },
     {"Play 0 theme 0.60 loop", "Stop 0", "Play 1 theme 0.50 loop"}},
    {"StopBackgroundMusicEndsItOnce",
     [] {
         RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
         RZUtils::stopBackgroundMusic();
         EXPECT_EQ(RZUtils::getBackgroundMusicId(), AudioEngine::INVALID_AUDIO_ID);
         EXPECT_FALSE(RZUtils::s_bgMusicIsPlaying);
         EXPECT_EQ(RZUtils::s_currentBGMusic, "");
         // Without music, this stop and the three calls below send nothing, so the trace ends at
         // the first stop.
         RZUtils::stopBackgroundMusic();
         RZUtils::pauseBackgroundMusic();
         RZUtils::resumeBackgroundMusic();
         RZUtils::setBackgroundMusicVolume(0.2f);
     },
     {"Play 0 theme 0.60 loop", "Stop 0"}},
    {"StopAllEffectKeepsTheMusic",
     [] {
         registerEffects();
         RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
         RZUtils::playEffect("click", true, 0.5f);
         RZUtils::playEffect("pop", true, 0.5f);
         // Id 0 is the music and is spared; ids 1 and 2 are stopped in the order they started.
         RZUtils::stopAllEffect();
         EXPECT_TRUE(RZUtils::isEffectPlaying(RZUtils::getBackgroundMusicId()));
     },
     {"Play 0 theme 0.60 loop", "Play 1 click 0.50 loop", "Play 2 pop 0.50 loop", "Stop 1", "Stop 2"}},
    {"StopAllEffectWithoutMusicStopsEverything",
     [] {
         registerEffects();
         RZUtils::playEffect("click", true, 0.5f);
         RZUtils::playEffect("pop", true, 0.5f);
         // With no music there is no id to spare, so id 0 is stopped like the other.
         RZUtils::stopAllEffect();
     },
     {"Play 0 click 0.50 loop", "Play 1 pop 0.50 loop", "Stop 0", "Stop 1"}},
    {"StopAllEffectExceptKeepsTheListedAndTheMusic",
     [] {
         registerEffects();
         RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
         RZUtils::playEffect("click", true, 0.5f);
         RZUtils::playEffect("pop", true, 0.5f);
         // The keys repeat to show that sounds are kept by id and not by key: 2 and 3 stay, while
         // 1 and 4 stop although they play the same two files.
         RZUtils::playEffect("click", true, 0.5f);
         RZUtils::playEffect("pop", true, 0.5f);
         // The argument list ends at the first 0 after the first id: 4 is not kept.
         RZUtils::stopAllEffectExcept(2, 3, 0, 4);
     },
     {"Play 0 theme 0.60 loop", "Play 1 click 0.50 loop", "Play 2 pop 0.50 loop", "Play 3 click 0.50 loop",
      "Play 4 pop 0.50 loop", "Stop 1", "Stop 4"}},
    {"PauseAndResumeOneOrAll",
     [] {
         registerEffects();
         RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
         int click = RZUtils::playEffect("click", true, 0.5f);
         RZUtils::pauseEffect(click);
         RZUtils::resumeEffect(click);
         // Reaches the effect alone, whereas pauseSound3x below pauses the music as well.
         RZUtils::pauseAllEffect();
         RZUtils::resumeAllEffect();
         RZUtils::pauseSound3x();
         RZUtils::resumeSound();
         // Neither the invalid id nor an id that was never given out may send a call.
         RZUtils::pauseEffect(AudioEngine::INVALID_AUDIO_ID);
         RZUtils::stopEffect(99);
     },
     {"Play 0 theme 0.60 loop", "Play 1 click 0.50 loop", "Pause 1", "Resume 1", "Pause 1", "Resume 1",
      "Pause 0", "Pause 1", "Resume 0", "Resume 1"}},
    {"PauseGameSoundSilencesAllResumeBringsItBack",
     [] {
         registerEffects();
         RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
         RZUtils::playEffect("click", true, 0.5f);
         // Silences by sending volume 0 instead of a pause, so the sounds keep running; resuming
         // sends the remembered 0.60 and 0.50 again.
         RZUtils::pauseGameSound();
         RZUtils::resumeGameSound();
     },
     {"Play 0 theme 0.60 loop", "Play 1 click 0.50 loop", "Volume 0 0.00", "Volume 1 0.00", "Volume 0 0.60",
      "Volume 1 0.50"}},
    {"ResumeGameSoundLeavesMutedMusicSilent",
     [] {
         registerEffects();
         RZUtils::setIsBGMusicMute(true);
         RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
         RZUtils::playEffect("click", true, 0.5f);
         RZUtils::pauseGameSound();
         // Only the effect gets its volume back. The muted music receives no call here, even
         // though pausing sent it a zero.
         RZUtils::resumeGameSound();
     },
     {"Play 0 theme 0.00 loop", "Play 1 click 0.50 loop", "Volume 0 0.00", "Volume 1 0.00", "Volume 1 0.50"}},
    {"ResumeGameSoundLeavesMutedEffectsSilent",
     [] {
         registerEffects();
         RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
         // Only music is playing at this point, so the mute sends nothing; it shows in the effect
         // that starts at 0.00.
         RZUtils::setIsEffectMute(true);
         RZUtils::playEffect("click", true, 0.5f);
         RZUtils::pauseGameSound();
         RZUtils::resumeGameSound();
         // Resuming must leave the global factor at 0 while effects are muted, or the next effect
         // would be heard.
         EXPECT_EQ(AudioEngine::getVolumeAll(), 0.0f);
         RZUtils::playEffect("pop", true, 0.5f);
     },
     {"Play 0 theme 0.60 loop", "Play 1 click 0.00 loop", "Volume 0 0.00", "Volume 1 0.00", "Volume 0 0.60",
      "Play 2 pop 0.00 loop"}},
    {"EffectMuteSilencesAndRestoresEveryEffectButNeverTheMusic",
     [] {
         registerEffects();
         RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
         int click = RZUtils::playEffect("click", true, 0.5f);
         // Sends a zero to click alone. The music is passed over both here and when the mute is
         // lifted.
         RZUtils::setIsEffectMute(true);
         int pop = RZUtils::playEffect("pop", true, 0.3f);
         EXPECT_NE(pop, AudioEngine::INVALID_AUDIO_ID);
         EXPECT_TRUE(RZUtils::isEffectPlaying(pop));
         EXPECT_FLOAT_EQ(AudioEngine::getVolume(pop), 0.3f);  // the asked volume is kept for later
         RZUtils::setIsEffectMute(false);
         EXPECT_FLOAT_EQ(AudioEngine::getVolume(click), 0.5f);
     },
     {"Play 0 theme 0.60 loop", "Play 1 click 0.50 loop", "Volume 1 0.00", "Play 2 pop 0.00 loop",
      "Volume 1 0.50", "Volume 2 0.30"}},
    {"MusicVolumeIsRememberedWhileMuted",
     [] {
         RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
         RZUtils::setIsBGMusicMute(true);
         RZUtils::setIsBGMusicMute(true);  // no change, nothing sent
         // Under mute the new volume is stored but not sent. Lifting the mute sends 0.40 rather
         // than the earlier 0.60, and the later 0.7 goes out at once.
         RZUtils::setBackgroundMusicVolume(0.4f);
         EXPECT_FLOAT_EQ(RZUtils::getBackgroundMusicVolume(), 0.4f);
         RZUtils::setIsBGMusicMute(false);
         RZUtils::setBackgroundMusicVolume(0.7f);
     },
     {"Play 0 theme 0.60 loop", "Volume 0 0.00", "Volume 0 0.40", "Volume 0 0.70"}},
    {"MutedMusicStartsSilentAndComesBackAtTheAskedVolume",
     [] {
         RZUtils::setIsBGMusicMute(true);
         // The sound starts at 0.00 while 0.6 is remembered, so lifting the mute needs just one
         // volume call.
         RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
         EXPECT_FLOAT_EQ(RZUtils::getBackgroundMusicVolume(), 0.6f);
         RZUtils::setIsBGMusicMute(false);
     },
     {"Play 0 theme 0.00 loop", "Volume 0 0.60"}},
};

// GoogleTest finds this by the argument's namespace and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture is already a test class, so only the parameter interface is added. Each case gets
// its own fixture object, and the expected ids rely on counting from 0 again.
class SoundSequenceTest : public SoundTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SoundSequenceTest, SendsTheExpectedCalls) {
    GetParam().run();
    EXPECT_EQ(trace(), GetParam().expected);
}

// The generator puts the case name into the test name instead of an index, so one sequence can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Sound, SoundSequenceTest, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

// The key is what follows the last slash, less its last extension: x/y.z.mp3 loses only .mp3, and
// a path ending in a slash gives an empty key.
TEST_F(SoundTest, EffectKeyIsTheBaseNameOfThePath) {
    const std::pair<const char*, const char*> cases[] = {
        {"sound/Homepage_logo.mp3", "Homepage_logo"},
        {"click.wav", "click"},
        {"sound/noext", "noext"},
        {"x/y.z.mp3", "y.z"},
        {"a.b/c", "c"},  // a dot in a folder name is no extension
        {"plain", "plain"},
        {"dir/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RZUtils::getEffectKeyByFileName(c.first), c.second) << c.first;
}

TEST_F(SoundTest, RepeatedKeysPlayTheFirstRegisteredFile) {
    RZUtils::addEffect("a/k.wav");
    RZUtils::addEffect("c/k.wav");
    // addEffect does not check for a taken key: both entries stay, and a lookup by key stops at
    // the first, index 0.
    EXPECT_EQ(RZUtils::s_effectKeyVector.size(), 2u);
    EXPECT_EQ(RZUtils::getEffectIndexByKey("k"), 0);
    EXPECT_EQ(RZUtils::getEffectFileNameByKey("k"), "a/k.wav");
    RZUtils::playEffect("k", false, 1.0f);
    // Must be an ASSERT, because the next line reads the first record.
    ASSERT_EQ(backend->getRecords().size(), 1u);
    EXPECT_EQ(backend->getRecords()[0].file, fullPath("a/k.wav"));

    RZUtils::addEffectOnce("b/k.wav");  // the key is taken already
    RZUtils::addEffectOnce("b/x.wav");
    EXPECT_EQ(RZUtils::s_effectVector, (std::vector<std::string>{"a/k.wav", "c/k.wav", "b/x.wav"}));

    // An explicit key need not be the file's own.
    RZUtils::addEffect("boing", "sound/pop.wav");
    EXPECT_EQ(RZUtils::getEffectFileNameByKey("boing"), "sound/pop.wav");
    // The file is stored under the given key alone, so its base name does not find it.
    EXPECT_EQ(RZUtils::getEffectIndexByKey("pop"), -1);
}

TEST_F(SoundTest, RegisteringPreloadsAndClearingUncaches) {
    registerEffects();
    EXPECT_TRUE(backend->isCached(fullPath("sound/click.wav")));
    EXPECT_TRUE(backend->isCached(fullPath("sound/pop.wav")));

    // The list names files by their registered path, not by key. What is not listed loses its
    // registration and its cached data.
    RZUtils::clearAllEffectExcept({"sound/click.wav"});
    EXPECT_EQ(RZUtils::s_effectKeyVector, std::vector<std::string>{"click"});
    EXPECT_EQ(RZUtils::s_effectVector, std::vector<std::string>{"sound/click.wav"});
    EXPECT_TRUE(backend->isCached(fullPath("sound/click.wav")));
    EXPECT_FALSE(backend->isCached(fullPath("sound/pop.wav")));

    // Releasing drops the cached file but keeps the registration, so the key still plays.
    RZUtils::releaseEffectByKey("click");
    EXPECT_FALSE(backend->isCached(fullPath("sound/click.wav")));
    EXPECT_NE(RZUtils::playEffect("click", false, 1.0f), AudioEngine::INVALID_AUDIO_ID);

    // Registered again so that clearing has more than one entry to remove.
    RZUtils::addEffect("sound/pop.wav");
    RZUtils::clearAllEffect();
    EXPECT_TRUE(RZUtils::s_effectKeyVector.empty());
    EXPECT_TRUE(RZUtils::s_effectVector.empty());
    EXPECT_EQ(RZUtils::playEffect("click", false, 1.0f), AudioEngine::INVALID_AUDIO_ID);
}

TEST_F(SoundTest, ClearingKeepsKeysBesideTheirFilesWhenAKeyRepeats) {
    RZUtils::addEffect("a/k.wav");
    RZUtils::addEffect("b/x.wav");
    RZUtils::addEffect("c/k.wav");
    // The variadic form takes paths and needs the null pointer to end its list. Only index 2 has
    // to go, although its key also stands at index 0; removing the first k by key would leave x
    // beside the wrong file.
    RZUtils::clearAllEffectExcept("a/k.wav", "b/x.wav", nullptr);

    EXPECT_EQ(RZUtils::s_effectKeyVector, (std::vector<std::string>{"k", "x"}));
    EXPECT_EQ(RZUtils::s_effectVector, (std::vector<std::string>{"a/k.wav", "b/x.wav"}));
    // Playing goes from the key to the file at the same index, so this would show vectors that had
    // slipped apart.
    RZUtils::playEffect("x", false, 1.0f);
    ASSERT_EQ(backend->getRecords().size(), 1u);
    EXPECT_EQ(backend->getRecords()[0].file, fullPath("b/x.wav"));
}

TEST_F(SoundTest, MissingFilesAreLoggedOnceAndNeverPlay) {
    engine::LogSink::setCapture(true);
    RZUtils::addEffect("sound/missing.mp3");
    auto logged = engine::LogSink::takeRecords();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].priority, engine::LogPriority::Debug);
    EXPECT_EQ(logged[0].tag, "RZUtils");
    EXPECT_EQ(logged[0].message, "WARNING addEffect: Not found sound file: sound/missing.mp3");

    // A file that is not found is not registered at all, so it leaves no key or index behind.
    EXPECT_EQ(RZUtils::getEffectIndexByKey("missing"), -1);
    EXPECT_EQ(RZUtils::getEffectFileNameByKey("missing"), "");
    EXPECT_TRUE(RZUtils::s_effectVector.empty());
    RZUtils::addEffect("sound/click.wav");
    // Click is the only entry, so 0 is the one valid index; these lie before the start, just past
    // the end and far beyond it.
    for (int index : {-1, 1, 99}) EXPECT_EQ(RZUtils::playEffectByIndex(index, false, 1.0f), -1) << index;
    EXPECT_EQ(RZUtils::playEffect("missing", false, 1.0f), -1);
    EXPECT_EQ(RZUtils::playEffectForce("nobody", false, 1.0f), -1);
    EXPECT_TRUE(engine::LogSink::takeRecords().empty());  // once, at registration

    EXPECT_EQ(RZUtils::playBackgroundMusic("music/missing.mp3", 1.0f), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(backend->getRecords().empty());
}

TEST_F(SoundTest, EffectsEndByTheHostClock) {
    registerEffects();
    int click = RZUtils::playEffect("click", false, 1.0f);  // 0.5 s
    int pop = RZUtils::playEffect("pop", false, 1.0f);      // 0.5 s, paused for a while
    RZUtils::pauseEffect(pop);
    EXPECT_TRUE(RZUtils::isEffectPlaying(click));
    EXPECT_FALSE(RZUtils::isEffectPlaying(pop));
    EXPECT_TRUE(RZUtils::isEffectPaused(pop));
    EXPECT_TRUE(RZUtils::isEffectPlayingOrPaused(pop));

    // 29 frames are about 0.483 s, just short of the 0.5 s length; two more make about 0.517 s and
    // pass it.
    frames(29);
    EXPECT_TRUE(RZUtils::isEffectPlaying(click));
    frames(2);
    EXPECT_FALSE(RZUtils::isEffectPlaying(click));
    EXPECT_FALSE(RZUtils::isEffectPaused(click));
    EXPECT_FALSE(RZUtils::isEffectPlayingOrPaused(click));
    EXPECT_TRUE(RZUtils::isEffectPaused(pop));  // paused time does not count

    // Pop was paused before any frame ran, so it still has its full 0.5 s and ends between 29 and
    // 31 frames from here.
    RZUtils::resumeEffect(pop);
    frames(29);
    EXPECT_TRUE(RZUtils::isEffectPlaying(pop));
    frames(2);
    EXPECT_FALSE(RZUtils::isEffectPlayingOrPaused(pop));
    EXPECT_FALSE(RZUtils::isEffectPlaying(AudioEngine::INVALID_AUDIO_ID));
}

TEST_F(SoundTest, MutedEffectsKeepTheirTiming) {
    registerEffects();
    RZUtils::setIsEffectMute(true);
    int click = RZUtils::playEffect("click", false, 1.0f);
    ASSERT_NE(click, AudioEngine::INVALID_AUDIO_ID);
    // The backend really plays the sound at volume 0. Skipping the play call would give no id and
    // no end time.
    EXPECT_FLOAT_EQ(backend->getOutputVolume(click), 0.0f);
    frames(29);
    EXPECT_TRUE(RZUtils::isEffectPlaying(click));
    frames(2);
    EXPECT_FALSE(RZUtils::isEffectPlaying(click));
}

TEST_F(SoundTest, MusicLoopsUntilStopped) {
    int music = RZUtils::playBackgroundMusic("music/theme.wav", 1.0f);  // 1 s, looped
    // 200 frames are about 3.3 s, more than three lengths of the file, yet the trace holds a
    // single play call: the loop is not made by starting the music again.
    frames(200);
    EXPECT_TRUE(RZUtils::isEffectPlaying(music));
    EXPECT_EQ(RZUtils::playBackgroundMusic("music/theme.wav", 1.0f), music);
    EXPECT_EQ(trace(), std::vector<std::string>{"Play 0 theme 1.00 loop"});
}

}  // namespace
}  // namespace soundtest
