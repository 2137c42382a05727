#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/ConfigDataTemplate.h"
#include "core/sound/ConParam.h"
#include "core/sound/SoundFiles.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "framework/utils/RZUtils.h"

// Plays sounds by sound key ("Common:button2") from the sound table of row type Row (the game's is
// SoundTemplate), on top of the framework's sound manager. What it adds: a start delay, a timed
// stop, blocker keys that keep a key from starting while they sound, a pick rule over a row's files,
// and one record per key (ConParam) that remembers the key's last effect.
//
// A 0.1 s tick, scheduled on the first play, counts delays and timed plays down. Muting happens in
// the sound manager, so a muted key still gets an id and its timed stop still comes on time.
//
// Row needs: key, files (paths joined by ':'), rule ("Order", "NoRepetitionRandom", anything else
// plain random), volume, duration (s, 0 = whole file), delay (s), loop, blockers (keys joined by ',').
// Engine thread only.
template <typename Row>
class TQAudioControllerT : public engine::Ref {
public:
    TQAudioControllerT() = default;
    ~TQAudioControllerT() override {
        if (_scheduled) engine::Director::getInstance()->getScheduler()->unschedule(kTickKey, this);
        _records.clear();
        _fileCounts.clear();
        _lastPicks.clear();
    }
    TQAudioControllerT(const TQAudioControllerT&) = delete;
    TQAudioControllerT& operator=(const TQAudioControllerT&) = delete;

    // The key's row with the row's own duration, delay, loop and volume; -1 for a key the table
    // does not have.
    int play(const std::string& key) {
        if (!hasSoundKey(key)) return -1;
        const Row* row = ConfigDataTemplate<Row>::Tem(key);
        return play(key, row->duration, row->delay, row->loop, row, row->volume);
    }

    // Returns the id of the key's effect. A delayed play starts later, so it returns the id of the
    // key's previous effect (-1 when there was none). -1 for an unknown key or while a blocker
    // sounds; a blocked key changes nothing.
    int play(const std::string& key, float duration, float delay, bool loop, const Row* row, float volume) {
        if (!isScheduled()) {
            // Once for the process: the scheduler only loses the tick when the director is reset.
            if (!_scheduled) RZUtils::randomize();
            engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { tick(dt); }, this,
                                                                      kTickInterval, engine::REPEAT_FOREVER,
                                                                      0.0f, false, kTickKey);
            _scheduled = true;
        }
        if (row == nullptr) {
            if (!hasSoundKey(key)) return -1;
            row = ConfigDataTemplate<Row>::Tem(key);
        }
        if (isBlocked(*row)) return -1;

