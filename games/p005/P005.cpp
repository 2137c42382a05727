/*
 * Builds the P005 scene, loads its layouts ahead and tears it down, and picks the work for each
 * frame from the current step: the maze world is stepped while fasteners are mended, and the live
 * thread is drawn during sewing. The stage layout has to load before the stage and circuit board
 * are set up. Destruction, leaving the screen and the maze code share one teardown of the physics
 * world.
 */
#include "games/p005/P005.h"

#include "core/dialogs/TQModalDialogEx.h"
#include "core/physics/PhysicsLoader.h"
#include "core/scenes/PLoader.h"
#include "core/sound/Common.h"
#include "engine/base/Log.h"
#include "engine/physics/b2compat.h"
#include "engine/sprites/RenderTexture.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p005/ContactListener.h"

namespace {
const char* const kSceneLayout = "game/json/p005_stage.json";
const char* const kCircuitLayout = "game/json/p005_popup01.json";
const char* const kSewingLayout = "game/json/p005_popup02.json";
const char* const kMazeLayout = "game/json/p005_popup03.json";

PLoader s_loader(5, &P005::createSceneNode, &P005::asyncLoadSceneResource);
}  // namespace

engine::Node* P005::createSceneNode(void* data) {
    auto* scene = new P005();
    scene->setSceneData(data);
    scene->autorelease();
    scene->init();
    return scene;
}

void P005::asyncLoadSceneResource() {
    for (const char* file : {kSceneLayout, kCircuitLayout, kSewingLayout, kMazeLayout})
        RZLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, nullptr);
}

P005::~P005() {
    // The world may still hold a maze when the player leaves by the back button.
    destroyWorld();
    Common::sound.stopAll();
}

bool P005::init() {
    if (!PBase::init()) return false;
    RZUtils::randomize();
    initSceneJson(kSceneLayout);
    // Still counts as success, so the scene opens, but neither the stage nor the circuit board is
    // set up.
    if (!_sceneLayout) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "P005::init",
                         "stage layout missing, the game stays still");
        return true;
    }
    initStage();
    initCircuit();
    return true;
}

void P005::onEnter() {
    PBase::onEnter();
}

void P005::onExit() {
    // Nothing of a maze may outlive the screen: its bodies point at nodes of this scene.
    unscheduleUpdate();
    destroyWorld();
    PBase::onExit();
}

void P005::update(float dt) {
    if (_step == kFasteners) {
        stepWorld(dt);
    } else if (_step == kSewing) {
        drawLiveThread();
    }
}

void P005::onNextButtonClick() {
    PBase::onNextButtonClick();
    // The base class handles each click, but only a click in the finale stops the show's sound and
    // ends the game.
    if (_step != kFinale) return;
    Common::sound.stop("P005:005");
    playGameBgMusic();
    gameFinish();
}

void P005::onShowMeFiveDone() {
    gameInsideTransitionFade(_sceneLayout, _circuitDialog, 1.f, engine::Color4B(255, 255, 255, 255));
}

void P005::destroyWorld() {
    // The joint goes while its world still exists, and the world lets go of the listener before
    // the listener is freed. The pointers are then cleared, so a second call finds nothing to
    // destroy and the sprites no longer name freed bodies.
    if (_world && _mouseJoint) _world->DestroyJoint(_mouseJoint);
    _mouseJoint = nullptr;
    if (_world) _world->SetContactListener(nullptr);
    _contactListener.reset();
    _world.reset();
    _groundBody = nullptr;
    _ballBody = nullptr;
    if (_ball) _ball->setUserData(nullptr);
    if (_exit) _exit->setUserData(nullptr);
}

void P005::shuffle(std::vector<Fastener>& list) {
    shuffleList(list);
}
