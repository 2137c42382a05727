/*
 * Builds the phone from a layout, ties its note sprites to the day's events, and switches between
 * the list and one mail by sliding _moveLayer one width left and back. Most handlers check _ready,
 * which is cleared when a slide, timeline or question begins and set again by the callback that
 * ends it, so taps cannot cut into a transition. A tapped note sets _currentEvent; the mail's
 * voice and buttons read it until the mail is left. Setup leaves _ready false, so show must run
 * before the phone takes input, and hide shuts it for good.
 */
#include "town/phone/Task.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/ConfigDataTemplate.h"
#include "core/common/UIScale.h"
#include "core/day/EEvent.h"
#include "core/day/GameManager.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/popup/BasePopup.h"
#include "core/scenes/Loading.h"
#include "core/sound/Common.h"
#include "core/widgets/TQToolbar.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseCurveAction.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/textures/Image.h"
#include "engine/textures/TextureCache.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layout/RZActionTimeline.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/scroll/RZScrollLayer.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "tables/MessageTemplate.h"
#include "town/phone/HelpSound.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {

// Names the repeating updateVoc call; schedule and unschedule must use the same key or the poll
// would go on after the mail is left.
constexpr const char* kVocKey = "updateVoc";

// The pattern must hold exactly one int conversion. Results are cut at 127 characters, far above
// the short names built here.
std::string format(const char* pattern, int a) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

void logLine(const char* message) {
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "Task", message);
}

RZBase* baseOf(Node* node) {
    return RZBase::convertToRZBase(node);
}

}  // namespace

// A failed init is deleted directly because the object has not yet been handed to the autorelease
// pool.
Task* Task::create(Node* parent) {
    auto* task = new Task();
    if (!task->init(parent)) {
        delete task;
        return nullptr;
    }
    task->autorelease();
    return task;
}

Task::~Task() {
    freeFrameImage();
}

