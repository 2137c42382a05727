/*
 * Stages a framework node and remembers how it stood: state is copied into the _saved members and
 * written back either at once or through an engine action. Opacity, colour and grey walk down the
 * tree, framework children recursing through their own virtual methods and plain engine children
 * handled in place. The fade-ins share one routine, steered by a target or a negative code, while
 * timed moves, delays and repeats are actions run on the node itself. Cloning asks framework
 * children to copy themselves and rebuilds a few plain node types by hand. A restore with no
 * earlier save writes the member defaults.
 */
#include "framework/base/RZBase.h"

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/layers/LayerColor.h"
#include "engine/layers/LayerGradient.h"
#include "engine/node/Node.h"
#include "engine/sprites/NineSliceSprite.h"
#include "engine/sprites/Sprite.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/base/RZBaseHelpers.h"

// RZBase's saved properties, press look, enable and grey, opacity and colour, fades and timed
// moves, clones and user data. The touch model is in RZBase.cpp.

using engine::Node;
using engine::Vec2;
using rzbase::applyGrayProgram;
using rzbase::forFrameworkChildren;
using rzbase::safeRatio;

// ---------------------------------------------------------------------------------------------------
// Saved properties

void RZBase::saveCurrentProperties() {
    // There is one slot per value, not a stack, so a second save overwrites the first. Each value
    // has its own restore call, which lets a caller bring back only part of the snapshot. The
    // enabled flag is saved for this node alone, leaving the children's saved flags untouched.
    saveCurrentPosition();
    saveCurrentRotation();
    saveCurrentScale();
    saveCurrentZOrder();
    saveCurrentGlobalZOrder();
    saveCurrentVisible();
    saveCurrentEnabled(false);
    saveCurrentOpacity();
}

// The position is in the parent's space. After a move to another parent, a restore gives the same
// numbers in the new parent's space, which can be another place on screen.
void RZBase::saveCurrentPosition() {
    if (Node* node = nodeInstance()) _savedPosition = node->getPosition();
}

void RZBase::restoreSavedPosition(float duration) {
    Node* node = nodeInstance();
    if (!node) return;
    // A positive duration only starts an action, so getPosition still gives the old place right
    // after the call. Zero or a negative duration has taken effect by the time the call returns.
    if (duration > 0.f)
        node->runAction(engine::MoveTo::create(duration, _savedPosition));
    else
        node->setPosition(_savedPosition);
}

void RZBase::restoreSavedPosition(float duration, bool enabledBefore, bool enabledAfter, bool recursive,
                                  float delay, const ActionCallback& callback) {
    Node* node = nodeInstance();
    if (!node) return;
    // The steps run in order: enabledBefore is applied first and holds through both the delay and
    // the move, then enabledAfter is applied, and the callback comes last, so it sees the node in
    // place with its final enabled state. With delay 0.2 and duration 0.5 the callback comes about
    // 0.7 seconds after the start. If the node's actions are stopped midway, neither enabledAfter
    // nor the callback happens.
    node->runAction(engine::Sequence::create(
        RZActionSetEnabled::create(enabledBefore, recursive), engine::DelayTime::create(delay),
        engine::MoveTo::create(duration, _savedPosition), RZActionSetEnabled::create(enabledAfter, recursive),
        engine::CallFunc::create(callback)));
}

void RZBase::saveCurrentScale() {
    if (Node* node = nodeInstance()) {
        _savedScaleX = node->getScaleX();
        _savedScaleY = node->getScaleY();
    }
}

void RZBase::restoreSavedScale(float duration) {
    Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0.f) {
        node->runAction(engine::ScaleTo::create(duration, _savedScaleX, _savedScaleY));
    } else {
        node->setScaleX(_savedScaleX);
        node->setScaleY(_savedScaleY);
    }
}

void RZBase::saveCurrentZOrder() {
    if (Node* node = nodeInstance()) _savedZOrder = node->getLocalZOrder();
}

void RZBase::restoreSavedZOrder() {
    if (Node* node = nodeInstance()) node->setLocalZOrder(_savedZOrder);
}

