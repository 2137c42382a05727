#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/effects/SettlingBatch.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteBatchNode.h"
#include "engine/textures/TextureCache.h"
#include "platform/engine/textures/PngFixtures.h"
#include "support/Driver.h"
#include "support/Golden.h"

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Vec2;
using testsupport::describe;
using testsupport::near;

namespace {

// Two walls side by side on the headless screen: the settling batch on the left one, a plain
// batch of the same sprites on the right one as the picture to match.
class SettlingBatchTest : public ::testing::Test {
protected:
    static constexpr float kMargin = 40.f;
    static constexpr float kSettle = 0.3f;  // 18 frames
    const Size kArea{200.f, 160.f};
    // Off whole pixels, as a node placed by a layout may be.
    const Vec2 kLeft{100.5f, 280.25f};
    const Vec2 kRight{700.5f, 280.25f};

    void SetUp() override {
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        dir = testsupport::freshTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(dir, true);
        // A disc with an opaque core and a translucent rim a few texels wide, so overlaps blend and
        // their order shows.
        std::vector<uint8_t> rgba;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x) {
                const float dx = (x + 0.5f - 12.f) / 12.f, dy = (y + 0.5f - 10.f) / 10.f;
                const float d = std::sqrt(dx * dx + dy * dy);
                const auto a = static_cast<uint8_t>(d >= 1.f ? 0.f : 255.f * std::min(1.f, 4.f * (1.f - d)));
                rgba.insert(rgba.end(), {210, 200, 190, a});
            }
        ASSERT_TRUE(pngfixtures::write(dir + "blob.png", pngfixtures::encode(24, 20, 6, rgba)));
        ASSERT_TRUE(pngfixtures::write(dir + "wall.png", pngfixtures::solidRGBA(200, 160, 60, 90, 150, 255)));
        ASSERT_TRUE(pngfixtures::write(dir + "other.png", pngfixtures::solidRGBA(4, 4, 9, 9, 9, 255)));
        scene = engine::Scene::create();
        driver.run(scene);
        ASSERT_NO_FATAL_FAILURE(place(1.f));
    }
    // Both walls afresh at `scale`, each with its empty batch.
    void place(float scale) {
        if (leftWall) leftWall->removeFromParent();
        if (rightWall) rightWall->removeFromParent();
        wallScale = scale;
        scene->addChild(leftWall = wall(kLeft, scale));
        scene->addChild(rightWall = wall(kRight, scale));
        settling = SettlingBatch::create("blob.png", kArea, kMargin, kSettle);
        ASSERT_NE(settling, nullptr);
        leftWall->addChild(settling);
        plain = engine::SpriteBatchNode::create("blob.png");
        rightWall->addChild(plain);
        driver.step();
    }
    void TearDown() override {
        if (!driver.ready()) return;
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
        engine::Director::getInstance()->getTextureCache()->removeAllTextures();
    }

    static Sprite* wall(Vec2 at, float scale) {
        Sprite* sprite = Sprite::create("wall.png");
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(at);
        sprite->setScale(scale);
        return sprite;
    }
    struct Blob {
        Vec2 at;
        float rotation, scale;
        uint8_t opacity;
        Color3B tint;
    };
    static Sprite* make(const Blob& b) {
        Sprite* sprite = Sprite::create("blob.png");
        sprite->setPosition(b.at);
        sprite->setRotation(b.rotation);
        sprite->setScale(b.scale);
        sprite->setOpacity(b.opacity);
        sprite->setColor(b.tint);
        return sprite;
    }
    // The same blob on both walls, each batch taking it at `z`.
    void lay(const Blob& b, int z) {
        ASSERT_TRUE(settling->addSprite(make(b), z));
        plain->addChild(make(b), z);
    }
    // The left wall with its margin against the same place on the right: pixels further apart than
    // the tolerance, and the first of them.
    int differing(int tolerance, std::string* first) const {
        const float m = kMargin * wallScale;
        const Rect span(-m, -m, kArea.width * wallScale + 2.f * m, kArea.height * wallScale + 2.f * m);
        const auto left = driver.capture(Rect(kLeft + span.origin, span.size));
        const auto right = driver.capture(Rect(kRight + span.origin, span.size));
        int count = 0;
        for (int y = 0; y < left.height; ++y)
            for (int x = 0; x < left.width; ++x)
                if (!near(left.at(x, y), right.at(x, y), tolerance) && count++ == 0)
                    *first = "(" + std::to_string(x) + ", " + std::to_string(y) +
                             "): " + describe(left.at(x, y)) + " against " + describe(right.at(x, y));
        return count;
    }
    Color4B leftPixel(Vec2 local) const { return driver.pixelAt(kLeft + local * wallScale); }

    testsupport::Driver driver;
    std::string dir;
    std::vector<std::string> savedPaths;
    engine::Scene* scene = nullptr;
    float wallScale = 1.f;
    Sprite* leftWall = nullptr;
    Sprite* rightWall = nullptr;
    SettlingBatch* settling = nullptr;
    engine::SpriteBatchNode* plain = nullptr;
};

