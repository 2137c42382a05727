/*
 * Runs the arrival on the town map and the controls in its top right corner: sleep, book and
 * phone. When the scene change has finished, a wait leads either to ordinaryArrival or, for a new
 * day's presentation, through the reward or a flash to morningSteps. The book and the phone turn
 * off _canClick and the update while they are open, and their close handlers turn them on again; a
 * phone closed with a building to visit moves the map there and leaves taps off. Each dialog sets
 * an open flag before it is made, and its close handler clears that flag, so a closing is handled
 * once.
 */
#include <cstdio>

#include "core/ConfigDataTemplate.h"
#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/GameManager.h"
#include "core/day/ProgressStore.h"
#include "core/kit/Interaction.h"
#include "core/popup/BasePopup.h"
#include "core/scenes/Loading.h"
#include "core/sound/Common.h"
#include "core/widgets/TQPopupMenu.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/layers/LayerColor.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "tables/MessageTemplate.h"
#include "tables/SoundTemplate.h"
#include "town/book/Book.h"
#include "town/map/P000.h"
#include "town/phone/Task.h"
#include "town/reward/Reward.h"

using namespace engine;

namespace {

constexpr int kJumpNewDay = 2;
const char* const kBookIcon = "game/skeleton/book/book_icon";
const char* const kPhoneIcon = "game/skeleton/mission/phone/phone";
const char* const kPendant = "game/skeleton/mission/pendant/pendant";

// Skins are named by number, so index 3 gives "l3".
std::string pendantSkin(int index) {
    return "l" + std::to_string(index);
}

// A node that does not convert to RZBase is left as it is.
void enable(Node* node, bool on) {
    if (auto* base = RZBase::convertToRZBase(node)) base->setEnabled(on, true);
}

}  // namespace

// Positions are measured from the top right of the visible area, so the buttons keep their
// distance from that corner on any screen shape. They go on _topLayer when there is one and on the
// map otherwise; stickerFlight makes the same choice and relies on it.
void P000::initCornerButtons() {
    GameManager* manager = GameManager::getInstance();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();
    const float right = origin.x + visible.width;
    const float top = origin.y + visible.height;
    RZLayer* layer = _topLayer ? _topLayer : static_cast<RZLayer*>(this);

    // Starts hidden, transparent and disabled. It is brought in by Interaction::show, from
    // ordinaryArrival or onPhoneClosed, when the manager allows sleep.
    _sleepButton = RZSprite::create("base/none.png", true);
    if (_sleepButton) {
        _sleepButton->setPosition(Vec2(right - 390, top - 80));
        _sleepButton->setVisible(false);
        _sleepButton->setOpacity(0);
        _sleepButton->noClickMoveEffect();
        _sleepButton->setOnClick([this](Node*, RZTouchEvent*) { onSleepClick(); });
        _sleepButton->setEnabled(false, true);
        layer->addChild(_sleepButton);
    }

    const bool gotSticker = manager->pasterIsGeted(-1);
    _bookIcon = RZSkeletonAnimation::createWithFile(kBookIcon);
    if (_bookIcon) {
        _bookIcon->setPosition(Vec2(right - 92, top - 65));
        _bookIcon->playAnimation("aniIdle", true, 0);
        _bookIcon->setVisible(gotSticker);
        _bookIcon->noClickMoveEffect();
        _bookIcon->setOnClick([this](Node*, RZTouchEvent*) { onBookClick(); });
        layer->addChild(_bookIcon);
    }

    _phoneIcon = RZSkeletonAnimation::createWithFile(kPhoneIcon);
    if (_phoneIcon) {
        // Without a sticker the book is hidden and the phone takes the corner, at right - 55. With
        // one it stands at right - 240, leaving room for the book at right - 92.
        _phoneIcon->setPosition(gotSticker ? Vec2(right - 240, top - 60) : Vec2(right - 55, top - 60));
        _phoneIcon->playAnimation(manager->haveNoViewEvent() ? "aniNew_idle" : "aniIdle", true, 0);
        _phoneIcon->noClickMoveEffect();
        _phoneIcon->setOnClick([this](Node*, RZTouchEvent*) { onPhoneClick(); });
        layer->addChild(_phoneIcon, 2);

        // Made inside the phone's branch because it is bound to a bone of the phone's skeleton. It
        // is drawn one step above the phone, at 3 against 2.
        _pendant = RZSkeletonAnimation::createWithFile(kPendant);
        if (_pendant) {
            _pendant->setTag(0);
            _pendant->setSkin(pendantSkin(manager->getPendantIndex()));
            _pendant->playAnimation("aniPidle", true, 0);
            // Index 0 keeps the pendant hidden; showNewPendant makes it visible later.
            _pendant->setVisible(manager->getPendantIndex() != 0);
            static const char* const kSwings[][2] = {{"aniPidle", "aniPleft"},
                                                     {"aniPidle", "aniPright"},
                                                     {"aniPleft", "aniPright"},
                                                     {"aniPright", "aniPleft"}};
            // A mix holds for one direction, so left to right and right to left each need their
            // own entry.
            for (const auto& pair : kSwings) _pendant->setAnimationMix(pair[0], pair[1], 0.5f);
            layer->addChild(_pendant, 3);
            _phoneIcon->bindNodeToBone(_pendant, "pendant");
        }
    }
}