void RZBase::saveCurrentGlobalZOrder() {
    // The slot is an int, so the engine's float order loses its fraction: 2.5 is saved as 2 and
    // restored as 2.0.
    if (Node* node = nodeInstance()) _savedGlobalZOrder = static_cast<int>(node->getGlobalZOrder());
}

void RZBase::restoreSavedGlobalZOrder() {
    if (Node* node = nodeInstance()) node->setGlobalZOrder(static_cast<float>(_savedGlobalZOrder));
}

void RZBase::saveCurrentRotation() {
    if (Node* node = nodeInstance()) _savedRotation = node->getRotation();
}

void RZBase::restoreSavedRotation(float duration) {
    Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0.f)
        node->runAction(engine::RotateTo::create(duration, _savedRotation));
    else
        node->setRotation(_savedRotation);
}

void RZBase::saveCurrentVisible() {
    if (Node* node = nodeInstance()) _savedVisible = node->isVisible();
}

void RZBase::restoreSavedVisible() {
    if (Node* node = nodeInstance()) node->setVisible(_savedVisible);
}

void RZBase::saveCurrentEnabled(bool recursive) {
    // The recursion passes through framework children only. A framework node below a plain engine
    // node is not reached, and the same holds for restoreSavedEnabled and setEnabled.
    _savedEnabled = _enabled;
    if (recursive)
        forFrameworkChildren(nodeInstance(), [](RZBase* child) { child->saveCurrentEnabled(true); });
}

void RZBase::restoreSavedEnabled(bool recursive) {
    // Called without recursion on purpose: a recursive setEnabled would push this node's flag onto
    // the children, whereas each child has to get back its own saved one.
    setEnabled(_savedEnabled, false);
    if (recursive)
        forFrameworkChildren(nodeInstance(), [](RZBase* child) { child->restoreSavedEnabled(true); });
}

void RZBase::setSavedEnabled(bool enabled, bool recursive) {
    _savedEnabled = enabled;
    if (recursive)
        forFrameworkChildren(nodeInstance(), [enabled](RZBase* child) { child->_savedEnabled = enabled; });
}

void RZBase::saveCurrentOpacity() {
    if (Node* node = nodeInstance()) _savedOpacity = node->getOpacity();
}

// Changes this node's opacity only. Children follow on screen just where the node cascades
// opacity; setOpacityAndChildren is the call that walks down.
void RZBase::restoreSavedOpacity(float duration) {
    Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0.f)
        node->runAction(engine::FadeTo::create(duration, _savedOpacity));
    else
        node->setOpacity(_savedOpacity);
}

// ---------------------------------------------------------------------------------------------------
// Press look, enable, grey

void RZBase::setEffect(bool on) {
    // The same stored suffix is used to add the variant and to take it off again, so changing it
    // while the node shows its press look makes the release remove a different suffix from the one
    // added.
    if (_selectedSuffixSet) {
        if (on)
            loadSpriteTextureAddSuffix(_selectedSuffix.c_str(), _selectedFileName.c_str(),
                                       _selectedAsynchronous);
        else
            loadSpriteTextureRemoveSuffix(_selectedSuffix.c_str(), _selectedAsynchronous);
    }
    // Switching off writes plain white here and 255 below, not the values from before the press. A
    // node resting at opacity 120 therefore comes out at 255 while _effectOpacityEnabled is on.
    if (_effectColorEnabled) setColorAndChildren(on ? _effectColor : engine::Color3B::WHITE);
    if (_effectOpacityEnabled) setOpacityAndChildren(on ? _effectOpacity : 255);
}

// Turns off the tint and the dimming, and sets both to neutral values as well, so code reading
// them without checking the switches gets no visible change. A selected suffix stays set:
// setEffect would still swap the picture.
void RZBase::noClickMoveEffect() {
    _clickEffect = false;
    _moveEffect = false;
    _effectColor = engine::Color3B::WHITE;
    _effectOpacity = 255;
    _effectColorEnabled = false;
    _effectOpacityEnabled = false;
}

void RZBase::defaultClickMoveEffect() {
    _clickEffect = true;
    _moveEffect = true;
    _effectColor = engine::Color3B(166, 166, 166);
    _effectOpacity = 180;
    _effectColorEnabled = true;
    _effectOpacityEnabled = true;
}