// The base layer and the layout come first: without either, init fails before any child is made.
// The three init steps look up their nodes in _layout, so they must follow it.
bool Task::init(Node* parent) {
    if (!RZLayer::init()) return false;
    _hideCallback = nullptr;
    _parent = parent;
    _ready = false;
    _layout = RZLayerJson::create("game/json/p060_phone.json");
    if (!_layout) {
        logLine("the phone's layout cannot be read");
        return false;
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    _layout->setIgnoreAnchorPointForPosition(false);
    _layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _layout->setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    _layout->setScale(TO_SCALE_HEIGHT);
    addChild(_layout, 0);
    _frame = _layout->getSubSprite("phone_frame");
    if (_frame) _frame->setEnabled(true, true);

    initClose();
    initNodeLayer();
    initMailLayer();

    _dialog = TQModalDialogEx::create(this, true);
    if (_dialog) {
        // The dialog's own escape handling is off so that the back key goes through hide(0), which
        // also frees the frame image and runs the callback.
        _dialog->setKeyEscapeClose(false);
        if (parent) parent->addChild(_dialog, kZOrder);
    }
    addChild(TQToolbar::createBackKey([this] { hide(0); }));
    return true;
}

void Task::initClose() {
    // The picture is taken once here and kept for frameTakesTouch; freeFrameImage gives up the
    // reference.
    if (_frame) _frameImage = GameUtils::createImageFromNode(_frame, engine::Size(1.f, 1.f));
    if (RZLayer* close = _layout->getSubLayer("close")) {
        close->noClickMoveEffect();
        close->setOnClick([this](Node* node, RZTouchEvent* event) { onCloseClick(node, event); });
    }
}

// Without a frame or a touch the answer is false, which onCloseClick takes as a tap beside the
// phone.
bool Task::frameTakesTouch(RZTouchEvent* event) const {
    if (!_frame || !event || !event->touch) return false;
    // Both the box test and the pixel test are made in the frame's own space, which undoes the
    // layout's scale and everything above it; the image is the frame drawn at its own size.
    const Vec2 pixel = _frame->convertToNodeSpace(event->touch->getLocation());
    const engine::Size size = _frame->getContentSize();
    // With no picture the frame's box decides alone: for a frame 400 wide, x from 0 up to but not
    // including 400 counts as on the frame.
    if (!_frameImage)
        return pixel.x >= 0.f && pixel.y >= 0.f && pixel.x < size.width && pixel.y < size.height;
    return GameUtils::isTransparentPoint(_frameImage, pixel) == 0;
}

void Task::onCloseClick(Node*, RZTouchEvent* event) {
    if (!_ready || frameTakesTouch(event)) return;
    hide(0);
}

// Pairs note i with event i - 1 and links them both ways, note to event by user data and event to
// note by user node. With four events, notes 5 and 6 are removed; events past kNotes get no note.
void Task::initNodeLayer() {
    const std::vector<EEvent*>& events = GameManager::getInstance()->getEventList();
    _moveLayer = _layout->getSubLayer("moveLayer");
    _noteLayer = _layout->getSubNode("noteLayer");
    _scroll = _layout->getSubScrollLayer("scrollLayer");
    if (_moveLayer) {
        const engine::Size size = _moveLayer->getContentSize();
        // inListArea reads this rectangle in the parent's space, so it stays put while the layer
        // slides and serves as the touch window for both the list and the mail.
        _moveLayer->setCustomizeTouchRect(engine::Rect(0.f, 0.f, size.width, size.height), true);
    }
    for (int i = 1; i <= kNotes; ++i) {
        RZSprite* note = _layout->getSubSprite(format("note_%02d", i));
        if (!note) continue;
        // The note must not keep the touch to itself, since the same finger may be scrolling the
        // list.
        note->setTouchSwallowsTouches(false);
        note->setOnTouchAble(
            [this](Node* node, RZTouchEvent* event) { return onSubItemTouchAble(node, event); });
        note->setOnWillMoveTo(
            [this](Node* node, RZTouchEvent* event) { return onSubItemWillMoveTo(node, event); });
        note->setOnTouchEnded([this](Node* node, RZTouchEvent* event) { onSubItemTouchEnd(node, event); });
        if (i > static_cast<int>(events.size())) {
            if (_scroll)
                _scroll->removeItem(note, 0.01f, true, nullptr);
            else
                note->removeFromParent();
            continue;
        }
        EEvent* event = events[i - 1];
        note->setUserData(event);
        event->setUserNode(note);
        if (auto* logo = dynamic_cast<RZSprite*>(_layout->getSubNodeIn(note, "logo")))
            logo->loadSpriteTexture(format("game/mission/logo_%02d.png", event->getModelId()), false, true);
        // A finished task shows the coin and the second background in place of the help mark, and
        // onSubItemTouchEnd will not open it.
        const bool done = event->isComplete();
        if (Node* mark = _layout->getSubNodeIn(note, "new")) mark->setVisible(!event->isView());
        if (Node* mark = _layout->getSubNodeIn(note, "help")) mark->setVisible(!done);
        if (Node* mark = _layout->getSubNodeIn(note, "coin")) mark->setVisible(done);
        if (Node* mark = _layout->getSubNodeIn(note, "note_bg2")) mark->setVisible(done);
        if (done) note->noClickMoveEffect();
    }
    _sleepShown = false;
    _sleep = _layout->getSubSkeleton("sleep");
    if (_sleep) {
        _sleep->noClickMoveEffect();
        _sleep->setOnClick([this](Node* node, RZTouchEvent* event) { onSleep(node, event); });
    }
    // The day may already be allowed to end when the phone opens; hideMail asks again later.
    showSleep();
    if (RZBase* vimsy = _layout->getSubBase("Vimsy"))
        vimsy->setOnClick([this](Node* node, RZTouchEvent* event) { onVimsy(node, event); });
}

// Prepares the hidden mail page and its buttons. Which mail and which character appear is settled
// in showMail.
void Task::initMailLayer() {
    _currentEvent = nullptr;
    _mailLayer = _layout->getSubNode("mailLayer");
    if (_mailLayer) {
        _mailLayer->setVisible(false);
        _mailLogo = dynamic_cast<RZSprite*>(_layout->getSubNodeIn(_mailLayer, "logo"));
    }
    _voc = _layout->getSubSkeleton("voc");
    if (_voc) _voc->playAnimation("aniIdle", true, 0);
    _mailBg = _layout->getSubBase("mail_bg");
    if (_mailBg) {
        _mailBg->noClickMoveEffect();
        _mailBg->setClickAble(true);
        // Growing needs _ready and a touch in the window, but the touch is accepted either way,
        // and its end returns the scale to 1.
        _mailBg->setOnTouchAble([this](Node* node, RZTouchEvent* event) {
            if (_ready && inListArea(event)) {
                node->stopAllActions();
                node->runAction(engine::ScaleTo::create(0.2f, 1.05f));
            }
            return true;
        });
        _mailBg->setOnWillMoveTo([](Node*, RZTouchEvent*) { return false; });
        _mailBg->setOnTouchEnded([this](Node* node, RZTouchEvent*) {
            node->stopAllActions();
            node->runAction(engine::ScaleTo::create(0.2f, 1.f));
            // With no mail open there is no character whose voice could be replayed.
            if (!_currentEvent) return;
            HelpSound::play(_currentEvent->getModelId(), _currentEvent->getBuildingId());
            if (_voc) _voc->playAnimation("aniAct", true, 0);
        });
    }
    const struct {
        const char* name;
        void (Task::*handler)(Node*, RZTouchEvent*);
    } buttons[] = {{"back", &Task::onBack},
                   {"go", &Task::onGo},
                   {"delete", &Task::onDelete},
                   {"yes", &Task::onYes},
                   {"no", &Task::onNo}};
    for (const auto& b : buttons) {
        RZBase* button = _layout->getSubBase(b.name);
        if (!button) continue;
        // The closure outlives the local table, so it takes its own copy of the member pointer
        // rather than a reference to b.
        auto handler = b.handler;
        button->setOnClick(
            [this, handler](Node* node, RZTouchEvent* event) { (this->*handler)(node, event); });
    }
    _back = _layout->getSubBase("back");
    _deleteIcon = _layout->getSubNode("delete_icon");
}

// Tests the fixed rectangle set in initNodeLayer. A missing layer, parent or touch gives false,
// which blocks the handlers that ask.
bool Task::inListArea(RZTouchEvent* event) const {
    if (!_moveLayer || !event || !event->touch || !_moveLayer->getParent()) return false;
    const Vec2 point = _moveLayer->getParent()->convertToNodeSpace(event->touch->getLocation());
    return _moveLayer->getCustomizeTouchRect().containsPoint(point);
}

// Begins a possible tap. The scroll layer must contain the touch too, so a note scrolled out of
// view does not react.
bool Task::onSubItemTouchAble(Node*, RZTouchEvent* event) {
    if (!_ready || !inListArea(event)) return false;
    if (_scroll && !_scroll->containsTouchLocation(event->touch)) return false;
    _noteTap = true;
    return true;
}

bool Task::onSubItemWillMoveTo(Node*, RZTouchEvent* event) {
    // The squared distance saves a root: an offset of (3, 0) gives 9 and is still a tap, (3, 1)
    // gives 10 and turns it into a scroll.
    if (event && event->offset.x * event->offset.x + event->offset.y * event->offset.y >= 10.f)
        _noteTap = false;
    // The note itself is not to be dragged; this callback serves only to notice movement.
    return false;
}

void Task::onSubItemTouchEnd(Node* node, RZTouchEvent* touch) {
    // A finger that went 3.2 points or more at any time is a scroll, even when no drag step of the
    // note itself was asked for.
    const engine::Vec2 far = touch ? touch->maxWorldOffset : engine::Vec2();
    const bool tap = _noteTap && far.x * far.x + far.y * far.y < 10.f;
    // The flag is used up here whatever follows, so the next touch must earn it again in
    // onSubItemTouchAble.
    _noteTap = false;
    auto* event = static_cast<EEvent*>(node->getUserData());
    // The user data is null once onYes has deleted the task, so a note still on its way out cannot
    // open a mail.
    if (!tap || !_ready || !event || event->isComplete()) return;
    _currentEvent = event;
    showMail();
    Common::sound.play("Common:touch2");
}

// Needs _currentEvent set. The mail node is picked by game id and the character in it by model id,
// so game 4 with model 2 shows mail_04 and npc_02; both are remembered for hideMail to hide.
void Task::showMail() {
    EEvent* event = _currentEvent;
    if (_mailLogo)
        _mailLogo->loadSpriteTexture(format("game/mission/logo_%02d.png", event->getModelId()), false, true);
    _mail = _layout->getSubNode(format("mail_%02d", event->getGameId()));
    _npc = nullptr;
    if (_mail) {
        _mail->setVisible(true);
        _npc = _layout->getSubNodeIn(_mail, format("npc_%02d", event->getModelId()));
        if (_npc) _npc->setVisible(true);
    }
    // Input stays shut until the slide ends; otherwise a second tap could change _currentEvent
    // under the running animation.
    _ready = false;
    if (_mailLayer) _mailLayer->setVisible(true);
    if (!_moveLayer) return;
    const float width = _moveLayer->getContentSize().width;
    _moveLayer->runAction(
        Sequence::create(engine::EaseQuadOut::create(engine::MoveBy::create(0.5f, Vec2(-width, 0.f))),
                         CallFunc::create([this] {
                             if (!_currentEvent) return;
                             HelpSound::play(_currentEvent->getModelId(), _currentEvent->getBuildingId());
                             if (_voc) _voc->playAnimation("aniAct", true, 0);
                             // Polls ten times a second for the end of the voice.
                             schedule([this](float dt) { updateVoc(dt); }, 0.1f, kVocKey);
                             // The list is hidden only after it has slid out of the window, and
                             // hideMail shows it again before sliding back.
                             if (_noteLayer) _noteLayer->setVisible(false);
                             _currentEvent->setView(true);
                             if (Node* note = _currentEvent->getUserNode())
                                 if (Node* mark = _layout->getSubNodeIn(note, "new")) mark->setVisible(false);
                             _ready = true;
                         }),
                         nullptr));
}

// Brings the voice animation back to idle once the sound has ended. A character without a voice
// counts as not playing, so it idles at the first poll.
void Task::updateVoc(float) {
    if (!_voc || !_currentEvent) return;
    if (HelpSound::isPlaying(_currentEvent->getModelId(), _currentEvent->getBuildingId())) return;
    // The name test keeps a running idle loop from being restarted at every poll.
    if (_voc->getPlayingAnimationName(0) != "aniIdle") _voc->playAnimation("aniIdle", true, 0);
}

// Slides back by the same width that showMail moved. Callers cancel the updateVoc poll and stop
// the voice first.
void Task::hideMail(float delay) {
    _ready = false;
    if (_noteLayer) _noteLayer->setVisible(true);
    if (!_moveLayer) return;
    const float width = _moveLayer->getContentSize().width;
    _moveLayer->runAction(Sequence::create(
        DelayTime::create(delay), engine::EaseQuadOut::create(engine::MoveBy::create(0.5f, Vec2(width, 0.f))),
        CallFunc::create([this] {
            // The mail and its character stay visible until the slide is over, then are hidden and
            // forgotten so that the next showMail starts from a blank page.
            if (_voc) _voc->playAnimation("aniIdle", true, 0);
            if (_mailLayer) _mailLayer->setVisible(false);
            if (_npc) _npc->setVisible(false);
            if (_mail) _mail->setVisible(false);
            _npc = nullptr;
            _mail = nullptr;
            _currentEvent = nullptr;
            _ready = true;
            // Asked again because the mail may have been left by deleting its task.
            showSleep();
        }),
        nullptr));
}

// Slides the notes down 150 once to uncover the sleep button. _sleepShown stops a second call from
// moving them further, and onSleep refuses clicks until it is set.
void Task::showSleep() {
    if (!GameManager::getInstance()->canSleep() || _sleepShown || !_noteLayer) return;
    _sleepShown = true;
    RZBase* notes = baseOf(_noteLayer);
    _noteLayer->runAction(Sequence::create(engine::MoveBy::create(0.5f, Vec2(0.f, -150.f)),
                                           CallFunc::create([notes] {
                                               if (notes) notes->setEnabled(true, true);
                                           }),
                                           nullptr));
}

// Runs atEnd whether or not the timeline exists. Callers set _ready in it, so dropping it for a
// missing timeline would leave the phone deaf. A null atEnd is allowed.
void Task::playTimeline(const char* name, const std::function<void()>& atEnd) {
    RZActionTimeline* timeline = nullptr;
    if (_layout->getActionTimeline() && _layout->getActionTimeline()->isAnimationInfoExists(name))
        timeline = _layout->playAnimation(name, false, false, nullptr, nullptr);
    if (timeline) {
        if (atEnd) timeline->setLastFrameCallFunc(atEnd);
        return;
    }
    logLine("the layout lacks a timeline; its end is taken at once");
    if (atEnd) atEnd();
}

// The poll and the voice are stopped while _currentEvent still tells which key to stop; hideMail
// clears it after the slide.
void Task::onBack(Node*, RZTouchEvent* event) {
    if (!_ready || !inListArea(event)) return;
    Common::sound.play("Common:touch2");
    unschedule(kVocKey);
    if (_currentEvent) HelpSound::stop(_currentEvent->getModelId(), _currentEvent->getBuildingId());
    hideMail(0.1f);
}

void Task::onGo(Node*, RZTouchEvent* event) {
    if (!_ready || !inListArea(event) || !_currentEvent) return;
    Common::sound.play("Common:touch2");
    // The building id travels through hide to the hide callback, where 0 means no building was
    // chosen.
    hide(_currentEvent->getBuildingId());
}

// Only asks for confirmation: the mail is dimmed and the back button disabled until onYes or onNo
// answers. _ready returns when the "sure" timeline ends, so neither answer can be given earlier.
void Task::onDelete(Node*, RZTouchEvent* event) {
    if (!_ready || !inListArea(event)) return;
    Common::sound.play("Common:touch2");
    _ready = false;
    if (_mailBg) {
        _mailBg->nodeInstance()->setColor(engine::Color3B(166, 166, 166));
        _mailBg->setEnabled(false, true);
    }
    if (_back) _back->setEnabled(false, true);
    if (_deleteIcon) {
        // Stopping old actions matters: a fade-out left from an earlier answer would end in Hide
        // and take the icon away again. Opacity 0 makes the fade start from nothing.
        _deleteIcon->stopAllActions();
        _deleteIcon->setOpacity(0);
        _deleteIcon->setVisible(true);
        _deleteIcon->runAction(engine::FadeIn::create(0.5f));
    }
    playTimeline("sure", [this] { _ready = true; });
}

void Task::onYes(Node*, RZTouchEvent* event) {
    if (!_ready || !inListArea(event) || !_currentEvent) return;
    Common::sound.play("Common:touch2");
    if (_mailBg) {
        _mailBg->nodeInstance()->setColor(engine::Color3B::WHITE);
        _mailBg->setEnabled(true, true);
    }
    if (_deleteIcon) {
        _deleteIcon->stopAllActions();
        _deleteIcon->runAction(
            Sequence::create(engine::FadeOut::create(0.5f), engine::Hide::create(), nullptr));
    }
    if (_back) _back->setEnabled(true, true);
    // No end callback is given, because hideMail below clears _ready and restores it itself;
    // setting it here could open input in mid-slide.
    playTimeline("sureBack", nullptr);
    unschedule(kVocKey);
    EEvent* event0 = _currentEvent;
    HelpSound::stop(event0->getModelId(), event0->getBuildingId());
    if (Node* note = event0->getUserNode()) {
        // Cut before the event is erased, so the note keeps no pointer to it while the scroll
        // layer removes it.
        note->setUserData(nullptr);
        if (_scroll)
            _scroll->removeItem(note, 0.01f, true, nullptr);
        else
            note->removeFromParent();
    }
    // The manager lets go of the task here: nothing of it is read afterwards.
    _currentEvent = nullptr;
    GameManager::getInstance()->eraseEventByGameId(event0->getGameId());
    hideMail(0.1f);
}

// Returns to the same mail: _currentEvent and the voice poll are left alone, and the controls are
// enabled again only when the timeline has run back.
void Task::onNo(Node*, RZTouchEvent* event) {
    if (!_ready || !inListArea(event)) return;
    Common::sound.play("Common:touch2");
    _ready = false;
    if (_mailBg) _mailBg->nodeInstance()->setColor(engine::Color3B::WHITE);
    if (_deleteIcon) {
        _deleteIcon->stopAllActions();
        _deleteIcon->runAction(
            Sequence::create(engine::FadeOut::create(0.5f), engine::Hide::create(), nullptr));
    }
    playTimeline("sureBack", [this] {
        if (_mailBg) _mailBg->setEnabled(true, true);
        if (_back) _back->setEnabled(true, true);
        _ready = true;
    });
}

void Task::onSleep(Node*, RZTouchEvent* event) {
    if (!_ready || !_sleepShown || !inListArea(event)) return;
    // Stays false while the question is open. A failed popup or a "no" restores it; a "yes" leaves
    // it shut because the scene changes.
    _ready = false;
    BasePopup* popup = BasePopup::create(this, BasePopup::kPopupYesNo);
    if (!popup) {
        _ready = true;
        return;
    }
    const MessageTemplate* row = ConfigDataTemplate<MessageTemplate>::Tem("vimsy:new");
    popup->setText(row ? row->text.c_str() : "");
    popup->setOnYesClick([this](Node*, RZTouchEvent*) {
        if (_parent) _parent->unscheduleUpdate();
        // This way out does not pass through hide, so the picture is released here.
        freeFrameImage();
        GameManager::getInstance()->setNewDay(true);
        GameManager::getInstance()->setJumpType(2);
        Loading::gotoScene(0, nullptr);
    });
    popup->setOnNoClick([this](Node*, RZTouchEvent*) { _ready = true; });
    popup->show();
}

// Throws three random clothing icons, then moves to another scene. _ready is not set again, so a
// second tap cannot queue a second change.
void Task::onVimsy(Node* node, RZTouchEvent*) {
    if (!_ready) return;
    _ready = false;
    static const char* const kinds[] = {"hat", "head", "cloth", "item"};
    for (int n = 0; n < 3; ++n) {
        // Nine numbers belong to each of the four kinds, so r must stay below 36. For r = 20, 20 /
        // 9 picks "cloth" and 9 - 20 % 9 gives 7, so the name ends in 0020_cloth07.png.
        const int r = RZUtils::randomInt(36);
        const char* kind = kinds[r / 9];
        char icon[160];
        std::snprintf(icon, sizeof icon, "game/p030_cloth/icon/%s/Dunvarrow_00%02d_%s%02d.png", kind, r, kind,
                      9 - r % 9);
        ParticleSystemQuadEx* particle = GameUtils::playParticle(node, "particles/vimsy.plist", Vec2(), true);
        if (!particle) continue;
        // If the icon cannot be loaded, the particle keeps the look from its plist.
        if (engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(icon))
            particle->setTexture(texture);
    }
    Common::sound.play("Vimsy:happy");
    // The pause of 1.5 seconds leaves time for the particles and the sound before the scene goes.
    runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([this] {
                                   freeFrameImage();
                                   GameManager::getInstance()->setJumpType(7);
                                   Loading::gotoScene(14, nullptr);
                               }),
                               nullptr));
}

// Clearing the pointer makes repeated calls harmless, as when hide is followed by the destructor.
void Task::freeFrameImage() {
    if (!_frameImage) return;
    _frameImage->release();
    _frameImage = nullptr;
}

// Opens input only when the dialog reports itself shown, or at once if there is no dialog to wait
// for.
void Task::show() {
    if (!_dialog) {
        _ready = true;
        return;
    }
    _dialog->setOnDialogShown([this](TQModalDialog*) {
        // A phone closed during its opening must not become ready again.
        if (!_hiding) _ready = true;
    });
    _dialog->show(5);
}

void Task::hide(intptr_t buildingId) {
    if (_hiding) return;
    // Set before anything else, so a call that comes back in through the dialog or the callback
    // ends at the check above.
    _hiding = true;
    _ready = false;
    freeFrameImage();
    if (_dialog) _dialog->close(-1);
    if (_hideCallback) _hideCallback(buildingId);
}
