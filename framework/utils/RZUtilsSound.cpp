/*
 * Plays one background track and any number of short effects through the audio engine. The track's
 * id is kept apart, so calls aimed at all effects can leave it out. Effects are registered under a
 * key, looked up as an index and played by that index. Mute choices are read from the key-value
 * store on first use and written back on change. Fades run as scheduler callbacks, each under its
 * own key, and may end by stopping their sound.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/files/FileUtils.h"
#include "engine/store/KeyValueStore.h"
#include "framework/utils/RZUtils.h"
#include "framework/utils/RZUtilsTimer.h"

using engine::AudioEngine;

// INVALID_AUDIO_ID means no track; most music functions test for it before calling the engine.
int RZUtils::s_bgMusicEffectId = AudioEngine::INVALID_AUDIO_ID;
std::string RZUtils::s_currentBGMusic;
bool RZUtils::s_bgMusicIsPlaying = false;
// The volume wanted for the music, kept while it is muted so that unmuting can restore it.
float RZUtils::s_bgMusicVolume = 1.0f;
// For both mute caches -1 means not read from the store yet; afterwards they hold 0 or 1 as
// stored.
int RZUtils::s_bgMusicMute = -1;
int RZUtils::s_effectMute = -1;
// Parallel to s_effectVector: entry i of one is the key for the path at entry i of the other, so
// both must grow and shrink together.
std::vector<std::string> RZUtils::s_effectKeyVector;
std::vector<std::string> RZUtils::s_effectVector;
// Only counts up, which gives each fade a scheduler key of its own.
int RZUtils::s_effectTimerCount = 0;
bool RZUtils::s_volume0ToMute = false;

namespace {

const char* const kBGMusicMuteKey = "isBGMusicMute";
const char* const kEffectMuteKey = "isEffectMute";

int readMute(int& cache, const char* key) {
    if (cache == -1) cache = engine::KeyValueStore::getInstance()->getIntegerForKey(key, 0);
    return cache;
}

// State of one fade, shared by the copies of its step function.
struct EffectFade {
    int id = AudioEngine::INVALID_AUDIO_ID;
    // Length of the fade itself; the delay before it is left to the scheduler.
    float seconds = 0.0f;
    float target = 0.0f;
    bool stopAtEnd = false;
    std::function<void()> callback;
    std::string key;
    float startVolume = -1.0f;  // taken on the first step, when the fade really begins
    float elapsed = 0.0f;
};

// False when nothing changed, so callers leave the sounds alone.
bool writeMute(int& cache, const char* key, bool mute) {
    int value = mute ? 1 : 0;
    // A cache still at -1 matches neither value, so a first call made before any read does store
    // the choice and reports a change.
    if (cache == value) return false;
    cache = value;
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setIntegerForKey(key, value);
    store->flush();
    return true;
}

}  // namespace

// ---- Background music ----

int RZUtils::playBackgroundMusic(const std::string& file, float volume) {
    // Asking for the current track again returns its id and ignores the new volume. A paused track
    // also counts as current and stays paused, so resumeBackgroundMusic is still needed.
    if (file == s_currentBGMusic && s_bgMusicEffectId != AudioEngine::INVALID_AUDIO_ID &&
        isEffectPlayingOrPaused(s_bgMusicEffectId)) {
        return s_bgMusicEffectId;
    }
    s_currentBGMusic = file;
    s_bgMusicIsPlaying = true;
    s_bgMusicVolume = volume;
    bool muted = getIsBGMusicMute();
    if (s_bgMusicEffectId != AudioEngine::INVALID_AUDIO_ID) AudioEngine::stop(s_bgMusicEffectId);
    // A muted track is started at volume 0 rather than skipped, so unmuting needs only a volume
    // change.
    s_bgMusicEffectId = AudioEngine::play(file, true, muted ? 0.0f : volume, nullptr, true);
    return s_bgMusicEffectId;
}

// Clearing the name and id lets the next request for the same file start it afresh. The remembered
// volume is kept.
void RZUtils::stopBackgroundMusic() {
    if (s_bgMusicEffectId != AudioEngine::INVALID_AUDIO_ID) AudioEngine::stop(s_bgMusicEffectId);
    s_bgMusicEffectId = AudioEngine::INVALID_AUDIO_ID;
    s_bgMusicIsPlaying = false;
    s_currentBGMusic.clear();
}

void RZUtils::pauseBackgroundMusic() {
    if (s_bgMusicEffectId != AudioEngine::INVALID_AUDIO_ID) AudioEngine::pause(s_bgMusicEffectId);
}

void RZUtils::resumeBackgroundMusic() {
    if (s_bgMusicEffectId != AudioEngine::INVALID_AUDIO_ID) AudioEngine::resume(s_bgMusicEffectId);
}

// While muted the value is only remembered, and setIsBGMusicMute applies it later.
void RZUtils::setBackgroundMusicVolume(float volume) {
    s_bgMusicVolume = volume;
    if (!getIsBGMusicMute() && s_bgMusicEffectId != AudioEngine::INVALID_AUDIO_ID)
        AudioEngine::setVolume(s_bgMusicEffectId, volume, true);
}

float RZUtils::getBackgroundMusicVolume() {
    return s_bgMusicVolume;
}

int RZUtils::getBackgroundMusicId() {
    return s_bgMusicEffectId;
}

bool RZUtils::getIsBGMusicMute() {
    return readMute(s_bgMusicMute, kBGMusicMuteKey) == 1;
}

void RZUtils::setIsBGMusicMute(bool mute) {
    if (!writeMute(s_bgMusicMute, kBGMusicMuteKey, mute)) return;
    if (s_bgMusicIsPlaying && s_bgMusicEffectId != AudioEngine::INVALID_AUDIO_ID)
        AudioEngine::setVolume(s_bgMusicEffectId, mute ? 0.0f : s_bgMusicVolume, true);
}

// ---- Effect registry ----

void RZUtils::addEffect(const std::string& path) {
    addEffect(getEffectKeyByFileName(path), path);
}

// A missing file is logged and not registered. Keys are not checked for duplicates, and a lookup
// finds the first one; addEffectOnce is the variant that checks.
void RZUtils::addEffect(const std::string& key, const std::string& path) {
    if (!engine::FileUtils::getInstance()->isFileExist(path)) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "WARNING addEffect: Not found sound file: %s",
                         path.c_str());
        return;
    }
    s_effectKeyVector.push_back(key);
    s_effectVector.push_back(path);
    AudioEngine::preload(path, nullptr);
}

// Compares keys, not paths: after sfx/hit.mp3, a file ui/hit.ogg has the same key hit and is not
// added.
void RZUtils::addEffectOnce(const std::string& path) {
    if (getEffectIndexByKey(getEffectKeyByFileName(path)) < 0) addEffect(path);
}

// Drops the folder and the last extension: sfx/hit.v2.mp3 gives hit.v2.
std::string RZUtils::getEffectKeyByFileName(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    // A dot inside a folder name is not an extension.
    if (dot == std::string::npos || dot < start) return path.substr(start);
    return path.substr(start, dot - start);
}

int RZUtils::getEffectIndexByKey(const std::string& key) {
    auto it = std::find(s_effectKeyVector.begin(), s_effectKeyVector.end(), key);
    return it == s_effectKeyVector.end() ? -1 : static_cast<int>(it - s_effectKeyVector.begin());
}

std::string RZUtils::getEffectFileNameByKey(const std::string& key) {
    int index = getEffectIndexByKey(key);
    return index < 0 ? std::string() : s_effectVector[static_cast<size_t>(index)];
}

// Frees the engine's cached sound only; the registry entry stays, so the key can still be looked
// up and played.
void RZUtils::releaseEffect(const std::string& path) {
    AudioEngine::uncache(path);
}

void RZUtils::releaseEffectByKey(const std::string& key) {
    int index = getEffectIndexByKey(key);
    if (index >= 0) AudioEngine::uncache(s_effectVector[static_cast<size_t>(index)]);
}

// The list to keep holds paths, not keys.
void RZUtils::clearAllEffectExcept(const std::vector<std::string>& keep) {
    // Keys and paths are dropped at the same index: dropping the first entry with an equal key instead
    // would shift the lists against each other once a key repeats, and a key would play another file.
    size_t i = 0;
    while (i < s_effectVector.size()) {
        if (std::find(keep.begin(), keep.end(), s_effectVector[i]) != keep.end()) {
            ++i;
            continue;
        }
        // The index does not advance after an erase, because the next entry has moved into this
        // slot.
        AudioEngine::uncache(s_effectVector[i]);
        s_effectKeyVector.erase(s_effectKeyVector.begin() + static_cast<std::ptrdiff_t>(i));
        s_effectVector.erase(s_effectVector.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void RZUtils::clearEffect() {
    clearAllEffectExcept(static_cast<const char*>(nullptr));
}

void RZUtils::clearAllEffect() {
    clearAllEffectExcept(static_cast<const char*>(nullptr));
}

// ---- Playing effects ----

int RZUtils::playEffect(const std::string& key, bool loop, float volume) {
    // An unknown key arrives as index -1, which the range check in playEffectForceByIndex turns
    // into INVALID_AUDIO_ID.
    return playEffectByIndex(getEffectIndexByKey(key), loop, volume);
}

int RZUtils::playEffectByIndex(int index, bool loop, float volume) {
    // The stored mute may never have reached the audio engine (it is read lazily, and setAllVolume
    // does nothing before the engine starts), so the factor is put in place before every play.
    if (getIsEffectMute()) AudioEngine::setAllVolumeValue(0.0f);
    // A muted effect is still started, so the caller gets an id it can stop or fade as usual.
    return playEffectForceByIndex(index, loop, volume);
}

int RZUtils::playEffectForceByIndex(int index, bool loop, float volume) {
    // The negative test comes first, since -1 cast to size_t would be a huge number.
    if (index < 0 || static_cast<size_t>(index) >= s_effectVector.size())
        return AudioEngine::INVALID_AUDIO_ID;
    return AudioEngine::play(s_effectVector[static_cast<size_t>(index)], loop, volume, nullptr, false);
}

int RZUtils::playEffectForce(const std::string& key, bool loop, float volume) {
    return playEffectForceByIndex(getEffectIndexByKey(key), loop, volume);
}

void RZUtils::stopEffect(int id) {
    AudioEngine::stop(id);
}

void RZUtils::pauseEffect(int id) {
    AudioEngine::pause(id);
}

void RZUtils::resumeEffect(int id) {
    AudioEngine::resume(id);
}

// A sound still initializing counts as playing, so a check right after the start does not report
// it as finished.
bool RZUtils::isEffectPlaying(int id) {
    AudioEngine::AudioState state = AudioEngine::getState(id);
    return state == AudioEngine::AudioState::INITIALIZING || state == AudioEngine::AudioState::PLAYING;
}

bool RZUtils::isEffectPaused(int id) {
    return AudioEngine::getState(id) == AudioEngine::AudioState::PAUSED;
}

// UNKNOWN is the state taken to mean that no such sound exists; sounds still initializing are
// included here too.
bool RZUtils::isEffectPlayingOrPaused(int id) {
    return AudioEngine::getState(id) != AudioEngine::AudioState::UNKNOWN;
}

void RZUtils::stopAllEffect() {
    AudioEngine::stopAllExcept(s_bgMusicEffectId);
}

void RZUtils::pauseAllEffect() {
    AudioEngine::pauseAllExcept(s_bgMusicEffectId);
}

void RZUtils::resumeAllEffect() {
    AudioEngine::resumeAllExcept(s_bgMusicEffectId);
}

// The music id is added to a copy, so the caller's list is unchanged and the track keeps playing.
void RZUtils::stopAllEffectExcept(const std::vector<int>& keep) {
    std::vector<int> ids = keep;
    ids.push_back(s_bgMusicEffectId);
    AudioEngine::stopAllExcept(ids);
}

bool RZUtils::getIsEffectMute() {
    return readMute(s_effectMute, kEffectMuteKey) == 1;
}

// The music is exempted from the overall volume because it has a mute of its own.
void RZUtils::setIsEffectMute(bool mute) {
    if (!writeMute(s_effectMute, kEffectMuteKey, mute)) return;
    AudioEngine::setAllVolume(mute ? 0.0f : 1.0f, s_bgMusicEffectId);
}

void RZUtils::setVolume0ToMute(bool volume0ToMute) {
    s_volume0ToMute = volume0ToMute;
}

// ---- Whole sound ----

void RZUtils::pauseGameSound() {
    // Silences by volume instead of pausing, music included, since no valid id is exempted.
    // resumeGameSound is the counterpart, while pauseSound3x pairs with resumeSound.
    AudioEngine::setAllVolume(0.0f, AudioEngine::INVALID_AUDIO_ID);
}

void RZUtils::resumeGameSound() {
    // Music and effects come back separately, and each stays silent if the player had muted it.
    // The music returns to its remembered volume, the effects to a factor of 1.
    if (!getIsBGMusicMute()) AudioEngine::setVolume(s_bgMusicEffectId, s_bgMusicVolume, true);
    if (!getIsEffectMute()) AudioEngine::setAllVolume(1.0f, s_bgMusicEffectId);
}

void RZUtils::pauseSound3x() {
    AudioEngine::pauseAll();
}

void RZUtils::resumeSound() {
    AudioEngine::resumeAll();
}

// ---- Fades ----

std::string RZUtils::setEffectVolumeFadeTo(int id, float seconds, float target, float delay, bool stopAtEnd,
                                           const std::function<void()>& callback) {
    ++s_effectTimerCount;
    auto fade = std::make_shared<EffectFade>();
    fade->id = id;
    fade->seconds = seconds;
    fade->target = target;
    fade->stopAtEnd = stopAtEnd;
    fade->callback = callback;
    fade->key = "_effectTimer" + std::to_string(s_effectTimerCount);

    // The timer is the target under which the fade is scheduled; unscheduling needs the same
    // target and key.
    RZUtilsTimer* timer = RZUtilsTimer::shared();
    // The record lives in the step function, so unscheduling the key (here or from outside) frees it.
    auto step = [fade, timer](float dt) {
        // The first step records the starting volume and leaves out its dt, so time spent before
        // the fade does not count.
        if (fade->startVolume == -1.0f) {
            fade->startVolume = AudioEngine::getVolume(fade->id);
        } else {
            fade->elapsed += dt;
        }
        // From volume 1 to 0 over 2 seconds, an elapsed time of 0.5 gives 0.75. A length of 0
        // fails this test on the first step and so never reaches the division.
        if (fade->elapsed < fade->seconds) {
            float volume =
                fade->startVolume + (fade->target - fade->startVolume) * fade->elapsed / fade->seconds;
            AudioEngine::setVolume(fade->id, volume, false);
            return;
        }
        // Sets the exact target, since the last step usually lands past the end time.
        AudioEngine::setVolume(fade->id, fade->target, false);
        // Must be decided before stopBackgroundMusic, which resets the id it is compared with.
        bool isMusic = fade->id == s_bgMusicEffectId;
        if (isMusic) s_bgMusicVolume = fade->target;
        if (fade->stopAtEnd) {
            if (isMusic) {
                stopBackgroundMusic();
            } else {
                stopEffect(fade->id);
            }
        }
        // Unscheduling drops this function and the record with it; keep both alive to the end of the step.
        std::shared_ptr<EffectFade> keep = fade;
        // Runs after the volume is final and after any stop, but while this fade is still
        // scheduled. A new fade started from the callback gets another key, so the unschedule
        // below does not remove it.
        if (keep->callback) keep->callback();
        engine::Director::getInstance()->getScheduler()->unschedule(keep->key, timer);
    };
    // Repeats without limit because the step function unschedules itself once the time is up.
    engine::Director::getInstance()->getScheduler()->schedule(step, timer, 0.0f, engine::REPEAT_FOREVER,
                                                              delay, false, fade->key);
    // The caller needs this key to cancel the fade through breakEffectVolumeFade.
    return fade->key;
}

std::string RZUtils::stopEffectFadeOut(int id, float seconds, float delay,
                                       const std::function<void()>& callback) {
    return setEffectVolumeFadeTo(id, seconds, 0.0f, delay, true, callback);
}

// Leaves the volume wherever the fade had brought it: the sound is not stopped and the callback
// does not run.
void RZUtils::breakEffectVolumeFade(const std::string& key) {
    engine::Director::getInstance()->getScheduler()->unschedule(key, RZUtilsTimer::shared());
}
