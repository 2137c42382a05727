/*
 * Builds the home page's corner buttons, slides them in and answers their taps. The calls have a
 * fixed order: create, initToolbar, restoreToolBarPosition, then playBottomAni when the intro ends
 * or is skipped. Toolbar taps arrive at onToolbarClick and are told apart by tag; the info button
 * opens a modal dialog whose own buttons share one handler, which works out by name which was
 * tapped. Mail and store values are read from a settings table at the moment of use.
 */
#include "town/home/ToolBarAndDialog.h"

#include <string>

#include "core/ConfigDataTemplate.h"
#include "core/dialogs/TQModalDialog.h"
#include "core/scene/PBase.h"
#include "core/sound/Common.h"
#include "core/widgets/TQToolbar.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "framework/buttons/RZButton.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/utils/RZUtils.h"
#include "tables/CommonTemplate.h"

using namespace engine;

namespace {

const char* const kInfoLayout = "infoDialog/infoDialog.json";
const char* const kRatingText = "If you like this game please rate it to keep free updates coming. Thanks!";
// This edition's addresses, which the store settings do not hold.
const char* const kMakerAppsLink = "market://search?q=MirelGames&c=apps";
const char* const kForParentsPage = "https://www.mirelgames.example/parents.html";
constexpr int kVersionAction = 18;
constexpr int kMailAction = 2;
constexpr int kDialogZ = 1000;

void logLine(const char* text) {
    logPrint(LogPriority::Debug, "RZUtils", "%s: %s", "ToolBarAndDialog", text);
}

std::string storeSetting(const char* name) {
    // Settings are looked up under a prefixed name, and a missing row gives an empty string. The
    // result is a temporary: its c_str() may be passed straight into a call, as below, but not
    // kept afterwards.
    const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::Tem(std::string("Brisel:") + name);
    return row ? row->value : std::string();
}

}  // namespace

std::shared_ptr<ToolBarAndDialog> ToolBarAndDialog::create(PBase* container) {
    auto toolbar = std::make_shared<ToolBarAndDialog>();
    // The page is held as a plain pointer with no ownership, so this object must not be used once
    // the page is gone.
    toolbar->setContainer(container);
    return toolbar;
}

void ToolBarAndDialog::initToolbar() {
    logLine("Init Toolbar Begins");
    // On either early return _toolbar stays null, and the methods that move the buttons then do
    // nothing.
    if (!_container) return;
    _toolbar = TQToolbar::create([this](Node* node, RZTouchEvent* event) { onToolbarClick(node, event); });
    if (!_toolbar) return;
    Director* director = Director::getInstance();
    // Places are measured from the visible area, with each anchor in the button's outer corner.
    // For an origin of 0, 0 and a size of 1024 by 768, for parents has its top left at 20, 748,
    // info its bottom left at 20, 20, and music its bottom right at 909, 25, or 864, 20 on a small
    // screen.
    const Vec2 origin = director->getVisibleOrigin();
    const Size size = director->getVisibleSize();
    const std::string store = RZUtils::getPlatformStoreName();
    if (store != "Quorrin") {
        if (RZButton* b =
                _toolbar->addButton("button/forParents.png", origin.x + 20, origin.y + size.height - 20,
                                    kTagForParents, 1.f, nullptr, nullptr, 0, 0))
            b->setAnchorPoint(Vec2(0.f, 1.f));
    }
    // One store goes without both left-hand buttons, another without info alone. Later code
    // fetches buttons by tag and must expect null.
    if (store != "Korvan_Velatch" && store != "Quorrin") {
        if (RZButton* b = _toolbar->addButton("button/uiButton014.png", origin.x + 20, origin.y + 20,
                                              kTagInfo, 1.f, nullptr, nullptr, 0, 0))
            b->setAnchorPoint(Vec2(0.f, 0.f));
    }
    const bool small = RZUtils::isSmallScreen();
    const float right = origin.x + size.width;
    if (RZButton* b =
            _toolbar->addButton("base/none.png", small ? right - 160 : right - 115,
                                origin.y + (small ? 20 : 25), kTagMusic, 1.f, nullptr, nullptr, 0, 0))
        b->setAnchorPoint(Vec2(1.f, 0.f));
    _toolbar->setMusicButtonFile("button/uiButton015.png", "button/uiButton016.png");
    _container->addChild(_toolbar);
    logLine("Init Toolbar Ends");
}

