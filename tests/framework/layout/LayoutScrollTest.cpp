#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LayoutStage.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/textures/TextureCache.h"
#include "framework/scroll/RZHScrollLayer.h"
#include "framework/scroll/RZVScrollLayer.h"
#include "platform/engine/textures/PngFixtures.h"
#include "support/Driver.h"

using engine::Rect;
using engine::Vec2;

namespace {

// Both fixtures hold the same three views in an 800 x 600 layout:
// - "strip": a horizontal scroll view, window (50, 400, 300, 100), clipped; five 80 x 80 tiles
//   centred at x = 50, 150 ... 450, so each tile owns 100 points but the last, which ends at 490;
// - "list": a vertical list view, window (400, 50, 200, 300); four rows 100 high whose first one
//   the file puts 30 points above the top, so all four move down by 30 to 200, 100, 0 and -100
//   (bottom edges);
// - "pages": a horizontal page view, window (100, 100, 200, 150), three pages of 200 side by side.
// The second generation's list also has a colour background and clips; the first's does neither.
class LayoutScroll : public LayoutStage {
protected:
    void SetUp() override {
        LayoutStage::SetUp();
        if (IsSkipped()) return;
        writeImage({"img/tile.png", 80, 80, {250, 200, 40, 255}});
    }

    // A layout written from `text` into the stage's folder and opened.
    RZLayerJson* open(const std::string& name, const std::string& text) {
        std::ofstream(dir + name) << text;
        return RZLayerJson::create(name);
    }
};

float bottomOf(engine::Node* node) {
    return node->getBoundingBox().getMinY();
}

}  // namespace

TEST_F(LayoutScroll, ScrollListAndPageViewsBecomeScrollLayersWithTheirChildrenAsEntries) {
    struct Case {
        const char* file;
        bool listClips;
    } cases[] = {{"scroll_1x.json", false}, {"scroll_2x.json", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RZLayerJson* layer = show(RZLayerJson::create(c.file));
        ASSERT_NE(layer, nullptr);

        RZScrollLayer* strip = layer->getSubScrollLayer("strip");
        ASSERT_NE(dynamic_cast<RZHScrollLayer*>(strip), nullptr);
        EXPECT_FALSE(strip->isPageMode());
        EXPECT_EQ(strip->getScrollRect(), Rect(50.f, 400.f, 300.f, 100.f));
        // Clipped to the window, in the parent's space, not to the editor's rectangle.
        EXPECT_TRUE(strip->isClipAreaEnabled());
        EXPECT_EQ(strip->getClipArea(), strip->getScrollRect());
        EXPECT_TRUE(strip->isClipAreaInParent());
        ASSERT_EQ(strip->getItemCount(), 5);
        const float widths[] = {100.f, 100.f, 100.f, 100.f, 90.f};
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            engine::Node* tile = layer->getSubSprite("tile" + std::to_string(i));
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(strip->getItem(i)->getContentNode(), tile);
            EXPECT_EQ(tile->getTag(), i);
            EXPECT_FLOAT_EQ(strip->getItem(i)->getWidth(), widths[i]);
        }
        EXPECT_FLOAT_EQ(strip->getContentWidth(), 490.f);
        EXPECT_FLOAT_EQ(strip->getPageCount(), 2.f);

        RZScrollLayer* list = layer->getSubScrollLayer("list");
        ASSERT_NE(dynamic_cast<RZVScrollLayer*>(list), nullptr);
        EXPECT_FALSE(list->isPageMode());
        EXPECT_EQ(list->isClipAreaEnabled(), c.listClips);
        ASSERT_EQ(list->getItemCount(), 4);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            engine::Node* row = layer->getSubLayer("row" + std::to_string(i));
            ASSERT_NE(row, nullptr);
            EXPECT_FLOAT_EQ(bottomOf(row), 200.f - 100.f * static_cast<float>(i));
            // The move is saved, so restoring a row does not put it back above the list.
            EXPECT_EQ(RZBase::convertToRZBase(row)->getSavedPosition(), row->getPosition());
            // Measured after the move: each row owns exactly its own 100 points.
            EXPECT_EQ(list->getItem(i)->getContentNode(), row);
            EXPECT_FLOAT_EQ(list->getItem(i)->getHeight(), 100.f);
        }
        EXPECT_FLOAT_EQ(list->getContentHeight(), 400.f);
        EXPECT_FLOAT_EQ(list->getPageCount(), 2.f);

        RZScrollLayer* pages = layer->getSubScrollLayer("pages");
        ASSERT_NE(dynamic_cast<RZHScrollLayer*>(pages), nullptr);
        EXPECT_TRUE(pages->isPageMode());
        EXPECT_FALSE(pages->isClipAreaEnabled());
        EXPECT_EQ(pages->getItemCount(), 3);
        EXPECT_FLOAT_EQ(pages->getPageCount(), 3.f);
        EXPECT_FLOAT_EQ(pages->getCurrentPage(), 0.f);

        // Only scroll layers come back as such.
        EXPECT_EQ(layer->getSubScrollLayer("row0"), nullptr);
        EXPECT_EQ(layer->getSubScrollLayer("tile0"), nullptr);
        EXPECT_EQ(layer->getSubScrollLayer("absent"), nullptr);
        layer->removeFromParent();
    }
}

