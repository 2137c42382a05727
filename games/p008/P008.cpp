/*
 * Builds the scene from two layouts, plays the intro and then drives the game through one step
 * number. init gathers the parts the later stages share and queues the intro; the fade that
 * follows reports back through gameInsideTransitionFinish, which opens the sawing. From there
 * update looks at _step each frame and calls the matching stage method, while actions and touch
 * callbacks move _step on. When init stops early, _step stays at kWait, so update has nothing to
 * run.
 */
#include "games/p008/P008.h"

#include "core/scenes/PLoader.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const char* const kSceneLayout = "game/json/p008_manor.json";
const char* const kFixLayout = "game/json/p008_manor_fix.json";
const char* const kBarPicture = "game/general/loading_bar_01.png";
const char* const kLogTag = "RZUtils";

// Built at static initialisation, it ties number 8, the same as getGameNumber returns, to the
// scene's factory and its preload function.
PLoader s_loader(8, &P008::createSceneNode, &P008::asyncLoadSceneResource);
}  // namespace

engine::Node* P008::createSceneNode(void* data) {
    auto* scene = new P008();
    scene->setSceneData(data);
    scene->autorelease();
    // The result is not looked at: a scene whose init stopped early is still returned and shown.
    // The scene data is set before this call, so it is in place while init runs.
    scene->init();
    return scene;
}

void P008::asyncLoadSceneResource() {
    // These are the same two layouts that init builds; the bar picture is not among them and is
    // loaded in init.
    RZLayerJsonPreload::getInstance()->asyncPreload(kSceneLayout, nullptr, nullptr);
    RZLayerJsonPreload::getInstance()->asyncPreload(kFixLayout, nullptr, nullptr);
}

P008::~P008() {
    // Nothing of the windmill may go on sounding on the next screen.
    Common::sound.stopAll();
    if (_barSprite) _barSprite->release();
}

bool P008::init() {
    if (!PBase::init()) return false;
    RZUtils::randomize();
    scheduleUpdate();

    initSceneJson(kSceneLayout);
    _fixLayout = RZLayerJson::create(kFixLayout);
    if (_fixLayout) {
        // With the anchor in use and set to the middle, the position below is the layout's centre,
        // so it sits centred whatever the window's size.
        _fixLayout->setIgnoreAnchorPointForPosition(false);
        _fixLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
        _fixLayout->setPosition(Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f));
        _fixLayout->setVisible(false);
        addChild(_fixLayout, 1);
    }
    if (!_sceneLayout || !_fixLayout) {
        // Without its pictures the game cannot be played; the back button still leads home.
        engine::logPrint(engine::LogPriority::Debug, kLogTag, "%s: %s", "P008::init",
                         "windmill layouts missing, the game stays still");
        return false;
    }

    _saw = _fixLayout->getSubSprite("saw");
    _palm = _fixLayout->getSubNode("palm");
    _sawdustPos = _fixLayout->getSubNode("sawdust_pos");
    _touchLayer = _fixLayout->getSubLayer("touchlayer");
    _barHolder = _sceneLayout->getSubNode("loadingBarPos");
    _note = _sceneLayout->getSubSkeleton("note");
    _windmill = _sceneLayout->getSubSkeleton("windmillAnim");
    _smoke = _sceneLayout->getSubParticle("smoke");
    // Later stages use these parts without a null check, so one missing part ends the set-up here.
    // _note and _smoke are left out of the test, so their absence does not stop the game. Both
    // layouts need their own "circle".
    if (!_saw || !_palm || !_sawdustPos || !_touchLayer || !_barHolder || !_windmill ||
        !_sceneLayout->getSubNode("circle") || !_fixLayout->getSubNode("circle")) {
        engine::logPrint(engine::LogPriority::Debug, kLogTag, "%s: %s", "P008::init",
                         "windmill layouts lack their parts, the game stays still");
        _saw = nullptr;
        return false;
    }

    // The saw waits below the window until the sawing starts; it goes home to its layout parent
    // after each cut (a plain pointer: the parent already holds the saw).
    _saw->setUserData(_saw->getParent());
    // Saved before the next two lines move and hide the saw, so the saved properties hold its
    // place in the layout and not the spot below the window.
    _saw->saveCurrentProperties();
    _saw->setPositionY(-300.f);
    _saw->setVisible(false);

    _barHolder->setVisible(false);
    if (auto* particle = _sceneLayout->getSubParticle("progressParticle")) particle->stopSystem();
    if (Node* marker = _sceneLayout->getSubNode("paperwhellNode")) {
        marker->setLocalZOrder(120);
        _markerSavedX = marker->getPositionX();
    }
    // The sprite is given no parent here, so the retain below is what keeps it alive; the
    // destructor gives that reference back if the pointer is still set.
    _barSprite = RZSprite::create(kBarPicture, true);
    if (_barSprite) {
        _barSprite->retain();
        _barWidth = _barSprite->getContentSize().width;
    }

    // Kept quiet until startIntro resets it one second later.
    if (_smoke) _smoke->stopSystem();
    initwinmillEvent();

    // The intro starts after 1 s and the fade to the fix layout after 3.2 s in all. The callbacks
    // use members without checks, which holds because the early returns above come before this
    // action is queued.
    runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] { startIntro(); }),
                               DelayTime::create(2.2f), CallFunc::create([this] {
                                   _saw->setVisible(true);
                                   gameInsideTransitionFade(_fixLayout, _sceneLayout, 1.f,
                                                            engine::Color4B(255, 255, 255, 255));
                                   // Ends the effect that startIntro began on the same node.
                                   stopBrokenParticle(_sceneLayout->getSubNode("circle"));
                               }),
                               nullptr));
    return true;
}

