/*
 * Slides a hand sprite and a registered tool into a scene together, passes touches on the current
 * tool to the screen's callbacks, and fetches claim nodes home. A tool passes through showTool,
 * then its first touch, which sends the hand back through hide, then setToolOnComplete, which puts
 * it away and frees the place for the next. Fetching runs from claimGoods through update to hide.
 * Both paths share _busy, which refuses a new outing until the hand is home, and _state, which
 * tells hide how to end the present one. Tools must be registered before they are shown, and claim
 * nodes added before claimGoods.
 */
#include "core/hand/VimsyHand.h"

#include <algorithm>
#include <new>

#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/kit/UnionData.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"

namespace {

const char* const kOutSound = "general:sfx_02";
const char* const kSlideSound = "P007:013";
// The hand and the tool both move by this amount, so the tool keeps its offset from the hand. The
// hand goes from (60, 0) to (-240, 0), and a tool registered at offset (20, 10) goes from (80, 10)
// to (-220, 10).
const engine::Vec2 kSlide(-300.f, 0.f);
const float kSlideTime = 0.5f;
const float kHintDelay = 5.f;
const float kClaimReach = 50.f;

void playKey(const char* key) {
    Common::sound.play(key);
}

engine::FiniteTimeAction* slideOut() {
    return engine::EaseCubicActionOut::create(engine::MoveBy::create(kSlideTime, kSlide));
}

}  // namespace

VimsyHand* VimsyHand::create() {
    VimsyHand* hand = new (std::nothrow) VimsyHand();
    if (hand && hand->initVimsyHand()) {
        hand->autorelease();
        return hand;
    }
    delete hand;
    return nullptr;
}

// Gives back the reference held by _currentTool and the one held by each map entry; a tool that is
// both current and registered has two. The nodes are not released here, because a Tool keeps only
// a plain pointer to its node.
VimsyHand::~VimsyHand() {
    engine::releaseAndNull(_currentTool);
    for (auto& entry : _tools) entry.second->release();
    _tools.clear();
}

bool VimsyHand::initVimsyHand() {
    if (!RZLayer::init()) return false;
    setAnchorPoint(engine::Vec2(0.f, 0.f));
    _handSprite = RZSprite::create(kHandPicture, true);
    if (!_handSprite) return false;
    _handSprite->setAnchorPoint(engine::Vec2(0.2f, 0.5f));
    _handSprite->setPosition(engine::Vec2(60.f, 0.f));
    // The save must come after the position is set: hide brings the hand home to the saved
    // position, not by reversing the slide.
    _handSprite->saveCurrentProperties();
    addChild(_handSprite, 0);
    _followLayer = RZLayer::create();
    if (!_followLayer) return false;
    _followLayer->setContentSize(engine::Size(110.f, 120.f));
    _followLayer->setPosition(engine::Vec2(0.f, 0.f));
    _handSprite->addChild(_followLayer, 990);
    return true;
}

// ---- Registering tools

Tool* VimsyHand::getTool(const std::string& name) const {
    auto found = _tools.find(name);
    return found == _tools.end() ? nullptr : found->second;
}

Tool* VimsyHand::findTool(const std::string& name, const char* operation) const {
    Tool* tool = getTool(name);
    if (!tool)
        engine::logPrint(engine::LogPriority::Warn, "VimsyHand", "%s: no tool named \"%s\"", operation,
                         name.c_str());
    return tool;
}

void VimsyHand::registerTool(engine::Node* node, const std::string& name, const engine::Vec2& offset,
                             int controlType, const Tool::TouchAbleCallback& touchAble,
                             const Tool::WillMoveToCallback& willMoveTo,
                             const Tool::TouchEndedCallback& touchEnded) {
    // The node must already be a child of this layer, since the position is worked out in the hand
    // sprite's parent space. It is saved below because setToolOnComplete puts the tool back there,
    // ready to slide out again.
    node->setPosition(_handSprite->getPosition() + offset);
    node->setLocalZOrder(10);
    node->setVisible(false);
    if (RZBase* base = RZBase::convertToRZBase(node)) base->saveCurrentProperties();
    addTool(node, name, controlType, touchAble, willMoveTo, touchEnded);
}

void VimsyHand::addToolWithNode(engine::Node* node, const std::string& name, const engine::Vec2& offset,
                                int controlType, const Tool::TouchAbleCallback& touchAble,
                                const Tool::WillMoveToCallback& willMoveTo,
                                const Tool::TouchEndedCallback& touchEnded) {
    if (!node) return;
    // A node that already has a parent is moved over from it, since addChild expects a node
    // without one.
    if (node->getParent()) {
        GameUtils::layerChange(node, this, 0.f);
    } else {
        addChild(node);
    }
    registerTool(node, name, offset, controlType, touchAble, willMoveTo, touchEnded);
}

