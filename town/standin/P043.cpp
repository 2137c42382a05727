/*
 * Builds the page under number 15, whose play button leads to scene 0, and keeps the sign-in
 * button on screen only while the page is in use.
 */
#include "town/standin/P043.h"

#include "core/app/CommonPlatform.h"
#include "core/day/GameManager.h"
#include "core/scenes/Loading.h"
#include "core/sound/Common.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"

namespace {
const char* const kLayout = "game/json/p043_homepage.json";
PLoader s_loader(15, &P043::createSceneNode, &P043::asyncLoadSceneResource);
}  // namespace

engine::Node* P043::createSceneNode(void* data) {
    auto* page = new P043();
    page->setSceneData(data);
    page->autorelease();
    page->init();
    return page;
}

void P043::asyncLoadSceneResource() {
    RZLayerJsonPreload::getInstance()->asyncPreload(kLayout, nullptr, nullptr);
}

bool P043::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayout);
    if (_sceneLayout)
        _sceneLayout->setSubNodeOnClick(
            "play", [this](engine::Node*, RZTouchEvent*) { onPlayClick(); }, 1, 0, true);
    return true;
}

// Waits for the transition to end, so the sign-in button does not appear while the scene is still
// moving in.
void P043::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    Common::showKorvanSignInButton();
}

// Hides the sign-in button before leaving, since it is shown through Common and not as a node of
// this layout. With jump type 1 the map builds a day only if it is the first since launch.
void P043::onPlayClick() {
    Common::sound.play("Common:button");
    Common::hideKorvanSignInButton();
    GameManager::getInstance()->setJumpType(1);
    Loading::gotoScene(0, nullptr);
}
