/*
 * Gives a screen its popup menu, its snapshot layer and an info dialog, and answers the taps on
 * them. The init methods build the menu and the layer once and give their buttons tags, and the
 * two click handlers switch on those tags. Taking a snapshot hides the menu, adds the app icon for
 * the shot and passes control to the snapshot layer, whose buttons mail, share or store the
 * picture. The menu stays hidden until the layer's close button is tapped.
 */
#include <string>

#include "core/ConfigDataTemplate.h"
#include "core/common/UIScale.h"
#include "core/dialogs/TQModalDialog.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "core/snapshot/TQSnapshotLayer.h"
#include "core/sound/Common.h"
#include "core/widgets/TQPopupMenu.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/TextureCache.h"
#include "framework/buttons/RZButton.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/utils/RZUtils.h"
#include "tables/CommonTemplate.h"

using engine::Node;
using engine::Vec2;

namespace {

// Button tags tie the init methods to the click handlers: a button added with one of these is
// recognised by the case of the same name.
constexpr int kTagCamera = 109;
constexpr int kTagRate = 111;
constexpr int kTagMoreGames = 125;
constexpr int kTagMenu = 3101;
constexpr int kTagMusic = 3102;
constexpr int kTagHome = 3105;
constexpr int kTagEmail = 102;
constexpr int kTagFacebook = 104;
constexpr int kTagPhotos = 110;
constexpr int kTagClose = 3104;
constexpr int kMailAction = 2;
const char* const kRatingText = "If you like this game please rate it to keep free updates coming. Thanks!";

// This edition's product settings that the setting table does not hold.
const char* const kFacebookAppId = "100000000000001";
const char* const kDeveloperName = "MirelGames";

// Looks the setting up under a prefixed key, so "EMAIL_SHARE" is read from the row
// "Brisel:EMAIL_SHARE". A missing row gives an empty string, which lets callers use c_str()
// without a null test.
std::string storeSetting(const char* name) {
    const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::Tem(std::string("Brisel:") + name);
    return row ? row->value : std::string();
}

}  // namespace

// Needs _topLayer to exist already, because the menu is added to it. A repeated call stops at the
// first test, and if create fails _popupMenu stays null, which is why other methods test it.
void PBase::initPopupMenu() {
    if (_popupMenu) return;
    _popupMenu =
        TQPopupMenu::create([this](Node* node, RZTouchEvent* event) { onPopupMenuClick(node, event); });
    if (!_popupMenu) return;
    _popupMenu->setAutoCloseMenu(true);
    // Accepts null because the results of the add calls below are passed straight in.
    auto style = [](RZButton* button) {
        if (!button) return;
        button->setClickAniType(static_cast<RZButton::ClickAniType>(2));
        button->noClickMoveEffect();
    };
    // The main button sits 60 units in from the left and top edges of the visible area: with an
    // origin x of 0 and a top of 768 it lands at (60, 708).
    style(_popupMenu->setMainButton("button/menu.png", _visibleOrigin.x + 60.f, _visibleRect.getMaxY() - 60.f,
                                    kTagMenu, 1.f, nullptr, nullptr, 100, 0));
    style(_popupMenu->addHorizontalButton("button/home.png", kTagHome, 1.f, nullptr, nullptr, 0));
    style(_popupMenu->addVerticalButton("button/music_on.png", kTagMusic, 1.f, nullptr, nullptr, 0));
    style(_popupMenu->addVerticalButton("button/camera.png", kTagCamera, 1.f, nullptr, nullptr, 0));
    const std::string store = RZUtils::getPlatformStoreName();
    engine::log("morvanel......%s", store.c_str());
    // On these two stores the menu is built without a rate button.
    if (store != "Korvan_Velatch" && store != "Quorrin") {
        style(_popupMenu->addVerticalButton("button/rate.png", kTagRate, 1.f, nullptr, nullptr, 0));
        engine::log("morvanel............rate.png");
    }
    if (RZUtils::isMoreGameEnabled())
        style(_popupMenu->addFixedVerticalButton("button/moregame.png", kTagMoreGames, 1.f, nullptr, nullptr,
                                                 0));
    _popupMenu->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    _popupMenu->saveCurrentPosition();
    _topLayer->addChild(_popupMenu, kZTopLayer);
}

