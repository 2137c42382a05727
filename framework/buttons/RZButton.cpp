/*
 * Runs an image button's idle, press and click animations, its click sound and its centred title.
 * Entering the scene saves the current scale, and the scale animations compute their targets from
 * that saved value, so interrupting one does not make the next build on a half-way scale. Actions
 * carry tags so that one animation can stop another that would write the same scale. The click
 * bounce and the spring at touch end finish by restarting the idle animation. The touch hooks do
 * their own part first and then hand over to the base class.
 */
#include "framework/buttons/RZButton.h"

#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/label/Label.h"
#include "framework/buttons/RZEffectPlayer.h"

using engine::FiniteTimeAction;
using engine::Label;
using engine::ScaleTo;
using engine::Sequence;
using engine::Vec2;

// The constructor copies these defaults, so changing them affects only buttons created afterwards.
RZButton::ClickAniType RZButton::s_defaultClickAniType = RZButton::kClickAniNone;
RZButton::NormalAniType RZButton::s_defaultNormalAniType = RZButton::kNormalAniNone;
std::string RZButton::s_defaultClickSoundName;

namespace {

// Scale-to steps (factor of the saved scale on both axes, duration), in order.
struct Step {
    float factor;
    float duration;
};

// Factors apply to the saved scale s and do not multiply up: with s = 2, the step {1.2, 0.1}
// scales to 2.4 in 0.1 s, and a closing factor of 1 lands back on exactly 2.
std::vector<FiniteTimeAction*> scaleSteps(float s, std::initializer_list<Step> steps) {
    std::vector<FiniteTimeAction*> actions;
    for (const Step& step : steps) actions.push_back(ScaleTo::create(step.duration, s * step.factor));
    return actions;
}

// Three rising and falling bounces of 0.1 s each, 0.6 s in all.
std::vector<FiniteTimeAction*> bounceSteps(float s) {
    return scaleSteps(s, {{1.2f, 0.1f}, {1.f, 0.1f}, {1.15f, 0.1f}, {1.f, 0.1f}, {1.1f, 0.1f}, {1.f, 0.1f}});
}

}  // namespace

RZButton::RZButton()
    : _clickAniType(s_defaultClickAniType),
      _normalAniType(s_defaultNormalAniType),
      _clickSoundName(s_defaultClickSoundName) {
    keepContentSize(true);
}

RZButton::~RZButton() = default;

RZButton* RZButton::create(const std::string& file) {
    auto* button = new RZButton();
    if (button->initWithFile(file, true)) {
        button->autorelease();
        return button;
    }
    // The button has not been autoreleased at this point, so a failed load must delete it
    // directly.
    delete button;
    return nullptr;
}

// On a button that is not running yet the type is only stored; onEnterTransitionDidFinish then
// makes it movable.
RZButton* RZButton::setClickAniType(ClickAniType type) {
    _clickAniType = type;
    // Drag steps reach the squash logic only on a movable node.
    if (type == kClickAniPress && isRunning()) setMoveAble(true);
    return this;
}

RZButton* RZButton::setNormalAniType(NormalAniType type) {
    _normalAniType = type;
    // Before the button runs, the type is only stored, because the animation needs the scale that
    // is saved on entering.
    if (isRunning()) playNormalAni();
    return this;
}

void RZButton::onEnterTransitionDidFinish() {
    RZSpriteImageView::onEnterTransitionDidFinish();
    // Must come before playNormalAni, which computes its targets from the saved scale.
    saveCurrentScale();
    playNormalAni();
    if (_clickAniType == kClickAniPress) setMoveAble(true);
}

// ---------------------------------------------------------------------------------------------------
// Animations

void RZButton::playNormalAni() {
    // Stopping first keeps repeated calls from stacking idle actions. It also makes this the way
    // to switch the idle animation off, since a type without a case returns right after the stop.
    stopActionByTag(kTagIdle);
    const float s = getSavedScale();
    engine::ActionInterval* once = nullptr;
    switch (_normalAniType) {
        case kNormalAniPulse: {
            std::vector<FiniteTimeAction*> steps = bounceSteps(s);
            // The rest comes first, so one round is 5 s of stillness and then 0.6 s of bouncing.
            steps.insert(steps.begin(), engine::DelayTime::create(5.f));
            once = Sequence::create(steps);
            break;
        }
        case kNormalAniBreathe:
            once = Sequence::create(ScaleTo::create(1.f, s * 0.8f), ScaleTo::create(1.f, s));
            break;
        case kNormalAniWobble:
            // The axes shrink in turn: with s = 1 the scale goes to (0.95, 1) and then to (1,
            // 0.95), 1 s each.
            once = Sequence::create(ScaleTo::create(1.f, s * 0.95f, s), ScaleTo::create(1.f, s, s * 0.95f));
            break;
        default:
            return;
    }
    engine::Action* idle = engine::RepeatForever::create(once);
    idle->setTag(kTagIdle);
    runAction(idle);
}

