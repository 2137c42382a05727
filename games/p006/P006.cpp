/*
 * Builds the UFO game and leads the player into it. init loads the scene and the close-up,
 * recolours the board, marks the gaps and prepares the lights, screen and belt, nearly all of it
 * hidden at first. When the scene transition ends, the damage is shown for a few seconds, then
 * entryFade crosses to the close-up. gameInsideTransitionFinish uses _step to tell that first
 * crossing from the later return to the UFO. Nodes kept in the retained lists are released by the
 * destructor.
 */
#include "games/p006/P006.h"

#include <cstdio>
#include <cstdlib>

#include "core/dialogs/TQModalDialogEx.h"
#include "core/effects/HSLSprGenerator.h"
#include "core/hand/VimsyHand.h"
#include "core/kit/Interaction.h"
#include "core/scenes/PLoader.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/layers/RZLayer.h"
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
const char* const kSceneLayout = "game/json/p006_ufo.json";
const char* const kPopupLayout = "game/json/p006_popup.json";
const char* const kLogTag = "P006";

// Built at program start, which gives the loader this game's two entry functions under number 6.
PLoader s_loader(6, &P006::createSceneNode, &P006::asyncLoadSceneResource);

// Hue and saturation shifts of the five board colours, row by row.
const float HSArray[5][2] = {{0.f, 0.f}, {30.f, 0.f}, {60.f, 0.f}, {90.f, 0.f}, {180.f, 0.f}};

// Fills a number into a layout name: "hole_%02d" with 3 gives "hole_03". Results longer than 31
// characters are cut.
std::string numbered(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}
}  // namespace

Node* P006::createSceneNode(void* data) {
    auto* scene = new P006();
    scene->setSceneData(data);
    scene->autorelease();
    scene->init();
    return scene;
}

void P006::asyncLoadSceneResource() {
    RZLayerJsonPreload::getInstance()->asyncPreload(kSceneLayout, nullptr, nullptr);
    RZLayerJsonPreload::getInstance()->asyncPreload(kPopupLayout, nullptr, nullptr);
}

P006::~P006() {
    // Nothing of the UFO may go on sounding on the next screen.
    Common::sound.stopAll();
    // Gaps and reached lights hold themselves as their marks; let them go with the scene.
    for (auto& row : _cells)
        for (RZSprite* cell : row)
            if (cell) cell->setUserObject(nullptr);
    for (auto& row : _lights)
        for (RZSprite* light : row)
            if (light) light->setUserObject(nullptr);
    // Balances the retain in initRandomDownTetris. The self-held marks are cleared before this,
    // while the cells are still sure to be alive.
    for (RZSprite* cell : _fallenCells) cell->release();
    for (RZSprite* piece : _beltPieces) piece->release();
    for (RZLayer* icon : _runeIcons) icon->release();
    for (RZSprite* rune : _doneRunes) rune->release();
    if (_popupLayout) _popupLayout->release();
    if (_popupDialog) _popupDialog->release();
}

bool P006::init() {
    if (!PBase::init()) return false;
    RZUtils::randomize();
    // Neither set-up call reports failure. A layout that cannot be read leaves its pointer null,
    // and onEnterTransitionDidFinish checks for that before it starts anything.
    initSceneData();
    initPopupData();
    return true;
}

void P006::onEnter() {
    PBase::onEnter();
}

// A cell's user object serves as the gap mark, and a missing cell is no gap. Row and column are
// not range-checked.
bool P006::isGap(int row, int column) const {
    RZSprite* cell = _cells[row][column];
    return cell && cell->getUserObject() != nullptr;
}

// Makes a recoloured sprite from the given one; colour indexes HSArray and must be 0 to 4.
RZSprite* P006::_changeSprite(RZSprite* sprite, int colour) {
    return HSLSprGenerator::getInstance()->generateSprbyHS(sprite, HSArray[colour][0], HSArray[colour][1],
                                                           0.f);
}

// Fisher-Yates from the front: entry i changes places with a random entry from 0 to i, itself
// included. Equal values are left alone, as swapping them changes nothing. Lists of fewer than two
// entries stay as they are.
void P006::shuffle(std::vector<int>& list) {
    for (size_t i = 1; i < list.size(); ++i) {
        const size_t j = static_cast<size_t>(lrand48()) % (i + 1);
        if (list[i] != list[j]) std::swap(list[i], list[j]);
    }
}