TEST_F(SettlingBatchTest, TheSettledPictureShowsWhatTheBatchDrew) {
    // Blobs turned, grown, faded and tinted, over the wall and reaching into the margin at every
    // edge, laid over some frames so some settle while others are still live; on a wall drawn at
    // its size, and on one drawn larger (a close-up, a wider window), where the picture must have
    // as many texels as the screen has pixels.
    for (const float scale : {1.f, 1.5f}) {
        SCOPED_TRACE(scale);
        ASSERT_NO_FATAL_FAILURE(place(scale));
        uint32_t seed = 12345;
        auto next = [&seed](int range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
        };
        int z = 100;
        for (int i = 0; i < 80; ++i) {
            const Blob b{
                Vec2(static_cast<float>(next(220) - 10), static_cast<float>(next(180) - 10)),
                static_cast<float>(next(360)), 0.5f + next(100) / 100.f,
                static_cast<uint8_t>(120 + next(136)),
                Color3B(static_cast<uint8_t>(150 + next(106)), static_cast<uint8_t>(150 + next(106)), 255)};
            ASSERT_NO_FATAL_FAILURE(lay(b, z++));
            if (i % 4 == 3) driver.step();
        }
        // One reaching past the margin: it is never cut, it stays in the batch.
        engine::LogSink::setCapture(true, true);
        ASSERT_NO_FATAL_FAILURE(
            lay({Vec2(kArea.width + 45.f, 80.f), 30.f, 1.f, 255, Color3B(255, 255, 255)}, z++));
        driver.step(static_cast<int>(kSettle * 60.f) + 2);
        EXPECT_EQ(engine::LogSink::countContaining("reaches past the 40-point margin"), 1u);
        engine::LogSink::setCapture(false);

        EXPECT_EQ(settling->getSettledCount(), 80u);
        EXPECT_EQ(settling->getLiveCount(), 1u);
        std::string first;
        // 8-bit compositing in another order: a step or two at soft edges.
        EXPECT_EQ(differing(3, &first), 0) << "first at " << first;

        // Refused: a sprite of another texture neither joins nor waits.
        EXPECT_FALSE(settling->addSprite(Sprite::create("other.png"), z++));
        EXPECT_EQ(settling->getLiveCount(), 1u);
    }
}

TEST_F(SettlingBatchTest, LaterBlobsLieOverEarlierOnesLiveOrSettled) {
    // Three opaque-cored blobs over one point, red first; in each case blue, the last, is on top and
    // green shows where only red and green overlap.
    const Vec2 point(100.f, 80.f);
    const Blob red{point, 0.f, 1.f, 255, Color3B(255, 0, 0)};
    const Blob green{point + Vec2(-8.f, 0.f), 0.f, 1.f, 255, Color3B(0, 255, 0)};
    const Blob blue{point + Vec2(8.f, 0.f), 0.f, 1.f, 255, Color3B(0, 0, 255)};
    struct Case {
        const char* name;
        int gapFrames;  // between one blob and the next
    } cases[] = {{"all in one frame", 0}, {"one every 8 frames", 8}, {"each after the last settled", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(place(1.f));
        int z = 1;
        for (const Blob* b : {&red, &green, &blue}) {
            ASSERT_TRUE(settling->addSprite(make(*b), z++));
            if (c.gapFrames == 0) continue;
            driver.step(c.gapFrames);
            const Color4B top = leftPixel(b->at);
            EXPECT_TRUE(near(
                top, Color4B(b->tint.r * 210 / 255, b->tint.g * 200 / 255, b->tint.b * 190 / 255, 255), 2))
                << "just laid, " << describe(top) << " with " << settling->getLiveCount() << " live";
        }
        driver.step(static_cast<int>(kSettle * 60.f) + 2);
        ASSERT_EQ(settling->getLiveCount(), 0u);
        EXPECT_TRUE(near(leftPixel(point + Vec2(8.f, 0.f)), Color4B(0, 0, 190, 255), 2))
            << describe(leftPixel(point + Vec2(8.f, 0.f)));
        EXPECT_TRUE(near(leftPixel(point + Vec2(-10.f, 0.f)), Color4B(0, 200, 0, 255), 2))
            << describe(leftPixel(point + Vec2(-10.f, 0.f)));
    }
}

TEST_F(SettlingBatchTest, ASmearThatNeverStopsKeepsTheNodeCountBounded) {
    // A blob every other frame for 20 s of play: 600 blobs, each live for 18 frames.
    std::function<size_t(const engine::Node*)> nodes = [&nodes](const engine::Node* n) {
        size_t count = 1;
        for (const engine::Node* child : n->getChildren()) count += nodes(child);
        return count;
    };
    size_t most = 0;
    for (int i = 0; i < 600; ++i) {
        const float x = static_cast<float>((i * 37) % 200), y = static_cast<float>((i * 53) % 160);
        ASSERT_TRUE(settling->addSprite(
            make({Vec2(x, y), static_cast<float>(i % 90), 1.f, 255, Color3B(255, 255, 255)}), 100 + i));
        driver.step(2);
        most = std::max(most, nodes(settling));
    }
    // The node, the batch, the picture and the blobs of the last 0.3 s.
    EXPECT_LE(most, 3u + 10u);
    driver.step(static_cast<int>(kSettle * 60.f) + 2);
    EXPECT_EQ(settling->getLiveCount(), 0u);
    EXPECT_EQ(settling->getSettledCount(), 600u);
}

}  // namespace