// One view of 200 x 300 holding two 100-high rows whose first one sticks 30 points out of its top
// (centre anchor at y 280): which class it becomes, whether it pages, and whether its rows move.
TEST_F(LayoutScroll, DirectionKeysPickTheClassAndOnlyVerticalListsAlignTheirRows) {
    struct Case {
        const char* name;
        bool firstGeneration;
        const char* kind;       // "classname" or "ctype"
        const char* direction;  // the direction member, as it stands in the file ("" for none)
        bool vertical;
        bool paging;
        float firstRowY;  // the first row's y after reading
    } cases[] = {
        {"2x scroll view, its own key", false, "ScrollViewObjectData", R"("ScrollDirectionType": "Vertical")",
         true, false, 280.f},
        {"2x scroll view, the list key", false, "ScrollViewObjectData", R"("DirectionType": "Vertical")",
         false, false, 280.f},
        {"2x list view", false, "ListViewObjectData", R"("DirectionType": "Vertical")", true, false, 250.f},
        {"2x list view, the scroll key", false, "ListViewObjectData", R"("ScrollDirectionType": "Vertical")",
         false, false, 280.f},
        {"2x list view, other spelling", false, "ListViewObjectData", R"("DirectionType": "vertical")", false,
         false, 280.f},
        {"2x list view, no key", false, "ListViewObjectData", "", false, false, 280.f},
        {"2x page view", false, "PageViewObjectData", R"("DirectionType": "Vertical")", true, true, 280.f},
        {"1x scroll view", true, "ScrollView", R"("direction": 1)", true, false, 280.f},
        {"1x list view", true, "ListView", R"("direction": 1)", true, false, 250.f},
        {"1x list view, direction 2", true, "ListView", R"("direction": 2)", false, false, 280.f},
        {"1x list view, direction 0", true, "ListView", R"("direction": 0)", false, false, 280.f},
        {"1x list view, no direction", true, "ListView", "", false, false, 280.f},
        {"1x page view", true, "PageView", R"("direction": 1)", true, true, 280.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string direction = *c.direction ? std::string(c.direction) + ", " : std::string();
        std::string text;
        if (c.firstGeneration) {
            // The view's lower-left anchor keeps the rows where the file puts them.
            auto row = [](const char* name, int y) {
                return std::string(R"({"classname": "Panel", "options": {"name": ")") + name +
                       R"(", "x": 0, "y": )" + std::to_string(y) +
                       R"(, "width": 200, "height": 100, "anchorPointX": 0, "anchorPointY": 0.5}})";
            };
            text =
                std::string(
                    R"({"widgetTree": {"classname": "Panel", "options": {"name": "root"}, "children": [)") +
                R"({"classname": ")" + c.kind + R"(", "options": {"name": "view", )" + direction +
                R"("width": 200, "height": 300, "anchorPointX": 0, "anchorPointY": 0}, "children": [)" +
                row("first", 280) + ", " + row("second", 180) + "]}]}}";
        } else {
            auto row = [](const char* name, int y) {
                return std::string(R"({"ctype": "PanelObjectData", "Name": ")") + name +
                       R"(", "AnchorPoint": {"ScaleX": 0, "ScaleY": 0.5}, "Position": {"X": 0, "Y": )" +
                       std::to_string(y) + R"(}, "Size": {"X": 200, "Y": 100}})";
            };
            text = std::string(R"({"Content": {"Content": {"ObjectData": {"ctype": "LayerObjectData", )") +
                   R"("Name": "root", "Children": [{"ctype": ")" + c.kind + R"(", "Name": "view", )" +
                   direction + R"("Size": {"X": 200, "Y": 300}, "Children": [)" + row("first", 280) + ", " +
                   row("second", 180) + "]}]}}}}";
        }
        RZLayerJson* layer = open("view.json", text);
        ASSERT_NE(layer, nullptr);
        RZScrollLayer* view = layer->getSubScrollLayer("view");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(dynamic_cast<RZVScrollLayer*>(view) != nullptr, c.vertical);
        EXPECT_EQ(dynamic_cast<RZHScrollLayer*>(view) != nullptr, !c.vertical);
        EXPECT_EQ(view->isPageMode(), c.paging);
        EXPECT_FLOAT_EQ(layer->getSubNode("first")->getPositionY(), c.firstRowY);
        // The rows move together.
        EXPECT_FLOAT_EQ(layer->getSubNode("second")->getPositionY(), c.firstRowY - 100.f);
        EXPECT_EQ(view->getItemCount(), 2);
    }
}