void VimsyHand::addToolWithSpritePath(const std::string& file, const std::string& name,
                                      const engine::Vec2& offset, int controlType,
                                      const Tool::TouchAbleCallback& touchAble,
                                      const Tool::WillMoveToCallback& willMoveTo,
                                      const Tool::TouchEndedCallback& touchEnded) {
    RZSprite* sprite = RZSprite::create(file, true);
    if (!sprite) return;
    addChild(sprite);
    registerTool(sprite, name, offset, controlType, touchAble, willMoveTo, touchEnded);
}

void VimsyHand::addTollWithSkeletonPath(const std::string& file, const std::string& name,
                                        const engine::Vec2& offset, int controlType,
                                        const Tool::TouchAbleCallback& touchAble,
                                        const Tool::WillMoveToCallback& willMoveTo,
                                        const Tool::TouchEndedCallback& touchEnded) {
    RZSkeletonAnimation* skeleton = RZSkeletonAnimation::createWithFile(file, 1.f);
    if (!skeleton) {
        engine::logPrint(engine::LogPriority::Warn, "VimsyHand", "no tool skeleton at %s", file.c_str());
        return;
    }
    addChild(skeleton);
    registerTool(skeleton, name, offset, controlType, touchAble, willMoveTo, touchEnded);
}

// Binds a framework node to a new Tool and routes its touches through this class, which then calls
// the screen's own callbacks. A node that is not a framework node is logged and left unregistered.
void VimsyHand::addTool(engine::Node* node, const std::string& name, int controlType,
                        const Tool::TouchAbleCallback& touchAble, const Tool::WillMoveToCallback& willMoveTo,
                        const Tool::TouchEndedCallback& touchEnded) {
    RZBase* base = RZBase::convertToRZBase(node);
    Tool* tool = base ? Tool::create() : nullptr;
    if (!tool) {
        engine::logPrint(engine::LogPriority::Warn, "VimsyHand", "tool \"%s\" needs a framework node",
                         name.c_str());
        return;
    }
    tool->node = node;
    tool->name = name;
    tool->controlType = controlType;
    tool->touchAble = touchAble;
    tool->willMoveTo = willMoveTo;
    tool->touchEnded = touchEnded;
    // Tool::create returns an autoreleased object, so the map needs a reference of its own. When a
    // name is registered again, the old tool loses the map's reference but lives on while it is
    // still _currentTool.
    tool->retain();
    auto found = _tools.find(name);
    if (found != _tools.end()) {
        found->second->release();
        found->second = tool;
    } else {
        _tools.emplace(name, tool);
    }

    base->saveCurrentScale();
    base->saveCurrentRotation();
    base->noClickMoveEffect();
    // The tool takes no touches until the sequence in showTool enables it at the end of its slide.
    base->setEnabled(false, true);
    // Once touched, a tool with a follow node is hidden behind its copy, yet it remains the node
    // that handles the drag.
    base->setInvisibleTouchAble(true);
    base->setOnTouchAble([this](engine::Node* n, RZTouchEvent* e) { return onToolTouchBegan(n, e); });
    base->setOnWillMoveTo([this](engine::Node* n, RZTouchEvent* e) { return onToolWillMoveTo(n, e); });
    base->setOnTouchEnded([this](engine::Node* n, RZTouchEvent* e) { onToolTouchEnded(n, e); });
}

void VimsyHand::setControlType(const std::string& name, int type) {
    if (Tool* tool = findTool(name, "setControlType")) tool->controlType = type;
}

void VimsyHand::setOnToolTouchAble(const std::string& name, const Tool::TouchAbleCallback& callback) {
    if (Tool* tool = findTool(name, "setOnToolTouchAble")) tool->touchAble = callback;
}

void VimsyHand::setOnToolWillMoveTo(const std::string& name, const Tool::WillMoveToCallback& callback) {
    if (Tool* tool = findTool(name, "setOnToolWillMoveTo")) tool->willMoveTo = callback;
}

void VimsyHand::setOnToolTouchEnded(const std::string& name, const Tool::TouchEndedCallback& callback) {
    if (Tool* tool = findTool(name, "setOnToolTouchEnded")) tool->touchEnded = callback;
}

