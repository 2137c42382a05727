#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../framework/layout/LayoutStage.h"
#include "core/ResourceKeySetting.h"
#include "core/TQDecryptFileUtils.h"

#ifdef MIREL_PACK_DIR

namespace fs = std::filesystem;

namespace {

// The demo screens were hand-written in the studio's formats before they had compact sources; the
// hand-written files stay as reader fixtures. Read beside the built pack (their pictures, sheet,
// skeleton and nested layout come from it), each must build the same tree as the layout the
// builder expands from the screen's source.
class DemoSources : public LayoutStage {
protected:
    void SetUp() override {
        LayoutStage::SetUp();
        if (IsSkipped()) return;
        const std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
        ASSERT_TRUE(TQDecryptFileUtils::getInstance()->setDecryptEnabled(
            true, ResourceKeySetting::defaultKey().c_str()));
        engine::FileUtils::getInstance()->setSearchPaths(paths);
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_PACK_DIR) + "/");
    }
    void TearDown() override {
        if (director) TQDecryptFileUtils::getInstance()->setDecryptEnabled(false, nullptr);
        LayoutStage::TearDown();
    }
};

}  // namespace

TEST_F(DemoSources, ExpandedScreensBuildTheTreesOfTheHandWrittenOnes) {
    for (const char* generation : {"1x", "2x"}) {
        SCOPED_TRACE(generation);
        // Beside the pack's own layouts, so a sheet named by its file name is found the same way.
        const std::string copy = "game/json/handwritten_" + std::string(generation) + ".json";
        fs::create_directories(dir + "game/json");
        fs::copy_file(std::string(MIREL_FIXTURES_DIR) + "/layout/handwritten_" + generation + ".json",
                      dir + copy, fs::copy_options::overwrite_existing);
        RZLayerJson* handWritten = show(RZLayerJson::create(copy));
        RZLayerJson* expanded =
            show(RZLayerJson::create("game/json/demo_" + std::string(generation) + ".json"));
        ASSERT_NE(handWritten, nullptr);
        ASSERT_NE(expanded, nullptr);
        EXPECT_EQ(dumpTree(expanded), dumpTree(handWritten));
        EXPECT_EQ(expanded->getSubNodeCount(), handWritten->getSubNodeCount());
        for (int i = 0; i < handWritten->getSubNodeCount() && i < expanded->getSubNodeCount(); ++i)
            EXPECT_STREQ(expanded->getSubKeyByIndex(i), handWritten->getSubKeyByIndex(i)) << i;
        for (const char* animation : {"open", "close", "bounce", "fade"})
            EXPECT_FLOAT_EQ(expanded->getAnimationDuration(animation),
                            handWritten->getAnimationDuration(animation))
                << animation;
    }
}

#endif