void P000::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    GameManager* manager = GameManager::getInstance();
    const bool newDay = manager->getJumpType() == kJumpNewDay;
    // The reward is made before the wait, so it is ready to show when the wait ends.
    if (newDay && Reward::isDue()) createReward();
    if (!_sceneLayout) return;
    // A new day waits 5 seconds, any other arrival a tenth of a second. The action runs on
    // _sceneLayout, which is why ordinaryArrival can use that layout without testing it.
    _sceneLayout->runAction(Sequence::create(DelayTime::create(newDay ? 5.f : 0.1f),
                                             CallFunc::create([this] { enterTransitionDidFinishAction(); }),
                                             nullptr));
}

void P000::enterTransitionDidFinishAction() {
    GameManager* manager = GameManager::getInstance();
    if (!_newDayPresentation) {
        ordinaryArrival();
        return;
    }
    // Both the making and the showing of the reward ask the same question, so a reward is shown
    // only when one was made.
    if (manager->getJumpType() == kJumpNewDay && Reward::isDue()) {
        showReward();
        return;
    }
    // A new day with no reward due still gets the flash, and ends in the same morningSteps as one
    // with a reward.
    flash([this] { morningStart(); });
}

// Covers the map with the flash layer at full opacity, fades it for half a second and then calls
// then. With no flash layer the callback runs at once, so the arrival does not stall.
void P000::flash(const std::function<void()>& then) {
    if (!_flashLayer) {
        then();
        return;
    }
    _flashLayer->setOpacity(255);
    _flashLayer->runAction(Sequence::create(FadeOut::create(0.5f), CallFunc::create(then), nullptr));
}

void P000::ordinaryArrival() {
    GameManager* manager = GameManager::getInstance();
    if (_vimsy) _vimsy->showClothBubble();
    scheduleUpdate();
    Common::sound.play("Common:morning");
    // A building repaired since the last visit is still marked bad, which is why initBuilding has
    // placed its customers. Here the mark is cleared and one or both customers are hidden, so the
    // next visit finds a good building.
    for (Building* building : manager->getBuildingList()) {
        if (!building->isBad() || !building->isRepaired()) continue;
        building->setBad(false);
        for (Model* model : {building->getModel(), building->getModel2()})
            if (model) Interaction::hide(model, 1, 0.f, 1.f, Vec2(-9999, -9999), false, nullptr, nullptr);
    }
    // With no games left the day is over: taps go off and the new day begins by itself after a
    // second, without the sleep button being pressed.
    if (manager->getGameList().empty()) {
        _canClick = false;
        if (_sleepButton)
            _sleepButton->runAction(
                Sequence::create(DelayTime::create(1.f), CallFunc::create([this] { toNewDay(); }), nullptr));
    } else if (manager->canSleep() && _sleepButton) {
        Interaction::show(_sleepButton, 0, 1.5f, 1.f, 0.3f, nullptr, nullptr);
    }
    // The id is cleared at once so the sticker is celebrated a single time. initVimsy must have
    // read it before this to put the sticker on the hero. The flight then waits for the length
    // that runPasterAction returns.
    if (manager->getNewPasterId() != -1) {
        manager->setNewPasterId(-1);
        const float t = _vimsy ? _vimsy->runPasterAction() : 0.f;
        _sceneLayout->runAction(
            Sequence::create(DelayTime::create(t), CallFunc::create([this] { stickerFlight(); }), nullptr));
    }
}

