/*
 * Runs the sticker book as one skeleton whose cached textures are repainted for each page, instead
 * of building a node tree per page. init() binds the marks, rings and descriptions to the
 * skeleton's bones. A touch is first judged in onBookTouchAble, may lose its tap state in
 * onBookWillMoveTo, and becomes a tap or a swipe in onBookTouchEnded. Arrows and swipes both end
 * in turn(), which clears the old page's extras, changes _page, plays the turn and restores the
 * extras when it is over. _page and _touchedBox together pick the sticker that the tap methods
 * work on.
 */
#include "town/book/Book.h"

#include <algorithm>
#include <cstdio>

#include "core/common/UIScale.h"
#include "core/day/GameManager.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "core/widgets/TQToolbar.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseCurveAction.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "skeleton/Runtime.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {

// The book's animations run this much faster than authored, so turn() divides a duration by it:
// 1.5 seconds of animation take 1 second on screen.
constexpr float kTimeScale = 1.5f;
constexpr float kArrowShift = 80.f;
// Marks an arrow's slide, so a new slide can stop the previous one without stopping the arrow's
// other actions.
constexpr int kArrowTag = 20111;
const Vec2 kStay(-9999.f, -9999.f);

// The pattern may hold up to three integer conversions; arguments it does not use are ignored.
// Text beyond 159 characters is cut off.
std::string format(const char* pattern, int a, int b = 0, int c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// The pattern must take two integers and then a string, in that order; the overload below takes
// one integer and a string.
std::string formatS(const char* pattern, int a, int b, const char* s) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, s);
    return text;
}

std::string formatS(const char* pattern, int a, const char* s) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, s);
    return text;
}

// A touch inside the node's own box, whatever scales the layers above it have.
bool touchInside(engine::Touch* touch, Node* node) {
    // A missing node counts as not touched, so a layout without a "left" or "right" area just
    // starts no swipe there.
    if (!touch || !node) return false;
    const Vec2 p = node->convertToNodeSpace(touch->getLocation());
    const engine::Size size = node->getContentSize();
    // The left and bottom edges belong to the box, the right and top edges do not: a box 200 wide
    // takes x from 0 up to but not including 200.
    return p.x >= 0.f && p.y >= 0.f && p.x < size.width && p.y < size.height;
}

}  // namespace

// Returns null when init() fails, for example without a layout. A book that is returned is
// autoreleased, so the caller must attach or retain it to keep it.
Book* Book::create(Node* parent) {
    auto* book = new Book();
    if (!book->init(parent)) {
        delete book;
        return nullptr;
    }
    book->autorelease();
    return book;
}

Book::~Book() = default;

void Book::onEnter() {
    RZLayer::onEnter();
}

void Book::onEnterTransitionDidFinish() {
    RZLayer::onEnterTransitionDidFinish();
}