        preload(key, *row);
        const std::string path = pick(key, *row);
        ConParam& record = _records[key];
        int state = ConParam::kMade;
        if (delay > 0.0f) {
            state = ConParam::kWaiting;
        } else if (duration > 0.0f) {
            state = ConParam::kTimed;
        }
        record.file = RZUtils::getEffectKeyByFileName(path);
        record.duration = duration;
        record.delay = delay;
        record.paused = false;
        record.loop = loop;
        record.volume = volume;
        record.state = state;
        if (state == ConParam::kMade) {
            record.id = RZUtils::playEffect(record.file, loop, volume);
            record.state = ConParam::kDone;
        } else if (state == ConParam::kTimed) {
            record.id = RZUtils::playEffect(record.file, loop, volume);
        }
        return record.id;
    }

    // Makes the key's record and registers (and so preloads) each of its files once; a file shared
    // by several keys is registered by the first and counted by each. Nothing for a key that has a
    // record already. A key the table lacks is logged and left alone.
    void preloadOne(const std::string& key) {
        if (_records.count(key) != 0) return;
        if (!hasSoundKey(key)) {
            engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "preloadOne",
                             ("no such sound key " + key).c_str());
            return;
        }
        preload(key, *ConfigDataTemplate<Row>::Tem(key));
    }

    // preloadOne for every key of a group ("Common" gives "Common:button" and the rest), in key order.
    void preloadGroup(const std::string& group) {
        const std::vector<Row*> rows = ConfigDataTemplate<Row>::Lis(group);
        for (const Row* row : rows) preloadOne(row->key);
    }

    // One of the row's files by its pick rule. A null row is looked up by the key; "" when the
    // table has no such key.
    std::string getSoundFilePath(const std::string& key, const Row* row) {
        if (row == nullptr) {
            if (!hasSoundKey(key)) {
                engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "getSoundFilePath",
                                 ("no such sound key " + key).c_str());
                return std::string();
            }
            row = ConfigDataTemplate<Row>::Tem(key);
        }
        return pick(key, *row);
    }

    void stop(const std::string& key) {
        auto found = _records.find(key);
        if (found == _records.end()) return;
        found->second.paused = false;
        found->second.state = ConParam::kDone;
        RZUtils::stopEffect(found->second.id);
    }

    // Every key's play ends, waiting and timed ones included; every effect but the background
    // music stops, also those played straight through the sound manager.
    void stopAll() {
        for (auto& entry : _records) {
            entry.second.paused = false;
            entry.second.state = ConParam::kDone;
        }
        RZUtils::stopAllEffect();
    }

    // A paused key stays paused until its next play, stop or stopAll: a waiting key never starts
    // and a timed key's time stands still. There is no resume here: whoever paused a key resumes
    // its effect through the sound manager with the id.
    void pause(const std::string& key) {
        auto found = _records.find(key);
        if (found == _records.end()) return;
        found->second.paused = true;
        if (found->second.state == ConParam::kTimed || found->second.state == ConParam::kDone)
            RZUtils::pauseEffect(found->second.id);
    }

    // A timed key sounds until its time is up unless paused; any other asks the sound manager
    // about the key's last effect (for a waiting key, the effect before the delayed one).
    bool isPlaying(const std::string& key) const {
        auto found = _records.find(key);
        if (found == _records.end()) return false;
        if (found->second.state == ConParam::kTimed) return !found->second.paused;
        return RZUtils::isEffectPlaying(found->second.id);
    }

    // A volume of -1 takes the row's. The sound manager keeps a track that is already playing.
    void playBackgroundMusic(const std::string& key, float volume) {
        if (!hasSoundKey(key)) return;
        if (volume == -1.0f) volume = ConfigDataTemplate<Row>::Tem(key)->volume;
        const std::string path = getSoundFilePath(key, nullptr);
        RZUtils::playBackgroundMusic(path, volume);
    }

    // Stops everything but the music and forgets every key, file and pick, down to the sound
    // manager's registry. The tick stays scheduled.
    void clearAll() {
        stopAll();
        _records.clear();
        RZUtils::clearAllEffect();
        _fileCounts.clear();
        _lastPicks.clear();
    }

    // Counts waiting and timed keys down; paused and finished ones are skipped.
    void tick(float dt) {
        for (auto& entry : _records) {
            ConParam& record = entry.second;
            if (record.paused) continue;
            switch (record.state) {
                case ConParam::kWaiting:
                    record.delay -= dt;
                    if (record.delay <= kTimeSlack) {
                        record.id = RZUtils::playEffect(record.file, record.loop, record.volume);
                        record.state = record.duration <= 0.0f ? ConParam::kDone : ConParam::kTimed;
                    }
                    break;
                case ConParam::kTimed:
                    record.duration -= dt;
                    if (record.duration < -kTimeSlack) {
                        RZUtils::stopEffect(record.id);
                        record.state = ConParam::kDone;
                    }
                    break;
                default:
                    break;
            }
        }
    }

    // True when the table (built for the current language) has the key with a row.
    static bool hasSoundKey(const std::string& key) {
        const auto& rows = ConfigDataTemplate<Row>::mapdata();
        auto found = rows.find(key);
        return found != rows.end() && found->second != nullptr;
    }

    // The key's record, or null when it was never preloaded or played (or after clearAll).
    const ConParam* getConParam(const std::string& key) const {
        auto found = _records.find(key);
        return found == _records.end() ? nullptr : &found->second;
    }
    // How many keys' preloads counted the file; 0 when it is not registered by this controller.
    int getFileCount(const std::string& path) const {
        auto found = _fileCounts.find(path);
        return found == _fileCounts.end() ? 0 : found->second;
    }
    bool isScheduled() const {
        return _scheduled && engine::Director::getInstance()->getScheduler()->isScheduled(kTickKey, this);
    }

    static constexpr const char* kTickKey = "TQAudioControllerTick";
    static constexpr float kTickInterval = 0.1f;

private:
    // Ticks are float steps: five ticks of 0.1 s must count as the 0.5 s a row asks for, not a
    // hair less, and fifty as 5 s, not a hair more.
    static constexpr float kTimeSlack = 1e-4f;

    bool isBlocked(const Row& row) const {
        if (row.blockers.empty()) return false;
        for (const std::string& blocker : splitSoundList(row.blockers, ',')) {
            auto found = _records.find(blocker);
            if (found == _records.end()) continue;
            if (found->second.state == ConParam::kTimed || RZUtils::isEffectPlayingOrPaused(found->second.id))
                return true;
        }
        return false;
    }

    void preload(const std::string& key, const Row& row) {
        if (_records.count(key) != 0) return;
        _records.emplace(key, ConParam());
        for (const std::string& path : splitSoundList(row.files, ':')) {
            auto found = _fileCounts.find(path);
            if (found == _fileCounts.end()) {
                // A row without a file has nothing to register.
                if (!path.empty()) RZUtils::addEffect(path);
                found = _fileCounts.emplace(path, 0).first;
            }
            ++found->second;
        }
    }

    std::string pick(const std::string& key, const Row& row) {
        const std::vector<std::string> pieces = splitSoundList(row.files, ':');
        const size_t count = pieces.size();
        size_t index = static_cast<size_t>(static_cast<unsigned long>(lrand48()) % count);
        auto last = _lastPicks.find(key);
        if (row.rule == "Order") {
            if (last == _lastPicks.end()) {
                index = 0;
            } else {
                index = static_cast<size_t>(last->second) + 1;
                if (index >= count) index = 0;
            }
            _lastPicks[key] = static_cast<int>(index);
        } else if (row.rule == "NoRepetitionRandom") {
            if (last == _lastPicks.end()) {
                _lastPicks[key] = static_cast<int>(index);
            } else if (count >= 2) {
                std::vector<size_t> others;
                for (size_t i = 0; i < count; ++i)
                    if (static_cast<int>(i) != last->second) others.push_back(i);
                index = others[static_cast<size_t>(static_cast<unsigned long>(lrand48()) % others.size())];
                last->second = static_cast<int>(index);
            }
        }
        return pieces[index];
    }

    bool _scheduled = false;
    std::map<std::string, ConParam> _records;
    std::map<std::string, int> _fileCounts;
    std::map<std::string, int> _lastPicks;
};
