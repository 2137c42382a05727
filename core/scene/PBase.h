#pragma once

#include <cstdint>
#include <string>

#include "core/common/UIScale.h"
#include "core/scenes/PLoader.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "framework/layers/RZLayer.h"

namespace engine {
class Node;
}  // namespace engine
class Model;
class ParticleSystemQuadEx;
class TQSnapshotLayer;
class VimsyHand;
class RZLayerJson;
class RZSprite;
class RZTouchEvent;
class TQPopupMenu;

// The base of every screen: the home page, the town map, the dress-up room and the twelve repair
// games. A screen answers its number and calls PBase::init first in its own init; the base then
// builds what screens of that number share (a top layer of interface buttons, the back button and
// key, the next button with its glow, the map's popup menu, and for repair games the hidden
// high-five finale and curtain), starts the screen's music and frees unused data once it is up.
//
// Repair games end through gameFinish, which opens the finish screen; their steps react through the
// hooks onShowMeFiveDone, gameInsideTransitionSet/Finish and onNextButtonClick.
class PBase : public RZLayer {
public:
    // Layers of a screen by z-order.
    static constexpr int kZToolHand = 900;
    static constexpr int kZFiveBlocker = 999;
    static constexpr int kZTopLayer = 1000;
    static constexpr int kZCrossFade = 1001;
    static constexpr int kZSnapshot = 9000;
    static constexpr int kZFinale = 9999;
    static constexpr int kBrokenParticleTag = 123456;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    ~PBase() override;

    virtual GameNumber getGameNumber() const = 0;
    virtual void initSceneJson(const std::string& file);
    virtual void initPopupMenu();
    virtual void initSnapshot();
    virtual void initAdsBanner() {}
    virtual void showGameAds() {}
    // The banner's other entry points; this edition shows no advertising, so they stay empty.
    void refreshAdBanner() {}
    void changeAdsTop() {}
    void changeAdsBottom() {}
    void initAdsPos() {}
    virtual void onPopupMenuClick(engine::Node* node, RZTouchEvent* event);
    virtual void showSnapshot(const char* imageFile);
    virtual void onSnapshotClick(engine::Node* node, RZTouchEvent* event);
    virtual void onSnapshotBefore();
    virtual void onSnapshotAfter() {}
    virtual void onSnapshotClosed();
    virtual void playGameBgMusic();
    virtual void showInfoDialog();
    virtual void onBackButtonClick(engine::Node* node, RZTouchEvent* event);
    virtual void onBackYesClick(engine::Node* node, RZTouchEvent* event);
    virtual void onBackNoClick(engine::Node* node, RZTouchEvent* event);
    virtual void onNextButtonClick();
    virtual void onLoadingClosed() {}
    virtual void onLoadingOpend() {}
    virtual void onShowMeFiveDone() {}
    virtual void gameInsideTransitionSet() {}
    virtual void gameInsideTransitionFinish() {}

    // The data pointer the screen's create function was given.
    void* getSceneData() const { return _sceneData; }
    void setSceneData(void* data) { _sceneData = data; }
    std::string getGameName() const;
    int64_t getCostMillisecond() const;
    float getCostSecond() const;
    float getCostMinute() const;

    RZLayer* getTopLayer() const { return _topLayer; }
    RZLayerJson* getSceneLayout() const { return _sceneLayout; }
    // The screen asked for its layout and it could not be read: it would show nothing. The scene
    // change and the splash look at this before they show a screen.
    bool hasUnreadableLayout() const { return !_unreadableLayout.empty(); }
    const std::string& getUnreadableLayout() const { return _unreadableLayout; }
    TQPopupMenu* getPopupMenu() const { return _popupMenu; }
    TQSnapshotLayer* getSnapshotLayer() const { return _snapshotLayer; }
    VimsyHand* getToolHand() const { return _toolHand; }
    RZSprite* getBackButton() const { return _backButton; }
    RZSprite* getNextButton() const { return _nextButton; }
    ParticleSystemQuadEx* getNextParticle() const { return _nextParticle; }
    RZLayerJson* getFiveLayout() const { return _fiveLayout; }
    RZLayer* getFiveBlocker() const { return _fiveBlocker; }
    Model* getFiveHero() const { return _fiveHero; }
    RZLayerJson* getCurtainLayout() const { return _curtainLayout; }
    RZLayer* getCurtainBlocker() const { return _curtainBlocker; }