// Clones the tool's node into another parent, where the copy can have its own z order, and makes
// it follow the original. From the next touch on, the copy is what the player sees. Returns null
// for an unknown name, a null parent or a failed clone.
engine::Node* VimsyHand::createFollowNode(const std::string& name, engine::Node* parent, int z) {
    Tool* tool = findTool(name, "createFollowNode");
    RZBase* base = tool ? RZBase::convertToRZBase(tool->node) : nullptr;
    if (!base || !parent) return nullptr;
    RZBase* copy = base->cloneToNode(parent, z, false, true);
    if (!copy) return nullptr;
    copy->followNode(tool->node, engine::Vec2(0.f, 0.f), true, true);
    tool->followNode = copy->nodeInstance();
    return tool->followNode;
}

void VimsyHand::changeToolToNode(engine::Node* parent, int z, const engine::Vec2& position) {
    if (!_currentTool || !parent) return;
    engine::Node* node = _currentTool->node;
    Interaction::stopTip(node);
    // The parent changes first, so that a position given by the caller is read in the new parent's
    // space.
    GameUtils::layerChange(node, parent, 0.f);
    // The position is left alone only when both coordinates are kKeep; (-9999, 50) would be
    // applied as it stands.
    if (position.x != kKeep || position.y != kKeep) node->setPosition(position);
    if (z != static_cast<int>(kKeep)) node->setLocalZOrder(z);
    if (RZBase* base = RZBase::convertToRZBase(node)) {
        // These handlers capture this hand, which no longer has a say over the node once it is
        // given away.
        base->setOnTouchAble(nullptr);
        base->setOnWillMoveTo(nullptr);
        base->setOnTouchEnded(nullptr);
    }
    auto found = _tools.find(_currentTool->name);
    // The name may have been registered again while this tool was out. The entry is erased only if
    // it still holds this very tool, so a replacement stays registered.
    if (found != _tools.end() && found->second == _currentTool) {
        found->second->release();
        _tools.erase(found);
    }
    engine::releaseAndNull(_currentTool);
}

// ---- Bringing and finishing tools

void VimsyHand::startHint(engine::Node* node) {
    Interaction::tipDefault(node, TQAniTypeTipPulse, UnionData::create(kHintDelay));
}

void VimsyHand::showTool(const std::string& name, const engine::Vec2& tapTarget, float delay) {
    // The target is in the space of the tool's parent, because the tap in onToolTouchEnded moves
    // the node there with MoveTo. It stays set for later calls of the overload without a target.
    _tapTarget = tapTarget;
    showTool(name, delay);
}

void VimsyHand::showTool(const std::string& name, float delay) {
    Tool* tool = findTool(name, "showTool");
    if (!tool || _busy || _currentTool) return;
    _state = kStateBrought;
    // Both marks are set before the actions start, so a second showTool during the delay is
    // refused.
    _busy = true;
    engine::setRetained(_currentTool, tool);
    playKey(kOutSound);
    _handSprite->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                                    engine::CallFunc::create([] { playKey(kSlideSound); }),
                                                    slideOut()));
    engine::Node* node = tool->node;
    // Runs in step with the hand's sequence: with a delay of 1 second, both set out at 1 second
    // and arrive at 1.5. Touches are enabled only after the slide, so the first touch cannot send
    // the hand back while it is still coming in.
    node->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), RZActionSetEnabled::create(false, true), engine::Show::create(),
        slideOut(), RZActionSetEnabled::create(true, true), engine::CallFunc::create([this, tool, node] {
            // Clears the mark left by an earlier use; with it still set, setToolOnComplete would
            // return at once and a tap would not send the tool to its target.
            tool->complete = false;
            if (_hintsOn) startHint(node);
        })));
}

// Ends an outing according to _state. After a brought tool the state turns to away at once, so
// another call during the slide back finds no branch to run. For a claim, node is the fetched
// node, or null when the hand returns empty.
void VimsyHand::hide(engine::Node* node) {
    if (!_busy) return;
    auto back = [this] {
        return engine::EaseCubicActionOut::create(
            engine::MoveTo::create(kSlideTime, _handSprite->getSavedPosition()));
    };
    if (_state == kStateBrought) {
        _state = kStateAway;
        // A dragged tool is at work from the first touch. A tap tool has to wait until it reaches
        // its target.
        if (_currentTool && _currentTool->controlType == Tool::kDrag) _currentTool->working = true;
        playKey(kOutSound);
        _handSprite->runAction(
            engine::Sequence::create(back(), engine::CallFunc::create([this] { _busy = false; })));
    } else if (_state == kStateClaiming) {
        if (node) node->retain();  // until the hand is back with it
        _handSprite->runAction(engine::Sequence::create(back(), engine::CallFunc::create([this, node] {
                                                            // This has to come before claimGoods, which returns
                                                            // at once while the hand is busy.
                                                            _busy = false;
                                                            if (_chainClaims) {
                                                                // The fetched node is taken off the list before the
                                                                // next round, or it would be claimed again. With
                                                                // nodes A and B listed, A is erased and the hand
                                                                // sets out for B; after B the list is empty, so
                                                                // claimGoods returns and the chain ends.
                                                                eraseClaimNode(node);
                                                                claimGoods(_chainClaims, _claimDelay);
                                                            } else {
                                                                // Without chaining, one outing is the whole job, and
                                                                // nodes that were not fetched are dropped too.
                                                                _claimNodes.clear();
                                                            }
                                                            if (node) {
                                                                // The node is removed only if it is still in the
                                                                // hand, so one that the screen has moved to another
                                                                // parent stays there.
                                                                if (node->getParent() == _handSprite)
                                                                    node->removeFromParent();
                                                                node->release();
                                                            }
                                                        })));
    }
}