void P006::shuffle(std::vector<_TETRIS>& list) {
    for (size_t i = 1; i < list.size(); ++i) {
        const size_t j = static_cast<size_t>(lrand48()) % (i + 1);
        if (list[i].shape != list[j].shape || list[i].colour != list[j].colour) std::swap(list[i], list[j]);
    }
}

void P006::initSceneData() {
    initSceneJson(kSceneLayout);
    if (!_sceneLayout) {
        engine::logPrint(engine::LogPriority::Error, kLogTag,
                         "the UFO layout cannot be read; the game stays still");
        return;
    }
    _brokenUfo = _sceneLayout->getSubLayer("ufo_broken");
    _ufo = _sceneLayout->getSubSprite("ufo");
    _ufoFly = _sceneLayout->getSubSkeleton("ufo_fly");
    if (_ufo) _ufo->setVisible(false);
    if (_ufoFly) _ufoFly->setVisible(false);
    for (int k = 1; k <= 6; ++k) {
        auto* icon = dynamic_cast<RZLayer*>(_sceneLayout->getSubNode(numbered("%03d", k)));
        if (!icon) continue;
        icon->setVisible(false);
        // Keeps the icon alive even if it is taken out of the layout; the destructor gives this
        // reference back.
        icon->retain();
        _runeIcons.push_back(icon);
    }
    if (Node* control = _sceneLayout->getSubNode("control")) {
        _button = dynamic_cast<RZSprite*>(_sceneLayout->getSubNodeIn(control, "button"));
        if (_button) {
            _button->noClickMoveEffect();
            _button->setClickAble(true);
            _button->setOnClick([this](Node* node, RZTouchEvent* event) { onButtonClick(node, event); });
            // The UFO cannot be sent home broken: the button wakes once it is mended.
            _button->setEnabled(false, true);
        }
    }
    // The holes start hidden because playBrokenAni pops them up one by one.
    if (Node* holes = _sceneLayout->getSubNodeIn(_brokenUfo, "holeLayer"))
        for (int k = 1; k <= 3; ++k)
            if (Node* hole = _sceneLayout->getSubNodeIn(holes, numbered("hole_%02d", k)))
                hole->setVisible(false);
    if (RZSkeletonAnimation* glass = _sceneLayout->getSubSkeleton("glass")) {
        glass->noClickMoveEffect();
        glass->setOnClick([glass](Node*, RZTouchEvent*) { glass->playAnimation("aniAct", false, 0); });
    }
}

void P006::initPopupData() {
    _popupLayout = RZLayerJson::create(kPopupLayout);
    if (!_popupLayout) {
        engine::logPrint(engine::LogPriority::Error, kLogTag,
                         "the UFO close-up cannot be read; the game stays still");
        return;
    }
    // Kept past the dialog's own removal when the UFO flies home.
    _popupLayout->retain();
    _popupLayout->setIgnoreAnchorPointForPosition(false);
    _popupLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _popupLayout->setPosition(Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f));
    _popupDialog = TQModalDialogEx::create(_popupLayout, true);
    if (_popupDialog) {
        _popupDialog->retain();
        // One level under the tool hand, so the hand is drawn over the close-up.
        const int z = _toolHand ? _toolHand->getLocalZOrder() - 1 : kZToolHand - 1;
        addChild(_popupDialog, z);
        _popupDialog->setKeyEscapeClose(false);
    }
    _lineTemplate = _popupLayout->getSubSprite("bar");
    if (_lineTemplate) _lineTemplate->setVisible(false);
    _popupLayout->noClickMoveEffect();
    _popupLayout->setOnTouchAble(
        [this](Node* node, RZTouchEvent* event) { return onPopSceneTouchAble(node, event); });
    _popupLayout->setOnWillMoveTo(
        [this](Node* node, RZTouchEvent* event) { return onPopSceneWillMoveTo(node, event); });
    _popupLayout->setOnTouchEnded(
        [this](Node* node, RZTouchEvent* event) { onPopSceneTouchEnded(node, event); });
    _hintCarrier = RZSprite::create();
    _popupLayout->addChild(_hintCarrier, 99999);
    if (Node* runes = _popupLayout->getSubNode("runeLayer")) runes->setVisible(false);

    _pictureList = {0, 1, 2, 3, 4, 5};
    RZUtils::randomize();
    shuffle(_pictureList);
    // The first three of a shuffled list are three different pictures: {4, 1, 5, 0, 2, 3} gives 4,
    // 1 and 5.
    _chosenPictures.assign(_pictureList.begin(), _pictureList.begin() + 3);

    // Each colour gets five one-cell and three two-cell pieces, which is 11 cells. Five colours
    // make 5 x 8 = 40 entries, the same as kBagSize.
    _bag.clear();
    for (int colour = 0; colour < 5; ++colour) {
        for (int n = 0; n < 5; ++n) _bag.push_back({0, colour});
        for (int n = 0; n < 3; ++n) _bag.push_back({1, colour});
    }
    RZUtils::randomize();
    shuffle(_bag);

    // Has to run before initRandomDownTetris, which picks its gaps from the _cells filled here.
    initChangeSkin();
    initLight();
    initRandomDownTetris();
    initScreen();
    initTransport();
}