// Only records the variant; setEffect loads it later. A null suffix means no variant.
void RZBase::setSelectedSpriteSuffix(const char* suffix, const char* fileName, bool asynchronous) {
    // Copied, not borrowed: callers pass temporaries, and clones carry the text on.
    _selectedSuffixSet = suffix != nullptr;
    _selectedSuffix = suffix ? suffix : "";
    // A null fileName keeps the earlier name, so the suffix can be changed alone.
    if (fileName) _selectedFileName = fileName;
    _selectedAsynchronous = asynchronous;
}

// Follows the same null rules as setSelectedSpriteSuffix: a null suffix clears the variant and a
// null fileName leaves the stored name.
void RZBase::setDisabledSpriteSuffix(const char* suffix, const char* fileName) {
    _disabledSuffixSet = suffix != nullptr;
    _disabledSuffix = suffix ? suffix : "";
    if (fileName) _disabledFileName = fileName;
}

void RZBase::setSelectedFileName(const std::string& name) {
    setSelectedSpriteSuffix("|", name.c_str(), false);
}
void RZBase::setDisabledFileName(const std::string& name) {
    setDisabledSpriteSuffix("|", name.c_str());
}

const char* RZBase::getSelectedSpriteSuffix() const {
    // The flag, not the text, decides whether a suffix exists. The pointer leads into the member
    // string, so it must not be kept past the next setSelectedSpriteSuffix call or the life of
    // this object.
    return _selectedSuffixSet ? _selectedSuffix.c_str() : nullptr;
}
const char* RZBase::getDisabledSpriteSuffix() const {
    return _disabledSuffixSet ? _disabledSuffix.c_str() : nullptr;
}

void RZBase::setEnabled(bool enabled, bool recursive) {
    _enabled = enabled;
    // Goes through the virtual setEnabled, so a class that overrides it also reacts when its
    // parent is switched.
    if (recursive)
        forFrameworkChildren(nodeInstance(), [enabled](RZBase* child) { child->setEnabled(enabled, true); });
}

void RZBase::setGrayEnabled(bool on, bool recursive) {
    Node* node = nodeInstance();
    if (!node) return;
    // The program is changed only when the flag changes, but the walk below still runs, because
    // children may have been added or switched separately since the last call.
    if (on != _grayEnabled) {
        _grayEnabled = on;
        applyGrayProgram(node, on);
    }
    if (!recursive) return;
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        // A framework child keeps its own flag and walks its own children. A plain sprite has no
        // flag, so it is given the program on every recursive call, and its children are not
        // visited.
        if (RZBase* base = convertToRZBase(child))
            base->setGrayEnabled(on, true);
        else if (dynamic_cast<engine::Sprite*>(child))
            applyGrayProgram(child, on);
    }
}

// ---------------------------------------------------------------------------------------------------
// Opacity and colour

void RZBase::setOpacityAndChildren(uint8_t opacity) {
    Node* node = nodeInstance();
    if (!node) return;
    node->setOpacity(opacity);
    // With cascading on, the engine already carries this node's opacity down when drawing. Writing
    // it into the children too would apply it twice: 128 on both would show as roughly 64.
    if (node->isCascadeOpacityEnabled()) return;
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (RZBase* base = convertToRZBase(child))
            base->setOpacityAndChildren(opacity);
        else
            child->setOpacity(opacity);
    }
}

void RZBase::setColorAndChildren(const engine::Color3B& color) {
    Node* node = nodeInstance();
    if (!node) return;
    node->setColor(color);
    // Stops for the same reason as opacity does: a cascading parent tints its children already,
    // and a second tint would darken them further.
    if (node->isCascadeColorEnabled()) return;
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (RZBase* base = convertToRZBase(child))
            base->setColorAndChildren(color);
        else
            child->setColor(color);
    }
}

// ---------------------------------------------------------------------------------------------------
// Fades and moves

namespace {

// Fills the middle step of a fade sequence, so callers can build the same three steps whether or
// not the node is to be shown. The zero delay takes no time and leaves visibility alone.
engine::FiniteTimeAction* showOrWait(bool show) {
    return show ? static_cast<engine::FiniteTimeAction*>(engine::Show::create())
                : static_cast<engine::FiniteTimeAction*>(engine::DelayTime::create(0.f));
}

}  // namespace

