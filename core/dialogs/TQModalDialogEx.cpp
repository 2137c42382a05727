/*
 * Moves, scales and fades the dialog's content by numbered action sequences, and darkens the mask
 * behind it. A show goes through the base dialog, whose hooks reach doShowAnimation here; the
 * sequences for types 3 to 10 end with a step that calls onDialogShown. A close reaches
 * doCloseAnimation, whose sequences end in onDialogClosedDone and so in the caller's callback.
 * Both sides take their sizes from savedScale, not from the node's current scale, so a
 * half-finished animation can't shift the size the next one aims for. _maskDuration is shared: an
 * animation may write it, and show reads it afterwards.
 */
#include "core/dialogs/TQModalDialogEx.h"

#include "core/sound/Common.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseCurveAction.h"
#include "engine/actions/EaseRateAction.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"
#include "engine/director/Director.h"
#include "engine/layers/LayerColor.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"

using engine::ActionInterval;
using engine::CallFunc;
using engine::FiniteTimeAction;
using engine::Node;
using engine::ScaleTo;
using engine::Sequence;
using engine::Vec2;

namespace {

// The wrapper takes over the action it is given: put the returned action in the sequence, not the
// inner one. outRate serves the shows and inRate the closes, so a changed rate touches every scale
// step on that side.
ActionInterval* outRate(ActionInterval* action) {
    return engine::EaseOut::create(action, 1.f);
}
ActionInterval* inRate(ActionInterval* action) {
    return engine::EaseIn::create(action, 1.f);
}
ActionInterval* sineOut(ActionInterval* action) {
    return engine::EaseSineOut::create(action);
}
ActionInterval* sineIn(ActionInterval* action) {
    return engine::EaseSineIn::create(action);
}

}  // namespace

TQModalDialogEx::TQModalDialogEx() = default;

TQModalDialogEx::~TQModalDialogEx() = default;

TQModalDialogEx* TQModalDialogEx::create(RZBase* content, bool autoRemove) {
    auto* dialog = new TQModalDialogEx();
    if (dialog->init(content, autoRemove)) {
        dialog->autorelease();
        dialog->_buttonInterval = 0.2f;
        return dialog;
    }
    delete dialog;
    return nullptr;
}

// The close-done callback is cleared here, so it has to be set after init, which in practice means
// on the dialog that create returns.
bool TQModalDialogEx::init(RZBase* content, bool autoRemove) {
    if (!TQModalDialog::init(content, autoRemove)) return false;
    _closeDoneCallback = nullptr;
    _playSounds = true;
    return true;
}

// The base call must come first, because it runs doShowAnimation, which may change _maskDuration.
// The mask fade the base started is then stopped and replaced. With type 3 the wait is 0.3 s, so
// the mask reaches _maskOpacity 1.3 s after the show.
void TQModalDialogEx::show(int type) {
    TQModalDialog::show(type);
    _mask->stopAllActions();
    _mask->runAction(Sequence::create(engine::DelayTime::create(_maskDuration),
                                      engine::FadeTo::create(1.f, _maskOpacity), nullptr));
}