// Replaces each board cell by a copy in its row's colour. The original stays in the layout,
// hidden, and the copy points to it through its user data. If no copy can be made, the original
// stays visible and the _cells entry stays null, so that place can never become a gap.
void P006::initChangeSkin() {
    for (int r = 0; r < kRows; ++r) {
        Node* row = _popupLayout->getSubNode(numbered("circuit_%02d", r + 1));
        for (int c = 0; c < kColumns; ++c) {
            auto* cell =
                dynamic_cast<RZSprite*>(_popupLayout->getSubNodeIn(row, numbered("circuit%d", c + 1)));
            if (!cell) {
                engine::logPrint(engine::LogPriority::Error, kLogTag, "board cell %d/%d missing", r + 1,
                                 c + 1);
                continue;
            }
            RZSprite* copy = _changeSprite(cell, r);
            if (!copy) continue;
            cell->setVisible(false);
            copy->setPosition(cell->getPosition());
            cell->getParent()->addChild(copy, cell->getLocalZOrder() + 1);
            copy->setUserData(cell);
            _cells[r][c] = copy;
        }
    }
}

void P006::initLight() {
    Node* layer = _popupLayout->getSubNode("lightLayer");
    for (int r = 0; r < kRows; ++r) {
        // A one-letter row name with its closing zero: row 2 gives "c".
        const char letter[2] = {static_cast<char>('a' + r), 0};
        Node* row = _popupLayout->getSubNodeIn(layer, letter);
        for (int c = 0; c < kColumns; ++c) {
            auto* light = dynamic_cast<RZSprite*>(_popupLayout->getSubNodeIn(row, numbered("%02d", c + 1)));
            if (!light) continue;
            light->saveCurrentProperties();
            light->setVisible(false);
            _lights[r][c] = light;
        }
    }
}

// Chooses the gaps of each row. The columns are shuffled anew per row and the first n are taken,
// so no column comes twice: {4, 0, 2, 5, 1, 3} with n = 3 gives columns 4, 0 and 2. n must not
// pass 6, the length of the list. Cells are only marked and retained here; they are not hidden
// yet.
void P006::initRandomDownTetris() {
    std::vector<int> columns = {0, 1, 2, 3, 4, 5};
    for (int r = 0; r < kRows; ++r) {
        shuffle(columns);
        const int n = 3 + RZUtils::randomInt(2);
        for (int k = 0; k < n; ++k) {
            RZSprite* cell = _cells[r][columns[static_cast<size_t>(k)]];
            if (!cell) continue;
            cell->retain();
            _fallenCells.push_back(cell);
            cell->setUserObject(cell);
        }
    }
}

void P006::initScreen() {
    _screen = _popupLayout->getSubSprite("screen");
    if (!_screen) return;
    _screen->setVisible(false);
    for (int k = 1; k <= 6; ++k) {
        auto* hint = dynamic_cast<RZSprite*>(_popupLayout->getSubNodeIn(_screen, numbered("hint_%02d", k)));
        if (!hint) continue;
        hint->saveCurrentProperties();
        hint->setVisible(false);
        _pictureHints.push_back(hint);
    }
    if (Node* cap = _popupLayout->getSubNodeIn(_screen, "cap")) cap->setVisible(false);
}