TEST_F(LayoutScroll, ARowThatFitsLeavesTheListAsTheFileHasIt) {
    RZLayerJson* layer = open("fits.json", R"({"Content": {"Content": {"ObjectData": {
        "ctype": "LayerObjectData", "Name": "root", "Children": [
        {"ctype": "ListViewObjectData", "Name": "list", "DirectionType": "Vertical", "Size": {"X": 200, "Y": 300},
         "Children": [
          {"ctype": "PanelObjectData", "Name": "top", "Position": {"X": 0, "Y": 150}, "Size": {"X": 200, "Y": 100}},
          {"ctype": "PanelObjectData", "Name": "low", "Position": {"X": 0, "Y": 40}, "Size": {"X": 200, "Y": 100}}
         ]}]}}}})");
    ASSERT_NE(layer, nullptr);
    // The first row ends 50 points under the top: rows are never moved up to meet it.
    EXPECT_FLOAT_EQ(layer->getSubNode("top")->getPositionY(), 150.f);
    EXPECT_FLOAT_EQ(layer->getSubNode("low")->getPositionY(), 40.f);
}

// Editors leave empty lists in layouts; on stage one must show its first page without moving.
TEST_F(LayoutScroll, AnEmptyListComesOnStageAndStaysPut) {
    RZLayerJson* layer = show(open("empty.json", R"({"Content": {"Content": {"ObjectData": {
        "ctype": "LayerObjectData", "Name": "root", "Children": [
        {"ctype": "ListViewObjectData", "Name": "empty", "DirectionType": "Vertical",
         "Position": {"X": 10, "Y": 20}, "Size": {"X": 200, "Y": 300}}]}}}})"));
    ASSERT_NE(layer, nullptr);
    stepFrames(3);
    RZScrollLayer* empty = layer->getSubScrollLayer("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getItemCount(), 0);
    EXPECT_FLOAT_EQ(empty->getContentHeight(), 0.f);
    EXPECT_EQ(empty->getPosition(), Vec2(10.f, 20.f));
}

TEST_F(LayoutScroll, AListBackgroundStaysInTheWindowWhileTheRowsScroll) {
    RZLayerJson* layer = show(RZLayerJson::create("scroll_2x.json"));
    ASSERT_NE(layer, nullptr);
    RZScrollLayer* list = layer->getSubScrollLayer("list");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->hasProtectedNode());
    engine::Node* background = list->getProtectedNode()->getChildByTag(RZScrollLayer::kLayoutBackgroundTag);
    ASSERT_NE(background, nullptr);
    stepFrames(1);
    const Vec2 centre(500.f, 200.f);  // of the window (400, 50, 200, 300)
    EXPECT_EQ(list->convertToWorldSpace(background->getPosition()), centre);

    list->showPage(1, false, false);
    stepFrames(1);
    EXPECT_NE(list->getPositionY(), 50.f);
    EXPECT_EQ(list->convertToWorldSpace(background->getPosition()), centre);
    // The rows did scroll with the list.
    EXPECT_FLOAT_EQ(layer->getSubNode("row0")->convertToWorldSpace(Vec2(0.f, 0.f)).y,
                    list->getPositionY() + 200.f);
    // The other views have no background to hold.
    EXPECT_FALSE(layer->getSubScrollLayer("strip")->hasProtectedNode());
}