// The sound comes before the content check, so a dialog without content still plays it. Stopping
// the node's actions also drops the end step of an animation that was still running, so that one
// no longer reports. Types 3, 5, 8 and 9 overwrite _maskDuration with the length of their own
// animation, and the value stays for later shows.
void TQModalDialogEx::doShowAnimation(int type) {
    if (_playSounds) Common::sound.play("Common:popup");
    Node* node = contentNode();
    if (!node) return;
    const float s = savedScale();
    node->stopAllActions();
    FiniteTimeAction* shown = CallFunc::create([this] { onDialogShown(); });
    const float winH = engine::Director::getInstance()->getWinSize().height;
    const float halfH = node->getContentSize().height / 2.f;
    const Vec2 p = node->getPosition();
    switch (type) {
        case 1:
        case 2:
            TQModalDialog::doShowAnimation(type);
            break;
        // The content fades in while it swells to 1.1 times its size and settles back; the two
        // scale steps add up to the 0.3 s of the fade. No start scale is set, so the swell begins
        // from the current one.
        case 3:
            _maskDuration = 0.3f;
            _content->runActionFadeInSavedOpacity(0.3f, 0.f, true, 0, false);
            node->runAction(Sequence::create(engine::Show::create(),
                                             outRate(ScaleTo::create(0.15f, s * 1.1f)),
                                             outRate(ScaleTo::create(0.15f, s)), shown, nullptr));
            break;
        // Grows from nothing, overshoots by a tenth and settles. With a saved scale of 0.8 the
        // scale runs 0, 0.88, 0.8 in 0.5 s.
        case 4:
            node->setScale(0.f);
            node->runAction(Sequence::create(engine::Show::create(),
                                             outRate(ScaleTo::create(0.25f, s * 1.1f)),
                                             outRate(ScaleTo::create(0.25f, s)), shown, nullptr));
            break;
        case 5:
            _maskDuration = 0.2f;
            node->setScale(s * 1.5f);
            _content->runActionFadeInSavedOpacity(0.2f, 0.f, true, 0, false);
            node->runAction(
                Sequence::create(engine::Show::create(), outRate(ScaleTo::create(0.2f, s)), shown, nullptr));
            break;
        // Drops in from above the window. The start lies half the content's height plus 10 above
        // the top edge, which puts a node anchored at its middle just out of sight. It falls 50
        // past its place and rises back: for p.y = 320 it goes to 270, then to 320. Type 7 mirrors
        // this from below.
        case 6:
            node->setScale(s);
            node->setPosition(p.x, winH + halfH + 10.f);
            node->runAction(Sequence::create(
                engine::Show::create(), sineOut(engine::MoveTo::create(0.3f, Vec2(p.x, p.y - 50.f))),
                sineOut(engine::MoveBy::create(0.2f, Vec2(0.f, 50.f))), shown, nullptr));
            break;
        case 7:
            node->setScale(s);
            node->setPosition(p.x, -halfH - 10.f);
            node->runAction(Sequence::create(
                engine::Show::create(), sineOut(engine::MoveTo::create(0.3f, Vec2(p.x, p.y + 50.f))),
                sineOut(engine::MoveBy::create(0.2f, Vec2(0.f, -50.f))), shown, nullptr));
            break;
        // Opens like a slit: it starts at 0.3 of the width and 0.05 of the height, widens first
        // (0.9 by 0.2 after 0.23 s) and then gains its full height in the last 0.17 s. Close type
        // 8 runs the same shapes backwards with the two times swapped.
        case 8:
            _maskDuration = 0.4f;
            node->setScale(s * 0.3f, s * 0.05f);
            _content->runActionFadeInSavedOpacity(0.4f, 0.f, true, 0, false);
            node->runAction(Sequence::create(engine::Show::create(),
                                             sineIn(ScaleTo::create(0.23f, s * 0.9f, s * 0.2f)),
                                             sineOut(ScaleTo::create(0.17f, s, s)), shown, nullptr));
            break;
        case 9:
            _maskDuration = 0.5f;
            _content->runActionFadeInSavedOpacity(0.5f, 0.f, true, 0, false);
            node->runAction(
                Sequence::create(engine::Show::create(), engine::DelayTime::create(0.5f), shown, nullptr));
            break;
        // No motion: the sound started above is stopped again, and the content appears and reports
        // shown without a timed step in between.
        case 10:
            Common::sound.stop("Common:popup");
            node->runAction(Sequence::create(engine::Show::create(), shown, nullptr));
            break;
        // An unknown type starts no sequence, so nothing here calls onDialogShown, yet the buttons
        // below are still set going.
        default:
            break;
    }
    playButtonShowAni();
}

void TQModalDialogEx::onDialogShown() {
    TQModalDialog::onDialogShown();
}

// Pops the named buttons in, in the order they were added. Content that isn't an RZLayerJson is
// left alone. The index advances only for buttons that are found, so a missing name leaves no gap
// in the rhythm.
void TQModalDialogEx::playButtonShowAni() {
    auto* layout = dynamic_cast<RZLayerJson*>(contentNode());
    if (!layout) return;
    int i = 0;
    for (const std::string& name : _aniButtonNames) {
        RZSprite* button = layout->getSubSprite(name);
        if (!button) continue;
        const float saved = button->getSavedScale();
        // Scale 0 keeps the button out of sight until its turn. With an interval of 0.2 s the
        // third button waits 2 * 0.2 + 0.2 = 0.6 s and is at full size 0.3 s later.
        button->setScale(0.f);
        button->runAction(Sequence::create(
            engine::DelayTime::create(static_cast<float>(i) * _buttonInterval + 0.2f),
            outRate(ScaleTo::create(0.15f, saved * 1.1f)), outRate(ScaleTo::create(0.15f, saved)), nullptr));
        ++i;
    }
}

