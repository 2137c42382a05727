/*
 * Opens the layouts of the built demo pack through the deciphering file layer and compares the
 * resulting node trees with stored dumps, for both layout generations. The fixture turns
 * deciphering on and adds the pack folder to the search paths, and turns deciphering off again
 * before the stage is torn down. The tests exist only in builds that define MIREL_PACK_DIR.
 */
#include <gtest/gtest.h>

#include <string>

#include "../framework/layout/LayoutStage.h"
#include "core/ResourceKeySetting.h"
#include "core/TQDecryptFileUtils.h"

#ifdef MIREL_PACK_DIR

namespace {

// The built demo pack read as the game reads it: through the deciphering file layer, so its
// enciphered layouts, pictures and skeletons open like the plain ones.
class DemoPackLayouts : public LayoutStage {
protected:
    void SetUp() override {
        LayoutStage::SetUp();
        // A skip in the base leaves only the base's SetUp, so this one has to stop by itself
        // before it touches the file layer.
        if (IsSkipped()) return;
        // Turning deciphering on puts another FileUtils instance in place, so the paths are read
        // from the old one and handed to the new one.
        const std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
        ASSERT_TRUE(TQDecryptFileUtils::getInstance()->setDecryptEnabled(
            true, ResourceKeySetting::defaultKey().c_str()));
        engine::FileUtils::getInstance()->setSearchPaths(paths);
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_PACK_DIR) + "/", true);
    }
    void TearDown() override {
        if (director) TQDecryptFileUtils::getInstance()->setDecryptEnabled(false, nullptr);
        LayoutStage::TearDown();
    }
};

}  // namespace

TEST_F(DemoPackLayouts, BothGenerationsOpenAndMatchTheirDumps) {
    struct Case {
        const char* file;
        const char* dump;
        bool firstGeneration;
    } cases[] = {{"game/json/demo_2x.json", "demo_2x.txt", false},
                 {"game/json/demo_1x.json", "demo_1x.txt", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RZLayerJson* layer = show(RZLayerJson::create(c.file));
        ASSERT_NE(layer, nullptr);
        // The same create call serves both generations, so the cast shows which class it chose: it
        // succeeds for demo_1x.json alone.
        EXPECT_EQ(dynamic_cast<RZLayerJson1x*>(layer) != nullptr, c.firstGeneration);
        const std::string dump = dumpTree(layer);
        EXPECT_EQ(dump, expectedDump(c.dump, dump));
        stepFrames(2);
    }
}

TEST_F(DemoPackLayouts, NamedPartsAndAnimationsOfTheDemo) {
    auto* layer = show(RZLayerJson::create("game/json/demo_2x.json"));
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer->getSubSprite("sun"), nullptr);
    EXPECT_NE(layer->getSubSkeleton("model"), nullptr);
    EXPECT_NE(layer->getSubButton("play"), nullptr);
    EXPECT_EQ(layer->getSubNode("editor_guide"), nullptr);
    EXPECT_EQ(layer->getSubNode("unknown_kind"), nullptr);
    RZLayerJson* card = layer->getSubLayerJson("card");
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->getSubNode("card_face"), nullptr);

    int ends = 0;
    RZActionTimeline* close = layer->playAnimation("close", true, false, nullptr, [&](RZActionTimeline* t) {
        t->setLastFrameCallFunc([&] { ++ends; });
    });
    ASSERT_NE(close, nullptr);
    stepFrames(40);
    // Exactly one end is expected within 40 frames: 0 would mean that the animation never
    // finished, 2 that its end was reported again.
    EXPECT_EQ(ends, 1);

    auto* first = show(RZLayerJson::create("game/json/demo_1x.json"));
    ASSERT_NE(dynamic_cast<RZLayerJson1x*>(first), nullptr);
    EXPECT_NE(first->getSubSprite("sky_sun"), nullptr);
}

#endif