// Reached from the dialog's hide callback, or straight from showReward when there is no dialog.
// The flag turns a second call away, which would otherwise start the morning twice.
void P000::afterReward() {
    if (!_rewardOpen) return;
    _rewardOpen = false;
    _reward = nullptr;
    flash([this] {
        GameManager* manager = GameManager::getInstance();
        // A newly earned pendant is held back: the old skin is worn until buttonInScreen presents
        // the new one. With old index 2 and new index 3 the phone still carries "l2" here.
        if (_pendant)
            _pendant->setSkin(pendantSkin(manager->isNewPendant() ? manager->getOldPendantIndex()
                                                                  : manager->getPendantIndex()));
        if (_vimsy) _vimsy->showClothBubble();
        ProgressStore::writeInt("smiley_count_curr", 0);
        scheduleUpdate();
        // Stopped first so that the morning sound begins again from its start.
        Common::sound.stop("Common:morning");
        Common::sound.play("Common:morning");
        morningSteps();
    });
}

void P000::morningStart() {
    if (_vimsy) _vimsy->showClothBubble();
    scheduleUpdate();
    Common::sound.play("Common:morning");
    morningSteps();
}

// Shared end of both new day paths. Taps, scrolling, walking and help voices are all off before
// the map starts to move to building 1, so nothing disturbs the pan.
void P000::morningSteps() {
    _canClick = false;
    _scrollEnabled = false;
    _walkEnabled = false;
    Common::sound.play("Vimsy:newday");
    _voicesOff = true;
    sceneMoveToBuilding(1, 0, true);
}

// The jump type must be set before the scene change, because the arrival that follows reads it to
// choose the new day path.
void P000::toNewDay() {
    unscheduleUpdate();
    GameManager* manager = GameManager::getInstance();
    manager->setNewDay(true);
    manager->setJumpType(kJumpNewDay);
    Loading::gotoScene(0, nullptr);
}

void P000::onSleepClick() {
    // The game asks before ending the day; toNewDay runs on a yes.
    if (!_canClick) return;
    BasePopup* popup = BasePopup::create(this, BasePopup::kPopupYesNo);
    if (!popup) return;
    if (const MessageTemplate* row = ConfigDataTemplate<MessageTemplate>::Tem("vimsy:new"))
        popup->setText(row->text.c_str());
    popup->setOnYesClick([this](Node*, RZTouchEvent*) { toNewDay(); });
    popup->show();
}

// Slides the menu 150 to the left and the corner buttons 300 up, disabling them at the start so
// that a moving button takes no taps. The moves are relative, so each call must be matched by one
// buttonInScreen: a phone at top - 60 goes to top + 240 and comes back to top - 60.
void P000::buttonOutScreen() {
    if (_popupMenu) {
        if (_popupMenu->isOpened()) _popupMenu->closeMenu(true, false);
        _popupMenu->setEnabled(false, true);
        _popupMenu->runAction(EaseBackOut::create(MoveBy::create(0.3f, Vec2(-150, 0))));
    }
    for (Node* button :
         {static_cast<Node*>(_bookIcon), static_cast<Node*>(_sleepButton), static_cast<Node*>(_phoneIcon)}) {
        if (!button) continue;
        enable(button, false);
        button->runAction(EaseBackOut::create(MoveBy::create(0.3f, Vec2(0, 300))));
    }
}

