#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/day/Building.h"
#include "core/day/Game.h"
#include "core/day/GameManager.h"
#include "core/day/ProgressStore.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/widgets/TQPopupMenu.h"
#include "engine/base/Log.h"
#include "framework/buttons/RZButton.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "skeleton/Runtime.h"
#include "skeleton/SkeletonAnimation.h"
#include "support/Monkey.h"
#include "town/book/Book.h"
#include "town/phone/Task.h"
#include "town/road/RoadFixture.h"

namespace {

using testsupport::stepMs;
using testsupport::stepUntil;

// What a skeleton draws, in world space.
engine::Rect drawnRect(const engine::Node* skeleton) {
    if (!skeleton || !skeleton->getParent()) return engine::Rect();
    const engine::Rect box = skeleton->getBoundingBox();
    const engine::Vec2 a = skeleton->getParent()->convertToWorldSpace(box.origin);
    const engine::Vec2 b = skeleton->getParent()->convertToWorldSpace(
        box.origin + engine::Vec2(box.size.width, box.size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// The picture of one of a skeleton's slots, in world space (empty when it shows none).
engine::Rect slotRect(const engine::Node* node, const char* name) {
    auto* skeleton = dynamic_cast<const skeleton::SkeletonAnimation*>(node);
    if (!skeleton || !skeleton->getSkeleton()) return engine::Rect();
    const spSlot* slot = spSkeleton_findSlot(skeleton->getSkeleton(), name);
    if (!slot || !slot->attachment || slot->attachment->type != SP_ATTACHMENT_REGION) return engine::Rect();
    float corners[8];
    spRegionAttachment_computeWorldVertices(static_cast<const spRegionAttachment*>(slot->attachment),
                                            slot->bone, corners);
    float minX = corners[0], maxX = corners[0], minY = corners[1], maxY = corners[1];
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, corners[i * 2]), maxX = std::max(maxX, corners[i * 2]);
        minY = std::min(minY, corners[i * 2 + 1]), maxY = std::max(maxY, corners[i * 2 + 1]);
    }
    const engine::Vec2 a = skeleton->convertToWorldSpace(engine::Vec2(minX, minY));
    const engine::Vec2 b = skeleton->convertToWorldSpace(engine::Vec2(maxX, maxY));
    return engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

std::string rectText(const engine::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f, %.0f) %.0fx%.0f", r.origin.x, r.origin.y, r.size.width,
                  r.size.height);
    return text;
}

class Map : public RoadFixture, public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape window() const override { return GetParam(); }
    void SetUp() override {
        RoadFixture::SetUp();
        if (IsSkipped()) return;
        launchToHome();
        playToMap();
    }
    std::string golden(const char* name) const {
        return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
    }
    float heroWorldX() const {
        Model* hero = map()->getHero();
        return hero->getParent()->convertToWorldSpace(hero->getPosition()).x;
    }
    // A building of today that is not waiting for a repair, other than `skip`.
    Building* goodBuilding(const std::vector<int>& ids) const {
        for (int id : ids) {
            Building* b = GameManager::getInstance()->getBuildingById(id);
            if (b && !b->isBad()) return b;
        }
        return nullptr;
    }
};

