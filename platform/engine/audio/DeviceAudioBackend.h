#pragma once

#ifndef __ANDROID__

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

// Sound through SDL2_mixer: WAV, Ogg Vorbis and MP3 files, each decoded once from the bytes the file
// layer gives (so enciphered files play) and kept until uncached. Every sound has a mixer channel of
// its own; channels are added when all are taken. With SDL_AUDIODRIVER=dummy the output opens and
// plays in real time without a device.
//
// The mixer reports ended channels on its audio thread (and inside halt calls); the report only
// queues the channel, and poll hands the ends over on the engine thread. A channel is not reused
// before its end has been collected, so a late report never ends the next sound on it.
class DeviceAudioBackend : public AudioBackend {
public:
    DeviceAudioBackend() = default;
    ~DeviceAudioBackend() override;

    bool init() override;
    std::string initFailure() const override { return _initFailure; }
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

private:
    enum class ChannelState { Free, Playing, Halting };

    struct Channel {
        ChannelState state = ChannelState::Free;
        int id = -1;
        Mix_Chunk* chunk = nullptr;
        bool loop = false;        // what was asked
        bool mixerLoops = false;  // started with endless loops
        bool paused = false;
        bool expiring = false;  // set to halt at the end of the current pass
        bool unloopOnResume = false;
        int64_t playedBefore = 0;  // microseconds played up to `since`
        int64_t since = 0;
    };

    Mix_Chunk* load(const std::string& fullPath);
    int takeChannel();
    Channel* channelOf(int id);
    bool start(int channel, bool loop);
    // Lets a looping channel finish the pass it is in.
    void expireAtEndOfPass(int channel);
    int64_t passMicros(const Mix_Chunk* chunk) const;

    bool _open = false;
    std::string _initFailure;
    bool _startedSdlAudio = false;
    int _frequency = 0;
    int _outputChannels = 0;
    int _bytesPerSample = 0;
    std::unordered_map<std::string, Mix_Chunk*> _chunks;
    std::vector<Channel> _channels;
    std::unordered_map<int, int> _channelOfId;
    std::vector<int> _ended;  // reused by poll
};

}  // namespace engine

#endif  // __ANDROID__
