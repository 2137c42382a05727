/*
 * Keeps a table of live sounds and turns static calls into orders for one backend. Playing or
 * preloading starts the engine on demand; calls on a single sound first drop the sounds that ended
 * by themselves, then look the id up in the shared state and pass the order on. A record exists
 * from a successful play until the sound ends or is stopped, and only while the engine is
 * initialised, so finding a record also guarantees that a backend is there. Volume changes keep
 * the asked volume in the record and send the backend its product with the global factor.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/audio/AudioBackend.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/files/FileUtils.h"

#ifndef __ANDROID__
#include "engine/audio/DeviceAudioBackend.h"
#endif

namespace engine {

float AudioEngine::volumeAll = 1.0f;

namespace {

struct Sound {
    // The resolved path, not the name passed to play; uncache compares it to find the sounds of a
    // file.
    std::string fullPath;
    float volume = 1.0f;  // as asked, clamped
    // Only PLAYING and PAUSED are ever stored: a finished or stopped sound has no record, which
    // getState reports as UNKNOWN.
    AudioEngine::AudioState state = AudioEngine::AudioState::PLAYING;
};

// The scheduler wants a Ref as the owner of the per-frame poll.
class PollTarget : public Ref {};

struct EngineState {
    // Null until the first start or setBackend, and kept after end, so a restart initialises the
    // same backend again.
    std::unique_ptr<AudioBackend> backend;
    bool initialised = false;
    // The output was tried and did not open: the game plays silent, and nothing asks again (each
    // try of a missing device costs the driver's own lines and a stall).
    bool outputFailed = false;
    // The id the next successful play will get.
    int nextId = 0;
    std::map<int, Sound> sounds;  // by id, so "every sound" goes in the order they started
    // The key under which the frame poll is scheduled and later unscheduled, so both must use this
    // same object.
    PollTarget* pollTarget = new PollTarget();
};

// Never destroyed: sounds may still be stopped from static destructors of other objects.
EngineState& state() {
    static EngineState* s = new EngineState();
    return *s;
}

// Limits v to 0..1, with NaN counted as silence: 1.5 gives 1, -0.2 gives 0.
float clamp01(float v) {
    if (std::isnan(v)) return 0.0f;
    return std::min(1.0f, std::max(0.0f, v));
}

// Null for an unknown id. The pointer stays valid only until that sound's record is erased, so
// poll before calling this, not after.
Sound* find(int id) {
    auto& sounds = state().sounds;
    auto it = sounds.find(id);
    return it == sounds.end() ? nullptr : &it->second;
}

// Handed to the backend's poll. Erasing an id that has no record does nothing.
void forgetFinished(int id) {
    state().sounds.erase(id);
}

// Finished sounds are also collected once a frame, so their channels and records do not wait for the
// next call. At the engine's own priority, so that clearing the game's schedules leaves it running.
void scheduleFramePoll() {
    // getState polls before its lookup, so asking for an id no sound can have is a public way to
    // reach the private pollFinished.
    Director::getInstance()->getScheduler()->scheduleUpdateFunction(
        [](float) { AudioEngine::getState(AudioEngine::INVALID_AUDIO_ID); }, state().pollTarget,
        Scheduler::PRIORITY_SYSTEM, false);
}

// Full path of the file, or an empty string, logged, when the name is empty or not found.
std::string resolve(const std::string& file) {
    std::string fullPath = file.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(file);
    if (fullPath.empty()) log("AudioEngine: sound file not found: %s", file.c_str());
    return fullPath;
}

}  // namespace

// True when the engine is ready for use. Cheap to call before every play, since both a running
// engine and a failed output return at once.
bool AudioEngine::lazyInit() {
    EngineState& s = state();
    if (s.initialised) return true;
    if (s.outputFailed) return false;
    if (!s.backend) {
#ifndef __ANDROID__
        s.backend = std::make_unique<DeviceAudioBackend>();
#else
        // The Android output is not part of this build; without an installed backend there is no sound.
        log("AudioEngine: no audio backend installed");
        return false;
#endif
    }
    if (!s.backend->init()) {
        s.outputFailed = true;
        const std::string why = s.backend->initFailure();
        log("AudioEngine: the audio output did not open%s%s; playing silent (SDL_AUDIODRIVER=dummy picks "
            "the driver that needs no device)",
            why.empty() ? "" : ": ", why.c_str());
        return false;
    }
    // Set only after init succeeded; every call that touches the backend without a record in hand
    // tests this flag first.
    s.initialised = true;
    s.nextId = 0;
    scheduleFramePoll();
    return true;
}

// Erases the records of sounds that ended by themselves. It can remove any entry, so callers run
// it before they take a pointer or iterator into the map.
void AudioEngine::pollFinished() {
    EngineState& s = state();
    if (!s.initialised) return;
    // Built once, so the poll made every frame does not construct a new std::function.
    static const AudioBackend::FinishHandler handler = forgetFinished;
    s.backend->poll(handler);
}

// With volumeAll at 0.5 a recorded 0.8 sounds at 0.4; with volumeAll set to 2 it comes to 1.6 and
// is cut to 1. Ignoring the global factor gives 0.8 in both cases.
float AudioEngine::outputVolume(float recorded, bool ignoreGlobal) {
    return clamp01(ignoreGlobal ? recorded : recorded * volumeAll);
}

int AudioEngine::play(const std::string& file, bool loop, float volume, const AudioProfile* profile,
                      bool ignoreGlobal) {
    (void)profile;
    if (!lazyInit()) return INVALID_AUDIO_ID;
    pollFinished();
    std::string fullPath = resolve(file);
    if (fullPath.empty()) return INVALID_AUDIO_ID;

    EngineState& s = state();
    float recorded = clamp01(volume);
    int id = s.nextId;
    // The id is used up only on success: if id 3 fails to play, the next sound that starts gets 3.
    // No record is left behind by a failure.
    if (!s.backend->play(id, fullPath, loop, outputVolume(recorded, ignoreGlobal))) return INVALID_AUDIO_ID;
    ++s.nextId;
    Sound& sound = s.sounds[id];
    sound.fullPath = std::move(fullPath);
    sound.volume = recorded;
    sound.state = AudioState::PLAYING;
    return id;
}

void AudioEngine::setVolume(int id, float volume, bool ignoreGlobal) {
    pollFinished();
    Sound* sound = find(id);
    if (!sound) return;
    // The record holds the volume before the global factor. That the factor was ignored is not
    // recorded, so a later setAllVolume scales this sound too unless it is the excepted one.
    sound->volume = clamp01(volume);
    state().backend->setVolume(id, outputVolume(sound->volume, ignoreGlobal));
}

float AudioEngine::getVolume(int id) {
    pollFinished();
    Sound* sound = find(id);
    return sound ? sound->volume : 1.0f;
}

void AudioEngine::setAllVolume(float volume, int exceptId) {
    EngineState& s = state();
    if (!s.initialised) return;
    pollFinished();
    // Set before the loop, because outputVolume reads it for each sound.
    volumeAll = clamp01(volume);
    for (auto& entry : s.sounds) {
        if (entry.first != exceptId)
            s.backend->setVolume(entry.first, outputVolume(entry.second.volume, false));
    }
}

// Works before the engine starts as well, unlike setAllVolume, and does not clamp; outputVolume
// clamps the product instead.
void AudioEngine::setAllVolumeValue(float volume) {
    volumeAll = volume;
}

void AudioEngine::pause(int id) {
    pollFinished();
    Sound* sound = find(id);
    // Only a playing sound is passed on, so pausing twice reaches the backend once.
    if (!sound || sound->state != AudioState::PLAYING) return;
    state().backend->pause(id);
    sound->state = AudioState::PAUSED;
}

void AudioEngine::resume(int id) {
    pollFinished();
    Sound* sound = find(id);
    // Mirrors pause: a sound that is already playing is left alone.
    if (!sound || sound->state != AudioState::PAUSED) return;
    state().backend->resume(id);
    sound->state = AudioState::PLAYING;
}

void AudioEngine::stop(int id) {
    pollFinished();
    EngineState& s = state();
    auto it = s.sounds.find(id);
    if (it == s.sounds.end()) return;
    s.sounds.erase(it);
    s.backend->stop(id);
}

void AudioEngine::pauseAll() {
    // Ids start at 0, so INVALID_AUDIO_ID matches no sound and nothing is excepted.
    pauseAllExcept(INVALID_AUDIO_ID);
}

void AudioEngine::resumeAll() {
    resumeAllExcept(INVALID_AUDIO_ID);
}

void AudioEngine::stopAll() {
    EngineState& s = state();
    if (!s.initialised) return;
    pollFinished();
    // Taken out first: a backend stopping a sound never calls back, but the map must not change
    // under the loop whatever it does.
    std::map<int, Sound> stopping;
    stopping.swap(s.sounds);
    for (auto& entry : stopping) s.backend->stop(entry.first);
}

void AudioEngine::pauseAllExcept(int id) {
    EngineState& s = state();
    if (!s.initialised) return;
    pollFinished();
    // Changes states in place and adds or removes no record, so the map can be walked directly
    // here.
    for (auto& entry : s.sounds) {
        if (entry.first == id || entry.second.state != AudioState::PLAYING) continue;
        s.backend->pause(entry.first);
        entry.second.state = AudioState::PAUSED;
    }
}

void AudioEngine::resumeAllExcept(int id) {
    EngineState& s = state();
    if (!s.initialised) return;
    pollFinished();
    for (auto& entry : s.sounds) {
        if (entry.first == id || entry.second.state != AudioState::PAUSED) continue;
        s.backend->resume(entry.first);
        entry.second.state = AudioState::PLAYING;
    }
}

void AudioEngine::stopAllExcept(const std::vector<int>& keep) {
    EngineState& s = state();
    if (!s.initialised) return;
    if (keep.empty()) {
        stopAll();
        return;
    }
    pollFinished();
    // Ids are collected first because stop erases from the map, which would invalidate the
    // iterator of a running loop.
    std::vector<int> stopping;
    for (const auto& entry : s.sounds) {
        if (std::find(keep.begin(), keep.end(), entry.first) == keep.end()) stopping.push_back(entry.first);
    }
    for (int id : stopping) stop(id);
}

void AudioEngine::stopAllExcept(int id) {
    if (id == INVALID_AUDIO_ID) {
        stopAll();
        return;
    }
    stopAllExcept(std::vector<int>{id});
}

void AudioEngine::setLoop(int id, bool loop) {
    pollFinished();
    if (!find(id)) return;
    state().backend->setLoop(id, loop);
}

AudioEngine::AudioState AudioEngine::getState(int id) {
    pollFinished();
    Sound* sound = find(id);
    return sound ? sound->state : AudioState::UNKNOWN;
}

float AudioEngine::getDuration(int id) {
    pollFinished();
    if (!find(id)) return TIME_UNKNOWN;
    float duration = state().backend->getDuration(id);
    // Any negative answer from the backend becomes the one constant callers compare with.
    return duration < 0.0f ? TIME_UNKNOWN : duration;
}

// Starts the engine if needed. When it cannot start, the callback still runs, with false.
void AudioEngine::preload(const std::string& file, const std::function<void(bool)>& callback) {
    bool loaded = false;
    if (lazyInit()) {
        std::string fullPath = resolve(file);
        loaded = !fullPath.empty() && state().backend->preload(fullPath);
    }
    if (callback) callback(loaded);
}

void AudioEngine::uncache(const std::string& file) {
    EngineState& s = state();
    if (!s.initialised) return;
    pollFinished();
    // Looked up directly rather than through resolve, so dropping a file that does not exist logs
    // nothing.
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(file);
    if (fullPath.empty()) return;
    // The backend frees the decoded sound, so nothing may still be playing it.
    std::vector<int> stopping;
    for (const auto& entry : s.sounds) {
        if (entry.second.fullPath == fullPath) stopping.push_back(entry.first);
    }
    // An id that stop's own poll has just removed is simply ignored.
    for (int id : stopping) stop(id);
    s.backend->uncache(fullPath);
}

void AudioEngine::uncacheAll() {
    EngineState& s = state();
    if (!s.initialised) return;
    // Sounds go before the cache, for the same reason as in uncache.
    stopAll();
    s.backend->uncacheAll();
}

bool AudioEngine::isInitialised() {
    return state().initialised;
}

void AudioEngine::end() {
    EngineState& s = state();
    if (!s.initialised) return;
    // Must run while initialised is still true, since stopAll returns early otherwise and the
    // records would outlive the engine. The global volume factor is kept.
    stopAll();
    s.backend->shutdown();
    s.initialised = false;
    s.nextId = 0;
    Director::getInstance()->getScheduler()->unscheduleUpdate(s.pollTarget);
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Ends the engine on the old backend before that one is replaced and destroyed. Passing null
    // brings back the default choice at the next start.
    end();
    state().backend = std::move(backend);
    // A new backend deserves its own try, even if the previous output failed to open.
    state().outputFailed = false;
}

// The engine keeps ownership; the pointer is null before any backend exists and is invalid after
// the next setBackend.
AudioBackend* AudioEngine::getBackend() {
    return state().backend.get();
}

}  // namespace engine