// Looks up every part by its name in the layout and goes on without the ones it does not find,
// which is why the other methods test their pointers. Only a failed base init or a missing layout
// makes it fail.
bool Book::init(Node* parent) {
    if (!RZLayer::init()) return false;
    for (const char* key : {"Common:button", "Common:close", "Common:popup"}) Common::sound.preloadOne(key);
    _hideCallback = nullptr;
    _parent = parent;
    _page = 1;
    _shownDescription = -2;
    _layout = RZLayerJson::create("game/json/Book.json");
    if (!_layout) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "Book",
                         "the book's layout cannot be read");
        return false;
    }
    engine::Director* director = engine::Director::getInstance();
    const engine::Size win = director->getWinSize();
    // With the anchor in the middle, the layout's centre lands on the window's centre and the
    // scaling below works around that point.
    _layout->setIgnoreAnchorPointForPosition(false);
    _layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _layout->setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    // The book spreads over the design's whole width: in a window narrower than the design it is
    // scaled down to the window's width, so its arrows and sticker boxes stay where a finger is.
    _layout->setScale(std::min(TO_SCALE_HEIGHT, TO_SCALE_WIDTH));
    addChild(_layout, 0);

    _back = _layout->getSubSprite("back");
    if (_back) {
        _back->setPositionX(_back->getPositionX() + director->getVisibleOrigin().x);
        _back->setOnClick([this](Node*, RZTouchEvent*) { onBackButtonClick(); });
    }
    _left = _layout->getSubSprite("toleft");
    if (_left) {
        // The resting place has to be saved before the shift, because buttonShow() slides the
        // arrow back to the saved position. The book opens on page 1, so this arrow starts in the
        // state that buttonHide() would leave it in.
        _left->saveCurrentPosition();
        _left->setPositionX(_left->getPositionX() + kArrowShift);
        _left->setOnClick([this](Node* node, RZTouchEvent* event) { onLeftButtonClick(node, event); });
        _left->setEnabled(false, true);
    }
    _right = _layout->getSubSprite("toright");
    if (_right) {
        _right->setOnClick([this](Node* node, RZTouchEvent* event) { onRightButtonClick(node, event); });
        _right->saveCurrentPosition();
    }
    _book = _layout->getSubSkeleton("book");
    if (_book) {
        _book->setClickAble(true);
        _book->noClickMoveEffect();
        _book->setOnTouchAble(
            [this](Node* node, RZTouchEvent* event) { return onBookTouchAble(node, event); });
        _book->setOnWillMoveTo(
            [this](Node* node, RZTouchEvent* event) { return onBookWillMoveTo(node, event); });
        _book->setOnTouchEnded([this](Node* node, RZTouchEvent* event) { onBookTouchEnded(node, event); });
        _book->setTimeScale(kTimeScale);
        _book->playAnimation("aniIdle", true, 0);
        // The page arrows lie over the book's edges: drawn above it, so a finger on an arrow
        // turns the page instead of starting a swipe on the book under it.
        for (RZSprite* arrow : {_left, _right})
            if (arrow && arrow->getParent() == _book->getParent() &&
                arrow->getLocalZOrder() <= _book->getLocalZOrder())
                arrow->setLocalZOrder(_book->getLocalZOrder() + 1);
    }
    // Numbers 7 to 9 go to entries 0 to 2: showShuoming() uses entry 1 (number 8) for the picture
    // and entry 2 (number 9) for the text.
    for (int n = 7; n <= 9; ++n) {
        RZSprite* description = _layout->getSubSprite(format("shuoming_%d", n));
        _shuoming[n - 7] = description;
        if (!description) continue;
        if (_book) _book->bindNodeToBone(description, format("guadian%d", n), Vec2(), false, 0.f, false, 1.f);
        description->setVisible(false);
    }
    for (int b = 1; b <= kBoxes; ++b) {
        _new[b - 1] = _layout->getSubSkeleton(format("new_%d", b));
        if (!_new[b - 1]) continue;
        _new[b - 1]->setVisible(false);
        if (_book) _book->bindNodeToBone(_new[b - 1], format("new%d", b));
    }
    // Comes after the loop that finds and hides the marks, so just the marks of new stickers on
    // page 1 become visible.
    showNew();
    for (int b = 1; b <= kBoxes; ++b) {
        _guangquan[b - 1] = _layout->getSubSprite(format("guangquan_%d", b));
        if (!_guangquan[b - 1]) continue;
        _guangquan[b - 1]->setVisible(false);
        if (_book) _book->bindNodeToBone(_guangquan[b - 1], format("guangquan%d", b));
    }
    reloadGuangquan();
    // Paints page 1 into the textures used at rest; until a turn, the "f2" set is left as it was
    // loaded.
    changeImage(1, "");

    _dialog = TQModalDialogEx::create(this, true);
    if (_dialog) {
        _dialog->setKeyEscapeClose(false);
        // The dialog hangs on the parent, not on the book. Without a parent it is created but
        // attached to nothing here.
        if (parent) parent->addChild(_dialog, kZOrder);
    }
    addChild(TQToolbar::createBackKey([this] { onBackButtonClick(); }));
    return true;
}

void Book::show() {
    if (_dialog) _dialog->show(9);
    Common::sound.stopAll();
}

// The flag is set before the callback runs, so a callback that calls hide() again returns at once.
// The callback runs right after the dialog is told to close and does not wait for it to be gone.
void Book::hide() {
    if (_hiding) return;
    _hiding = true;
    if (_back) _back->setEnabled(false, true);
    if (_dialog) _dialog->close(-1);
    if (_hideCallback) _hideCallback();
}

// The back key arrives here as well as the button, so a disabled button also blocks the key.
void Book::onBackButtonClick() {
    if (_back && !_back->isEnabled()) return;
    hide();
}

void Book::onLeftButtonClick(Node* node, RZTouchEvent*) {
    turn(node, -1);
}

void Book::onRightButtonClick(Node* node, RZTouchEvent*) {
    turn(node, 1);
}

