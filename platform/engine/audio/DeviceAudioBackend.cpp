/*
 * Plays sounds by id on SDL_mixer channels. play finds or decodes the chunk, takes a free channel,
 * starts it and maps the id to it; later calls reach the channel through that map. When a channel
 * ends, the mixer's callback queues its number under g_endedMutex. poll empties the queue and, by
 * the slot's state, restarts the sound, reports it finished or just frees the slot, so channels
 * come back into use only if poll keeps running.
 */
#include "engine/audio/DeviceAudioBackend.h"

#ifndef __ANDROID__

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"

namespace engine {

namespace {

constexpr int kFirstChannels = 16;

// Filled by the mixer's callback, which has no user pointer. Its capacity covers every channel, and
// a channel has at most one end waiting, so the audio thread never allocates.
std::mutex g_endedMutex;
std::vector<int> g_ended;

// An end beyond the reserved capacity is dropped, so reserveEnded has to run before the mixer gets
// more channels.
void SDLCALL onChannelFinished(int channel) {
    std::lock_guard<std::mutex> lock(g_endedMutex);
    if (g_ended.size() < g_ended.capacity()) g_ended.push_back(channel);
}

void reserveEnded(size_t channels) {
    std::lock_guard<std::mutex> lock(g_endedMutex);
    g_ended.reserve(channels);
}

// Full volume is 128 for the mixer: 0.3 gives 38.4 and rounds to 38, while 1.7 is clamped and
// gives 128.
int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::min(1.0f, std::max(0.0f, volume)) * MIX_MAX_VOLUME));
}

int64_t now() {
    return Clock::get()->nowMicros();
}

}  // namespace

DeviceAudioBackend::~DeviceAudioBackend() {
    shutdown();
}

bool DeviceAudioBackend::init() {
    if (_open) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            _initFailure = std::string("SDL audio did not start: ") + SDL_GetError();
            return false;
        }
        // Remembered so that the audio subsystem is stopped later only if it was started here.
        _startedSdlAudio = true;
    }
    const int wanted = MIX_INIT_OGG | MIX_INIT_MP3;
    if ((Mix_Init(wanted) & wanted) != wanted)
        log("AudioEngine: not every decoder loaded: %s", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        _initFailure = std::string("the mixer did not open: ") + Mix_GetError();
        Mix_Quit();
        if (_startedSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _startedSdlAudio = false;
        return false;
    }
    Uint16 format = 0;
    // Reads back the format the mixer really runs at, which passMicros needs to turn bytes into
    // time.
    Mix_QuerySpec(&_frequency, &format, &_outputChannels);
    _bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;

    _channels.assign(kFirstChannels, Channel{});
    reserveEnded(_channels.size());
    Mix_AllocateChannels(kFirstChannels);
    Mix_ChannelFinished(onChannelFinished);
    _open = true;
    return true;
}