TEST_P(Map, DragAndGlideKeepTheTownWithinItsEnds) {
    P000* m = map();
    // The town is 7168 wide; the map root stands at the window's origin.
    const engine::Rect w = driver().visibleWindow();
    const int left = static_cast<int>(w.size.width - 7168.f);
    EXPECT_EQ(m->getLeftLimit(), left);
    EXPECT_EQ(m->getRightLimit(), 0);
    EXPECT_EQ(m->getSoftLeftLimit(), left + 70);
    EXPECT_EQ(m->getSoftRightLimit(), -70);

    // Far past the left end: the map stops at its end and springs back to the soft limit.
    for (int i = 0; i < 4; ++i) {
        dragMap(900.f);
        EXPECT_LE(m->getLayoutX(), 0.f);
    }
    stepMs(driver(), 1500);
    EXPECT_LE(m->getLayoutX(), 0.f);
    EXPECT_GE(m->getLayoutX(), -73.f);
    // The street at the town's left end with the front layer at its parallax place (the houses,
    // clouds and people above it move with the time the map has been up, which the loading sets).
    EXPECT_TRUE(driver().matchesGolden(engine::Rect(w.origin.x, w.origin.y, w.size.width, 150),
                                       golden("map_left_edge"), 3));

    // A fast flick glides on after the finger is gone, slows down and never leaves the limits.
    const float before = m->getLayoutX();
    const float sky = w.getMaxY() - 68.f;
    ASSERT_TRUE(
        driver().drag(engine::Vec2(w.getMaxX() - 163.f, sky), engine::Vec2(w.getMinX() + 300.f, sky), 6, 6));
    const float released = m->getLayoutX();
    float lowest = released;
    for (int frame = 0; frame < 240; ++frame) {
        driver().step();
        lowest = std::min(lowest, m->getLayoutX());
        ASSERT_GE(m->getLayoutX(), m->getLeftLimit());
        ASSERT_LE(m->getLayoutX(), m->getRightLimit());
    }
    EXPECT_LT(released, before);
    EXPECT_LT(lowest, released - 50.f) << "the glide carried the map on";
    EXPECT_FLOAT_EQ(m->getSpeed(), 0.f);

    // Far past the right end.
    for (int i = 0; i < 9; ++i) dragMap(-900.f);
    stepMs(driver(), 1500);
    EXPECT_GE(m->getLayoutX(), m->getLeftLimit());
    EXPECT_LE(m->getLayoutX(), m->getSoftLeftLimit() + 3.f);
}

TEST_P(Map, TheCameraBringsAHouseToTheMiddleButNeverQuiteToAnEnd) {
    P000* m = map();
    struct Case {
        int id;
        float x;
    };
    // Houses stand 420 + 575 (id - 1) into the town; the camera puts one in the window's middle.
    const float middle = driver().visibleWindow().size.width * 0.5f;
    for (const Case& c : {Case{1, -20.f}, Case{2, middle - 995.f}, Case{6, middle - 3295.f},
                          Case{12, static_cast<float>(m->getLeftLimit()) + 20.f}}) {
        SCOPED_TRACE("house " + std::to_string(c.id));
        EXPECT_FLOAT_EQ(m->getBuidlingPos(c.id).x, c.x);
    }
    // The morning flight ends at house 1, past the soft end, so the spring settles it there.
    EXPECT_LE(m->getLayoutX(), m->getBuidlingPos(1).x);
    EXPECT_GE(m->getLayoutX(), m->getSoftRightLimit() - 2.f);
}

TEST_P(Map, ABrokenHouseShowsItsCustomerWithABubble) {
    std::vector<GameNumber> games = map()->getOfferedGames();
    ASSERT_FALSE(games.empty());
    Model* customer = customerOf(games.front());
    bringIntoView(customer);
    RZSkeletonAnimation* bubble = bubbleOf(games.front());
    ASSERT_TRUE(stepUntil(
        driver(), [bubble] { return testsupport::isPlaying(bubble, "aniIdle"); }, 4000));
    EXPECT_TRUE(testsupport::isShown(customer));
    Building* building = GameManager::getInstance()->getGameByGameNunber(games.front())->getBuilding();
    if (building->isHaveBadState()) {
        EXPECT_TRUE(testsupport::isPlaying(building->getBuild(), "aniBreak"));
    }
    stepMs(driver(), 500);
    EXPECT_TRUE(driver().matchesGolden(golden("map_broken_house"), 3));

    // Dragged away past the window's right part, the bubble goes.
    dragMap(900.f);
    ASSERT_TRUE(stepUntil(
        driver(), [bubble] { return !testsupport::isShown(bubble) || !bubble->isEnabled(); }, 3000));
}

TEST_P(Map, ATapOnABrokenHousePopsItsBubbleAndOpensTheRepair) {
    std::vector<GameNumber> games = map()->getOfferedGames();
    ASSERT_FALSE(games.empty());
    const GameNumber g = games.back();
    Building* building = GameManager::getInstance()->getGameByGameNunber(g)->getBuilding();
    bringIntoView(building->getBuild());
    tapBox(building->getBuild());
    EXPECT_FALSE(map()->isCanClick()) << "one way: taps are off until the screen changes";
    ASSERT_TRUE(stepUntil(
        driver(), [] { return Loading::s_isLoading; }, 3000));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 8);
    ASSERT_NE(stage->overlay(), nullptr);
    EXPECT_EQ(stage->overlay()->getLayout()->getJsonFileName(), "game/json/p046_loadingfix.json");
    EXPECT_TRUE(stage->waitForScreen(g));
}

