#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LayoutStage.h"
#include "engine/base/Log.h"
#include "engine/json/Json.h"
#include "engine/layers/LayerColor.h"

namespace {

struct JsonDoc {
    explicit JsonDoc(const char* text) : root(Json_create(text)) {}
    ~JsonDoc() { Json_dispose(root); }
    Json* root;
};

}  // namespace

// ---- Reader helpers (no stage needed) ---------------------------------------------------------------

TEST(LayoutJsonHelpers, TwoDecimalCutTruncatesTowardZero) {
    JsonDoc doc(R"({"a": 100.4567, "b": -20.019, "c": 0.237, "d": -0.237, "e": 12.5, "f": 3, "s": "7"})");
    struct Case {
        const char* key;
        float expected;
    } cases[] = {{"a", 100.45f}, {"b", -20.01f}, {"c", 0.23f}, {"d", -0.23f},
                 {"e", 12.5f},   {"f", 3.f},     {"s", 0.f},   {"absent", 4.25f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(RZLayerJson::Json_getFloatRound2(doc.root, c.key, 4.25f), c.expected) << c.key;
    }
}

TEST(LayoutJsonHelpers, BoolIsTrueOnlyForTheTrueType) {
    JsonDoc doc(R"({"t": true, "f": false, "one": 1, "text": "true", "n": null})");
    struct Case {
        const char* key;
        bool defaultValue;
        bool expected;
    } cases[] = {{"t", false, true}, {"f", true, false},     {"one", true, false},     {"text", true, false},
                 {"n", true, false}, {"absent", true, true}, {"absent", false, false}, {"T", false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(RZLayerJson::Json_getBool(doc.root, c.key, c.defaultValue), c.expected) << c.key;
    }
}

TEST(LayoutJsonHelpers, ItemAtCountsFromZeroAndStopsAtTheEnd) {
    JsonDoc doc(R"({"list": ["a", "b", "c"]})");
    Json* list = Json_getItem(doc.root, "list");
    EXPECT_STREQ(RZLayerJson::Json_getItemAt(list, 0)->valueString, "a");
    EXPECT_STREQ(RZLayerJson::Json_getItemAt(list, 2)->valueString, "c");
    EXPECT_EQ(RZLayerJson::Json_getItemAt(list, 3), nullptr);
    EXPECT_EQ(RZLayerJson::Json_getItemAt(list, -1), nullptr);
    EXPECT_EQ(RZLayerJson::Json_getItemAt(nullptr, 0), nullptr);
}

// ---- Opening and the node trees ---------------------------------------------------------------------

using LayoutReader = LayoutStage;

TEST_F(LayoutReader, OneCallOpensEitherGenerationAndTheTreeMatchesTheDump) {
    struct Case {
        const char* file;
        const char* dump;
        bool firstGeneration;
    } cases[] = {{"screen_2x.json", "screen_2x.txt", false}, {"screen_1x.json", "screen_1x.txt", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RZLayerJson* layer = RZLayerJson::create(c.file);
        ASSERT_NE(layer, nullptr);
        // A top-level "widgetTree" decides, even beside second-generation keys.
        EXPECT_EQ(dynamic_cast<RZLayerJson1x*>(layer) != nullptr, c.firstGeneration);
        EXPECT_EQ(dynamic_cast<RZLayerJson2x*>(layer) != nullptr, !c.firstGeneration);
        EXPECT_EQ(layer->getJsonFileName(), c.file);
        const std::string dump = dumpTree(layer);
        EXPECT_EQ(dump, expectedDump(c.dump, dump));
    }
}

TEST_F(LayoutReader, SecondGenerationValuesLandOnTheNodes) {
    auto* layer = show(RZLayerJson::create("screen_2x.json"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentSize().width, 800.f);

    engine::Node* sun = layer->getSubSprite("sun");
    ASSERT_NE(sun, nullptr);
    // The timeline holds frame 0 from the start: its first position key frame, cut values otherwise.
    EXPECT_FLOAT_EQ(sun->getPositionX(), 10.f);
    EXPECT_EQ(sun->getTag(), 11);
    EXPECT_FLOAT_EQ(sun->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(sun->getRotationSkewX(), 30.1f);
    EXPECT_FLOAT_EQ(sun->getRotationSkewY(), 30.1f);  // within a quarter degree: follows x
    EXPECT_EQ(RZBase::convertToRZBase(sun)->getAnimationActionTag(), 5);

    engine::Node* panel = layer->getSubLayer("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->getRotationSkewX(), 30.f);
    EXPECT_FLOAT_EQ(panel->getRotationSkewY(), 31.f);
    EXPECT_FALSE(panel->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(layer->getSubLayer("other")->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(static_cast<RZLayer*>(panel)->isClipAreaEnabled());
    // The colour background sits in the protected node, by its centre, tagged.
    engine::Node* background = static_cast<RZLayer*>(panel)->getProtectedNode()->getChildByTag(32020);
    ASSERT_NE(dynamic_cast<engine::LayerColor*>(background), nullptr);
    EXPECT_EQ(background->getPosition(), engine::Vec2(100.f, 50.f));
    EXPECT_EQ(background->getOpacity(), 128);
    EXPECT_EQ(background->getColor(), engine::Color3B(10, 20, 30));

    // The unknown kind between them takes no z-order step.
    EXPECT_EQ(layer->getSubNode("icon")->getLocalZOrder(), 10);
    engine::Label* caption = layer->getSubLabel("caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getLocalZOrder(), 20);
    EXPECT_EQ(caption->getHorizontalAlignment(), engine::TextHAlignment::RIGHT);
    EXPECT_EQ(caption->getVerticalAlignment(), engine::TextVAlignment::TOP);
    EXPECT_EQ(caption->getTextColor(), engine::Color4B(0, 0, 255, 255));
    EXPECT_EQ(caption->getString(), "Hi");
    EXPECT_EQ(layer->getSubNode("ignored"), nullptr);
    EXPECT_EQ(layer->getSubNode("ignored_child"), nullptr);

    // A callback name makes a tap target over its content rectangle without the press look; a
    // pressed picture equal to the normal one keeps the look.
    RZButton* play = layer->getSubButton("play");
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->isClickAble());
    EXPECT_TRUE(play->isTouchSwallowsTouches());
    EXPECT_FALSE(play->getClickEffect());
    EXPECT_EQ(play->getCustomizeTouchRect(),
              engine::Rect(0.f, 0.f, play->getContentSize().width, play->getContentSize().height));
    EXPECT_EQ(play->getSelectedFileName(), "img/green_s.png");
    RZButton* same = layer->getSubButton("same");
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(same->getClickEffect());
    EXPECT_FALSE(same->isEnabled());

    RZSpriteImageView* frame = layer->getSubImageView("frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isScale9Enabled());
    EXPECT_EQ(frame->getCapInsets(), engine::Rect(2.f, 2.f, 4.f, 4.f));

    // Editor-only items are not built, with their children; layout-only ones stand as plain nodes.
    EXPECT_EQ(layer->getSubNode("guide"), nullptr);
    EXPECT_EQ(layer->getSubNode("guide_child"), nullptr);
    engine::Node* holder = layer->getSubNode("holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(kindOf(holder), "node");
    EXPECT_EQ(layer->getSubSprite("held")->getParent(), holder);

    RZSkeletonAnimation* model = layer->getSubSkeleton("model");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getAtlasFile(), "skeleton/hero.atlas");
}

TEST_F(LayoutReader, FirstGenerationPlacesChildrenFromTheParentsAnchor) {
    auto* layer = RZLayerJson::create("screen_1x.json");
    ASSERT_NE(dynamic_cast<RZLayerJson1x*>(layer), nullptr);
    engine::Node* panel = layer->getSubLayer("panel");
    ASSERT_NE(panel, nullptr);
    // (10, 20) under a 200 x 100 panel anchored at its centre.
    RZSprite* bubble = layer->getSubSprite("bubble");
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getPosition(), engine::Vec2(110.f, 70.f));
    EXPECT_EQ(bubble->getSavedPosition(), engine::Vec2(110.f, 70.f));
    EXPECT_EQ(bubble->getOpacity(), 44);  // 300, low 8 bits
    EXPECT_EQ(bubble->getColor(), engine::Color3B(200, 255, 255));
    EXPECT_TRUE(bubble->isCascadeOpacityEnabled());
    RZButton* ok = layer->getSubButton("ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTag(), 3103);
    EXPECT_FALSE(ok->getClickEffect());
    engine::Label* title = layer->getSubLabel("title");
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->getTrueTypeConfig().fontSize, 18.f);
    EXPECT_FALSE(title->isVisible());
    RZSkeletonAnimation* model = layer->getSubSkeleton("model");
    ASSERT_NE(model, nullptr);
    // A given size is the skeleton's touch box, around its anchor.
    EXPECT_EQ(model->getCustomizeTouchRect(), engine::Rect(-20.f, -25.f, 40.f, 50.f));
    // Without both file names a skeleton item is skipped.
    EXPECT_EQ(layer->getSubNode("no_files"), nullptr);
    EXPECT_EQ(layer->getSubNode("skipped"), nullptr);
    EXPECT_EQ(layer->getSubNode("skipped_child"), nullptr);
}

// ---- Finding children by name ----------------------------------------------------------------------

TEST_F(LayoutReader, NamesAreFoundFirstInDocumentOrderAndByKind) {
    auto* layer = RZLayerJson::create("screen_2x.json");
    ASSERT_NE(layer, nullptr);
    engine::Node* panel = layer->getSubNode("panel");
    engine::Node* other = layer->getSubNode("other");
    ASSERT_TRUE(panel && other);

    // "icon" repeats: the plain lookup gives the one read first, the scoped one the parent's own.
    engine::Node* icon = layer->getSubNode("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getParent(), panel);
    engine::Node* otherIcon = layer->getSubNodeIn(other, "icon");
    ASSERT_NE(otherIcon, nullptr);
    EXPECT_EQ(otherIcon->getParent(), other);
    EXPECT_EQ(layer->getSubNodeIn(panel, "icon"), icon);
    EXPECT_EQ(layer->getSubNodeIn(other, "caption"), nullptr);
    EXPECT_EQ(layer->getSubNodeIn(nullptr, "icon"), nullptr);

    // The root is never in the table; names are case-sensitive; kinds are checked.
    EXPECT_EQ(layer->getSubNode("screen"), nullptr);
    EXPECT_EQ(layer->getSubNode("Sun"), nullptr);
    EXPECT_EQ(layer->getSubSprite("panel"), nullptr);
    EXPECT_EQ(layer->getSubLayer("sun"), nullptr);
    EXPECT_EQ(layer->getSubSkeleton("sun"), nullptr);
    EXPECT_NE(layer->getSubBase("sun"), nullptr);
    EXPECT_EQ(layer->getSubBase("caption"), nullptr);  // an engine label is no framework node
    EXPECT_EQ(layer->getSubNodeIndexByKey("sun"), 0);
    EXPECT_STREQ(layer->getSubKeyByNode(icon), "icon");
    EXPECT_EQ(layer->getSubKeyByIndex(layer->getSubNodeCount()), nullptr);
    EXPECT_EQ(layer->getSubNodeByIndex(-1), nullptr);

    // A nested layout is one entry; its own nodes are found through it only.
    RZLayerJson* card = layer->getSubLayerJson("card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(layer->getSubNode("card_icon"), nullptr);
    EXPECT_NE(card->getSubSprite("card_icon"), nullptr);
    // The outer item's options win over the nested root's.
    EXPECT_EQ(card->getPosition(), engine::Vec2(600.f, 400.f));
    EXPECT_EQ(RZBase::convertToRZBase(card)->getAnimationActionTag(), 7);
}

// A game that looks a name up expects its resources to have it: a miss is one error line naming the
// file and the name, and the quiet lookup is for names that may be missing.
TEST_F(LayoutReader, ANameTheLayoutLacksIsOneErrorLineNamingTheFileUnlessAskedQuietly) {
    auto* layer = RZLayerJson::create("screen_2x.json");
    ASSERT_NE(layer, nullptr);
    engine::Node* other = layer->getSubNode("other");
    ASSERT_NE(other, nullptr);
    engine::LogSink::setCapture(true);
    engine::LogSink::takeRecords();
    EXPECT_EQ(layer->getSubNode("rail_01"), nullptr);
    EXPECT_EQ(layer->getSubSprite("moon"), nullptr);
    EXPECT_EQ(layer->getSubNodeIn(other, "caption"), nullptr);
    EXPECT_EQ(layer->findSubNode("maybe"), nullptr);
    EXPECT_EQ(layer->findSubNode("sun"), layer->getSubNode("sun"));
    std::vector<std::string> errors;
    for (const engine::LogRecord& r : engine::LogSink::takeRecords())
        if (r.priority == engine::LogPriority::Error) errors.push_back(r.message);
    engine::LogSink::setCapture(false);
    ASSERT_EQ(errors.size(), 3u);
    const char* names[] = {"\"rail_01\"", "\"moon\"", "\"caption\" under \"other\""};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(errors[i].find("screen_2x.json"), std::string::npos) << errors[i];
        EXPECT_NE(errors[i].find(names[i]), std::string::npos) << errors[i];
    }
}

TEST_F(LayoutReader, TableEditsKeepTheTreeInStep) {
    auto* layer = RZLayerJson::create("screen_2x.json");
    ASSERT_NE(layer, nullptr);
    engine::Node* panel = layer->getSubNode("panel");
    engine::Node* icon = layer->getSubNode("icon");
    const int count = layer->getSubNodeCount();

    RZSprite* fresh = RZSprite::create("img/green.png", true);
    layer->replaceSubNode("icon", fresh, true);
    EXPECT_EQ(layer->getSubNode("icon"), fresh);
    EXPECT_EQ(fresh->getParent(), panel);
    EXPECT_EQ(fresh->getPosition(), engine::Vec2(20.f, 30.f));
    EXPECT_EQ(fresh->getLocalZOrder(), 10);
    EXPECT_EQ(fresh->getName(), "icon");
    EXPECT_EQ(std::count(panel->getChildren().begin(), panel->getChildren().end(), icon), 0);
    EXPECT_EQ(layer->getSubNodeCount(), count);

    layer->removeSubNode("icon", true);
    EXPECT_EQ(fresh->getParent(), nullptr);
    EXPECT_EQ(layer->getSubNode("icon")->getParent(), layer->getSubNode("other"));
    layer->removeSubNode("nothing", true);
    EXPECT_EQ(layer->getSubNodeCount(), count - 1);

    // effect 2 leaves the press look as it was.
    RZSprite* sun = layer->getSubSprite("sun");
    sun->defaultClickMoveEffect();
    int clicks = 0;
    EXPECT_EQ(layer->setSubNodeOnClick(
                  "sun", [&](engine::Node*, RZTouchEvent*) { ++clicks; }, 2, 5, false),
              static_cast<RZBase*>(sun));
    EXPECT_TRUE(sun->getClickEffect());
    EXPECT_FALSE(sun->isTouchSwallowsTouches());
    EXPECT_EQ(sun->getTouchPriority(), 5);
    EXPECT_EQ(layer->setSubNodeOnClick("caption", nullptr, 0, 0, true), nullptr);
}

// Screens take named nodes out of the layout, through the table or by themselves; whatever names the
// table still holds must stay safe to look up and use after the frame has let go of the nodes.
TEST_F(LayoutReader, NamesOfNodesTakenOutStaySafeToUse) {
    struct Case {
        const char* what;
        std::function<void(RZLayerJson*)> edit;
        const char* gone;  // a name whose node is now outside the layout
    } cases[] = {
        {"a subtree removed through the table keeps its children's names",
         [](RZLayerJson* l) { l->removeSubNode("holder", true); }, "held"},
        {"a node removed by screen code", [](RZLayerJson* l) { l->getSubNode("holder")->removeFromParent(); },
         "holder"},
        {"a node put in place of its own parent",
         [](RZLayerJson* l) { l->replaceSubNode("holder", l->getSubNode("held"), false); }, "holder"},
        {"a node put in place of one already taken out",
         [](RZLayerJson* l) {
             l->getSubNode("icon")->removeFromParent();
             l->replaceSubNode("icon", RZSprite::create("img/green.png", true), false);
         },
         "icon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RZLayerJson* layer = show(RZLayerJson::create("screen_2x.json"));
        ASSERT_NE(layer, nullptr);
        c.edit(layer);
        stepFrames(2);
        for (int i = 0; i < layer->getSubNodeCount(); ++i) {
            engine::Node* node = layer->getSubNodeByIndex(i);
            ASSERT_NE(node, nullptr);
            EXPECT_NE(layer->getSubKeyByNode(node), nullptr);
            node->setVisible(node->isVisible());
        }
        engine::Node* gone = layer->getSubNode(c.gone);
        ASSERT_NE(gone, nullptr);
        EXPECT_NE(layer->getSubNodeIn(layer, c.gone), gone);
        layer->removeFromParent();
    }
}

// ---- Bad input ---------------------------------------------------------------------------------------

TEST_F(LayoutReader, LayoutsThatNestThemselvesAreRefusedWithALogLine) {
    struct Case {
        const char* file;
        const char* holder;   // the nested layout holding the refused item; null: the layer itself
        const char* refused;  // the nested item that is left out
        const char* kept;
    } cases[] = {{"loop_self.json", nullptr, "again", "kept"},
                 // a -> b is read; b's way back to a is what is refused.
                 {"loop_a.json", "to_b", "to_a", "a_kept"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        engine::LogSink::setCapture(true);
        RZLayerJson* layer = RZLayerJson::create(c.file);
        const size_t nests = engine::LogSink::countContaining("nests itself", "RZUtils");
        const size_t naming = engine::LogSink::countContaining(std::string("\"") + c.refused + "\" left out");
        const size_t lines = engine::LogSink::countContaining("");
        engine::LogSink::setCapture(false);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(nests, 1u);
        EXPECT_EQ(naming, 1u);
        EXPECT_EQ(lines, 1u);  // the refusal says it all
        EXPECT_NE(layer->getSubSprite(c.kept), nullptr);
        RZLayerJson* holder = c.holder ? layer->getSubLayerJson(c.holder) : layer;
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->getSubNode(c.refused), nullptr);
        if (c.holder) {
            EXPECT_NE(holder->getSubSprite("b_kept"), nullptr);
        }
    }
    // The same file nested twice side by side is no loop.
    RZLayerJson* twice = RZLayerJson::create("twice_2x.json");
    ASSERT_NE(twice, nullptr);
    EXPECT_NE(twice->getSubLayerJson("first"), nullptr);
    EXPECT_NE(twice->getSubLayerJson("second"), nullptr);
}

TEST_F(LayoutReader, MissingFilesLeaveTheirNodeOutWithOneLineEach) {
    struct Case {
        const char* file;
        std::vector<const char*> leftOut;
    } cases[] = {
        {"missing_2x.json", {"no_layout", "no_image", "no_skeleton", "no_font", "no_particle"}},
        {"missing_1x.json", {"no_image", "no_skeleton", "no_font"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        engine::LogSink::setCapture(true);
        RZLayerJson* layer = show(RZLayerJson::create(c.file));
        std::vector<size_t> lines;
        for (const char* name : c.leftOut) {
            lines.push_back(
                engine::LogSink::countContaining(std::string("\"") + name + "\" left out", "RZUtils"));
        }
        // Nothing else is said about them, by the reader or by the engine.
        const size_t allLines = engine::LogSink::countContaining("");
        engine::LogSink::setCapture(false);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(allLines, c.leftOut.size());
        for (size_t i = 0; i < c.leftOut.size(); ++i) {
            EXPECT_EQ(layer->getSubNode(c.leftOut[i]), nullptr) << c.leftOut[i];
            EXPECT_EQ(lines[i], 1u) << c.leftOut[i];
        }
        EXPECT_EQ(layer->getSubNode("no_image_child"), nullptr);
        EXPECT_NE(layer->getSubSprite("survivor"), nullptr);
        stepFrames(2);  // the screen still draws
    }
}

TEST_F(LayoutReader, UnreadableOrBrokenFilesGiveNoLayer) {
    for (const char* file : {"nowhere.json", "broken.json", ""}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(RZLayerJson::create(file), nullptr);
        EXPECT_EQ(RZLayerJson2x::create(file), nullptr);
        EXPECT_EQ(RZLayerJson1x::create(file), nullptr);
    }
}

TEST_F(LayoutReader, ReadingAgainReplacesTheTree) {
    auto* layer = RZLayerJson2x::create("card_2x.json");
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getActionTimeline(), nullptr);
    Json* document = RZLayerJson::readJsonFromFile("twice_2x.json");
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(layer->initFromJson(document, "twice_2x.json"));
    RZLayerJson::disposeJson(document);
    EXPECT_EQ(layer->getSubNode("card_icon"), nullptr);
    EXPECT_EQ(layer->getActionTimeline(), nullptr);
    EXPECT_EQ(layer->getJsonFileName(), "twice_2x.json");
    EXPECT_EQ(layer->getChildrenCount(), 2u);
    EXPECT_NE(layer->getSubLayerJson("first"), nullptr);
}
