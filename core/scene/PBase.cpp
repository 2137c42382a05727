/*
 * Builds the parts that screens share and runs their back and next buttons. init reads the window
 * measures, creates the top layer and then picks the parts by game number; once the transition has
 * finished, the clock, the music and a delayed purge of caches start. The back button and the back
 * key meet in onBackButtonClick, which leads to scene 0. The next button is created hidden and
 * disabled, and the show, tip and hide methods keep its enabled state and its glow in step.
 * Optional parts may be null when their creation failed, so the methods test them before use.
 */
#include "core/scene/PBase.h"

#include "core/day/GameManager.h"
#include "core/day/ProgressStore.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/kit/UnionData.h"
#include "core/scenes/CommonGameNames.h"
#include "core/scenes/Loading.h"
#include "core/sound/Common.h"
#include "core/widgets/TQToolbar.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonDataCache.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Director;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {

constexpr int kExitAction = 16;
constexpr float kEdge = 10.f;
const char* const kGameIntoCount = "game_into_count";

// False when the node, the event or its touch is missing, so the button handlers can pass on what
// they were given.
bool touchInside(Node* node, RZTouchEvent* event) {
    return node && event && event->touch &&
           GameUtils::isTouchInsideNode(event->touch, node, engine::Size(1.f, 1.f));
}

}  // namespace

PBase::PBase() {
    GameManager::getInstance()->setAdsPlace(-2);
}

PBase::~PBase() = default;

bool PBase::init() {
    if (!RZLayer::init()) return false;
    Director* director = Director::getInstance();
    _winSize = director->getWinSize();
    _visibleSize = director->getVisibleSize();
    _visibleOrigin = director->getVisibleOrigin();
    _visibleRect = engine::Rect(_visibleOrigin.x, _visibleOrigin.y, _visibleSize.width, _visibleSize.height);

    // Must exist before the switch below, because the back and next buttons are added to it.
    _topLayer = RZLayer::create();
    _topLayer->saveCurrentPosition();
    addChild(_topLayer, kZTopLayer);

    RZUtils::randomize();

    // The number comes from the derived class, which works here because init runs after
    // construction. Screen 15 gets a back key but no back button; 13 and 0 get the popup menu
    // instead of a back button; 14 has a back button but no next button. Other numbers get the
    // full set for a repair game and raise the stored entry counter by one.
    switch (getGameNumber()) {
        case 15:
            addChild(TQToolbar::createBackKey([] { RZUtils::callaction_void(kExitAction, ""); }));
            break;
        case 13:
        case 0:
            initPopupMenu();
            initSnapshot();
            initAdsBanner();
            break;
        case 14:
            initBackButton();
            initSnapshot();
            initAdsBanner();
            break;
        default:
            initBackButton();
            initNextButton();
            initSnapshot();
            initAdsBanner();
            initVimsyHand();
            initLoadingJson();
            initFiveJson();
            ProgressStore::writeInt(kGameIntoCount, ProgressStore::readInt(kGameIntoCount, 0) + 1);
            break;
    }
    return true;
}

void PBase::onEnter() {
    RZLayer::onEnter();
}

void PBase::onEnterTransitionDidFinish() {
    RZLayer::onEnterTransitionDidFinish();
    GameManager::getInstance()->setCurrentGameNumber(getGameNumber());
    // The clock starts after the transition, so its time is not counted. Before this point
    // _startTime is 0 and the getCost methods give no useful span.
    _startTime = RZUtils::millisecond();
    showGameAds();
    playGameBgMusic();
    // The clean-up comes 0.1 s after the screen is up, as an action of the screen itself.
    runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([] {
                                   RZSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
                                   Director::getInstance()->purgeCachedData();
                               }),
                               nullptr));
}

void PBase::onExit() {
    RZLayer::onExit();
}

std::string PBase::getGameName() const {
    return Common::getGameName(getGameNumber());
}

int64_t PBase::getCostMillisecond() const {
    return RZUtils::millisecond() - _startTime;
}

float PBase::getCostSecond() const {
    // 90000 ms give 90 s here and 1.5 in getCostMinute.
    return static_cast<float>(getCostMillisecond()) / 1000.f;
}

float PBase::getCostMinute() const {
    return getCostSecond() / 60.f;
}