void RZBase::runActionFadeTo(float duration, int opacity, float delay, bool show, int depth,
                             bool stopActions) {
    Node* node = nodeInstance();
    if (!node) return;
    bool cascades = node->isCascadeOpacityEnabled();
    // A layer that does not cascade opacity is a mere container: fading it would change nothing in
    // its children, so it skips its own fade and only the children get one.
    if (getRZInstanceType() != kTypeLayer || cascades) {
        // This drops every action on the node, including moves, delays and removals started by the
        // other methods here, not only earlier fades. It runs before the opacity is read, so the
        // value taken for -1 no longer changes.
        if (stopActions) node->stopAllActions();
        uint8_t target;
        if (opacity == -1) {
            // Read before the node is cleared on the next line; in the other order the target
            // would be 0. For the same reason a node that has already faded out stays unseen with
            // this code and needs -2 or an explicit value.
            target = node->getOpacity();
            node->setOpacity(0);
        } else if (opacity == -2) {
            target = _savedOpacity;
            node->setOpacity(0);
        } else if (opacity < 0) {
            node->setOpacity(0);
            // Keeps the low byte of the negative number: -3 gives 253 and -55 gives 201.
            target = static_cast<uint8_t>(opacity & 0xFF);
        } else {
            // Caps at 255 before narrowing, since 300 would otherwise wrap to 44.
            target = static_cast<uint8_t>(opacity > 255 ? 255 : opacity);
        }
        node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), showOrWait(show),
                                                 engine::FadeTo::create(duration, target)));
    } else if (show && !node->isVisible()) {
        // The container has no fade of its own, but while hidden it would hide its children too,
        // so it is shown once the delay is over. The children's fades start at the same moment.
        node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::Show::create()));
    }
    // The children of a cascading node follow its fade, so giving them fades of their own would
    // dim them twice.
    if (cascades) return;
    // depth limits how far down nodes are made visible, not how far the fade goes. With show on
    // and depth 1, direct children are shown, but they recurse with depth 0, so their own children
    // fade without being shown.
    bool childShow = depth > 0 ? show : false;
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (RZBase* base = convertToRZBase(child)) {
            base->runActionFadeTo(duration, opacity, delay, childShow, depth - 1, stopActions);
            continue;
        }
        if (stopActions) child->stopAllActions();
        uint8_t target;
        if (opacity == -1) {
            target = child->getOpacity();
            child->setOpacity(0);
        } else if (opacity == -2) {
            // Plain engine nodes have no saved opacity, so full opacity stands in for it.
            target = 255;
            child->setOpacity(0);
        } else if (opacity < 0) {
            child->setOpacity(0);
            target = static_cast<uint8_t>(opacity & 0xFF);
        } else {
            target = static_cast<uint8_t>(opacity > 255 ? 255 : opacity);
        }
        child->runAction(engine::Sequence::create(engine::DelayTime::create(delay), showOrWait(childShow),
                                                  engine::FadeTo::create(duration, target)));
    }
}

void RZBase::runActionFadeIn(float duration, float delay, bool show, int depth, bool stopActions) {
    // Cleared right away rather than when the fade starts: FadeTo begins from the current opacity,
    // so a visible node would otherwise stand at its old opacity through the delay and then have
    // little or nothing to fade.
    setOpacityAndChildren(0);
    runActionFadeTo(duration, 255, delay, show, depth, stopActions);
}

void RZBase::runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth,
                                           bool stopActions) {
    runActionFadeTo(duration, -1, delay, show, depth, stopActions);
}

// Needs a saveCurrentOpacity or setSavedOpacity beforehand to aim at anything but the default of
// 255. It suits a node that has faded out, whose current opacity is already 0.
void RZBase::runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth,
                                         bool stopActions) {
    runActionFadeTo(duration, -2, delay, show, depth, stopActions);
}