void RZButton::playJumpAni() {
    if (getActionByTag(kTagIdle)) stopActionByTag(kTagIdle);
    // The four moves add up to zero (+5, -5, -5, +5), so a full hop of 1.2 s ends where it began
    // and repeating it causes no drift.
    auto hop = [] {
        return Sequence::create(
            engine::MoveBy::create(0.3f, Vec2(0.f, 5.f)), engine::MoveBy::create(0.3f, Vec2(0.f, -5.f)),
            engine::MoveBy::create(0.3f, Vec2(0.f, -5.f)), engine::MoveBy::create(0.3f, Vec2(0.f, 5.f)));
    };
    // One round is three hops, 3.6 s, plus a 3 s rest.
    engine::Action* jump = engine::RepeatForever::create(
        Sequence::create(engine::Repeat::create(hop(), 3), engine::DelayTime::create(3.f)));
    jump->setTag(kTagJump);
    runAction(jump);
}

bool RZButton::playClickAniScale() {
    // A false result means that the previous bounce is still running; doEventClick uses it to drop
    // the click.
    if (getActionByTag(kTagClickBounce)) return false;
    stopActionByTag(kTagIdle);
    stopActionByTag(kTagJump);
    std::vector<FiniteTimeAction*> steps = bounceSteps(getSavedScale());
    // The idle animation was stopped above, so the last step has to start it again.
    steps.push_back(engine::CallFunc::create([this] { playNormalAni(); }));
    engine::Action* bounce = Sequence::create(steps);
    bounce->setTag(kTagClickBounce);
    runAction(bounce);
    return true;
}

void RZButton::runPressSquash() {
    const float s = getSavedScale();
    // Wider and flatter: with s = 1 the button goes to (1.1, 0.8) and holds that shape until
    // another action changes the scale.
    engine::Action* squash = ScaleTo::create(0.1f, s * 1.1f, s * 0.8f);
    squash->setTag(kTagPress);
    runAction(squash);
}

// Springs back when the finger slides off the button during a touch. The peaks shrink from 1.2 to
// 1.12 to 1.05, and the last step ends on the saved scale.
void RZButton::runReleaseSpring() {
    const float s = getSavedScale();
    engine::Action* spring = Sequence::create(
        scaleSteps(s, {{1.2f, 0.1f}, {1.f, 0.1f}, {1.12f, 0.1f}, {1.f, 0.1f}, {1.05f, 0.1f}, {1.f, 0.1f}}));
    spring->setTag(kTagRelease);
    runAction(spring);
}

// ---------------------------------------------------------------------------------------------------
// Touch hooks

void RZButton::doEventClick(engine::Node* node, RZTouchEvent* event) {
    // In scale mode a click during the 0.6 s bounce ends here, with no sound and no base class
    // handling, so a quick double tap counts once. Other types skip the bounce and go on.
    if (_clickAniType == kClickAniScale && !playClickAniScale()) return;
    if (!_clickSoundName.empty()) RZEffectPlayer::play(_clickSoundName, false, 1.0f);
    RZSpriteImageView::doEventClick(node, event);
}

bool RZButton::doEventTouchAble(engine::Node* node, RZTouchEvent* event) {
    if (_clickAniType == kClickAniPress) {
        // Both actions also drive the scale and would fight the squash if left running.
        stopActionByTag(kTagIdle);
        stopActionByTag(kTagRelease);
        _pressed = true;
        runPressSquash();
    }
    return RZSpriteImageView::doEventTouchAble(node, event);
}

