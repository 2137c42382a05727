#pragma once

#include <functional>
#include <vector>

#include "framework/layers/RZLayer.h"

namespace engine {
class Label;
class Node;
}  // namespace engine
class RZLayerJson;
class RZSkeletonAnimation;
class RZSprite;
class TQModalDialogEx;

// The smiley machine the town map shows on the morning of a new day: one coin drops into its slot
// for each smiley earned since the last reward, the counter counts up, and the bar of nine levels
// fills from where it stood yesterday to the new total. Each level the bar completes lights its
// pendant, and the highest one becomes the hero's pendant (persisted through GameManager). When the
// bar stops the hero cheers and the popup fades away.
//
// The map makes it over itself in a modal dialog (z 800) that removes itself after closing; the back
// key closes it at once. Closing is one-shot: the hide callback runs once, however many ways the
// player asks.
class Reward : public RZLayer {
public:
    using HideCallback = std::function<void()>;
    static constexpr int kZOrder = 800;
    static constexpr int kLevels = 9;

    // Whether a new-day arrival shows the reward: smileys earned since the last one. The map asks this
    // both when it makes the reward and when it would show it, so a day without smileys shows none.
    static bool isDue();
    // The smiley count at which level k (1 to 9) is complete: k * k + k - 1.
    static int levelTotal(int level);
    // The level that n smileys reach (the first whose total is not below n; 9 above 89) and the share
    // of it they fill (n itself on level 1).
    static void calculateSmiley(int n, int& level, float& fraction);

    // Null (one log line) when the layer cannot be made; `parent` receives the dialog.
    static Reward* create(engine::Node* parent);
    virtual bool init(engine::Node* parent);
    ~Reward() override;

    // Opens the dialog and, 2 s later, drops the coins.
    void show();
    // Closes the dialog and runs the hide callback; a second call does nothing.
    void hide();
    void setOnHideCallBack(const HideCallback& callback) { _hideCallback = callback; }

    bool isHiding() const { return _hiding; }
    RZLayerJson* getLayout() const { return _layout; }
    TQModalDialogEx* getDialog() const { return _dialog; }
    // The grey copies of the nine pendants, in level order (grey until their level is lit).
    const std::vector<RZSprite*>& getPendantIcons() const { return _icons; }

protected:
    Reward() = default;

private:
    void initCoin();
    void initMachine();
    void initSmiley();
    void playCoin();
    void coinLanded(int coin);
    void playCoinDone();
    void onAniComplete(int track, int loopCount);
    void stopBarAfter(float seconds);
    float animationLength(RZSkeletonAnimation* skeleton, const char* name) const;

    HideCallback _hideCallback;
    engine::Node* _parent = nullptr;
    TQModalDialogEx* _dialog = nullptr;
    RZLayerJson* _layout = nullptr;
    bool _catchingUp = true;
    int _total = 0;
    int _today = 0;
    int _level = 1;
    float _fraction = 0.f;
    int _barLevel = 1;
    engine::Node* _fadeLayer = nullptr;
    RZSkeletonAnimation* _vimsy = nullptr;
    RZSkeletonAnimation* _machine = nullptr;
    engine::Label* _counter = nullptr;
    RZSkeletonAnimation* _slit = nullptr;
    std::vector<RZSprite*> _icons;
    // Per level: its lighting started after the catch-up, so it awards the pendant.
    bool _awards[kLevels] = {};
    bool _hiding = false;
    bool _done = false;
};