TEST_P(Map, AGoodHousePlaysItsTapAndAShopThrowsATreat) {
    Building* house = goodBuilding({1, 2, 4, 12, 7, 8, 11});
    ASSERT_NE(house, nullptr);
    bringIntoView(house->getBuild());
    tapBox(house->getBuild());
    char tap[16];
    std::snprintf(tap, sizeof tap, "aniS%dtap", house->getGoodStateId());
    EXPECT_TRUE(testsupport::isPlaying(house->getBuild(), tap));
    tapBox(house->getBuild());  // within 1.5 s: ignored, the tap plays on
    EXPECT_TRUE(testsupport::isPlaying(house->getBuild(), tap));

    Building* shop = goodBuilding({9, 3});
    if (!shop) GTEST_SKIP() << "both shops wait for a repair today";
    P000* m = map();
    auto treat = [m, shop] {
        return shop->getBuildingId() == 3 ? m->getSmoothieTreat() : m->getIceCreamTreat();
    };
    bringIntoView(shop->getBuild());
    stepMs(driver(), 3000);
    tapBox(shop->getBuild());
    engine::Node* first = treat();
    ASSERT_NE(first, nullptr) << "the treat is held from the throw on";
    first->retain();
    stepMs(driver(), 1600);
    if (treat() == first) {  // not eaten yet: a second throw replaces it
        tapBox(shop->getBuild());
        EXPECT_NE(treat(), first);
        stepMs(driver(), 1200);
        EXPECT_EQ(first->getParent(), nullptr) << "the old treat faded and left the street";
    }
    // Eaten or not, no treat stays on the street for ever once taken.
    first->release();
}

TEST_P(Map, TheHeroFollowsIntoTheBandAndATapSendsHimToDressUp) {
    P000* m = map();
    const float centre = 1363.f / 2;
    ASSERT_TRUE(stepUntil(
        driver(), [m] { return m->getWalkState() == 0; }, 6000));
    // Far from the town's ends the hero ends up inside the band round the middle.
    dragMap(-700.f);
    dragMap(-700.f);
    ASSERT_TRUE(stepUntil(
        driver(), [m] { return m->isHeroRunning(); }, 1000))
        << "left behind, he runs";
    ASSERT_TRUE(stepUntil(
        driver(), [m] { return m->getWalkState() == 0 && !m->isHeroRunning(); }, 10000));
    EXPECT_GE(heroWorldX(), centre - 200.f - 10.f);
    EXPECT_LE(heroWorldX(), centre + 200.f + 10.f);

    stepMs(driver(), 600);
    tapBox(m->getHero()->getSkeleton());
    EXPECT_FALSE(m->isCanClick());
    stepMs(driver(), 1600);
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 7);
    EXPECT_EQ(stage->screenNumber(), 0) << "no dress-up room in this build: the change does nothing";
}

// The phone opens its task list over the map; a tap on the see-through corner of its frame closes
// it and hands the map back, buttons and all.
TEST_P(Map, ThePhoneOpensOverTheMapAndClosingItHandsTheMapBack) {
    P000* m = map();
    ASSERT_TRUE(driver().tap(m->getPhoneIcon()));
    EXPECT_EQ(m->getPhoneShows(), 1);
    EXPECT_FALSE(m->isCanClick());
    Task* task = nullptr;
    std::function<Task*(engine::Node*)> findTask = [&findTask](engine::Node* node) -> Task* {
        if (auto* found = dynamic_cast<Task*>(node)) return found;
        for (engine::Node* child : node->getChildren())
            if (Task* found = findTask(child)) return found;
        return nullptr;
    };
    ASSERT_TRUE(stepUntil(
        driver(),
        [&] {
            task = findTask(m);
            return task && task->isReady();
        },
        3000));
    driver().step(40);
    const engine::Rect frame = testsupport::worldRect(task->getLayout()->getSubNode("phone_frame"));
    ASSERT_TRUE(driver().tap(engine::Vec2(frame.getMinX() + frame.size.width * 0.03f,
                                          frame.getMaxY() - frame.size.height * 0.03f)));
    waitForMapTaps();
    EXPECT_TRUE(m->isCanClick());
    EXPECT_TRUE(stepUntil(
        driver(), [&] { return findTask(m) == nullptr; }, 3000))
        << "the closed phone stays over the map";
}