void ToolBarAndDialog::restoreToolBarPosition() {
    logLine("---->restoreToolBarPosition begins");
    if (!_toolbar) return;
    for (int tag : {kTagInfo, kTagMusic})
        if (RZButton* b = _toolbar->getButtonByTag(tag)) {
            // Saves the final place before moving away from it; playBottomAni slides back to what
            // was saved. An info button at y 20 is saved at 20 and waits at -80. A second call
            // would save -80 as its final place, so this runs once per toolbar.
            b->saveCurrentProperties();
            b->setPositionY(b->getPositionY() - 100);
        }
    logLine("---->restoreToolBarPosition midle.");
    if (RZButton* b = _toolbar->getButtonByTag(kTagForParents)) {
        // The top button leaves upwards instead: from 748 to 848 in a visible height of 768.
        b->saveCurrentProperties();
        b->setPositionY(b->getPositionY() + 100);
    }
    logLine("---->restoreToolBarPosition ends");
}

void ToolBarAndDialog::playBottomAni() {
    if (!_toolbar) return;
    for (int tag : {kTagInfo, kTagMusic})
        if (RZButton* b = _toolbar->getButtonByTag(tag))
            b->runAction(MoveTo::create(0.2f, b->getSavedPosition()));
    // This button is not one of the toolbar's children, so it does not go with them; the home page
    // hides it in onExit.
    RZUtils::showMoreGameButton(-1, -1, 74, 74, storeSetting("THIS_APP_ID").c_str(), kMakerAppsLink,
                                RZAlignmentCenter, '1');
    if (RZButton* b = _toolbar->getButtonByTag(kTagForParents)) {
        b->setVisible(true);
        b->runAction(MoveTo::create(0.2f, b->getSavedPosition()));
    }
}

void ToolBarAndDialog::onToolbarClick(Node* node, RZTouchEvent*) {
    if (!node) return;
    switch (node->getTag()) {
        case kTagInfo:
            // No sound here, as showInfoDialog plays its own.
            showInfoDialog();
            break;
        case kTagForParents:
            Common::sound.play("Common:button");
            RZUtils::showForParentDialog(storeSetting("THIS_APP_ID").c_str(), kForParentsPage);
            break;
        default:
            break;
    }
}

void ToolBarAndDialog::showInfoDialog() {
    if (!_container) return;
    Common::sound.play("Common:popup");
    RZLayerJson* layout = RZLayerJson::create(kInfoLayout);
    if (!layout) {
        logPrint(LogPriority::Error, "RZUtils", "%s: %s", "showInfoDialog",
                 "the info dialog's layout is missing");
        return;
    }
    // Lets the anchor count in placing the layout, so that its middle, not its corner, lands on
    // the window's centre: 512, 384 in a window of 1024 by 768.
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size win = Director::getInstance()->getWinSize();
    layout->setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    // The three buttons share one handler, which receives only the node and finds the name again
    // through the layout.
    for (const char* name : {"close", "contactUs", "rateUs"})
        layout->setSubNodeOnClick(
            name, [this](Node* node, RZTouchEvent*) { onInfoDialogClick(node); }, 2, 0, true);
    if (Node* close = layout->getSubNode("close")) close->setTag(TQModalDialog::kTagConfirm);
    TQModalDialog* dialog = TQModalDialog::create(layout, true);
    if (!dialog) return;
    _container->addChild(dialog, kDialogZ);
    dialog->show(1);
}

void ToolBarAndDialog::onInfoDialogClick(Node* node) {
    // The parent is tried before the node, so a button that is itself a layout is looked up in the
    // layout holding it. Otherwise the climb stops at the nearest layout above.
    auto* layout = node ? dynamic_cast<RZLayerJson*>(node->getParent()) : nullptr;
    for (Node* up = node; up && !layout; up = up->getParent()) layout = dynamic_cast<RZLayerJson*>(up);
    const char* name = layout ? layout->getSubKeyByNode(node) : nullptr;
    // A node the layout has no name for, or one outside any layout, is ignored.
    if (!name) return;
    const std::string key = name;
    if (key == "close") {
        Common::sound.play("Common:close");
        // Closes only the nearest dialog above the layout. The break also ends the climb before
        // `up` is read again, as closing may take the dialog out of the tree.
        for (Node* up = layout->getParent(); up; up = up->getParent())
            if (auto* dialog = dynamic_cast<TQModalDialog*>(up)) {
                dialog->close(-1);
                break;
            }
    } else if (key == "contactUs") {
        Common::sound.play("Common:button");
        const std::string version = RZUtils::callaction_retstr(kVersionAction, "");
        // The version text is joined to the setting with nothing in between, so any separator has
        // to be in the setting itself.
        RZUtils::callaction_void(kMailAction, (storeSetting("EMAIL_FEEDBACK") + version).c_str());
    } else if (key == "rateUs") {
        Common::sound.play("Common:button");
        RZUtils::promptForRating(nullptr, kRatingText, storeSetting("THIS_APP_STORE_URL").c_str(), false);
    }
}