// Undoes buttonOutScreen with the opposite moves. Each control is enabled after its slide, not
// before. Called without a buttonOutScreen first, it would push the buttons 300 below their
// places.
void P000::buttonInScreen() {
    if (_popupMenu) {
        TQPopupMenu* menu = _popupMenu;
        _popupMenu->runAction(Sequence::create(
            DelayTime::create(0.13f), EaseBackOut::create(MoveBy::create(0.3f, Vec2(150, 0))),
            CallFunc::create([menu] { menu->setEnabled(true, true); }), nullptr));
    }
    for (Node* button :
         {static_cast<Node*>(_bookIcon), static_cast<Node*>(_sleepButton), static_cast<Node*>(_phoneIcon)}) {
        if (!button) continue;
        button->runAction(Sequence::create(EaseBackOut::create(MoveBy::create(0.3f, Vec2(0, -300))),
                                           CallFunc::create([button] { enable(button, true); }), nullptr));
    }
    GameManager* manager = GameManager::getInstance();
    // Clearing the flag keeps the presentation to one showing. It starts after a second, well past
    // the 0.3 second slide; the phone grows to 1.5, the pendant swings for the length of its
    // track, and the phone shrinks back.
    if (manager->isNewPendant() && _phoneIcon) {
        manager->setNewPendant(false);
        const float swing = trackLength(_pendant, "aniPrightback");
        _phoneIcon->runAction(Sequence::create(DelayTime::create(1.f), ScaleTo::create(0.2f, 1.5f),
                                               CallFunc::create([this] { showNewPendant(); }),
                                               DelayTime::create(swing), ScaleTo::create(0.2f, 1.f),
                                               nullptr));
    }
}

// The pendant may have been hidden since index 0, so it is made visible at zero opacity and faded
// in. The swing plays once with the idle queued behind it, and the skin changes from the old
// pendant to the new one.
void P000::showNewPendant() {
    if (!_pendant) return;
    _pendant->setVisible(true);
    _pendant->setOpacity(0);
    _pendant->playAnimation("aniPrightback", false, 0);
    _pendant->addAnimation("aniPidle", true, 0);
    playSmallStepParticle2(_pendant, Vec2::ZERO);
    _pendant->runAction(FadeIn::create(0.5f));
    _pendant->setSkin(pendantSkin(GameManager::getInstance()->getPendantIndex()));
}

void P000::stickerFlight() {
    if (!_vimsy || !_bookIcon) return;
    if (const SoundTemplate* row = ConfigDataTemplate<SoundTemplate>::Tem("Common:fly"))
        Common::sound.play("Common:fly", row->duration, 0.5f, row->loop, row, row->volume);
    Node* layer = _topLayer ? static_cast<Node*>(_topLayer) : this;
    Node* clone = _vimsy->getClonePasterToNode(layer);
    if (!clone) return;
    clone->setVisible(true);
    RZSkeletonAnimation* icon = _bookIcon;
    // The clone and the book icon share a parent, so the icon's position can be the target as it
    // stands. After the one second flight the icon reacts and stays on "aniNew", while the clone
    // fades and removes itself.
    clone->runAction(
        Sequence::create(Spawn::create(RotateBy::create(1.f, 30.f),
                                       EaseBackIn::create(MoveTo::create(1.f, icon->getPosition())), nullptr),
                         CallFunc::create([this, icon] {
                             Common::sound.play("Effect:change04");
                             playParticle(icon, "click", Vec2::ZERO);
                             icon->playAnimation("aniAct", false, 0);
                             icon->addAnimation("aniNew", true, 0);
                         }),
                         FadeOut::create(0.5f), RemoveSelf::create(), nullptr));
}

void P000::onBookClick() {
    if (!_canClick || !_bookIcon) return;
    if (_vimsyRunning && _vimsy) _vimsy->playSkeletonAniIdle();
    Common::sound.play("P020:002");
    _canClick = false;
    _bookIcon->setEnabled(false, true);
    _bookIcon->playAnimation("aniOpen", false, 0);
    RZSkeletonAnimation* icon = _bookIcon;
    // The book opens a tenth of a second before the icon's track ends: a 1.2 second track gives a
    // wait of 1.1. The maximum with 0 covers a track shorter than that. One second later the icon
    // goes back to idle.
    _bookIcon->runAction(Sequence::create(
        DelayTime::create(std::max(0.f, trackLength(icon, "aniOpen") - 0.1f)), CallFunc::create([this] {
            // Before the opening: a book that cannot be made closes at once and starts the map again.
            unscheduleUpdate();
            openBook();
        }),
        DelayTime::create(1.f), CallFunc::create([icon] { icon->playAnimation("aniIdle", true, 0); }),
        nullptr));
}