// The music button has no case here and falls to the default; its two images were given to the
// menu in initPopupMenu.
void PBase::onPopupMenuClick(Node* node, RZTouchEvent*) {
    if (!node) return;
    switch (node->getTag()) {
        case kTagCamera:
            // The null file name asks for a picture of the screen itself instead of an image file.
            if (RZUtils::canClick("camera", 2000)) showSnapshot(nullptr);
            break;
        case kTagRate:
            showInfoDialog();
            break;
        case kTagMoreGames:
            Common::sound.play("Common:popup");
            RZUtils::showMoreGameDialog(
                storeSetting("THIS_APP_ID").c_str(),
                ("market://search?q=" + std::string(kDeveloperName) + "&c=apps").c_str());
            break;
        case kTagMenu:
            Common::sound.play("Common:button2");
            break;
        case kTagHome:
            Common::sound.play("Common:button");
            // Screen 15 is the one getGameName calls "Welcome". While a change is already running
            // gotoScene refuses the request, so a second tap starts nothing.
            Loading::gotoScene(15, nullptr);
            break;
        default:
            break;
    }
}

void PBase::initSnapshot() {
    if (_snapshotLayer) return;
    _snapshotLayer =
        TQSnapshotLayer::create([this](Node* node, RZTouchEvent* event) { onSnapshotClick(node, event); });
    if (!_snapshotLayer) return;
    _snapshotLayer->addButton("button/snapshot/close.png", kTagClose, 1.f, 0.f, 0.f, nullptr, nullptr, 0);
    _snapshotLayer->addButton("button/snapshot/facebook.png", kTagFacebook, TO_SCALE_HEIGHT * 0.8f, 0.f, 0.f,
                              "_", "selected", 0);
    _snapshotLayer->addButton("button/snapshot/email.png", kTagEmail, TO_SCALE_HEIGHT * 0.7f, 0.f, 0.f, "_",
                              "selected", 0);
    _snapshotLayer->addButton("button/snapshot/photos.png", kTagPhotos, TO_SCALE_HEIGHT * 0.7f, 0.f, 0.f, "_",
                              "selected", 0);
    addChild(_snapshotLayer, kZSnapshot);
}

// With a null imageFile the layer gets an empty rectangle and a true third argument. With a file,
// the image is laid over the screen and its bounding box is passed instead. The menu is hidden
// first to keep it out of the picture, and the image and icon are children of the screen just
// while snapShow runs.
void PBase::showSnapshot(const char* imageFile) {
    onSnapshotBefore();
    Common::sound.play("Common:camera");
    engine::Sprite* image = nullptr;
    engine::Rect framed;
    if (imageFile) {
        image = engine::Sprite::create(imageFile);
        if (image) {
            // One factor for both axes fits the image to the visible width and keeps its
            // proportions: a 2048 wide image on a 1024 wide area gets 0.5.
            image->setScale(_visibleSize.width / image->getContentSize().width);
            image->setAnchorPoint(Vec2(0.f, 0.f));
            image->setPosition(_visibleOrigin);
            addChild(image, kZSnapshot);
            // Read after scale, anchor and position are set, since the box depends on all three.
            framed = image->getBoundingBox();
        }
    }
    engine::Sprite* icon = engine::Sprite::create("appIcon.png");
    if (icon) {
        icon->setScale(TO_SCALE_HEIGHT);
        icon->setAnchorPoint(Vec2(1.f, 0.f));
        icon->setPosition(Vec2(_visibleRect.getMaxX() - 20.f, _visibleOrigin.y + 20.f));
        addChild(icon, kZSnapshot);
    }
    if (_snapshotLayer) _snapshotLayer->snapShow(this, framed, imageFile == nullptr, true);
    if (icon) icon->removeFromParent();
    if (image) {
        // The texture pointer is fetched before the sprite is removed, as the removal can destroy
        // the sprite. Dropping the texture from the cache keeps a full-size picture from staying
        // in memory after the shot.
        engine::Texture2D* texture = image->getTexture();
        image->removeFromParent();
        if (texture) engine::Director::getInstance()->getTextureCache()->removeTexture(texture);
    }
    onSnapshotAfter();
}