// Does nothing while the hand is still out or sliding back, so a screen has to call it after
// isShow turns false. The complete mark keeps a repeated call from starting a second fade.
void VimsyHand::setToolOnComplete() {
    if (_busy || !_currentTool || _currentTool->complete) return;
    Tool* tool = _currentTool;
    tool->working = false;
    tool->complete = true;
    // Turns the tool back into one that waits for a tap, so the next showTool can use it afresh.
    if (tool->controlType == Tool::kTapped) tool->controlType = Tool::kTap;
    engine::Node* node = tool->node;
    Interaction::stopTip(node);
    if (RZBase* base = RZBase::convertToRZBase(node)) base->setEnabled(false, true);
    // With a follow node, the copy is the one on screen, so it is the one to fade.
    engine::Node* fading = tool->followNode ? tool->followNode : node;
    Interaction::hideWithEndFunc(fading, TQAniTypeHideFade,
                                 engine::CallFunc::create([this, tool, node, fading] {
                                     fading->setVisible(false);
                                     // The fade leaves the node transparent, so its opacity is
                                     // restored, or the tool would be unseen at its next showing.
                                     fading->setOpacity(255);
                                     if (RZBase* base = RZBase::convertToRZBase(node)) {
                                         node->setPosition(base->getSavedPosition());
                                         node->setRotation(base->getSavedRotation());
                                     }
                                     // Only now can another tool be brought, since showTool
                                     // refuses while there is a current one. The check covers a
                                     // tool given away by changeToolToNode during the fade.
                                     if (_currentTool == tool) engine::releaseAndNull(_currentTool);
                                 }));
}

bool VimsyHand::isToolWorking(const std::string& name) const {
    Tool* tool = findTool(name, "isToolWorking");
    return tool && tool->working;
}

engine::Node* VimsyHand::getToolNode() const {
    return _currentTool ? _currentTool->node : nullptr;
}

engine::Node* VimsyHand::getToolFollowNode() const {
    return _currentTool ? _currentTool->followNode : nullptr;
}

// Stops a hint that is already running as well as later ones. restoreToolTip only sets the flag,
// so hints return at the next showing or at the end of a drag.
void VimsyHand::noToolTip() {
    _hintsOn = false;
    if (_currentTool) Interaction::stopTip(_currentTool->node);
}

// ---- Touches on the tools

engine::Vec2 VimsyHand::touchInParent(engine::Node* node, RZTouchEvent* event) const {
    if (!event || !event->touch || !node->getParent()) return event ? event->point : engine::Vec2();
    return node->getParent()->convertToNodeSpace(event->touch->getLocation());
}

// Refuses touches on any node but the current tool's. Otherwise it starts the snap to the finger,
// sends the hand home if this is the first touch, swaps in the follow copy, and then lets the
// screen decide; with no callback the touch is accepted.
bool VimsyHand::onToolTouchBegan(engine::Node* node, RZTouchEvent* event) {
    if (!_currentTool || _currentTool->node != node) return false;
    Tool* tool = _currentTool;
    Interaction::stopTip(node);
    if (tool->controlType == Tool::kDrag && _snapOn) {
        _snapping = true;
        Interaction::moveWithEndFunc(node, TQAniTypeMoveLinear, touchInParent(node, event),
                                     engine::CallFunc::create([this] { _snapping = false; }));
    }
    // This runs before the screen's callback, so a dragged tool already counts as working when
    // touchAble is called.
    if (_state == kStateBrought) hide(nullptr);
    if (tool->followNode) {
        node->setVisible(false);
        tool->followNode->setVisible(true);
    }
    return tool->touchAble ? tool->touchAble(node, event) : true;
}

