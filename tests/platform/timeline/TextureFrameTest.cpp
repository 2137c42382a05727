// Texture key frames on sprites: sheet frames by name first, else image files, each shown whole.
#include <gtest/gtest.h>

#include <string>

#include "TimelineFixture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "support/Headless.h"
#include "timeline/ActionTimeline.h"
#include "timeline/TextureFrame.h"
#include "timeline/Timeline.h"

using engine::Director;
using engine::Rect;
using engine::Sprite;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Texture2D;
using timeline::ActionTimeline;
using timeline::TextureFrame;
using timeline::Timeline;

namespace {

// The trailing slash lets a test append a bare file name. The full path built this way also serves
// as the sheet-frame name in the second test.
const std::string kFolder = std::string(MIREL_FIXTURES_DIR) + "/timeline/";

class TextureFrameTest : public ::testing::Test {
protected:
    // The reset comes before the loads because the tests compare these texture pointers by
    // identity with what the sprites end up showing.
    void SetUp() override {
        SKIP_WITHOUT_GL();
        Director::getInstance()->resetForTests();
        closed = Director::getInstance()->getTextureCache()->addImage(kFolder + "door_closed.png");
        open = Director::getInstance()->getTextureCache()->addImage(kFolder + "door_open.png");
        // Stops before the test body: with a null picture here, a sprite that shows no texture at
        // all would still compare equal.
        ASSERT_TRUE(closed && open);
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, so it has to check for the host itself.
        if (!testsupport::host()) return;
        // The second test registers a sheet frame under an image file's path. Left in the cache,
        // it would win over that file in a later test.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::AutoreleasePool::getInstance()->clear();
        Director::getInstance()->resetForTests();
    }
    Texture2D* closed = nullptr;
    Texture2D* open = nullptr;
};

TEST_F(TextureFrameTest, TheFixtureSwapsTheDoorPictureBothWays) {
    ActionTimeline* action = TimelineFixture::load(kFolder + "every_frame_kind.json");
    ASSERT_NE(action, nullptr);
    Sprite* door = Sprite::create();
    // Binds the door's timelines straight to a bare sprite, so no scene or layout is needed.
    for (Timeline* t : action->getTimelinesByActionTag(2)) t->setNode(door);

    struct Case {
        int frame;
        Texture2D* texture;
        float width;
    };
    // The jumps go forwards and backwards, so a result cannot depend on playing through the frames
    // in order. Frames 19 and 20 pin the switch: the closed picture, 2 wide, holds through 19 and
    // the open one, 4 wide, starts exactly at 20.
    const Case cases[] = {{0, closed, 2}, {25, open, 4}, {19, closed, 2}, {20, open, 4}, {5, closed, 2}};
    for (const Case& c : cases) {
        action->gotoFrameAndPause(c.frame);
        EXPECT_EQ(door->getTexture(), c.texture) << "frame " << c.frame;
        // The whole picture, whatever the previous one's size.
        EXPECT_EQ(door->getTextureRect(), Rect(0, 0, c.width, 2)) << "frame " << c.frame;
        EXPECT_FLOAT_EQ(door->getContentSize().width, c.width) << "frame " << c.frame;
    }
}

TEST_F(TextureFrameTest, ASheetFrameOfTheNameWinsOverAFileAndUnknownNamesChangeNothing) {
    // A sheet frame that happens to share the file's name: the frame is what shows.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(closed, Rect(1, 0, 1, 2)),
                                                    kFolder + "door_open.png");
    Sprite* sprite = Sprite::create();
    Timeline* t = Timeline::create();
    // This frame keeps its default index, and gotoFrame(0) is expected to land on it.
    TextureFrame* byName = TextureFrame::create();
    byName->setTextureName(kFolder + "door_open.png");
    TextureFrame* missing = TextureFrame::create();
    missing->setFrameIndex(10);
    missing->setTextureName(kFolder + "no_such_picture.png");
    t->addFrame(byName);
    t->addFrame(missing);
    t->setNode(sprite);

    t->gotoFrame(0);
    EXPECT_EQ(sprite->getTexture(), closed);
    // The one-pixel column comes from the closed picture although the name is the open picture's
    // path, so loading the file instead would fail both checks.
    EXPECT_EQ(sprite->getTextureRect(), Rect(1, 0, 1, 2));
    t->gotoFrame(10);
    EXPECT_EQ(sprite->getTexture(), closed);
    EXPECT_EQ(sprite->getTextureRect(), Rect(1, 0, 1, 2));

    // A plain node is not a sprite: nothing to change, nothing to break.
    engine::Node* plain = engine::Node::create();
    t->setNode(plain);
    // There is no expectation on the node; getting past this call is the check.
    t->gotoFrame(0);
    auto* copy = dynamic_cast<TextureFrame*>(byName->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTextureName(), kFolder + "door_open.png");
}

}  // namespace
