#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/events/EventKeyboard.h"
#include "framework/layers/RZLayer.h"

namespace engine {
class Event;
class KeyboardListener;
class Node;
}  // namespace engine

class RZButton;

// A layer of tagged image buttons that reports every click to one owner callback, keeps the music
// button's picture in step with the sound switch, and turns the device keys into actions: the back
// key presses the bar's back, home or cancel button (in that order) and then runs the back callback;
// the menu key asks the platform to end the app.
//
// Every bar listens to the keys, so one press reaches several bars; the key time stamps are shared
// by all bars, and a press less than 800 ms (or exactly 800 ms) after the last accepted one is
// ignored, so only the first bar to act does. Keys reach the topmost bar first.
class TQToolbar : public RZLayer {
public:
    using ClickCallback = std::function<void(engine::Node*, RZTouchEvent*)>;
    using BackCallback = std::function<void()>;

    // Button tags the bar itself gives a meaning to.
    static constexpr int kTagMenu = 3101;
    static constexpr int kTagMusic = 3102;
    static constexpr int kTagBack = 3103;
    static constexpr int kTagCancel = 3104;
    static constexpr int kTagHome = 3105;

    // Closer key presses than this (in milliseconds) are one press.
    static constexpr int64_t kKeySpacingMs = 800;
    // The platform's exit request.
    static constexpr int kExitAction = 16;

    static TQToolbar* create(const ClickCallback& callback);
    // A bar with no buttons whose back key only runs `callback`.
    static TQToolbar* createBackKey(const BackCallback& callback);

    ~TQToolbar() override;

    virtual bool init(const ClickCallback& callback);
    using RZLayer::init;

    // An image button at (x, y), clicks going to onMenuButtonClick; null (one log line) when the
    // picture cannot be loaded.
    RZButton* addButton(const std::string& file, float x, float y, int tag, float scale,
                        const char* selectedSuffix, const char* selectedFile, int z, int touchPriority);
    // The direct child with that tag when it is a button.
    RZButton* getButtonByTag(int tag) const;

    virtual void onMenuButtonClick(engine::Node* node, RZTouchEvent* event);
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event);

    void musicButtonStatus();
    void resetMusicButtonStatus() { musicButtonStatus(); }
    void setMusicButtonFile(const std::string& onFile, const std::string& offFile);

    void setOnBackKey(const BackCallback& callback) { _backCallback = callback; }
    void setInvisibleBackKey(bool on) { _invisibleBackKey = on; }
    bool isInvisibleBackKey() const { return _invisibleBackKey; }

    // The one switch of the back key for every bar (off while a screen change runs).
    static void setBackKeyEnabled(bool enabled) { s_backKeyEnabled = enabled; }
    static bool isBackKeyEnabled() { return s_backKeyEnabled; }

    void onEnter() override;

    static bool s_backKeyEnabled;
    static int64_t s_keyBackClickedTime;
    static int64_t s_keyMenuClickedTime;

protected:
    TQToolbar();

    void onBackKey();
    void onMenuKey();

    std::string _musicOnFile;
    std::string _musicOffFile;
    ClickCallback _clickCallback;
    BackCallback _backCallback;
    bool _invisibleBackKey = false;
    engine::KeyboardListener* _keyListener = nullptr;
};