void RZBase::runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopActions) {
    Node* node = nodeInstance();
    if (!node) return;
    bool cascades = node->isCascadeOpacityEnabled();
    if (getRZInstanceType() != kTypeLayer || cascades) {
        if (stopActions) node->stopAllActions();
        // The opacity stays at 0 afterwards, even when the node is hidden. Making it visible again
        // is not enough; its opacity has to be raised as well, as the fade-in methods do.
        node->runAction(
            engine::Sequence::create(engine::DelayTime::create(delay), engine::FadeOut::create(duration),
                                     hide ? static_cast<engine::FiniteTimeAction*>(engine::Hide::create())
                                          : engine::DelayTime::create(0.f)));
    } else if (hide) {
        // The container waits out the whole fade before hiding, because hiding it sooner would cut
        // off its children. With delay 0.5 and duration 0.3 it goes after 0.8 seconds.
        node->runAction(
            engine::Sequence::create(engine::DelayTime::create(delay + duration), engine::Hide::create()));
    }
    if (cascades) return;
    bool childHide = depth > 0 ? hide : false;
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (RZBase* base = convertToRZBase(child)) {
            base->runActionFadeOut(duration, delay, childHide, depth - 1, stopActions);
            continue;
        }
        // A hidden plain child is left alone, so its opacity is still intact when something shows
        // it later.
        if (!child->isVisible()) continue;
        if (stopActions) child->stopAllActions();
        child->runAction(
            engine::Sequence::create(engine::DelayTime::create(delay), engine::FadeOut::create(duration),
                                     hide ? static_cast<engine::FiniteTimeAction*>(engine::Hide::create())
                                          : engine::DelayTime::create(0.f)));
    }
}

void RZBase::runActionMoveTo(float duration, const Vec2& position, float delay) {
    Node* node = nodeInstance();
    if (!node) return;
    if (delay > 0.f)
        node->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                                 engine::MoveTo::create(duration, position)));
    else
        node->runAction(engine::MoveTo::create(duration, position));
}

void RZBase::runActionMoveIn(float duration, const Vec2& offset, float delay) {
    Node* node = nodeInstance();
    if (!node) return;
    // The place at the time of the call counts as home. Calling this while another move is under
    // way would make a point along that path the final position.
    Vec2 home = node->getPosition();
    // The node jumps to its start at once and stays hidden through the delay, so the jump is not
    // seen. With home (100, 200) and offset (0, 300) it waits at (100, 500), then appears and
    // slides down to (100, 200).
    node->setPosition(home + offset);
    node->setVisible(false);
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::Show::create(),
                                             engine::MoveTo::create(duration, home)));
}

void RZBase::runActionMoveOut(float duration, const Vec2& offset, float delay) {
    Node* node = nodeInstance();
    if (!node) return;
    Vec2 home = node->getPosition();
    // Hide comes before the zero-length move, so the jump back home is not seen. Ending at home
    // leaves the node ready for a later runActionMoveIn, which takes its current position as the
    // goal.
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                             engine::MoveTo::create(duration, home + offset),
                                             engine::Hide::create(), engine::MoveTo::create(0.f, home)));
}

void RZBase::runActionDelayRemoveSelf(float delay) {
    Node* node = nodeInstance();
    if (!node) return;
    // The removal is an action on the node, so stopping the node's actions before the delay ends
    // cancels it. A fade started with stopActions does just that.
    node->runAction(
        engine::Sequence::create(engine::DelayTime::create(delay), engine::RemoveSelf::create(true)));
}

void RZBase::runActionDelay(float delay, const ActionCallback& callback) {
    Node* node = nodeInstance();
    if (!node) return;
    node->runAction(
        engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create(callback)));
}

void RZBase::runActionRepeat(float interval, unsigned int times, const ActionCallback& callback) {
    Node* node = nodeInstance();
    if (!node) return;
    // The wait comes before the callback in each round, so nothing is called at the start. An
    // interval of 0.5 with times 3 calls it at about 0.5, 1.0 and 1.5 seconds.
    node->runAction(engine::Repeat::create(
        engine::Sequence::create(engine::DelayTime::create(interval), engine::CallFunc::create(callback)),
        times));
}

