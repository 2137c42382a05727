#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/hand/Tool.h"
#include "engine/math/Vec2.h"
#include "framework/layers/RZLayer.h"

class RZSprite;

// The hero's hand that brings named tools into a repair scene and fetches things away. A screen
// registers its tools once; when a step needs one, the hand slides in with it, lets go at the
// player's first touch, keeps a dragged tool under the finger, hints while the tool lies
// untouched, and puts the tool away when the screen says the step is done.
//
// States: -1 away (or back), 0 a tool was brought, 1 fetching claim nodes. The hand is busy from
// the moment it sets out until it is back; while there is a current tool no other can be brought.
class VimsyHand : public RZLayer {
public:
    using ClaimCallback = std::function<void(engine::Node*, void*)>;

    static constexpr const char* kHandPicture = "game/general/vimsyHand.png";
    static constexpr int kStateAway = -1;
    static constexpr int kStateBrought = 0;
    static constexpr int kStateClaiming = 1;
    // A position or z order of -9999 given to changeToolToNode is left as it is.
    static constexpr float kKeep = -9999.f;

    static VimsyHand* create();
    ~VimsyHand() override;

    virtual bool initVimsyHand();
    // Busy: out, or on its way back.
    virtual bool isShow() const { return _busy; }
    void update(float dt) override;
    void onEnter() override { RZLayer::onEnter(); }
    void onEnterTransitionDidFinish() override { RZLayer::onEnterTransitionDidFinish(); }

    // ---- Registering tools (a new tool is hidden at the hand sprite's position plus offset)
    void addToolWithNode(engine::Node* node, const std::string& name, const engine::Vec2& offset,
                         int controlType, const Tool::TouchAbleCallback& touchAble,
                         const Tool::WillMoveToCallback& willMoveTo,
                         const Tool::TouchEndedCallback& touchEnded);
    void addToolWithSpritePath(const std::string& file, const std::string& name, const engine::Vec2& offset,
                               int controlType, const Tool::TouchAbleCallback& touchAble,
                               const Tool::WillMoveToCallback& willMoveTo,
                               const Tool::TouchEndedCallback& touchEnded);
    void addTollWithSkeletonPath(const std::string& file, const std::string& name, const engine::Vec2& offset,
                                 int controlType, const Tool::TouchAbleCallback& touchAble,
                                 const Tool::WillMoveToCallback& willMoveTo,
                                 const Tool::TouchEndedCallback& touchEnded);
    // Replaces any tool of that name.
    void addTool(engine::Node* node, const std::string& name, int controlType,
                 const Tool::TouchAbleCallback& touchAble, const Tool::WillMoveToCallback& willMoveTo,
                 const Tool::TouchEndedCallback& touchEnded);
    // Each of these does nothing, with one log line, for a name that is not registered.
    void setControlType(const std::string& name, int type);
    void setOnToolTouchAble(const std::string& name, const Tool::TouchAbleCallback& callback);
    void setOnToolWillMoveTo(const std::string& name, const Tool::WillMoveToCallback& callback);
    void setOnToolTouchEnded(const std::string& name, const Tool::TouchEndedCallback& callback);
    engine::Node* createFollowNode(const std::string& name, engine::Node* parent, int z);
    // Gives the current tool's node to `parent` for good (kKeep leaves position or z order).
    void changeToolToNode(engine::Node* parent, int z, const engine::Vec2& position);

    // ---- Bringing and finishing tools
    // Nothing while busy or while a tool is out, and nothing (one log line) for an unknown name.
    void showTool(const std::string& name, float delay);
    void showTool(const std::string& name, const engine::Vec2& tapTarget, float delay);
    // Sends the hand back.
    void hide(engine::Node* node);
    // The step is done: the tool fades out and goes back, hidden, into the hand.
    void setToolOnComplete();
    bool isToolWorking(const std::string& name) const;
    engine::Node* getToolNode() const;
    engine::Node* getToolFollowNode() const;
    void noToolTip();
    void restoreToolTip() { _hintsOn = true; }
    void noToolAdsorb() { _snapOn = false; }
    void restoreToolAdsorb() { _snapOn = true; }
    void setClickToolShowDoneCallBack(const std::function<void()>& callback) { _onTapToolArrived = callback; }

    // ---- Fetching
    void addClaimNode(engine::Node* node);
    void eraseClaimNode(engine::Node* node);
    void setClaimNodeCallBack(const ClaimCallback& callback) { _onClaim = callback; }
    void claimGoods(bool chain, float delay);

    // ---- State, for the screens and their tests
    int getState() const { return _state; }
    Tool* getCurrentTool() const { return _currentTool; }
    Tool* getTool(const std::string& name) const;
    RZSprite* getHandSprite() const { return _handSprite; }
    RZLayer* getFollowLayer() const { return _followLayer; }
    bool isSnapping() const { return _snapping; }
    const std::vector<engine::Node*>& getClaimNodes() const { return _claimNodes; }

private:
    VimsyHand() = default;

    Tool* findTool(const std::string& name, const char* operation) const;
    void registerTool(engine::Node* node, const std::string& name, const engine::Vec2& offset,
                      int controlType, const Tool::TouchAbleCallback& touchAble,
                      const Tool::WillMoveToCallback& willMoveTo, const Tool::TouchEndedCallback& touchEnded);
    void startHint(engine::Node* node);
    bool onToolTouchBegan(engine::Node* node, RZTouchEvent* event);
    bool onToolWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onToolTouchEnded(engine::Node* node, RZTouchEvent* event);
    engine::Vec2 touchInParent(engine::Node* node, RZTouchEvent* event) const;

    std::map<std::string, Tool*> _tools;  // one reference each
    RZSprite* _handSprite = nullptr;
    RZLayer* _followLayer = nullptr;
    int _state = kStateAway;
    bool _busy = false;
    Tool* _currentTool = nullptr;  // one reference, so replacing its name in the map keeps it
    bool _chainClaims = false;
    float _claimDelay = 0.f;
    std::vector<engine::Node*> _claimNodes;
    engine::Vec2 _tapTarget;
    bool _hintsOn = true;
    bool _snapOn = true;
    std::function<void()> _onTapToolArrived;
    ClaimCallback _onClaim;
    bool _snapping = false;
};
