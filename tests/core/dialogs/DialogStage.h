/*
 * Common ground for the dialog tests: it builds a panel with a row of buttons, wraps it in a
 * dialog of the wanted type and adds that to the scene. The dialog's and buttons' callbacks write
 * into shared lists, which a test then compares with the order it expects. Sounds are read back
 * from the recording audio backend. SetUp has to run first, because it writes the picture files
 * that makePanel loads.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "../widgets/WidgetStage.h"
#include "core/dialogs/TQModalDialog.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/sound/Common.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/layers/LayerColor.h"
#include "framework/buttons/RZButton.h"
#include "framework/sprites/RZSprite.h"

// A 400 x 300 panel (the dialog's content) at the window's middle, with buttons as asked, and the
// popup and close sounds on the search path.
class DialogStage : public WidgetStage {
protected:
    struct ButtonSpec {
        int tag;
        bool enabled = true;
        bool visible = true;
        bool withCallback = true;
    };

    static constexpr float kMidX = 1363.f / 2.f;
    static constexpr float kMidY = 768.f / 2.f;

    void SetUp() override {
        WidgetStage::SetUp();
        // A skip raised in the base SetUp does not leave this function by itself, so return before
        // writing files for a stage that is not there.
        if (IsSkipped()) return;
        writePictures({{"dialog/panel.png", 400, 300, {250, 230, 180, 255}},
                       {"button/ok.png", 80, 60, {90, 200, 90, 255}},
                       {"button/no.png", 80, 60, {220, 80, 70, 255}}});
        for (const char* name : {"popup", "close", "button"}) {
            std::filesystem::create_directories(dir + "sound");
            // All the names get the same tone, so sounds can be told apart only by file name,
            // which is what playedSounds returns. Overwriting keeps the copy from failing when the
            // file already exists.
            std::filesystem::copy_file(std::string(MIREL_FIXTURES_DIR) + "/audio/tone.mp3",
                                       dir + "sound/" + name + ".mp3",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        // Common::sound is static and outlives each test; clearing it here and in TearDown keeps
        // one test's sounds from answering isPlaying in the next.
        Common::sound.clearAll();
    }
    void TearDown() override {
        if (driver.ready()) Common::sound.clearAll();
        WidgetStage::TearDown();
    }

    RZSprite* makePanel(const std::vector<ButtonSpec>& buttons) {
        RZSprite* panel = RZSprite::create("dialog/panel.png", true);
        panel->setPosition(kMidX, kMidY);
        // Buttons stand 100 apart in panel coordinates: the first at x 100, the second at 200, so
        // three fit across the 400-wide panel.
        float x = 100.f;
        for (const ButtonSpec& b : buttons) {
            RZButton* button = RZButton::create(b.tag == 3104 ? "button/no.png" : "button/ok.png");
            button->setTag(b.tag);
            button->setPosition(x, 60.f);
            button->setClickAble(true);
            if (b.withCallback)
                button->setOnClick([this, tag = b.tag](engine::Node*, RZTouchEvent* event) {
                    pressed.push_back(tag);
                    // Adds 1 for a press that carries a touch event and 0 for one without, which
                    // tells a tap from a press made by the back key.
                    pressedWithEvent += event != nullptr;
                });
            button->setEnabled(b.enabled, true);
            button->setVisible(b.visible);
            panel->addChild(button);
            x += 100.f;
        }
        return panel;
    }

    // A dialog over the scene at z 10, noting its callbacks in `events`.
    template <typename Dialog>
    Dialog* makeDialog(bool autoRemove, const std::vector<ButtonSpec>& buttons = {}) {
        RZSprite* panel = makePanel(buttons);
        Dialog* dialog = Dialog::create(panel, autoRemove);
        dialog->setOnDialogShown([this](TQModalDialog*) { events.push_back("shown"); });
        dialog->setOnDialogClose([this](TQModalDialog*) { events.push_back("close"); });
        scene->addChild(dialog, 10);
        return dialog;
    }

    static float maskOpacity(TQModalDialog* dialog) { return dialog->getMaskLayer()->getOpacity(); }

    // The sound files played since the test began, by base name.
    std::vector<std::string> playedSounds() const {
        std::vector<std::string> out;
        for (const auto& r : driver.audio()->getRecords())
            if (r.op == engine::RecordingAudioBackend::Op::Play)
                out.push_back(std::filesystem::path(r.file).stem().string());
        return out;
    }

    std::vector<std::string> events;
    std::vector<int> pressed;
    int pressedWithEvent = 0;
};
