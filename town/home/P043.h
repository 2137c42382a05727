#pragma once

#include <memory>

#include "core/scene/PBase.h"

class RZLayer;
class RZSkeletonAnimation;
class ToolBarAndDialog;

// The home page: a short intro (the title drops in, the hero jumps on, the play button turns up),
// which a tap anywhere cuts short, and the play button that leads to the town map. The toolbar in
// the corners slides in when the play button has arrived.
class P043 : public PBase {
public:
    static void asyncLoadSceneResource();

    P043() = default;
    ~P043() override;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;
    GameNumber getGameNumber() const override { return 15; }

    int getStep() const { return _step; }
    bool isIntroOver() const { return _introOver; }
    bool isPlayPressed() const { return _playPressed; }
    ToolBarAndDialog* getToolBarAndDialog() const { return _toolbar.get(); }

private:
    void doHomePage();
    void wireControls();
    void initOthers();
    void initToolBarAndDialog();
    void onPlay();
    void onSkip();
    void onSkipStep();
    void onHeroIdleSpecial(int track);

    RZSkeletonAnimation* _title = nullptr;
    RZSkeletonAnimation* _hero = nullptr;
    RZSkeletonAnimation* _playButton = nullptr;
    RZLayer* _touchLayer = nullptr;
    std::shared_ptr<ToolBarAndDialog> _toolbar;
    bool _introOver = false;
    int _step = 0;
    RZLayer* _buttonLayer = nullptr;
    // Once play is pressed the change to the map is on its way and a skip may no longer stop it.
    bool _playPressed = false;
};