bool RZButton::doEventWillMoveTo(engine::Node* node, RZTouchEvent* event) {
    if (_clickAniType != kClickAniPress) return RZSpriteImageView::doEventWillMoveTo(node, event);
    // An event without a touch counts as outside.
    const bool inside = event && event->touch && containsTouchLocation(event->touch);
    // _pressed remembers the last state, so an animation starts only when the finger crosses the
    // border, not on each drag step. After a press, the steps inside, outside, outside, inside
    // give nothing, spring, nothing, squash.
    if (inside && !_pressed) {
        _pressed = true;
        stopActionByTag(kTagRelease);
        runPressSquash();
    } else if (!inside && _pressed) {
        _pressed = false;
        stopActionByTag(kTagRelease);
        runReleaseSpring();
    }
    // The base hook still runs, but its answer is dropped: in press mode the result is false
    // whatever it returns.
    RZSpriteImageView::doEventWillMoveTo(node, event);
    return false;
}

void RZButton::doEventTouchEnded(engine::Node* node, RZTouchEvent* event) {
    // If the finger had already slid off, doEventWillMoveTo has played the spring and cleared
    // _pressed, so it is not played twice.
    if (_clickAniType == kClickAniPress && _pressed) {
        stopActionByTag(kTagRelease);
        const float s = getSavedScale();
        std::vector<FiniteTimeAction*> steps = scaleSteps(
            s, {{1.2f, 0.07f}, {1.f, 0.1f}, {1.1f, 0.08f}, {1.f, 0.1f}, {1.05f, 0.09f}, {1.f, 0.1f}});
        steps.push_back(engine::CallFunc::create([this] { playNormalAni(); }));
        engine::Action* spring = Sequence::create(steps);
        spring->setTag(kTagRelease);
        runAction(spring);
    }
    RZSpriteImageView::doEventTouchEnded(node, event);
}

// ---------------------------------------------------------------------------------------------------
// Title

void RZButton::addTitleLabel(Label* label) {
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The centre is taken from the content size at the time of this call.
    label->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
    getProtectedNode()->addChild(label, 1);
    _titleLabel = label;
}

Label* RZButton::titleLabel() {
    if (!_titleLabel) {
        Label* label = Label::create();
        if (!label) return nullptr;
        // Hidden until setTitle supplies text, so font, size and colour can be set beforehand.
        label->setVisible(false);
        addTitleLabel(label);
    }
    return _titleLabel;
}

void RZButton::setTitle(const char* text) {
    Label* label = titleLabel();
    if (!label) return;
    // A null text is treated as empty, and an empty title hides the label instead of removing it.
    const std::string value = text ? text : "";
    label->setString(value);
    label->setVisible(!value.empty());
}

void RZButton::setTitle(const char* text, const std::string& fontFile, float size,
                        const engine::Color3B& color) {
    // Only the first title label is built. If one exists, even the hidden one made by
    // titleLabel(), this call changes neither text nor font, so it must come before the other
    // title setters.
    if (_titleLabel) return;
    Label* label = Label::createWithTrueType(engine::TrueTypeConfig(fontFile, size), text ? text : "",
                                             engine::TextHAlignment::LEFT, 0);
    if (!label) return;
    label->setVerticalAlignment(engine::TextVAlignment::TOP);
    label->setTextColor(engine::Color4B(color.r, color.g, color.b, 255));
    addTitleLabel(label);
}

void RZButton::setTitleSystemFont(const char* text, const std::string& fontName, float size,
                                  const engine::Color3B& color) {
    if (_titleLabel) return;
    Label* label = Label::createWithSystemFont(text ? text : "", fontName, size, engine::Size::ZERO,
                                               engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    if (!label) return;
    label->setTextColor(engine::Color4B(color.r, color.g, color.b, 255));
    addTitleLabel(label);
}

void RZButton::setTitleFont(const std::string& fontFile) {
    Label* label = titleLabel();
    if (!label) return;
    // Changes only the path in a copy of the configuration and writes it back, which keeps the
    // size and the other settings.
    engine::TrueTypeConfig config = label->getTrueTypeConfig();
    config.fontFilePath = fontFile;
    label->setTrueTypeConfig(config);
}

void RZButton::setTitleColor(const engine::Color3B& color) {
    if (Label* label = titleLabel()) label->setColor(color);
}

void RZButton::setTitleFontSize(float size) {
    Label* label = titleLabel();
    if (!label) return;
    engine::TrueTypeConfig config = label->getTrueTypeConfig();
    // A font path marks a TrueType label, whose size is cut to a whole number (24.7 becomes 24); a
    // system font gets the size unchanged.
    if (!config.fontFilePath.empty()) {
        config.fontSize = static_cast<float>(static_cast<int>(size));
        label->setTrueTypeConfig(config);
    } else {
        label->setSystemFontSize(size);
    }
}