// The corner buttons keep to the window's corners at every shape, under a finger: the menu's
// button on the left, the phone on the right.
TEST_P(Map, TheCornerButtonsAreInTheWindowsCornersUnderAFinger) {
    P000* m = map();
    const engine::Rect w = driver().visibleWindow();
    EXPECT_TRUE(driver().reaches(m->getPhoneIcon()));
    const engine::Vec2 phone = testsupport::Driver::pointOf(m->getPhoneIcon());
    EXPECT_GT(phone.x, w.getMaxX() - 300.f);
    EXPECT_GT(phone.y, w.getMaxY() - 150.f);
    // The menu's own button: its first shown button.
    std::function<engine::Node*(engine::Node*)> menuOf = [&](engine::Node* n) -> engine::Node* {
        if (dynamic_cast<TQPopupMenu*>(n)) return n;
        for (engine::Node* c : n->getChildren())
            if (engine::Node* f = menuOf(c)) return f;
        return nullptr;
    };
    engine::Node* menu = menuOf(m);
    ASSERT_NE(menu, nullptr);
    engine::Node* button = nullptr;
    for (engine::Node* c : menu->getChildren())
        if (!button && testsupport::isShown(c) && dynamic_cast<RZButton*>(c)) button = c;
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(driver().reaches(button));
    const engine::Vec2 at = testsupport::Driver::pointOf(button);
    EXPECT_LT(at.x, w.getMinX() + 150.f);
    EXPECT_GT(at.y, w.getMaxY() - 150.f);
}

// The menu's rate button opens the info dialog: its close, like, mail and rate buttons are all there
// under a finger, and a tap on each names nothing the dialog's layout lacks.
TEST_P(Map, TheMenusInfoDialogHasItsFourButtons) {
    P000* m = map();
    engine::Node* menuButton = nullptr;
    for (engine::Node* c : m->getPopupMenu()->getChildren())
        if (!menuButton && testsupport::isShown(c) && dynamic_cast<RZButton*>(c)) menuButton = c;
    ASSERT_NE(menuButton, nullptr);
    engine::Node* rate = m->getPopupMenu()->getChildByTag(111);
    ASSERT_NE(rate, nullptr);
    stepMs(driver(), 900);  // the menu's buttons keep a spacing between taps
    ASSERT_TRUE(driver().tap(menuButton));
    ASSERT_TRUE(stepUntil(
        driver(), [rate] { return testsupport::isShown(rate) && rate->getNumberOfRunningActions() == 0; },
        3000));
    engine::LogSink::setCapture(true);
    engine::LogSink::takeRecords();
    ASSERT_TRUE(driver().tap(rate));
    stepMs(driver(), 800);
    for (const char* name : {"likeUs", "contactUs", "rateUs", "close"}) {
        engine::Node* button = driver().find(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(driver().tap(button)) << name;
        stepMs(driver(), 300);
    }
    std::vector<engine::LogRecord> records = engine::LogSink::takeRecords();
    engine::LogSink::setCapture(false);
    for (const engine::LogRecord& record : records)
        EXPECT_FALSE(testsupport::isErrorLine(static_cast<int>(record.priority), record.message))
            << record.message;
}

// Every house's sign can be read: no bird perches on it and no waiting customer (or the thought
// bubble over one) stands in front of it, wherever the houses are.
TEST_P(Map, EveryHousesSignIsClearOfBirdsAndCustomers) {
    P000* m = map();
    std::vector<std::pair<std::string, const engine::Node*>> others;
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "bird_0" + std::to_string(i);
        const engine::Node* bird = m->getSceneLayout()->getSubNode(name);
        ASSERT_NE(bird, nullptr) << name;
        others.emplace_back(name, bird);
    }
    int customers = 0;
    for (Building* b : GameManager::getInstance()->getBuildingList())
        for (Model* model : {b->getModel(), b->getModel2()})
            if (model && testsupport::isShown(model) && model->getSkeleton()) {
                others.emplace_back("the customer of house " + std::to_string(b->getBuildingId()),
                                    model->getSkeleton());
                ++customers;
                ThoughtBubble* bubble = model->getBubble();
                if (bubble && testsupport::isShown(bubble->getBubbleSkeleton()))
                    others.emplace_back("the bubble of house " + std::to_string(b->getBuildingId()),
                                        bubble->getBubbleSkeleton());
            }
    EXPECT_GE(customers, 6) << "today's customers wait on the map";
    for (int id = 1; id <= 12; ++id) {
        char name[16];
        std::snprintf(name, sizeof name, "building_%02d", id);
        const engine::Node* house = m->getSceneLayout()->getSubNode(name);
        ASSERT_NE(house, nullptr) << name;
        const engine::Rect sign = slotRect(house, "sign");
        ASSERT_GT(sign.size.width, 0.f) << name << " shows a sign";
        for (const auto& other : others)
            EXPECT_FALSE(sign.intersectsRect(drawnRect(other.second)))
                << other.first << " covers the sign of " << name << " " << rectText(sign) << ": "
                << testsupport::describe(other.second) << " drawn " << rectText(drawnRect(other.second));
    }
}