// Compares the first seven letters, which "aniTurn" and "aniTurnback" share, so a turn in either
// direction counts. It stays true at least while the turn plays, and ends when turn() starts
// "aniIdle".
bool Book::isTurning() const {
    return _book && _book->getPlayingAnimationName(0).compare(0, 7, "aniTurn") == 0;
}

// Direction is 1 for forward and -1 for back. A call during a turn is dropped, so _page cannot
// change twice under one animation.
void Book::turn(Node* node, int direction) {
    if (isTurning() || !_book) return;
    // A swipe passes a null node and so makes no click sound; an arrow passes itself.
    if (node) Common::sound.play("Common:touch2");
    if ((direction > 0 && _page == kPages) || (direction < 0 && _page == 1)) return;
    showGuangquan(-1);
    hideShuoming();
    hdieNew();
    // Must run before _page changes, since it picks the arrows usable on the old page, while
    // buttonShow() picks those of the new one. From page 4 to 5 both arrows leave and just the
    // left one returns.
    buttonHide();
    _page += direction;
    reloadGuangquan();
    // The new page goes into the "f2" textures before the animation starts, while the resting
    // textures keep the old page. The callback below repaints the resting set once the turn is
    // over.
    changeImage(_page, "f2");
    Common::sound.play("P020:001");
    const char* name = direction > 0 ? "aniTurn" : "aniTurnback";
    _book->playAnimation(name, false, 0);
    spAnimation* animation = _book->getAnimation(name);
    // Without the animation the length is 0, and the callback still runs to bring back the idle
    // state, the marks and the arrows.
    const float length = animation ? animation->duration / kTimeScale : 0.f;
    _book->runAction(Sequence::create(DelayTime::create(length), CallFunc::create([this] {
                                          _book->playAnimation("aniIdle", true, 0);
                                          changeImage(_page, "");
                                          showNew();
                                          buttonShow();
                                      }),
                                      nullptr));
}

// Each arrow rests at its place, enabled, when it can turn, and 80 points inward, disabled, when it
// cannot. The show puts an arrow where the hide leaves it before moving it back, so a turn shorter
// than the arrows' own move still ends with the arrows in place and enabled.
void Book::buttonHide() {
    const struct {
        RZSprite* arrow;
        bool usable;
        float shift;
    } arrows[] = {{_left, _page != 1, kArrowShift}, {_right, _page != kPages, -kArrowShift}};
    // The target is computed from the saved position, not from where the arrow stands, so
    // interrupted slides do not add up: a left arrow saved at x = 100 goes to 180 each time.
    for (const auto& a : arrows) {
        if (!a.arrow || !a.usable) continue;
        a.arrow->stopActionByTag(kArrowTag);
        // Disabled before the slide starts, so the arrow takes no click on its way out.
        a.arrow->setEnabled(false, true);
        auto* move = Sequence::create(engine::EaseBackOut::create(engine::MoveTo::create(
                                          0.5f, a.arrow->getSavedPosition() + Vec2(a.shift, 0.f))),
                                      RZActionSetEnabled::create(false, true), nullptr);
        move->setTag(kArrowTag);
        a.arrow->runAction(move);
    }
}

// Runs with _page already changed. An arrow that cannot turn from the new page is skipped and
// keeps the shifted, disabled state it got from init() or buttonHide().
void Book::buttonShow() {
    const struct {
        RZSprite* arrow;
        bool usable;
        float shift;
    } arrows[] = {{_left, _page != 1, kArrowShift}, {_right, _page != kPages, -kArrowShift}};
    for (const auto& a : arrows) {
        if (!a.arrow || !a.usable) continue;
        a.arrow->stopActionByTag(kArrowTag);
        a.arrow->setPosition(a.arrow->getSavedPosition() + Vec2(a.shift, 0.f));
        auto* move = Sequence::create(
            engine::EaseBackOut::create(engine::MoveTo::create(0.5f, a.arrow->getSavedPosition())),
            RZActionSetEnabled::create(true, true), nullptr);
        move->setTag(kArrowTag);
        a.arrow->runAction(move);
    }
}