void P008::onEnter() {
    PBase::onEnter();
}

void P008::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
}

// Runs once, from the sequence queued in init. The broken animation plays a single time and the
// idle one is queued behind it as a loop.
void P008::startIntro() {
    if (_smoke) {
        _smoke->resetSystem();
        _smoke->setAutoRemoveOnFinish(true);
        // It goes by itself once done; nothing here touches it again.
        _smoke = nullptr;
    }
    _windmill->playAnimation("aniBroken", false);
    _windmill->addAnimation("aniIdle", true);
    for (const char* name : {"cloud_01", "cloud_02"}) {
        Node* cloud = _sceneLayout->getSubNode(name);
        if (!cloud) continue;
        // Each round moves the cloud 100 units in 2 s and only then checks the edge, so a cloud
        // can run up to one round past the limit before it is brought back.
        cloud->runAction(engine::RepeatForever::create(
            Sequence::create(engine::MoveBy::create(2.f, Vec2(100.f, 0.f)),
                             CallFunc::create([this, cloud] { driftCloud(cloud); }), nullptr)));
    }
    playBrokenParticle(_sceneLayout->getSubNode("circle"), Vec2::ZERO);
}

// Brings a cloud that has left on the right back in from the left. The test is made in world
// coordinates because the cloud's own position is relative to its parent. In a window 1000 wide, a
// cloud 200 wide wraps once its x passes 1100 and restarts at -100, out of sight at both ends.
void P008::driftCloud(Node* cloud) {
    Node* parent = cloud->getParent();
    if (!parent) return;
    const float half = cloud->getBoundingBox().size.width * 0.5f;
    Vec2 world = parent->convertToWorldSpace(cloud->getPosition());
    if (world.x > _winSize.width + half) {
        world.x = -half;
        cloud->setPosition(parent->convertToNodeSpace(world));
    }
}

void P008::onShowMeFiveDone() {
    _step = kBackToWindmill;
}

void P008::gameInsideTransitionFinish() {
    // Only a fade that ends while the game waits opens the sawing; one that ends in another step
    // changes nothing.
    if (_step != kWait) return;
    _windmill->setVisible(false);
    _step = kSawSetUp;
}

void P008::onNextButtonClick() {
    PBase::onNextButtonClick();
    gameFinish();
}

// A stage method that leaves _step as it was would run again on the next frame, so each must move
// it on when its work is done. Steps without a case, such as kSawing or kMounting, need no work
// per frame and are left by touch or action callbacks.
void P008::update(float) {
    switch (_step) {
        case kSawSetUp:
            updateSawSetUp();
            break;
        case kNextStump:
            updateNextStump();
            break;
        case kHubQuarterTurn:
            updateHubQuarterTurn();
            break;
        case kPaintSetUp:
            updatePaintSetUp();
            break;
        case kNextPaintBlade:
            updateNextPaintBlade();
            break;
        case kBackToWindmill:
            updateBackToWindmill();
            break;
        case kMountSetUp:
            updateMountSetUp();
            break;
        case kNextMountBlade:
            updateNextMountBlade();
            break;
        case kTurnSetUp:
            updateTurnSetUp();
            break;
        default:
            break;
    }
}

// Looks at direct children only, not deeper. A null parent gives null, so the result of a failed
// lookup can be passed straight in.
Node* P008::childTagged(Node* parent, int tag) {
    if (!parent) return nullptr;
    for (Node* child : parent->getChildren())
        if (child->getTag() == tag) return child;
    return nullptr;
}
