#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// The silent backend of the headless host and the tests. It writes down every play, stop, pause,
// resume, volume and loop change with the director's frame number, and plays by the host clock: a
// sound that does not loop ends once its file's play time has passed (paused time does not count)
// and is reported finished at the next poll. Files are read and measured (AudioDuration) but never
// decoded; a file that cannot be measured does not play, as it would not on a device.
class RecordingAudioBackend : public AudioBackend {
public:
    enum class Op { Play, Stop, Pause, Resume, Volume, Loop, Finish };

    struct Record {
        Op op;
        uint64_t frame;
        int id;
        std::string file;     // Play: the full path
        float volume = 0.0f;  // Play and Volume: what the sound was set to
        bool loop = false;    // Play and Loop
    };

    bool init() override;
    void shutdown() override;
    bool preload(const std::string& fullPath) override;
    void uncache(const std::string& fullPath) override;
    void uncacheAll() override;
    bool play(int id, const std::string& fullPath, bool loop, float volume) override;
    void stop(int id) override;
    void pause(int id) override;
    void resume(int id) override;
    void setVolume(int id, float volume) override;
    void setLoop(int id, bool loop) override;
    float getDuration(int id) const override;
    void poll(const FinishHandler& finished) override;

    const std::vector<Record>& getRecords() const { return _records; }
    void clearRecords() { _records.clear(); }
    bool isCached(const std::string& fullPath) const { return _durations.count(fullPath) != 0; }
    // What the sound plays at now, or a negative value when it is not sounding.
    float getOutputVolume(int id) const;
    bool isOpen() const { return _open; }

private:
    struct Sound {
        std::string fullPath;
        int64_t durationMicros = 0;
        float volume = 0.0f;
        bool loop = false;
        bool paused = false;
        int64_t playedBefore = 0;   // up to `since`
        int64_t since = 0;          // host clock when last started or resumed
        int64_t endsAtPlayed = -1;  // played time at which it ends, -1 while looping
    };

    // Host-clock microseconds of the file's play time, or -1 when it cannot be read or measured.
    int64_t measure(const std::string& fullPath);
    int64_t playedMicros(const Sound& sound) const;
    void record(Op op, int id, const std::string& file = std::string(), float volume = 0.0f,
                bool loop = false);

    bool _open = false;
    std::unordered_map<std::string, int64_t> _durations;
    std::map<int, Sound> _sounds;
    std::vector<Record> _records;
    std::vector<int> _finished;  // reused by poll
};

}  // namespace engine
