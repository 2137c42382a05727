/*
 * Plays the sticker book popup through taps, drags and the back key on the headless stage, at the
 * various window shapes. The fixture puts stickers into the store before the book is made; the
 * tests then compare what the book shows with that store and check what a touch changes in both.
 * Page turns, arrows and closing are animated, so the tests step the driver until the book has
 * settled before they look or touch again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../LayerStage.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "support/Gestures.h"
#include "support/Monkey.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "town/book/Book.h"

namespace {

using engine::Vec2;
using testsupport::stepUntil;

// Stickers count from 0 across the whole book while pages and boxes count from 1, with six boxes
// to a page: sticker 7 is 6 + 1, so page 2, box 2.
class StickerBook : public townlayers::LayerStage,
                    public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape window() const override { return GetParam(); }
    // Page 1 of the store: box 1 got and seen, box 2 got and new, box 3 not got, box 5 got and seen;
    // sticker 7 (page 2, box 2) new.
    void SetUp() override {
        LayerStage::SetUp();
        if (IsSkipped()) return;
        // Getting a sticker makes it new, and the second loop turns two of them into seen ones.
        // This leaves sticker 1 as the only new one on page 1.
        for (int sticker : {0, 1, 4, 7}) manager()->getOnePaster(sticker);
        for (int sticker : {0, 4}) manager()->setPasterNotNew(sticker);
    }
    // Returns null if the book cannot be made, which callers have to check. The callback is set
    // before show() so that no close goes uncounted. A dialog that does not appear is reported
    // with EXPECT, since ASSERT can only be used in functions returning void.
    Book* open() {
        Book* book = Book::create(map);
        if (!book) return nullptr;
        book->setOnHideCallBack([this] { ++hidden; });
        book->show();
        EXPECT_TRUE(stepUntil(
            driver(), [book] { return book->getDialog()->isShown(); }, 3000));
        driver().step(30);
        return book;
    }
    engine::Node* node(Book* book, const std::string& name) { return book->getLayout()->getSubNode(name); }
    // If the slot is not found, the failure is recorded and the point keeps its default value, so
    // the taps or pixels that follow mean nothing in that run.
    Vec2 boxCentre(Book* book, int box) {
        Vec2 centre;
        EXPECT_TRUE(testsupport::slotWorldCentre(node(book, "book"), "box" + std::to_string(box), centre));
        return centre;
    }
    // Judges a single pixel: neighbouring channels may differ by at most 5, so (120, 123, 118) is
    // grey and (200, 180, 170) is not. The byte channels are widened to int before the
    // subtraction, so a negative difference does not wrap.
    bool looksGrey(Vec2 point) {
        const engine::Color4B c = driver().pixelAt(point);
        return std::abs(c.r - c.g) < 6 && std::abs(c.g - c.b) < 6;
    }
    ::testing::AssertionResult turnsTo(Book* book, int page) {
        return stepUntil(
            driver(),
            [book, page] {
                // The page number alone is not enough: the book has to be back in its idle
                // animation as well, so that the next touch does not land in the middle of a turn.
                return book->getPage() == page &&
                       book->getLayout()->getSubSkeleton("book")->getPlayingAnimationName(0) == "aniIdle";
            },
            3000, [book] { return "page " + std::to_string(book->getPage()); });
    }
    // 0 is not got, 1 is got and new, 2 is got and seen.
    int stickerState(int sticker) { return manager()->getPasterList()[sticker]; }
    // Counts closings instead of noting one, so that a book closing twice is noticed.
    int hidden = 0;
};

TEST_P(StickerBook, ShowsGotNewAndMissingStickersFromTheStore) {
    Book* book = open();
    ASSERT_NE(book, nullptr);
    // Two characters for each sticker, so 16 cover the first eight, up to the new one on page 2.
    EXPECT_EQ(store()->getStringForKey("paster_list").substr(0, 16), "2,1,0,0,2,0,0,1,");
    const bool shining[] = {false, true, false, false, false, false};
    for (int b = 1; b <= 6; ++b) {
        SCOPED_TRACE("box " + std::to_string(b));
        EXPECT_EQ(testsupport::isShown(node(book, "new_" + std::to_string(b))), shining[b - 1]);
        const bool got = b == 1 || b == 2 || b == 5;
        EXPECT_EQ(looksGrey(boxCentre(book, b)), !got);
    }
}

TEST_P(StickerBook, TappingANewStickerShowsItsDescriptionAndMarksItSeen) {
    Book* book = open();
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(driver().tap(boxCentre(book, 2)));
    driver().step(30);
    EXPECT_EQ(stickerState(1), 2) << "seen, and stored";
    EXPECT_FALSE(testsupport::isShown(node(book, "new_2")));
    // The description is given as the sticker's index, from 0, while the picture files count from
    // 1: sticker 1 shows s02.png, and -1, for a sticker not got, shows s00.png.
    EXPECT_EQ(book->getShownDescription(), 1);
    auto* picture = book->getLayout()->getSubSprite("shuoming_8");
    EXPECT_TRUE(testsupport::isShown(picture));
    EXPECT_EQ(picture->getSpriteFileName(), "game/skeleton/book/8/s02.png");
    EXPECT_TRUE(testsupport::isShown(node(book, "guangquan_2")));
    // A sticker not got yet shows the "not found" description.
    ASSERT_TRUE(driver().tap(boxCentre(book, 3)));
    driver().step(30);
    EXPECT_EQ(book->getShownDescription(), -1);
    EXPECT_EQ(picture->getSpriteFileName(), "game/skeleton/book/8/s00.png");
    EXPECT_FALSE(testsupport::isShown(node(book, "guangquan_2")));
    // A finger that slides is no tap.
    driver().drag(boxCentre(book, 1), boxCentre(book, 1) + Vec2(0, 8), 4);
    driver().step(20);
    // Box 1 holds a sticker already got, so a slide taken for a tap would have changed the -1 left
    // by box 3 to 0.
    EXPECT_EQ(book->getShownDescription(), -1);
}

TEST_P(StickerBook, PagesTurnBothWaysByArrowsAndSwipesAndTheArrowsRestWhereTheyCanBeUsed) {
    Book* book = open();
    ASSERT_NE(book, nullptr);
    auto* left = book->getLayout()->getSubSprite("toleft");
    auto* right = book->getLayout()->getSubSprite("toright");
    // Arrows slide in and out, so one counts as usable only when it is enabled and back within
    // half a unit of its saved place.
    const auto restsUsable = [](RZSprite* arrow) {
        return arrow->isEnabled() && arrow->getPosition().distance(arrow->getSavedPosition()) < 0.5f;
    };
    EXPECT_FALSE(left->isEnabled());
    // An arrow that cannot be used is parked 80 units from its saved place, for the left one
    // towards the right.
    EXPECT_NEAR(left->getPositionX() - left->getSavedPosition().x, 80.f, 0.5f);
    // A swipe back on page 1 turns nothing.
    const engine::Rect leftHalf = testsupport::worldRect(node(book, "left"));
    const engine::Rect rightHalf = testsupport::worldRect(node(book, "right"));
    driver().drag(Vec2(leftHalf.getMidX(), leftHalf.getMidY() - 200),
                  Vec2(leftHalf.getMidX() + 300, leftHalf.getMidY() - 200));
    driver().step(60);
    EXPECT_EQ(book->getPage(), 1);

    driver().tap(right);
    ASSERT_TRUE(turnsTo(book, 2));
    ASSERT_TRUE(stepUntil(
        driver(), [&] { return restsUsable(left) && restsUsable(right); }, 2000));
    EXPECT_TRUE(testsupport::isShown(node(book, "new_2"))) << "sticker 7 is new on page 2";
    // Dragging leftwards from the right half turns forward; dragging rightwards from the left half
    // turns back.
    const Vec2 swipeFrom(rightHalf.getMidX() + 100, rightHalf.getMidY() - 200);
    driver().drag(swipeFrom, swipeFrom + Vec2(-300, 0));
    ASSERT_TRUE(turnsTo(book, 3));
    driver().drag(Vec2(leftHalf.getMidX() - 100, leftHalf.getMidY() - 200),
                  Vec2(leftHalf.getMidX() + 200, leftHalf.getMidY() - 200));
    ASSERT_TRUE(turnsTo(book, 2));
    ASSERT_TRUE(stepUntil(
        driver(), [&] { return restsUsable(left); }, 2000));
    driver().tap(left);
    ASSERT_TRUE(turnsTo(book, 1));
    // The left arrow is on its way out here and will not become usable, so the end of its actions
    // is what tells that it has been put away.
    ASSERT_TRUE(stepUntil(
        driver(), [&] { return !left->getNumberOfRunningActions() && restsUsable(right); }, 2000));
    EXPECT_FALSE(left->isEnabled());
    EXPECT_NEAR(left->getPositionX() - left->getSavedPosition().x, 80.f, 0.5f);

    // To the last page; there the right arrow is put away and a tap on it turns nothing.
    for (int page = 2; page <= 5; ++page) {
        // Each tap waits for the arrow to come to rest, as one made during the slide could miss it
        // or find it disabled.
        ASSERT_TRUE(stepUntil(
            driver(), [&] { return restsUsable(right); }, 2000));
        driver().tap(right);
        ASSERT_TRUE(turnsTo(book, page));
    }
    driver().step(60);
    EXPECT_FALSE(right->isEnabled());
    driver().tap(right);
    driver().step(60);
    EXPECT_EQ(book->getPage(), 5);
}

TEST_P(StickerBook, TheBackButtonAndTheBackKeyTogetherCloseItOnce) {
    Book* book = open();
    ASSERT_NE(book, nullptr);
    driver().tap(node(book, "back"));
    // Sent right after the tap, with no step by the test in between, so that both ask the same
    // book to close.
    driver().pressKey(testsupport::Driver::KeyCode::KEY_BACK);
    driver().step(60);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(map->getChildrenCount(), 0u);
}

TEST_P(StickerBook, LooksLikeItsGoldenWithGotAndMissingStickers) {
    ASSERT_NE(open(), nullptr);
    // The picture depends on the stickers chosen in SetUp, with boxes 1, 2 and 5 in colour, so
    // changing those means a new golden.
    EXPECT_TRUE(driver().matchesGolden(MIREL_TEST_DIR "/goldens/book_page_one.png", 2));
}

TEST_P(StickerBook, MonkeyOnTheBook) {
    testsupport::RandomStandIn random(testsupport::monkeySeed(13));
    ASSERT_NE(open(), nullptr);
    testsupport::MonkeyOptions options;
    options.seed = random.seed();
    options.actions = testsupport::monkeyTouches(150);
    options.allowed = {"sound file"};
    options.afterEach = [this](int) {
        ASSERT_LE(hidden, 1);
        // A new book is made only when the old one has both reported its closing and left the map.
        // The count goes back to 0 first, so the limit of one closing holds for each book.
        if (hidden == 1 && map->getChildrenCount() == 0) {
            hidden = 0;
            // Made here without open(), which would step the driver from within the monkey's own
            // run.
            Book* book = Book::create(map);
            ASSERT_NE(book, nullptr);
            book->setOnHideCallBack([this] { ++hidden; });
            book->show();
        }
    };
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

}  // namespace

// The TEST_P bodies have no window shape of their own and run only through this instantiation.
INSTANTIATE_AT_WINDOW_SHAPES(StickerBook);