void RZBase::runActionRepeatForever(float interval, const ActionCallback& callback) {
    Node* node = nodeInstance();
    if (!node) return;
    // Has no end of its own: it goes on until the node's actions are stopped, so whatever the
    // callback captures must stay valid until then.
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(interval), engine::CallFunc::create(callback))));
}

// ---------------------------------------------------------------------------------------------------
// Clone

void RZBase::cloneSubNodes(Node* source, Node* target, bool withEvents, bool withPlainNodes) {
    if (!source || !target) return;
    std::vector<Node*> children = source->getChildren();
    for (Node* child : children) {
        if (RZBase* base = convertToRZBase(child)) {
            // The child's own class builds the copy. When clone gives back null or an object
            // without an engine node, the child is left out and the loop goes on.
            RZBase* copy = base->clone(withEvents, withPlainNodes);
            if (Node* copyNode = copy ? copy->nodeInstance() : nullptr)
                target->addChild(copyNode, child->getLocalZOrder(), child->getTag());
            continue;
        }
        if (!withPlainNodes) continue;
        Node* copy = nullptr;
        // dynamic_cast also matches derived classes, so the narrower type has to be tested first.
        // A gradient that is also a LayerColor would otherwise be copied as one flat colour.
        if (auto* gradient = dynamic_cast<engine::LayerGradient*>(child)) {
            auto* layer = engine::LayerGradient::create();
            layer->setContentSize(gradient->getContentSize());
            layer->setStartColor(gradient->getStartColor());
            layer->setEndColor(gradient->getEndColor());
            layer->setStartOpacity(gradient->getStartOpacity());
            layer->setEndOpacity(gradient->getEndOpacity());
            layer->setVector(gradient->getVector());
            copy = layer;
        } else if (auto* colour = dynamic_cast<engine::LayerColor*>(child)) {
            auto* layer = engine::LayerColor::create();
            layer->setContentSize(colour->getContentSize());
            layer->setColor(colour->getColor());
            layer->setOpacity(colour->getOpacity());
            copy = layer;
        } else if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) {
            // As a frame, so a trimmed picture of a sheet keeps its size and offset.
            engine::Sprite* made = sprite->getTexture()
                                       ? engine::Sprite::createWithSpriteFrame(sprite->getSpriteFrame())
                                       : engine::Sprite::create();
            if (made) made->setBlendFunc(sprite->getBlendFunc());
            copy = made;
        } else if (auto* nine = dynamic_cast<engine::NineSliceSprite*>(child)) {
            // A nine-slice is rebuilt around a fresh inner sprite with the same texture, rectangle
            // and rotation flag. The rotation flag matters for pictures stored turned in a sheet:
            // without it the rectangle would be read the wrong way round.
            engine::Sprite* inner = nine->getSprite();
            engine::Sprite* picture =
                inner && inner->getTexture()
                    ? engine::Sprite::createWithTexture(inner->getTexture(), inner->getTextureRect(),
                                                        inner->isTextureRectRotated())
                    : engine::Sprite::create();
            engine::NineSliceSprite* made =
                picture ? engine::NineSliceSprite::createWithSprite(picture, nine->getCapInsets()) : nullptr;
            if (made) {
                made->setContentSize(nine->getContentSize());
                made->setScale9Enabled(nine->isScale9Enabled());
            }
            copy = made;
        }
        // Plain nodes of other types end up here with no copy and are skipped. For the types that
        // are copied, only the node itself is rebuilt; its children are not.
        if (!copy) continue;
        copy->setPosition(child->getPosition());
        copy->setScale(child->getScaleX());
        copy->setRotationSkewX(child->getRotationSkewX());
        copy->setRotationSkewY(child->getRotationSkewY());
        copy->setVisible(child->isVisible());
        copy->setAnchorPoint(child->getAnchorPoint());
        target->addChild(copy, child->getLocalZOrder(), child->getTag());
    }
}