void PBase::initSceneJson(const std::string& file) {
    // The first layout stays for the life of the screen; a later call with another file changes
    // nothing.
    if (_sceneLayout) return;
    _sceneLayout = RZLayerJson::create(file);
    if (!_sceneLayout) {
        // Recording the name makes hasUnreadableLayout true. _sceneLayout stays null, so code that
        // uses the layout has to allow for that.
        noteUnreadableLayout(file);  // the reader has said where it stopped
        return;
    }
    _sceneLayout->setIgnoreAnchorPointForPosition(false);
    _sceneLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _sceneLayout->setPosition(Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f));
    addChild(_sceneLayout, 0);
}

void PBase::playGameBgMusic() {
    RZUtils::setBackgroundMusicVolume(1.f);
    // Stays in force for numbers without a case below, such as 4 or 13.
    const char* key = "BGM:game2";
    switch (getGameNumber()) {
        case 0:
            // The flag starts true, so the first call on a screen object picks "BGM:cloth", the
            // second "BGM:Vimsys_family", and so on in turn.
            key = _mapMusicToggle ? "BGM:cloth" : "BGM:Vimsys_family";
            _mapMusicToggle = !_mapMusicToggle;
            break;
        case 1:
        case 2:
        case 3:
        case 5:
            key = "BGM:game1";
            break;
        case 14:
            key = "BGM:cloth";
            break;
        case 15:
            key = "BGM:homepage";
            break;
        default:
            break;
    }
    Common::sound.playBackgroundMusic(key, -1.f);
}

// ---- Back button and key

void PBase::initBackButton() {
    _backButton = RZSprite::create("button/back.png", true);
    if (!_backButton) return;
    _backButton->setScale(TO_SCALE_HEIGHT);
    _backButton->setAnchorPoint(Vec2(0.f, 1.f));
    // The anchor is the button's top left corner, so kEdge is the gap to the edges: with a window
    // height of 768 and an origin of 0, 0 the corner lies at 10, 758.
    _backButton->setPosition(Vec2(_visibleOrigin.x + kEdge, _winSize.height - _visibleOrigin.y - kEdge));
    _backButton->setOnClick([this](Node* node, RZTouchEvent* event) { onBackButtonClick(node, event); });
    _backButton->defaultClickMoveEffect();
    _topLayer->addChild(_backButton, kZTopLayer);
    addChild(TQToolbar::createBackKey([this] {
        // The key obeys the button's enabled state, so disabling the button, as gameFinish does,
        // also silences the key. It passes null for node and event, which overrides of
        // onBackButtonClick must accept.
        if (_backButton && _backButton->isEnabled()) onBackButtonClick(nullptr, nullptr);
    }));
}

void PBase::onBackButtonClick(Node*, RZTouchEvent*) {
    if (!RZUtils::canClick("", 100)) return;
    // Leaves at once, without a question; a screen that wants to ask first can override this
    // method and call onBackYesClick from the answer.
    onBackYesClick(nullptr, nullptr);
    Common::sound.play("Common:button");
}

void PBase::onBackYesClick(Node*, RZTouchEvent*) {
    GameManager* manager = GameManager::getInstance();
    // The number of the screen being left and the jump type are stored before the scene change
    // begins.
    manager->setBackGameId(getGameNumber());
    manager->setJumpType(4);
    Loading::gotoScene(0, nullptr);
}

void PBase::onBackNoClick(Node*, RZTouchEvent*) {
    if (_backButton) _backButton->setEnabled(true, true);
}

// ---- Next button

