/*
 * Simulates playback with clock arithmetic instead of sound. play measures the file and sets the
 * played time at which the sound ends; pause, resume and setLoop adjust that bookkeeping, and poll
 * compares it with playedMicros to find finished sounds. Changes are appended to _records with the
 * current frame number, and the records outlive shutdown until clearRecords.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include <cmath>

#include "engine/audio/AudioDuration.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"

namespace engine {

namespace {

int64_t now() {
    return Clock::get()->nowMicros();
}

}  // namespace

bool RecordingAudioBackend::init() {
    _open = true;
    return true;
}

void RecordingAudioBackend::shutdown() {
    _sounds.clear();
    _durations.clear();
    _open = false;
}

// A failure is not remembered, so the next call for the path reads the file again.
int64_t RecordingAudioBackend::measure(const std::string& fullPath) {
    auto it = _durations.find(fullPath);
    if (it != _durations.end()) return it->second;
    Data data = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (data.isNull()) return -1;  // the file layer has logged it
    double seconds = AudioDuration::ofBytes(data.getBytes(), data.getSize());
    if (seconds < 0.0) {
        log("AudioEngine: cannot read the sound file %s", fullPath.c_str());
        return -1;
    }
    auto micros = static_cast<int64_t>(std::llround(seconds * 1e6));
    _durations.emplace(fullPath, micros);
    return micros;
}

bool RecordingAudioBackend::preload(const std::string& fullPath) {
    return measure(fullPath) >= 0;
}

// Only the remembered length goes. Sounds under way hold their own copy of it and play on.
void RecordingAudioBackend::uncache(const std::string& fullPath) {
    _durations.erase(fullPath);
}

void RecordingAudioBackend::uncacheAll() {
    _durations.clear();
}

bool RecordingAudioBackend::play(int id, const std::string& fullPath, bool loop, float volume) {
    int64_t duration = measure(fullPath);
    if (duration < 0) return false;
    Sound& sound = _sounds[id];
    // An id that is still sounding is replaced, with nothing left over from its old pauses or
    // loop.
    sound = Sound{};
    sound.fullPath = fullPath;
    sound.durationMicros = duration;
    sound.volume = volume;
    sound.loop = loop;
    sound.since = now();
    sound.endsAtPlayed = loop ? -1 : duration;
    record(Op::Play, id, fullPath, volume, loop);
    return true;
}

void RecordingAudioBackend::stop(int id) {
    // An id that is not sounding leaves no record.
    if (_sounds.erase(id)) record(Op::Stop, id);
}

void RecordingAudioBackend::pause(int id) {
    auto it = _sounds.find(id);
    if (it == _sounds.end() || it->second.paused) return;
    // Has to come before paused is set, because playedMicros then returns playedBefore as it
    // stands.
    it->second.playedBefore = playedMicros(it->second);
    it->second.paused = true;
    record(Op::Pause, id);
}

void RecordingAudioBackend::resume(int id) {
    auto it = _sounds.find(id);
    if (it == _sounds.end() || !it->second.paused) return;
    it->second.paused = false;
    it->second.since = now();
    record(Op::Resume, id);
}

void RecordingAudioBackend::setVolume(int id, float volume) {
    auto it = _sounds.find(id);
    if (it == _sounds.end()) return;
    it->second.volume = volume;
    record(Op::Volume, id, std::string(), volume);
}

void RecordingAudioBackend::setLoop(int id, bool loop) {
    auto it = _sounds.find(id);
    if (it == _sounds.end()) return;
    Sound& sound = it->second;
    if (sound.loop != loop) {
        if (loop) {
            sound.endsAtPlayed = -1;
        } else {
            // The pass under way plays out.
            int64_t played = playedMicros(sound);
            // With a length of 2000000 and 5000000 played, two passes are complete, so the sound
            // ends at 3 * 2000000 = 6000000. At exactly 4000000 played, a whole further pass
            // follows. A zero length ends at the next poll.
            sound.endsAtPlayed = sound.durationMicros > 0
                                     ? (played / sound.durationMicros + 1) * sound.durationMicros
                                     : played;
        }
        sound.loop = loop;
    }
    // Recorded even when the setting was already the same.
    record(Op::Loop, id, std::string(), 0.0f, loop);
}

float RecordingAudioBackend::getDuration(int id) const {
    auto it = _sounds.find(id);
    if (it == _sounds.end()) return -1.0f;
    return static_cast<float>(static_cast<double>(it->second.durationMicros) / 1e6);
}

void RecordingAudioBackend::poll(const FinishHandler& finished) {
    _finished.clear();
    // Collected first, because erasing here would break the loop and the handler may change
    // _sounds. The map is ordered, so sounds ending in the same poll are reported by ascending id.
    for (const auto& entry : _sounds) {
        const Sound& sound = entry.second;
        if (sound.endsAtPlayed >= 0 && playedMicros(sound) >= sound.endsAtPlayed)
            _finished.push_back(entry.first);
    }
    for (int id : _finished) {
        // Erased before the handler runs, so the handler can play the same id again.
        _sounds.erase(id);
        record(Op::Finish, id);
        if (finished) finished(id);
    }
}

float RecordingAudioBackend::getOutputVolume(int id) const {
    auto it = _sounds.find(id);
    return it == _sounds.end() ? -1.0f : it->second.volume;
}

int64_t RecordingAudioBackend::playedMicros(const Sound& sound) const {
    if (sound.paused) return sound.playedBefore;
    return sound.playedBefore + (now() - sound.since);
}

void RecordingAudioBackend::record(Op op, int id, const std::string& file, float volume, bool loop) {
    _records.push_back(Record{op, Director::getInstance()->getTotalFrames(), id, file, volume, loop});
}

}  // namespace engine