// A finger on the real input path: the page view a layout builds turns its page.
class LayoutScrollDrag : public ::testing::Test {
protected:
    void SetUp() override {
        driver = std::make_unique<testsupport::Driver>();
        if (!driver->ready()) GTEST_SKIP() << "no headless GL";
        engine::FileUtils* files = engine::FileUtils::getInstance();
        savedPaths = files->getSearchPaths();
        const std::string dir = testsupport::freshTempDir("layout_scroll_drag");
        std::filesystem::create_directories(dir + "img");
        ASSERT_TRUE(
            pngfixtures::write(dir + "img/tile.png", pngfixtures::solidRGBA(80, 80, 250, 200, 40, 255)));
        files->addSearchPath(dir, true);
        files->addSearchPath(std::string(MIREL_FIXTURES_DIR) + "/layout/");
    }
    void TearDown() override {
        if (!driver->ready()) return;
        driver.reset();
        engine::Director::getInstance()->getTextureCache()->removeAllTextures();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
    }

    std::unique_ptr<testsupport::Driver> driver;
    std::vector<std::string> savedPaths;
};

TEST_F(LayoutScrollDrag, DraggingALayoutPageViewTurnsThePage) {
    RZLayerJson* layer = RZLayerJson::create("scroll_2x.json");
    ASSERT_NE(layer, nullptr);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    driver->run(scene);
    RZScrollLayer* pages = layer->getSubScrollLayer("pages");
    ASSERT_NE(pages, nullptr);
    std::vector<std::pair<float, float>> changes;
    pages->setOnPageChange([&](engine::Node*, float page, float previous) {
        changes.push_back({page, previous});
    });

    // 150 points to the left, slowly (no fling), from the middle of the window (100, 100, 200, 150).
    ASSERT_TRUE(driver->drag(Vec2(200.f, 175.f), Vec2(50.f, 175.f), 30));
    driver->step(40);
    EXPECT_FLOAT_EQ(pages->getCurrentPage(), 1.f);
    EXPECT_FLOAT_EQ(pages->getPositionX(), -100.f);
    EXPECT_FLOAT_EQ(pages->getPositionY(), 100.f);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(1.f, 0.f));
    // Nothing else in the layout moved.
    EXPECT_EQ(layer->getSubScrollLayer("strip")->getPosition(), Vec2(50.f, 400.f));
}

// A file whose root item is a list rather than a layer still gives a layout whose named nodes live
// as long as the layout does.
TEST_F(LayoutScroll, ARootListJoinsTheLayoutSoItsNamedNodesStayAlive) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"1x", R"({"widgetTree": {"classname": "ListView", "options": {"name": "view", "direction": 1,
            "width": 200, "height": 300}, "children": [
            {"classname": "Panel", "options": {"name": "row", "x": 0, "y": 100, "width": 200, "height": 100}}]}})"},
        {"2x", R"({"Content": {"Content": {"ObjectData": {"ctype": "ListViewObjectData", "Name": "view",
            "DirectionType": "Vertical", "Size": {"X": 200, "Y": 300}, "Children": [
            {"ctype": "PanelObjectData", "Name": "row", "Position": {"X": 0, "Y": 100},
             "Size": {"X": 200, "Y": 100}}]}}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RZLayerJson* layer = show(open(std::string("root_") + c.name + ".json", c.text));
        ASSERT_NE(layer, nullptr);
        stepFrames(2);  // past the autorelease pool that would free a node nobody holds
        engine::Node* view = layer->getSubNode("view");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getParent(), layer);
        engine::Node* row = layer->getSubNode("row");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getParent(), view);
        layer->removeFromParentAndCleanup(true);
    }
}