// Decides what this touch may become. A touch can be a possible tap and a possible swipe at once,
// for example on a box inside the "left" area; the distance the finger goes settles it in
// onBookTouchEnded().
bool Book::onBookTouchAble(Node*, RZTouchEvent* event) {
    if (isTurning() || !event || !event->touch) return false;
    _swipeBack = _swipeForward = _tap = false;
    const Vec2 point = _book->convertToNodeSpace(event->touch->getLocation());
    for (int b = 1; b <= kBoxes; ++b) {
        // The first box hit wins. When none is hit, _touchedBox keeps its old value, which does no
        // harm because _tap stays false.
        if (GameUtils::isClickInSkeleton(_book, point, format("box%d", b).c_str())) {
            _touchedBox = b;
            _tap = true;
            break;
        }
    }
    if (touchInside(event->touch, _layout->getSubNodeIn(_book, "left")) && _page > 1)
        _swipeBack = true;
    else if (touchInside(event->touch, _layout->getSubNodeIn(_book, "right")) && _page < kPages)
        _swipeForward = true;
    return true;
}

// The limit is on the squared distance: an offset of (3, 0) gives 9 and is still a tap, (3, 1)
// gives 10 and is not. Once cleared, _tap stays false until the next touch, even if the finger
// comes back.
bool Book::onBookWillMoveTo(Node*, RZTouchEvent* event) {
    if (event &&
        event->worldOffset.x * event->worldOffset.x + event->worldOffset.y * event->worldOffset.y >= 10.f)
        _tap = false;
    return false;
}

// A tap is judged by the farthest point the finger reached, a swipe by where it ended. A finger
// that goes 150 points right and returns to 60 is therefore neither, as a swipe needs 100 points
// at the end.
void Book::onBookTouchEnded(Node*, RZTouchEvent* event) {
    // A finger that went √10 points or more at any time is no tap, even without a drag step.
    const Vec2 far = event ? event->maxWorldOffset : Vec2();
    if (_tap && far.x * far.x + far.y * far.y < 10.f) {
        Common::sound.play("Common:touch");
        hideNewOne();
        showShuoming();
    } else if (_swipeBack && event && event->worldOffset.x >= 100.f) {
        onLeftButtonClick(nullptr, nullptr);
    } else if (_swipeForward && event && event->worldOffset.x <= -100.f) {
        onRightButtonClick(nullptr, nullptr);
    }
    _tap = false;
}

// Shows the ring of one box and hides the others; -1 matches no box and hides them all.
void Book::showGuangquan(int box) {
    for (int b = 1; b <= kBoxes; ++b)
        if (_guangquan[b - 1]) _guangquan[b - 1]->setVisible(b == box);
}

// Each box has its own ring picture per page: box 3 on page 2 loads game/skeleton/book/3/t02.png.
// It is called after _page changes.
void Book::reloadGuangquan() {
    for (int b = 1; b <= kBoxes; ++b)
        if (_guangquan[b - 1])
            _guangquan[b - 1]->loadSpriteTexture(format("game/skeleton/book/%d/t%02d.png", b, _page), false,
                                                 true);
}

// Works on _page and the box of the last tap. Page 2, box 3 is sticker (2 - 1) * 6 + 3 - 1 = 8,
// whose pictures are numbered 9, so s09.png is loaded. A sticker not got becomes -1 and loads
// s00.png.
void Book::showShuoming() {
    int c = stickerOf(_page, _touchedBox);
    if (!GameManager::getInstance()->pasterIsGeted(c)) c = -1;
    // Comes before the early return because all stickers not got share the value -1: tapping a
    // second one keeps the description but must still move the ring.
    showGuangquan(_touchedBox);
    if (c == _shownDescription) return;
    _shownDescription = c;
    RZSprite* picture = _shuoming[1];
    RZSprite* text = _shuoming[2];
    const int number = c < 0 ? 0 : c + 1;
    if (c >= 0 && picture)
        GameUtils::playParticle(picture, "particles/correct04.plist", Vec2(30.f, 0.f), true);
    if (picture) {
        picture->loadSpriteTexture(format("game/skeleton/book/8/s%02d.png", number), false, true);
        // A description already on screen just changes its texture; the appearing effect is for
        // one that was hidden.
        if (!picture->isVisible()) Interaction::show(picture, 1, 0.f, 1.f, 0.1f, nullptr, nullptr);
    }
    if (text) {
        text->loadSpriteTexture(format("game/skeleton/book/9/s%02d.png", number), false, true);
        if (!text->isVisible()) Interaction::show(text, 1, 0.f, 1.f, 0.1f, nullptr, nullptr);
    }
}