// Places the copy so that it matches this node as seen from the other parent. Returns null when
// either node is missing or the clone fails, and otherwise a copy that is already a child of the
// given node.
RZBase* RZBase::cloneToNode(Node* node, int zOrder, bool withEvents, bool withPlainNodes) {
    Node* self = nodeInstance();
    if (!node || !self) return nullptr;
    RZBase* copy = clone(withEvents, withPlainNodes);
    Node* copyNode = copy ? copy->nodeInstance() : nullptr;
    if (!copyNode) return nullptr;
    // Position, rotation and scale are converted from this node's own place in the tree, replacing
    // whatever clone put there. Copying the raw values would be right only if both parents shared
    // one space.
    copyNode->setPosition(getPositionInNode(node));
    copyNode->setRotation(getRotationInNode(node));
    Vec2 scale = getScaleInNode(node);
    copyNode->setScaleX(scale.x);
    copyNode->setScaleY(scale.y);
    node->addChild(copyNode, zOrder == -99999 ? self->getLocalZOrder() : zOrder);
    return copy;
}

// Meant for a target that has just been made. Saved properties, the grey state, the user string
// and the user ref are not carried over, so a later restore on the target uses its own saved
// values.
void RZBase::copyProperties(RZBase* source, RZBase* target, bool withEvents) {
    if (!source || !target) return;
    if (withEvents) {
        target->setOnTouchAble(source->_onTouchAble);
        target->setOnClick(source->_onClick);
        target->setOnDoubleClick(source->_onDoubleClick);
        target->setOnMoveEnded(source->_onMoveEnded);
        target->setOnTouchEnded(source->_onTouchEnded);
        target->setOnMoving(source->_onMoving);
        target->setOnWillMoveTo(source->_onWillMoveTo);
    }
    Node* from = source->nodeInstance();
    Node* to = target->nodeInstance();
    if (from && to) {
        to->setScaleX(from->getScaleX());
        to->setScaleY(from->getScaleY());
        to->setRotationSkewX(from->getRotationSkewX());
        to->setRotationSkewY(from->getRotationSkewY());
        to->setAnchorPoint(from->getAnchorPoint());
        to->setPosition(from->getPosition());
        to->setVisible(from->isVisible());
        to->setName(from->getName());
    }
    if (withEvents) {
        // Written straight to the fields and after the callback setters, so the switches end up
        // equal to the source's whatever those setters did to them.
        target->_moveAble = source->_moveAble;
        target->_horizontalMove = source->_horizontalMove;
        target->_verticalMove = source->_verticalMove;
        target->_clickAble = source->_clickAble;
        target->_touchPriority = source->_touchPriority;
        target->_swallowTouches = source->_swallowTouches;
        target->_moveEffect = source->_moveEffect;
        target->_clickEffect = source->_clickEffect;
        target->_effectColor = source->_effectColor;
        target->_effectOpacity = source->_effectOpacity;
        target->_effectColorEnabled = source->_effectColorEnabled;
        target->_effectOpacityEnabled = source->_effectOpacityEnabled;
    }
    if (source->_customizeTouchRectSet)
        target->setCustomizeTouchRect(source->_customizeTouchRect, source->_customizeTouchRectInNode);
    // A null suffix from the source clears the target's variant, while the file name is replaced
    // in either case because c_str is never null.
    target->setSelectedSpriteSuffix(source->getSelectedSpriteSuffix(), source->_selectedFileName.c_str(),
                                    false);
    // Comes before setOnSelected further down, so the source's callback is not yet on the target
    // and copying the selection cannot call it.
    target->setIsSelected(source->_selected);
    if (withEvents) {
        target->_zoomAble = source->_zoomAble;
        target->_zoomMinScale = source->_zoomMinScale;
        target->_zoomMaxScale = source->_zoomMaxScale;
        target->_rotateAble = source->_rotateAble;
        target->setOnSelected(source->_onSelected);
    }
    // Not recursive, so children already added to the target keep their own enabled state.
    target->setEnabled(source->_enabled, false);
    target->_invisibleTouchAble = source->_invisibleTouchAble;
    target->_relativeMove = source->_relativeMove;
    target->_userTag = source->_userTag;
}

// ---------------------------------------------------------------------------------------------------
// User data

void RZBase::setUserRef(engine::Ref* object) {
    // The field holds a retained reference, so it must be changed through this helper; a plain
    // assignment would leave the reference counts out of step with it.
    engine::setRetained(_userRef, object);
}