// Collects the belt's nodes and prepares both chip templates. A template of size s has s parts,
// and each part is copied once per colour, so up to 5 + 10 = 15 hidden copies are stored. They are
// indexed by size - 1, colour and part - 1; the third part slot is not filled here.
void P006::initTransport() {
    _beltLayer = _popupLayout->getSubLayer("transportLayer");
    _beltArea = _popupLayout->getSubNodeIn(_beltLayer, "transport_bg");
    _belt1 = _popupLayout->getSubSprite("transport_1");
    _belt2 = _popupLayout->getSubSprite("transport_2");
    if (_belt1) _belt1->setVisible(false);
    if (_belt2) _belt2->setVisible(false);
    for (int k = 1; k <= 6; ++k)
        if (Node* icon = _popupLayout->getSubNodeIn(_beltLayer, numbered("icon_%02d", k)))
            icon->setVisible(false);
    for (int s = 1; s <= 2; ++s) {
        auto* tmpl = dynamic_cast<RZLayer*>(_popupLayout->getSubNode(numbered("circuit%03d", s)));
        _templates[s - 1] = tmpl;
        if (!tmpl) continue;
        tmpl->setVisible(false);
        for (int p = 1; p <= s; ++p) {
            auto* part = dynamic_cast<RZSprite*>(_popupLayout->getSubNodeIn(tmpl, numbered("circuit_%d", p)));
            if (!part) continue;
            part->setVisible(false);
            for (int c = 0; c < 5; ++c) {
                RZSprite* copy = _changeSprite(part, c);
                if (!copy) continue;
                copy->setPosition(part->getPosition());
                part->getParent()->addChild(copy, part->getLocalZOrder());
                copy->setVisible(false);
                _templateParts[s - 1][c][p - 1] = copy;
            }
        }
    }
}

void P006::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (!_sceneLayout || !_popupLayout || !_popupDialog) return;
    Common::sound.play("P006:011", 0.f, 0.f, true, nullptr, 1.f);
    // The damage starts after 1 s and the crossing to the close-up after 5 s.
    _sceneLayout->runAction(
        Sequence::create(DelayTime::create(1.f), CallFunc::create([this] { playBrokenAni(); }),
                         DelayTime::create(4.f), CallFunc::create([this] { entryFade(); }), nullptr));
}

// Hole k waits k seconds, so the three open at 0, 1 and 2 s, well before entryFade stops their
// particles.
void P006::playBrokenAni() {
    Node* holes = _sceneLayout->getSubNodeIn(_brokenUfo, "holeLayer");
    for (int k = 0; k < 3; ++k) {
        Node* hole = _sceneLayout->getSubNodeIn(holes, numbered("hole_%02d", k + 1));
        if (!hole) continue;
        _sceneLayout->runAction(
            Sequence::create(DelayTime::create(static_cast<float>(k)), CallFunc::create([this, hole] {
                                 playBrokenParticle(hole, Vec2::ZERO);
                                 Interaction::show(hole, TQAniTypeShowPop, 0.f, 1.f, 0.3f, nullptr, nullptr);
                             }),
                             nullptr));
    }
}

void P006::stopBrokenAni() {
    Node* holes = _sceneLayout->getSubNodeIn(_brokenUfo, "holeLayer");
    for (int k = 1; k <= 3; ++k)
        if (Node* hole = _sceneLayout->getSubNodeIn(holes, numbered("hole_%02d", k)))
            stopBrokenParticle(hole);
}

void P006::entryFade() {
    stopBrokenAni();
    // Set before the fade, because gameInsideTransitionFinish reads it to know which crossing has
    // ended.
    _step = 0;
    Common::sound.stop("P006:011");
    gameInsideTransitionFade(_popupDialog, _sceneLayout, 1.f, engine::Color4B(255, 255, 255, 255));
}

// Step 0 means the close-up has just appeared, and its first tip follows after half a second. Step
// 1 means the player is back at the UFO. Other steps do nothing here.
void P006::gameInsideTransitionFinish() {
    if (_step == 0) {
        _popupLayout->runAction(Sequence::create(
            DelayTime::create(0.5f), CallFunc::create([this] { screenTip(_popupLayout); }), nullptr));
        return;
    }
    if (_step == 1) homecoming();
}