// The listed sequences take at most 0.5 s. Keep new ones under 0.6 s, since the layer hides then
// and, with auto remove, leaves its parent at 0.7 s. Most types first set the saved scale, so a
// close that interrupts a show starts from the full size and not from a halfway one.
void TQModalDialogEx::doCloseAnimation(int type) {
    if (_playSounds) Common::sound.play("Common:close");
    Node* node = contentNode();
    if (!node) return;
    const float s = savedScale();
    node->stopAllActions();
    FiniteTimeAction* done = CallFunc::create([this] { onDialogClosedDone(); });
    const float winH = engine::Director::getInstance()->getWinSize().height;
    const float halfH = node->getContentSize().height / 2.f;
    const float x = node->getPositionX();
    switch (type) {
        case 1:
            _content->runActionFadeOut(0.2f, 0.2f, false, 0, false);
            node->runAction(Sequence::create(ScaleTo::create(0.2f, s * 1.3f), ScaleTo::create(0.2f, s * 0.1f),
                                             engine::Hide::create(), done, nullptr));
            break;
        case 2:
            _content->runActionFadeOut(0.2f, 0.3f, false, 0, false);
            node->runAction(Sequence::create(
                engine::Spawn::create(engine::FadeOut::create(0.5f),
                                      engine::EaseBackIn::create(ScaleTo::create(0.5f, 0.5f)), nullptr),
                engine::Hide::create(), done, nullptr));
            break;
        case 3:
            _content->runActionFadeOut(0.3f, 0.f, false, 0, false);
            node->setScale(s);
            node->runAction(Sequence::create(inRate(ScaleTo::create(0.15f, s * 1.1f)),
                                             inRate(ScaleTo::create(0.15f, s)), engine::Hide::create(), done,
                                             nullptr));
            break;
        case 4:
            _content->runActionFadeOut(0.5f, 0.f, false, 0, false);
            node->setScale(s);
            node->runAction(Sequence::create(inRate(ScaleTo::create(0.15f, s * 1.1f)),
                                             inRate(ScaleTo::create(0.15f, 0.f)), engine::Hide::create(),
                                             done, nullptr));
            break;
        case 5:
            _content->runActionFadeOut(0.2f, 0.f, false, 0, false);
            node->setScale(s);
            node->runAction(Sequence::create(inRate(ScaleTo::create(0.2f, s * 1.5f)), engine::Hide::create(),
                                             done, nullptr));
            break;
        // Dips 50 and then leaves through the top, to the same height where show type 6 starts. No
        // hide step is needed, because the content ends outside the window.
        case 6:
            node->setScale(s);
            node->runAction(Sequence::create(
                engine::Show::create(), sineOut(engine::MoveBy::create(0.2f, Vec2(0.f, -50.f))),
                sineOut(engine::MoveTo::create(0.3f, Vec2(x, winH + halfH + 10.f))), done, nullptr));
            break;
        case 7:
            node->setScale(s);
            node->runAction(Sequence::create(
                engine::Show::create(), sineOut(engine::MoveBy::create(0.2f, Vec2(0.f, 50.f))),
                sineOut(engine::MoveTo::create(0.3f, Vec2(x, -halfH - 10.f))), done, nullptr));
            break;
        case 8:
            _content->runActionFadeOut(0.4f, 0.f, false, 0, false);
            node->setScale(s);
            node->runAction(
                Sequence::create(engine::Show::create(), sineIn(ScaleTo::create(0.17f, s * 0.9f, s * 0.2f)),
                                 sineOut(ScaleTo::create(0.23f, s * 0.3f, s * 0.05f)), done, nullptr));
            break;
        case 9:
            node->setScale(s);
            _content->runActionFadeOut(0.5f, 0.f, false, 0, false);
            node->runAction(
                Sequence::create(engine::DelayTime::create(0.5f), engine::Hide::create(), done, nullptr));
            break;
        case 10:
            Common::sound.stop("Common:close");
            node->runAction(Sequence::create(engine::Hide::create(), done, nullptr));
            break;
        // Without a sequence there is no end step, so the close-done callback doesn't run for such
        // a type.
        default:
            break;
    }
}

// The callback is copied first because it may set a new close-done callback, which would otherwise
// destroy the function while it runs. The dialog isn't touched after the call.
void TQModalDialogEx::onDialogClosedDone() {
    if (_closeDoneCallback) {
        DialogCallback callback = _closeDoneCallback;
        callback(this);
    }
}