void Book::hideShuoming() {
    // Forgetting the last description matters after a turn. Otherwise tapping a sticker not got on
    // both pages would compare -1 with -1 and leave the description hidden.
    _shownDescription = -2;
    // Entry 0 is left out because showShuoming() does not show it.
    for (int n = 1; n <= 2; ++n)
        if (_shuoming[n] && _shuoming[n]->isVisible())
            Interaction::hide(_shuoming[n], 1, 0.f, 0.2f, kStay, false, nullptr, nullptr);
}

// Starts the marks of the new stickers on _page and leaves the other marks as they are, so
// hdieNew() has to clear the old page's marks first.
void Book::showNew() {
    GameManager* manager = GameManager::getInstance();
    for (int b = 1; b <= kBoxes; ++b) {
        RZSkeletonAnimation* mark = _new[b - 1];
        if (!mark || !manager->pasterIsNew(stickerOf(_page, b))) continue;
        // A fade may still be running from a quick turn. It has to be stopped, or its end would
        // hide the mark again.
        mark->stopAllActions();
        mark->setOpacity(255);
        mark->setVisible(true);
        // The first animation plays once, then the second is queued behind it and loops.
        mark->playAnimation("aniShine1", false, 0);
        mark->addAnimation("aniShine2", true, 0);
    }
}

// The end of the fade restores full opacity and hides the mark, leaving it ready for its next
// showing. Marks already hidden are skipped.
void Book::fadeOutNew(RZSkeletonAnimation* mark) {
    if (!mark || !mark->isVisible()) return;
    Interaction::hide(mark, 1, 0.f, 0.2f, kStay, false, nullptr, CallFunc::create([mark] {
                          mark->stopAllAnimation();
                          mark->setOpacity(255);
                          mark->setVisible(false);
                      }));
}

// Hides the marks without changing the stickers' state, so they shine again when the player
// returns to the page.
void Book::hdieNew() {
    for (RZSkeletonAnimation* mark : _new) fadeOutNew(mark);
}

// Unlike hdieNew(), it also records that the sticker is no longer new, so showNew() skips it from
// then on.
void Book::hideNewOne() {
    GameManager* manager = GameManager::getInstance();
    const int sticker = stickerOf(_page, _touchedBox);
    if (!manager->pasterIsNew(sticker)) return;
    manager->setPasterNotNew(sticker);
    fadeOutNew(_new[_touchedBox - 1]);
}

// Repaints the whole page in one of two texture sets, chosen by the suffix. For box 3 on page 2
// with "f2", the texture box3f2.png receives s02.png when the sticker is got and r02.png when it
// is not.
void Book::changeImage(int page, const char* suffix) {
    GameManager* manager = GameManager::getInstance();
    for (int b = 1; b <= kBoxes; ++b) {
        const bool got = !manager->pasterIsNotGeted(stickerOf(page, b));
        changeImageOne(
            formatS("game/skeleton/book/%d/box%d%s.png", b, b, suffix),
            format(got ? "game/skeleton/book/%d/s0%d.png" : "game/skeleton/book/%d/r0%d.png", b, page));
    }
    for (int n = 8; n <= 9; ++n)
        changeImageOne(formatS("game/skeleton/book/%d/box%d%s.png", n, n, suffix),
                       format("game/skeleton/book/%d/default.png", n));
    // Each double page carries two numbers: page 3 puts 05 into box03 and 06 into box02.
    changeImageOne(formatS("game/skeleton/book/sz/box%02d%s.png", 3, suffix),
                   format("game/skeleton/book/sz/%02d.png", 2 * page - 1));
    changeImageOne(formatS("game/skeleton/book/sz/box%02d%s.png", 2, suffix),
                   format("game/skeleton/book/sz/%02d.png", 2 * page));
    // These keys carry no suffix, so both texture sets share them and each call loads the same
    // pictures again.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11})
        changeImageOne(format("game/skeleton/book/bookhuawen/boxhuawen%02d.png", i),
                       format("game/skeleton/book/bookhuawen/huawen%02d.png", i));
}

// Replaces the pixels behind a cached texture, so whatever draws with that texture changes without
// being rebuilt. The key must already be in the cache, otherwise nothing happens; if the file
// cannot be read, the old picture stays.
void Book::changeImageOne(const std::string& key, const std::string& file) {
    engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->getTextureForKey(key);
    if (!texture) return;
    auto* image = new engine::Image();
    if (image->initWithImageFile(file)) texture->rz_replaceTextureFromImage(image);
    // Gives up the reference from new; the image is not needed once its pixels are in the texture.
    image->release();
}