// A player who has got a sticker, so the map shows its book icon.
class MapWithASticker : public Map {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        if (IsSkipped()) return;
        std::vector<int> stickers(30, 0);
        stickers[0] = 2;
        ProgressStore::writeList("paster_list", stickers);
        launchToHome();
        playToMap();
    }
};

// The book opened from the map keeps its own buttons clear of the map's corner buttons, which stay
// under its shade: a child sees one back button, and the finger on it closes the book.
TEST_P(MapWithASticker, TheBookOpensOverTheMapWithItsButtonsClearOfTheCornerButtons) {
    P000* m = map();
    ASSERT_TRUE(testsupport::isShown(m->getBookIcon()));
    std::vector<std::pair<std::string, engine::Rect>> corner;
    for (engine::Node* c : m->getPopupMenu()->getChildren())
        if (testsupport::isShown(c)) corner.emplace_back("a menu button", testsupport::worldRect(c));
    corner.emplace_back("the book icon", drawnRect(m->getBookIcon()));
    corner.emplace_back("the phone", drawnRect(m->getPhoneIcon()));
    if (testsupport::isShown(m->getSleepButton()))
        corner.emplace_back("the sleep button", testsupport::worldRect(m->getSleepButton()));

    ASSERT_TRUE(driver().tap(m->getBookIcon()));
    Book* book = nullptr;
    std::function<Book*(engine::Node*)> findBook = [&findBook](engine::Node* node) -> Book* {
        if (auto* found = dynamic_cast<Book*>(node)) return found;
        for (engine::Node* child : node->getChildren())
            if (Book* found = findBook(child)) return found;
        return nullptr;
    };
    ASSERT_TRUE(stepUntil(
        driver(),
        [&] {
            book = findBook(m);
            return book && book->getDialog()->isShown();
        },
        4000));
    driver().step(60);
    for (const char* name : {"back", "toleft", "toright"}) {
        engine::Node* button = book->getLayout()->getSubNode(name);
        ASSERT_NE(button, nullptr) << name;
        if (std::string(name) == "toleft" && !testsupport::isShown(button)) continue;  // on page 1
        EXPECT_TRUE(testsupport::isShown(button)) << name;
        const engine::Rect r = testsupport::worldRect(button);
        EXPECT_TRUE(driver().visibleWindow().intersectsRect(r)) << name;
        for (const auto& c : corner)
            EXPECT_FALSE(r.intersectsRect(c.second))
                << "the book's " << name << " " << rectText(r) << " is drawn over " << c.first << " "
                << rectText(c.second);
    }
    ASSERT_TRUE(driver().tap(book->getLayout()->getSubNode("back")));
    waitForMapTaps();
    EXPECT_EQ(m->getBookShows(), 1);
    EXPECT_TRUE(stepUntil(
        driver(), [&] { return findBook(m) == nullptr; }, 3000))
        << "the closed book stays over the map";
}

TEST_P(Map, Monkey) {
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(7);
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

}  // namespace

INSTANTIATE_AT_WINDOW_SHAPES(Map);
INSTANTIATE_AT_WINDOW_SHAPES(MapWithASticker);