// Gives back what onBookClick took: the sound, taps, the icon and the update.
void P000::onBookClosed() {
    if (!_bookOpen) return;
    _bookOpen = false;
    Common::sound.play("Common:morning");
    _canClick = true;
    if (_bookIcon) _bookIcon->setEnabled(true, true);
    scheduleUpdate();
}

void P000::onPhoneClick() {
    if (!_canClick) return;
    if (_vimsyRunning && _vimsy) _vimsy->playSkeletonAniIdle();
    _voicesOff = true;
    _canClick = false;
    // Unlike the book, the phone stops the update at once, and the corner buttons leave the screen
    // before it opens.
    unscheduleUpdate();
    buttonOutScreen();
    openPhone();
}

void P000::onPhoneClosed(int buildingId) {
    if (!_phoneOpen) return;
    _phoneOpen = false;
    GameManager* manager = GameManager::getInstance();
    // Events may have been viewed while the phone was open, so the icon's animation is chosen
    // afresh.
    if (_phoneIcon)
        _phoneIcon->playAnimation(manager->haveNoViewEvent() ? "aniNew_idle" : "aniIdle", true, 0);
    if (manager->canSleep() && _sleepButton && !_sleepButton->isVisible())
        Interaction::show(_sleepButton, 0, 1.5f, 1.f, 0.3f, nullptr, nullptr);
    scheduleUpdate();
    // Below 1 means no building was chosen, and taps, voices and buttons come back here. With a
    // building, say 5, the map moves to it and these stay as they are for now.
    if (buildingId < 1) {
        _voicesOff = false;
        _canClick = true;
        buttonInScreen();
    } else {
        sceneMoveToBuilding(buildingId, 2, true);
    }
}

void P000::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    for (Node* node : {static_cast<Node*>(_sleepButton), static_cast<Node*>(_bookIcon),
                       static_cast<Node*>(_phoneIcon), static_cast<Node*>(_pendant)})
        if (node) node->setVisible(false);
}

void P000::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    GameManager* manager = GameManager::getInstance();
    // Sleep and book return on the same conditions that govern them elsewhere, so a snapshot does
    // not reveal a button that has not been earned.
    if (_sleepButton && manager->canSleep()) _sleepButton->setVisible(true);
    if (_bookIcon && manager->pasterIsGeted(-1)) _bookIcon->setVisible(true);
    if (_phoneIcon) _phoneIcon->setVisible(true);
    if (_pendant) _pendant->setVisible(true);
}

// ---- The layers over the map. Each is made over the map in its own dialog, which frees itself on
// closing; the hide callback hands the day back to the map once. A layer that cannot be made is
// treated as closed at once, so the day goes on.

void P000::createReward() {
    _reward = Reward::isDue() ? Reward::create(this) : nullptr;
    if (_reward) _reward->setOnHideCallBack([this] { afterReward(); });
}

// The open flag is set before the null test because afterReward ignores a call made while it is
// down. openBook and openPhone keep the same order for the same reason.
void P000::showReward() {
    ++_rewardShows;
    _rewardOpen = true;
    if (!_reward) {
        afterReward();
        return;
    }
    _reward->show();
}

void P000::openBook() {
    ++_bookShows;
    _bookOpen = true;
    Book* book = Book::create(this);
    if (!book) {
        onBookClosed();
        return;
    }
    book->setOnHideCallBack([this] { onBookClosed(); });
    book->show();
}

void P000::openPhone() {
    ++_phoneShows;
    _phoneOpen = true;
    Task* task = Task::create(this);
    if (!task) {
        // 0 stands for no building, so the map simply takes over again.
        onPhoneClosed(0);
        return;
    }
    task->setOnHideCallBack([this](intptr_t buildingId) { onPhoneClosed(static_cast<int>(buildingId)); });
    task->show();
}