    // ---- Next button
    void showNextButton();
    void hideNextButton();
    void addNextButtonTip();
    void removeNextButtonTip();
    void updateNextButtonPosition(const engine::Vec2& offset);

    // ---- Finale, cross-fade, finishing, curtain
    void showMeFive();
    // Swaps two views under a cover of `colour` (its alpha ignored) that fades in and out over
    // `duration` seconds. A null node is skipped: the other one still swaps.
    void gameInsideTransitionFade(engine::Node* show, engine::Node* hide, float duration,
                                  const engine::Color4B& colour);
    // Ends a repair game: the back button goes and the finish screen opens. Once per screen: a
    // second call is ignored, so no second sticker is drawn.
    void gameFinish();
    bool isGameFinished() const { return _finished; }
    void playLoadingAni(engine::Node* node, RZTouchEvent* event);

    // ---- Particles ("particles/<name>.plist", played once at the node plus offset)
    ParticleSystemQuadEx* playParticle(engine::Node* node, const std::string& name,
                                       const engine::Vec2& offset);
    void playParticle(float delay, engine::Node* node, const std::string& name, const engine::Vec2& offset);
    void playBrokenParticle(engine::Node* node, const engine::Vec2& offset);
    void playBrokenParticle(float delay, engine::Node* node, const engine::Vec2& offset);
    void stopBrokenParticle(engine::Node* node);
    void playSmallStepParticle1(engine::Node* node, const engine::Vec2& offset, bool withSound);
    void playSmallStepParticle1(float delay, engine::Node* node, const engine::Vec2& offset);
    void playSmallStepParticle2(engine::Node* node, const engine::Vec2& offset);
    void playSmallStepParticle2(float delay, engine::Node* node, const engine::Vec2& offset);
    void playStepParticle(engine::Node* node, const engine::Vec2& offset);
    void playStepParticle(float delay, engine::Node* node, const engine::Vec2& offset);
    void playFinishParticle(engine::Node* node, const engine::Vec2& offset);
    void playFinishParticle(float delay, engine::Node* node, const engine::Vec2& offset);
    void playTabParticle(engine::Node* node, const engine::Vec2& offset);

protected:
    PBase();
    // For a screen that reads its own layouts itself: one of them could not be read.
    void noteUnreadableLayout(const std::string& file) {
        if (_unreadableLayout.empty()) _unreadableLayout = file;
    }

    void initBackButton();
    void initNextButton();
    void initVimsyHand();
    void initLoadingJson();
    void initFiveJson();
    bool onFiveVimsyTouchAble(engine::Node* node, RZTouchEvent* event);
    void onFiveVimsyAniComplete(int track, int loopCount);

    void* _sceneData = nullptr;
    engine::Size _winSize;
    engine::Size _visibleSize;
    engine::Rect _visibleRect;
    engine::Vec2 _visibleOrigin;
    RZLayer* _topLayer = nullptr;
    RZLayerJson* _sceneLayout = nullptr;
    std::string _unreadableLayout;
    TQPopupMenu* _popupMenu = nullptr;
    TQSnapshotLayer* _snapshotLayer = nullptr;
    bool _mapMusicToggle = true;
    RZSprite* _backButton = nullptr;
    int64_t _startTime = 0;
    RZSprite* _nextButton = nullptr;
    ParticleSystemQuadEx* _nextParticle = nullptr;
    VimsyHand* _toolHand = nullptr;
    RZLayerJson* _curtainLayout = nullptr;
    RZLayer* _curtainBlocker = nullptr;
    RZLayerJson* _fiveLayout = nullptr;
    RZLayer* _fiveBlocker = nullptr;
    Model* _fiveHero = nullptr;
    bool _finished = false;
};
