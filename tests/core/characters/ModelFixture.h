#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/ConfigDataTemplate.h"
#include "core/ConfigLanguageSetting.h"
#include "core/characters/Model.h"
#include "core/sound/Common.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Scene.h"
#include "support/Driver.h"
#include "support/Golden.h"
#include "tables/SoundTemplate.h"

#ifdef MIREL_PACK_DIR

// A clean engine reading the built pack, with the voice files of `voices` (sound-table keys)
// written as short silent sounds, so those keys play and every other voice is missing.
class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        driver = std::make_unique<testsupport::Driver>();
        if (!driver->ready()) GTEST_SKIP() << "no headless GL";
        soundDir = testsupport::freshTempDir("model_voices") + "/";
        for (const char* key : voices()) writeVoice(key);
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_PACK_DIR) + "/", true);
        engine::FileUtils::getInstance()->addSearchPath(soundDir, true);  // ahead of the pack's sounds
        ConfigLanguageSetting::instance()->setCurLanguage(1);
        scene = engine::Scene::create();
        driver->run(scene);
    }
    void TearDown() override {
        Common::sound.stopAll();
        driver.reset();
    }

    virtual std::vector<const char*> voices() const { return {"Wolf:help", "Wolf:help01", "Vimsy:happy"}; }

    void writeVoice(const char* key) {
        SoundTemplate* row = ConfigDataTemplate<SoundTemplate>::Tem(key);
        ASSERT_NE(row, nullptr) << key;
        for (const std::string& file : rowFiles(key)) writeWav(soundDir + file);
    }

    // The files of a sound-table row, in order.
    static std::vector<std::string> rowFiles(const char* key) {
        std::vector<std::string> files;
        SoundTemplate* row = ConfigDataTemplate<SoundTemplate>::Tem(key);
        if (!row) return files;
        size_t from = 0;
        while (from <= row->files.size()) {
            size_t colon = row->files.find(':', from);
            if (colon == std::string::npos) colon = row->files.size();
            if (colon > from) files.push_back(row->files.substr(from, colon - from));
            from = colon + 1;
        }
        return files;
    }

    // The one file of the row that a play of `key` started, checked against the row; empty when
    // the play started something else or more than one file.
    std::vector<std::string> files(const char* key) {
        std::vector<std::string> played = playedFiles();
        std::vector<std::string> own = rowFiles(key);
        if (played.size() == 1 &&
            std::find(own.begin(), own.end(), played[0].substr(soundDir.size())) != own.end())
            return played;
        ADD_FAILURE() << key << " started " << played.size() << " files, "
                      << (played.empty() ? "" : played[0]);
        return {};
    }

    static void writeWav(const std::string& path) {
        mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
        // A silent half-second 8 kHz 8-bit PCM WAV: the audio layer reads the content, not the name.
        const uint32_t frames = 4000;
        std::ofstream out(path, std::ios::binary);
        auto put = [&out](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        out.write("RIFF", 4);
        put(36 + frames, 4);
        out.write("WAVEfmt ", 8);
        put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(8000, 4), put(1, 2), put(8, 2);
        out.write("data", 4);
        put(frames, 4);
        out << std::string(frames, '\x80');
    }

    // Files the sound engine started since the last call.
    std::vector<std::string> playedFiles() {
        std::vector<std::string> files;
        if (!driver->audio()) return files;
        for (const auto& record : driver->audio()->getRecords()) {
            if (record.op == engine::RecordingAudioBackend::Op::Play) files.push_back(record.file);
        }
        driver->audio()->clearRecords();
        return files;
    }

    Model* add(Model* model, engine::Vec2 at) {
        EXPECT_NE(model, nullptr);
        if (model) {
            model->setPosition(at);
            scene->addChild(model);
        }
        return model;
    }

    std::unique_ptr<testsupport::Driver> driver;
    engine::Scene* scene = nullptr;
    std::string soundDir;
};

#endif