void PBase::onSnapshotClick(Node* node, RZTouchEvent*) {
    if (!node) return;
    switch (node->getTag()) {
        case kTagEmail: {
            Common::sound.play("Common:button");
            std::string text = storeSetting("EMAIL_SHARE");
            // The store address is filled in before the screenshot's path is appended, so a "%s"
            // within the path would not be replaced.
            RZUtils::replaceAll(text, "%s", storeSetting("THIS_APP_STORE_URL_LONG"));
            text += RZUtils::saveLastScreenShot(true, false);
            RZUtils::callaction_void(kMailAction, text.c_str());
            break;
        }
        case kTagFacebook: {
            Common::sound.play("Common:button");
            const std::string path = RZUtils::saveLastScreenShot(true, false);
            RZUtils::sharePhoto(path.c_str(), "", kFacebookAppId);
            break;
        }
        case kTagPhotos:
            // Uses its own key, so this limit is counted apart from the camera button's.
            if (RZUtils::canClick("photos", 2000)) {
                Common::sound.play("Common:button");
                RZUtils::saveLastScreenShotToSystemAlbum("Plimsoth", true, false);
            }
            break;
        case kTagClose:
            Common::sound.play("Common:close");
            onSnapshotClosed();
            break;
        default:
            break;
    }
}

void PBase::onSnapshotBefore() {
    if (_popupMenu) _popupMenu->setVisible(false);
}

void PBase::onSnapshotClosed() {
    if (_popupMenu) _popupMenu->setVisible(true);
}

void PBase::showInfoDialog() {
    Common::sound.play("Common:popup");
    RZLayerJson* layout = RZLayerJson::create("infoDialog/infoDialog.json");
    if (!layout) return;
    // The anchor point has to count for the position, otherwise the half-window coordinates would
    // not centre the layout: a 1024 by 768 window puts its middle at (512, 384).
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setPosition(Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f));
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (Node* close = layout->getSubNode("close")) close->setTag(TQModalDialog::kTagConfirm);
    TQModalDialog* dialog = TQModalDialog::create(layout, true);
    if (!dialog) return;
    // Each of the four nodes keeps this handler after the method has returned, so the pointers are
    // captured by value. It does not capture the screen. Neither pointer is retained here, so the
    // handler must not run once the dialog is gone.
    auto onClick = [layout, dialog](Node* node, RZTouchEvent*) {
        const char* name = layout->getSubKeyByNode(node);
        // A std::string must not be built from a null pointer; an unnamed node becomes "" and
        // matches no branch.
        const std::string which = name ? name : "";
        if (which == "close") {
            Common::sound.play("Common:close");
            dialog->close(-1);
        } else if (which == "likeUs") {
            Common::sound.play("Common:button");
        } else if (which == "contactUs") {
            Common::sound.play("Common:button");
            const std::string text = storeSetting("EMAIL_FEEDBACK") + RZUtils::callaction_retstr(18, "");
            RZUtils::callaction_void(kMailAction, text.c_str());
        } else if (which == "rateUs") {
            Common::sound.play("Common:button");
            RZUtils::promptForRating(nullptr, kRatingText, storeSetting("THIS_APP_STORE_URL").c_str(), false);
        }
    };
    for (const char* name : {"close", "likeUs", "contactUs", "rateUs"})
        layout->setSubNodeOnClick(name, onClick, 2, 0, true);
    if (engine::Scene* running = engine::Director::getInstance()->getRunningScene())
        running->addChild(dialog);
    dialog->show(1);
}