void DeviceAudioBackend::shutdown() {
    if (!_open) return;
    // Unhooked first, so the halt below queues no ends. The chunks are freed once no channel reads
    // them and while the mixer is still open.
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    for (auto& entry : _chunks) Mix_FreeChunk(entry.second);
    _chunks.clear();
    Mix_CloseAudio();
    Mix_Quit();
    if (_startedSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _startedSdlAudio = false;
    _channels.clear();
    _channelOfId.clear();
    {
        std::lock_guard<std::mutex> lock(g_endedMutex);
        g_ended.clear();
    }
    _open = false;
}

Mix_Chunk* DeviceAudioBackend::load(const std::string& fullPath) {
    auto it = _chunks.find(fullPath);
    if (it != _chunks.end()) return it->second;
    if (!_open) return nullptr;
    Data data = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (data.isNull()) return nullptr;  // the file layer has logged it
    // The chunk is decoded into the mixer's own buffer, so the file's bytes can go afterwards.
    SDL_RWops* source = SDL_RWFromConstMem(data.getBytes(), static_cast<int>(data.getSize()));
    // The 1 makes the mixer close the reader, whether or not decoding works.
    Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
    if (!chunk) {
        log("AudioEngine: cannot decode the sound file %s: %s", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    _chunks.emplace(fullPath, chunk);
    return chunk;
}

bool DeviceAudioBackend::preload(const std::string& fullPath) {
    return load(fullPath) != nullptr;
}

void DeviceAudioBackend::uncache(const std::string& fullPath) {
    auto it = _chunks.find(fullPath);
    if (it == _chunks.end()) return;
    Mix_Chunk* chunk = it->second;
    _chunks.erase(it);
    // Freeing halts whatever still plays the chunk; those channels wait for their end report.
    for (auto& channel : _channels) {
        if (channel.chunk != chunk) continue;
        if (channel.state == ChannelState::Playing) {
            // Unmapped and marked Halting, the slot is freed by poll without a finish report for
            // this sound.
            _channelOfId.erase(channel.id);
            channel.state = ChannelState::Halting;
        }
        channel.chunk = nullptr;
    }
    Mix_FreeChunk(chunk);
}

void DeviceAudioBackend::uncacheAll() {
    std::vector<std::string> paths;
    paths.reserve(_chunks.size());
    for (const auto& entry : _chunks) paths.push_back(entry.first);
    for (const auto& path : paths) uncache(path);
}

// Gives the first Free slot; Halting ones are passed over until poll collects them. With all 16
// taken it grows to 32 and returns 16, the first new slot.
int DeviceAudioBackend::takeChannel() {
    for (size_t i = 0; i < _channels.size(); ++i) {
        if (_channels[i].state == ChannelState::Free) return static_cast<int>(i);
    }
    size_t first = _channels.size();
    size_t count = first * 2;
    reserveEnded(count);
    if (Mix_AllocateChannels(static_cast<int>(count)) != static_cast<int>(count)) {
        log("AudioEngine: no more mixer channels");
        return -1;
    }
    // This may move the vector, so no Channel pointer or reference may be kept across takeChannel.
    _channels.resize(count);
    return static_cast<int>(first);
}

DeviceAudioBackend::Channel* DeviceAudioBackend::channelOf(int id) {
    auto it = _channelOfId.find(id);
    return it == _channelOfId.end() ? nullptr : &_channels[static_cast<size_t>(it->second)];
}

bool DeviceAudioBackend::start(int channel, bool loop) {
    Channel& c = _channels[static_cast<size_t>(channel)];
    if (Mix_PlayChannel(channel, c.chunk, loop ? -1 : 0) == -1) {
        log("AudioEngine: the mixer would not play: %s", Mix_GetError());
        return false;
    }
    c.mixerLoops = loop;
    c.paused = false;
    c.expiring = false;
    c.unloopOnResume = false;
    c.playedBefore = 0;
    c.since = now();
    return true;
}

bool DeviceAudioBackend::play(int id, const std::string& fullPath, bool loop, float volume) {
    Mix_Chunk* chunk = load(fullPath);
    if (!chunk) return false;
    int channel = takeChannel();
    if (channel < 0) return false;
    Channel& c = _channels[static_cast<size_t>(channel)];
    c = Channel{};
    c.chunk = chunk;
    c.id = id;
    c.loop = loop;
    // Set before the start, so nothing is heard at the volume the channel's last sound had.
    Mix_Volume(channel, mixerVolume(volume));
    if (!start(channel, loop)) {
        c = Channel{};
        return false;
    }
    // A very short sound may have ended already; its report waits for poll, which runs later and
    // finds the slot Playing.
    c.state = ChannelState::Playing;
    _channelOfId[id] = channel;
    return true;
}

void DeviceAudioBackend::stop(int id) {
    auto it = _channelOfId.find(id);
    if (it == _channelOfId.end()) return;
    int channel = it->second;
    _channelOfId.erase(it);
    // Marked first: the halt reports the end at once, and that report must only free the channel.
    _channels[static_cast<size_t>(channel)].state = ChannelState::Halting;
    Mix_HaltChannel(channel);
}

void DeviceAudioBackend::pause(int id) {
    Channel* c = channelOf(id);
    if (!c || c->paused) return;
    Mix_Pause(_channelOfId[id]);
    // Banks the time since the last start or resume: 2 s played, 5 s paused and 1 s more count as
    // 3 s.
    c->playedBefore += now() - c->since;
    c->paused = true;
}

void DeviceAudioBackend::resume(int id) {
    Channel* c = channelOf(id);
    if (!c || !c->paused) return;
    int channel = _channelOfId[id];
    Mix_Resume(channel);
    c->paused = false;
    c->since = now();
    // setLoop put this off because a paused pass does not advance. since is already renewed, so
    // the time left follows from playedBefore.
    if (c->unloopOnResume) {
        c->unloopOnResume = false;
        expireAtEndOfPass(channel);
    }
}

void DeviceAudioBackend::setVolume(int id, float volume) {
    auto it = _channelOfId.find(id);
    if (it != _channelOfId.end()) Mix_Volume(it->second, mixerVolume(volume));
}

// Length of one pass, from its decoded bytes. At 44100 Hz with 2 channels of 2 bytes, a second
// takes 176400 bytes, so 441000 bytes last 2500000 microseconds. Gives -1 when there is no chunk.
int64_t DeviceAudioBackend::passMicros(const Mix_Chunk* chunk) const {
    int64_t bytesPerSecond = static_cast<int64_t>(_frequency) * _outputChannels * _bytesPerSample;
    if (!chunk || bytesPerSecond <= 0) return -1;
    return static_cast<int64_t>(chunk->alen) * 1000000 / bytesPerSecond;
}

void DeviceAudioBackend::expireAtEndOfPass(int channel) {
    Channel& c = _channels[static_cast<size_t>(channel)];
    // The mixer cannot change the loop count of a playing channel; the position in the pass comes
    // from the clock, which is close enough for the end of a loop.
    int64_t pass = passMicros(c.chunk);
    // With a pass of 2500000 and 6000000 played, the third pass is 1000000 in, so 1500000 is left
    // and the channel expires in 1500 ms.
    int64_t played = c.playedBefore + (c.paused ? 0 : now() - c.since);
    int64_t left = pass > 0 ? pass - played % pass : 0;
    // At least 1 ms, since a count of 0 would set no timer and the loop would go on.
    Mix_ExpireChannel(channel, static_cast<int>(std::max<int64_t>(1, left / 1000)));
    c.expiring = true;
}

void DeviceAudioBackend::setLoop(int id, bool loop) {
    auto it = _channelOfId.find(id);
    if (it == _channelOfId.end()) return;
    int channel = it->second;
    Channel& c = _channels[static_cast<size_t>(channel)];
    if (c.loop == loop) return;
    c.loop = loop;
    if (!c.mixerLoops) return;  // a single pass told to loop starts again when it ends (poll)
    if (!loop) {
        if (c.paused)
            c.unloopOnResume = true;
        else
            expireAtEndOfPass(channel);
    } else {
        c.unloopOnResume = false;
        // Passing -1 takes the timer off, so the endless loop simply carries on.
        if (c.expiring) Mix_ExpireChannel(channel, -1);
        c.expiring = false;
    }
}

float DeviceAudioBackend::getDuration(int id) const {
    auto it = _channelOfId.find(id);
    if (it == _channelOfId.end()) return -1.0f;
    int64_t pass = passMicros(_channels[static_cast<size_t>(it->second)].chunk);
    return pass < 0 ? -1.0f : static_cast<float>(static_cast<double>(pass) / 1e6);
}

void DeviceAudioBackend::poll(const FinishHandler& finished) {
    _ended.clear();
    {
        std::lock_guard<std::mutex> lock(g_endedMutex);
        // Swapping keeps the lock short. g_ended is left with the old buffer of _ended, which may
        // be too small for all channels, hence the reserve.
        _ended.swap(g_ended);
        g_ended.reserve(_channels.size());
    }
    for (int channel : _ended) {
        if (channel < 0 || static_cast<size_t>(channel) >= _channels.size()) continue;
        Channel& c = _channels[static_cast<size_t>(channel)];
        if (c.state == ChannelState::Playing) {
            // This also catches a loop whose timer fired just before looping was asked for again.
            // If the restart fails, the sound counts as finished.
            if (c.loop && c.chunk && start(channel, true))
                continue;  // looping was asked for after it started
            // The slot and the id are released before the handler runs, so it can start a new
            // sound. That may move the vector, so c is not touched afterwards.
            int id = c.id;
            _channelOfId.erase(id);
            c = Channel{};
            if (finished) finished(id);
        } else {
            c = Channel{};
        }
    }
}

}  // namespace engine

#endif  // __ANDROID__