void PBase::initNextButton() {
    _nextButton = RZSprite::create("button/next.png", true);
    if (!_nextButton) return;
    const engine::Size size = _nextButton->getContentSize();
    _nextButton->setScale(TO_SCALE_HEIGHT);
    _nextButton->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The anchor is the centre, so half the unscaled size and the edge gap are taken off: a
    // visible width of 1363, an origin of 0 and a button 100 wide give x = 1303.
    _nextButton->setPosition(Vec2(_visibleSize.width + _visibleOrigin.x - size.width * 0.5f - kEdge,
                                  _visibleSize.height + _visibleOrigin.y - size.height * 0.5f - kEdge));
    RZSprite* button = _nextButton;
    button->setOnTouchAble([button](Node*, RZTouchEvent*) {
        Common::sound.play("Common:button");
        Interaction::stopTip(button);
        button->setScale(TO_SCALE_HEIGHT * 1.1f);
        return true;
    });
    // The button never moves: a finger that slides off it ends the touch without a click.
    button->setOnWillMoveTo([button](Node*, RZTouchEvent* event) {
        if (!touchInside(button, event) && event) button->endThisTouch(event->touch);
        return false;
    });
    button->setOnTouchEnded([this, button](Node*, RZTouchEvent* event) {
        // The size is restored before the test, so a finger lifted outside the button does not
        // leave it enlarged.
        button->setScale(TO_SCALE_HEIGHT);
        if (touchInside(button, event)) onNextButtonClick();
    });
    button->setVisible(false);
    button->noClickMoveEffect();
    _topLayer->addChild(button, kZTopLayer);
    // Saved after the position is set; updateNextButtonPosition saves again whenever it moves the
    // button.
    button->saveCurrentPosition();
    button->setEnabled(false, true);

    _nextParticle = ParticleSystemQuadEx::create("particles/next.plist", true);
    if (_nextParticle) {
        _nextParticle->setPosition(button->getPosition());
        _nextParticle->stopSystem();
        // One step below the button, so the glow is drawn behind it.
        _topLayer->addChild(_nextParticle, kZTopLayer - 1);
    }
}

void PBase::showNextButton() {
    if (!_nextButton || _nextButton->isVisible()) return;
    if (_nextParticle) _nextParticle->setPosition(_nextButton->getPosition());
    // The button is enabled and the glow restarted in the end callback, so no tap counts while the
    // button is still popping up.
    Interaction::showWithEndFunc(_nextButton, TQAniTypeShowPop, CallFunc::create([this] {
                                     _nextButton->setEnabled(true, true);
                                     if (_nextParticle) {
                                         _nextParticle->setVisible(true);
                                         _nextParticle->resetSystem();
                                     }
                                 }));
}

void PBase::hideNextButton() {
    if (!_nextButton || Interaction::isHide(_nextButton) || !_nextButton->isVisible()) return;
    // Disables the button and stops tip and glow first, so a tap during the fade cannot trigger a
    // second click.
    removeNextButtonTip();
    _nextButton->stopAllActions();
    Interaction::hide(_nextButton, TQAniTypeHideFade, 0.f, 1.f, Vec2(-9999.f, -9999.f), false, nullptr,
                      nullptr);
    if (_nextParticle) _nextParticle->stopSystem();
}

void PBase::addNextButtonTip() {
    if (!_nextButton) return;
    // Undoes the disabling done by removeNextButtonTip, so the two can be called in turn.
    _nextButton->setEnabled(true, true);
    if (_nextParticle) {
        if (_nextButton->isVisible()) _nextParticle->resetSystem();
        _nextParticle->setPosition(_nextButton->getPosition());
    }
    if (!_nextParticle || !Interaction::isTip(_nextParticle))
        Interaction::tipDefault(_nextButton, 0, UnionData::create(3.f), nullptr, nullptr,
                                UnionData::create(3.f));
}

void PBase::removeNextButtonTip() {
    if (!_nextButton) return;
    // More than the tip goes: the button takes no taps until addNextButtonTip or the end of
    // showNextButton enables it again.
    _nextButton->setEnabled(false, true);
    if (_nextParticle) _nextParticle->stopSystem();
    Interaction::stopTip(_nextButton);
}

void PBase::updateNextButtonPosition(const Vec2& offset) {
    if (!_nextButton) return;
    // The offset is relative, so repeated calls add up: two calls with (10, 0) move the button by
    // 20. The glow follows to the same point.
    _nextButton->setPosition(_nextButton->getPosition() + offset);
    if (_nextParticle) _nextParticle->setPosition(_nextButton->getPosition());
    _nextButton->saveCurrentPosition();
}

void PBase::onNextButtonClick() {
    Common::sound.play("Common:touch2");
    // Played while the button is still in place, before the fade starts. An override that does not
    // call this version must hide the button itself.
    playParticle(_nextButton, "click", Vec2());
    hideNextButton();
}

// ---- Tool hand

void PBase::initVimsyHand() {
    _toolHand = VimsyHand::create();
    if (!_toolHand) return;
    // Starts 50 units beyond the right edge of the visible area, for example at x = 1413 for a
    // visible width of 1363 and an origin of 0.
    _toolHand->setPosition(Vec2(_visibleSize.width + _visibleOrigin.x + 50.f, 200.f));
    addChild(_toolHand, kZToolHand);
}