bool VimsyHand::onToolWillMoveTo(engine::Node* node, RZTouchEvent* event) {
    if (!_currentTool || _currentTool->node != node || !_currentTool->willMoveTo) return false;
    Tool* tool = _currentTool;
    // A tap tool is not dragged: the screen hears of the move, but its answer is ignored.
    if (tool->controlType != Tool::kDrag) {
        tool->willMoveTo(node, event);
        return false;
    }
    const bool answer = tool->willMoveTo(node, event);
    if (!_snapOn) return answer;
    // While the snap action is still moving the node, its position is not set here, or the two
    // would pull against each other.
    if (_snapping) return true;
    // With snapping on, the node is put right under the finger and false is returned; with it off,
    // the screen's answer is passed on unchanged.
    if (answer) node->setPosition(touchInParent(node, event));
    return false;
}

void VimsyHand::onToolTouchEnded(engine::Node* node, RZTouchEvent* event) {
    if (!_currentTool || _currentTool->node != node) return;
    Tool* tool = _currentTool;
    if (tool->controlType == Tool::kTap && !tool->complete) {
        // Changed before the move starts, so the tool makes the trip once. This first release does
        // not reach the screen's touchEnded; later releases do.
        tool->controlType = Tool::kTapped;
        node->runAction(engine::Sequence::create(
            RZActionSetEnabled::create(false, true),
            engine::EaseQuadraticActionOut::create(engine::MoveTo::create(kSlideTime, _tapTarget)),
            RZActionSetEnabled::create(true, true), engine::CallFunc::create([this, tool] {
                // The tool counts as working before the arrival callback runs, so a screen that
                // asks isToolWorking there gets true.
                tool->working = true;
                if (_onTapToolArrived) _onTapToolArrived();
            })));
        return;
    }
    if (tool->controlType == Tool::kDrag && _hintsOn) startHint(node);
    if (tool->touchEnded) tool->touchEnded(node, event);
}

// ---- Fetching

void VimsyHand::addClaimNode(engine::Node* node) {
    if (node && std::find(_claimNodes.begin(), _claimNodes.end(), node) == _claimNodes.end())
        _claimNodes.push_back(node);
}

void VimsyHand::eraseClaimNode(engine::Node* node) {
    auto found = std::find(_claimNodes.begin(), _claimNodes.end(), node);
    if (found != _claimNodes.end()) _claimNodes.erase(found);
}

// Sends the hand out to wait for a claim node to come near. The search in update is scheduled only
// after the slide, so nothing is claimed on the way out. With chain set, hide calls this again
// with the same delay.
void VimsyHand::claimGoods(bool chain, float delay) {
    if (_busy || _claimNodes.empty()) return;
    _chainClaims = chain;
    _claimDelay = delay;
    _state = kStateClaiming;
    _busy = true;
    playKey(kOutSound);
    _handSprite->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::CallFunc::create([] { playKey(kSlideSound); }), slideOut(),
        engine::CallFunc::create([this] { scheduleUpdate(); })));
}

void VimsyHand::update(float dt) {
    RZLayer::update(dt);
    // The screen can erase the last node while the hand is waiting, and then the hand goes home
    // empty.
    if (_claimNodes.empty()) {
        _handSprite->stopAllActions();
        unscheduleUpdate();
        hide(nullptr);
        return;
    }
    for (engine::Node* node : _claimNodes) {
        if (!GameUtils::isNodeCloseToOtherNode(_handSprite, node, kClaimReach)) continue;
        // One node per outing: the hand takes it home before it fetches the next.
        _handSprite->stopAllActions();
        // Stopped before the node is taken, or the next frame would claim again during the half
        // second before hide.
        unscheduleUpdate();
        if (RZBase* base = RZBase::convertToRZBase(node)) {
            base->setEnabled(false, true);
            base->setHorizontalMove(false);
            base->setVerticalMove(false);
        }
        // The callback runs while the node still has its old parent and place. It may change
        // _claimNodes, which is why the loop must not go on after a claim.
        if (_onClaim) _onClaim(node, nullptr);
        GameUtils::layerChange(node, _handSprite, 0.f);
        // The hand sprite is now the parent, so its anchor point in points is the spot to move to.
        // After 0.3 seconds of moving and 0.2 of waiting, hide takes the node home.
        node->runAction(engine::Sequence::create(
            engine::MoveTo::create(0.3f, _handSprite->getAnchorPointInPoints()),
            engine::DelayTime::create(0.2f), engine::CallFunc::create([this, node] { hide(node); })));
        return;
    }
}
