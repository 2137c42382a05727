#include <string>
#include <vector>

#include "SoundFixture.h"

namespace soundtest {
namespace {

struct MuteSwitch {
    const char* key;
    bool (*get)();
    void (*set)(bool);
};

const MuteSwitch kSwitches[] = {
    {"isBGMusicMute", RZUtils::getIsBGMusicMute, RZUtils::setIsBGMusicMute},
    {"isEffectMute", RZUtils::getIsEffectMute, RZUtils::setIsEffectMute},
};

engine::KeyValueStore* store() {
    return engine::KeyValueStore::getInstance();
}

class SoundMuteTest : public SoundTest {
protected:
    // What a new process sees: the store opened again from its file, the sound state as loaded.
    void restartProcess() {
        AudioEngine::end();
        AudioEngine::setAllVolumeValue(1.0f);
        freshSoundState();
        engine::KeyValueStore::setDatabaseFolder(dir + "/store/");
    }
};

TEST_F(SoundMuteTest, MutesPersistAcrossAReopenedStore) {
    for (const auto& s : kSwitches) {
        SCOPED_TRACE(s.key);
        EXPECT_FALSE(s.get());  // absent means audible
        s.set(true);
        EXPECT_TRUE(s.get());
        EXPECT_EQ(store()->getIntegerForKey(s.key, -5), 1);
    }
    restartProcess();
    for (const auto& s : kSwitches) {
        SCOPED_TRACE(s.key);
        EXPECT_TRUE(s.get());
        s.set(false);
    }
    restartProcess();
    for (const auto& s : kSwitches) {
        SCOPED_TRACE(s.key);
        EXPECT_FALSE(s.get());
        EXPECT_EQ(store()->getIntegerForKey(s.key, -5), 0);
    }
}

TEST_F(SoundMuteTest, SettingTheSameValueAgainWritesNothing) {
    for (const auto& s : kSwitches) {
        SCOPED_TRACE(s.key);
        s.set(true);
        // Changed behind the cache, so a second write would show.
        store()->setIntegerForKey(s.key, 7);
        s.set(true);
        EXPECT_EQ(store()->getIntegerForKey(s.key, 0), 7);
        s.set(false);
        EXPECT_EQ(store()->getIntegerForKey(s.key, 0), 0);
    }
}

TEST_F(SoundMuteTest, TheCacheIsReadOnceAndTheFirstSetAlwaysWrites) {
    store()->setIntegerForKey("isEffectMute", 1);
    EXPECT_TRUE(RZUtils::getIsEffectMute());
    store()->setIntegerForKey("isEffectMute", 0);
    EXPECT_TRUE(RZUtils::getIsEffectMute());  // the program never changes the stored value behind it

    // Before anything read the store the cache equals no value, so the same value is written anyway.
    store()->setIntegerForKey("isBGMusicMute", 5);
    RZUtils::setIsBGMusicMute(false);
    EXPECT_EQ(store()->getIntegerForKey("isBGMusicMute", -1), 0);
}

TEST_F(SoundMuteTest, StoredMutesSilenceTheNextSession) {
    RZUtils::setIsBGMusicMute(true);
    RZUtils::setIsEffectMute(true);
    restartProcess();
    // The global factor was never set in this session; the first effect must still start silent.
    ASSERT_EQ(AudioEngine::getVolumeAll(), 1.0f);

    RZUtils::addEffect("sound/click.wav");
    RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
    RZUtils::playEffect("click", true, 0.5f);
    EXPECT_EQ(trace(), (std::vector<std::string>{"Play 0 theme 0.00 loop", "Play 1 click 0.00 loop"}));

    backend->clearRecords();
    RZUtils::setIsBGMusicMute(false);
    RZUtils::setIsEffectMute(false);
    EXPECT_EQ(trace(), (std::vector<std::string>{"Volume 0 0.60", "Volume 1 0.50"}));
}

}  // namespace
}  // namespace soundtest
