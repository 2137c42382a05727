/*
 * Runs the game's helper functions against a small headless scene, from integer lists kept as text
 * to collision, pixel, particle and zoom helpers, and then the vector functions on their own.
 * Pictures and plists are written into a fresh temporary directory that SetUp puts on the search
 * path, so the tests load them by bare name. Nodes hang from root under a running scene; tests
 * step the driver to let delayed effects happen and then look at node state or at drawn pixels.
 * Search paths, textures and sounds are shared by the whole process, so TearDown restores or
 * empties them between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/helpers/GameActionBgMusicVolumeTo.h"
#include "core/helpers/GameUtils.h"
#include "core/helpers/GameVectors.h"
#include "core/helpers/MYOBB.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/sound/Common.h"
#include "engine/actions/CallFunc.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/layers/LayerColor.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/textures/Image.h"
#include "engine/textures/TextureCache.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "host/RecordingBridgeTransport.h"
#include "platform/engine/textures/PngFixtures.h"
#include "support/Driver.h"
#include "support/Golden.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

// Factors of 1 leave a node's rectangle at full size; smaller ones shrink it about its middle, as
// 0.5 does in DistancesAndRectangles.
const Size kWhole(1.f, 1.f);

class GameUtilsTest : public ::testing::Test {
protected:
    // When there is no GL the skip returns at once, so dir stays empty and root stays null.
    void SetUp() override {
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        dir = testsupport::freshTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The list has to be read before dir is added, or TearDown would restore a list that still
        // holds the temporary directory.
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(dir, true);
        engine::Scene* scene = engine::Scene::create();
        root = Node::create();
        root->setName("root");
        scene->addChild(root);
        driver.run(scene);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after SetUp has skipped. Without this check the still
        // empty savedPaths would replace the real search paths.
        if (!driver.ready()) return;
        Common::sound.clearAll();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
        engine::Director::getInstance()->getTextureCache()->removeAllTextures();
    }

    // The position is in the parent's space, so tests with nested parents add up the offsets to
    // get world coordinates. With the default size of zero the node is a bare point.
    Node* nodeAt(Node* parent, float x, float y, float w = 0.f, float h = 0.f) {
        Node* node = Node::create();
        node->setPosition(x, y);
        node->setContentSize(Size(w, h));
        parent->addChild(node);
        return node;
    }
    // The name is joined to dir without a separator, so dir has to end in one. The stream is a
    // temporary that closes at the end of the statement, so the file is complete before the next
    // line reads it.
    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(dir + name, std::ios::binary) << text;
    }
    // A small particle file that emits for `duration` seconds.
    void writeParticles(const std::string& name, float duration) {
        // A failed ASSERT returns from the function it stands in, which works here because the
        // helper returns void. The picture goes to the top of dir even when the plist goes into a
        // subfolder.
        ASSERT_TRUE(pngfixtures::write(dir + "spark.png", pngfixtures::solidRGBA(4, 4, 250, 220, 60, 255)));
        std::string plist =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
            "<key>maxParticles</key><real>10</real>\n<key>duration</key><real>" +
            std::to_string(duration) +
            "</real>\n<key>particleLifespan</key><real>0.2</real>\n"
            "<key>startParticleSize</key><real>4</real>\n<key>textureFileName</key><string>spark.png</"
            "string>\n"
            "</dict>\n</plist>\n";
        // An output stream creates files but not folders, so particles/dust.plist needs its folder
        // first. For a bare name the parent is dir itself and nothing changes.
        std::filesystem::create_directories(std::filesystem::path(dir + name).parent_path());
        writeFile(name, plist);
    }

    testsupport::Driver driver;
    std::string dir;
    std::vector<std::string> savedPaths;
    // This node is a child of the running scene, so the fixture borrows the pointer and never
    // releases it.
    Node* root = nullptr;
};

TEST_F(GameUtilsTest, IntegerListsInTheStore) {
    GameUtils::saveListByKey("list", {3, -1, 12});
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getStringForKey("list"), "3,-1,12");
    EXPECT_EQ(GameUtils::getListByKey("list"), (std::vector<int>{3, -1, 12}));
    GameUtils::saveListByKey("list", {});
    // The default "x" tells a stored empty string from an absent key: saving an empty list writes
    // an empty text and does not remove the entry.
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getStringForKey("list", "x"), "");
    EXPECT_TRUE(GameUtils::getListByKey("list").empty());
    EXPECT_TRUE(GameUtils::getListByKey("absent").empty());

    // The expected lists spell out the index rules. Removal clamps, so 99 takes the last of {1, 2,
    // 3} and -1 takes the first; adding at 5 to a list of two appends. An update outside the list
    // changes nothing, and its last argument chooses between setting the value and adding to it,
    // as in 1 + 5 = 6.
    struct Case {
        const char* name;
        std::vector<int> start;
        // A lambda without captures converts to a plain function pointer, so the key "k" is
        // written into each edit and has to match the key the loop saves under.
        void (*edit)();
        std::vector<int> expected;
    } cases[] = {
        {"remove past the end", {1, 2, 3}, [] { GameUtils::removeDataFromListByKey("k", 99); }, {1, 2}},
        {"remove negative", {1, 2, 3}, [] { GameUtils::removeDataFromListByKey("k", -1); }, {2, 3}},
        {"remove inside", {1, 2, 3}, [] { GameUtils::removeDataFromListByKey("k", 1); }, {1, 3}},
        {"remove from empty", {}, [] { GameUtils::removeDataFromListByKey("k", 0); }, {}},
        {"add at the front", {1, 2}, [] { GameUtils::addDataToListByKey("k", 7, 0); }, {7, 1, 2}},
        {"add past the end", {1, 2}, [] { GameUtils::addDataToListByKey("k", 7, 5); }, {1, 2, 7}},
        {"add to empty", {}, [] { GameUtils::addDataToListByKey("k", 7, 0); }, {7}},
        {"set", {1, 2, 3}, [] { GameUtils::updateListByKey("k", 2, 9, false); }, {1, 2, 9}},
        {"grow", {1, 2, 3}, [] { GameUtils::updateListByKey("k", 0, 5, true); }, {6, 2, 3}},
        {"update past the end", {1, 2, 3}, [] { GameUtils::updateListByKey("k", 3, 5, false); }, {1, 2, 3}},
        {"update negative", {1, 2, 3}, [] { GameUtils::updateListByKey("k", -1, 5, true); }, {1, 2, 3}},
        {"update empty", {}, [] { GameUtils::updateListByKey("k", 0, 5, false); }, {}},
    };
    engine::LogSink::setCapture(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameUtils::saveListByKey("k", c.start);
        c.edit();
        EXPECT_EQ(GameUtils::getListByKey("k"), c.expected);
    }
    // Three updates miss the list but two messages are expected: index 3 and index -1 on three
    // elements. The update of the empty list changes nothing and logs no such line.
    EXPECT_EQ(engine::LogSink::countContaining("updateListByKey: index outside the list k"), 2u);
    engine::LogSink::setCapture(false);

    // A shuffle keeps the elements.
    srand48(3);
    // The order after a shuffle is not fixed by this test, so the result is sorted before
    // comparing. A lost or doubled element would still fail.
    std::vector<int> mixed = GameUtils::getListByString("1,2,3,4,5,6", true);
    std::sort(mixed.begin(), mixed.end());
    EXPECT_EQ(mixed, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(GameUtilsTest, ReparentingKeepsTheScreenPlace) {
    Node* from = nodeAt(root, 20.f, 30.f);
    Node* to = nodeAt(root, 40.f, 0.f);
    Node* node = nodeAt(from, 80.f, 70.f);  // world (100, 100)
    node->setName("moved");
    node->setLocalZOrder(4);
    // With a time of 0 the move happens inside the call. The world place (100, 100) is expressed
    // in the new parent's space: (100 - 40, 100 - 0) = (60, 100).
    GameUtils::layerChange(node, to, 0.f);
    EXPECT_EQ(node->getParent(), to);
    EXPECT_EQ(node->getPosition(), Vec2(60.f, 100.f));
    EXPECT_EQ(node->getLocalZOrder(), 4);
    EXPECT_EQ(node->getName(), "moved");

    // A delay of 0.25 s is 15 frames, so after 10 frames the node is still under the old parent
    // and after 20 it has moved. The way back gives (100 - 20, 100 - 30) = (80, 70).
    GameUtils::layerChange(node, from, 0.25f);
    driver.step(10);
    EXPECT_EQ(node->getParent(), to);
    driver.step(10);
    EXPECT_EQ(node->getParent(), from);
    EXPECT_EQ(node->getPosition(), Vec2(80.f, 70.f));
}

TEST_F(GameUtilsTest, DistancesAndRectangles) {
    Node* a = nodeAt(root, 100.f, 100.f);
    Node* other = nodeAt(root, 50.f, 0.f);
    Node* b = nodeAt(other, 80.f, 100.f);  // world (130, 100), 30 from a
    // The comparison is strict: at a distance of exactly 30 a radius of 30 is not close, while
    // 30.01 is.
    struct Case {
        float r;
        bool close;
    } cases[] = {{30.f, false}, {30.01f, true}, {10.f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        EXPECT_EQ(GameUtils::isNodeCloseToOtherNode(a, b, c.r), c.close);
        // The distance comes back squared, 30 * 30 = 900. A square is never negative, so -1 can
        // stand for "too far" without being mistaken for a distance.
        EXPECT_FLOAT_EQ(GameUtils::getNodeCloseToOtherNode(a, b, c.r), c.close ? 900.f : -1.f);
    }

    // A 100 x 50 box at (200, 200), anchored at its corner; half factors keep its middle.
    Node* box = nodeAt(root, 200.f, 200.f, 100.f, 50.f);
    // The box's middle is (250, 225). Halving 100 by 50 gives 50 by 25 and moves the origin in by
    // a quarter of each side, to (200 + 25, 200 + 12.5).
    const engine::Rect half = GameUtils::getCollideRectInNode(box, root, Size(0.5f, 0.5f));
    EXPECT_EQ(half.origin, Vec2(225.f, 212.5f));
    EXPECT_EQ(half.size, Size(50.f, 25.f));
    EXPECT_TRUE(GameUtils::isPointInsideNode(Vec2(300.f, 250.f), box, kWhole));  // edges count
    // This point lies in the full box but left of and below the halved one, which starts at (225,
    // 212.5).
    EXPECT_FALSE(GameUtils::isPointInsideNode(Vec2(210.f, 205.f), box, Size(0.5f, 0.5f)));
    // A null node is answered with a rectangle of size zero, so callers need no check of their
    // own.
    EXPECT_EQ(GameUtils::getCollideRectInNode(nullptr, root, kWhole).size, Size());
    Node* inside = nodeAt(root, 250.f, 220.f);
    EXPECT_TRUE(GameUtils::isNodeInsideOtherNode(inside, box, kWhole));
    EXPECT_FALSE(GameUtils::isNodeInsideOtherNode(a, box, kWhole));
    Node* overlapping = nodeAt(root, 295.f, 245.f, 20.f, 20.f);  // its middle (305, 255) lies outside
    EXPECT_TRUE(GameUtils::isNodeIntersectOtherNode(overlapping, box, kWhole, kWhole));
    // At full size the small node starts at (295, 245) and overlaps the box's corner at (300, 250)
    // by 5 units each way. At a fifth of its size about its middle it covers 303 to 307 by 253 to
    // 257, clear of the box.
    EXPECT_FALSE(GameUtils::isNodeIntersectOtherNode(overlapping, box, Size(0.2f, 0.2f), kWhole));
}

TEST_F(GameUtilsTest, RotatedBoxesTouchingCountAsColliding) {
    Node* left = nodeAt(root, 0.f, 0.f, 100.f, 100.f);
    Node* right = nodeAt(root, 100.f, 0.f, 100.f, 100.f);  // edges touch at x = 100
    EXPECT_TRUE(GameUtils::isCollideForRotateRect(left, right));
    // Half a unit of gap is enough to separate them, so the test adds no slack beyond the touching
    // edge.
    right->setPositionX(100.5f);
    EXPECT_FALSE(GameUtils::isCollideForRotateRect(left, right));

    // Two boxes whose bounding rectangles overlap at a corner; turned by 45 degrees about its
    // centre, the second one clears the first.
    Node* a = nodeAt(root, 0.f, 0.f, 100.f, 100.f);
    Node* b = nodeAt(root, 145.f, 145.f, 100.f, 100.f);
    // The middle anchor centres the box on (145, 145), so it spans 95 to 195 and overlaps the
    // corner of a at (100, 100) by 5 units each way. The rotation below then turns it about that
    // centre.
    b->setAnchorPoint(Vec2(0.5f, 0.5f));
    EXPECT_TRUE(GameUtils::isCollideForRotateRect(a, b));
    // The corner of a lies 45 * 1.414 = 63.6 from the centre of b along the diagonal. After the
    // turn a flat side of b faces that corner at a distance of 50, which leaves a gap of about
    // 13.6.
    b->setRotation(45.f);
    EXPECT_FALSE(GameUtils::isCollideForRotateRect(a, b));
    EXPECT_TRUE(
        GameUtils::isNodeIntersectOtherNode(a, b, kWhole, kWhole));  // the plain test still sees overlap
}

TEST_F(GameUtilsTest, PixelTests) {
    // 2 x 2, rows top first: top row opaque, bottom row: transparent, then alpha 51.
    std::vector<uint8_t> rgba = {10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 0, 40, 40, 40, 51};
    // Created with new, so the test holds the reference itself and gives it back with release
    // below.
    auto* image = new engine::Image();
    ASSERT_TRUE(image->initWithRawData(rgba.data(), rgba.size(), 2, 2, 8, false));
    // Points count up from the bottom while the data starts with the top row, so (0, 0) reads the
    // third pixel, alpha 0, and gives 1. Alpha 51 at (1, 0) gives 0, because partly opaque is not
    // transparent. Outside the image the answer is -1: x = 2 is already outside, and -0.5 must be
    // rejected before it is cut to an index, which would turn it into 0.
    struct Case {
        Vec2 point;
        int expected;
    } cases[] = {{{0.f, 0.f}, 1},  {{1.f, 0.f}, 0},  {{0.f, 1.f}, 0},   {{1.5f, 1.5f}, 0},
                 {{2.f, 0.f}, -1}, {{0.f, 2.f}, -1}, {{-0.5f, 0.f}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(GameUtils::isTransparentPoint(image, c.point), c.expected);
    }
    image->release();

    // A sprite whose left half is transparent, drawn alone into an image.
    std::vector<uint8_t> halves;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // Both halves share one colour, so alpha alone can decide the answers below.
            const uint8_t alpha = x < 8 ? 0 : 255;
            halves.insert(halves.end(), {200, 60, 60, alpha});
        }
    ASSERT_TRUE(pngfixtures::write(dir + "halves.png", pngfixtures::encode(16, 8, 6, halves)));
    RZSprite* sprite = RZSprite::create("halves.png", true);
    ASSERT_NE(sprite, nullptr);
    // Position and scale differ from the defaults on purpose: the opacity test draws the sprite
    // alone into an image, and the last three expectations check that its placement is put back
    // afterwards.
    sprite->setPosition(500.f, 300.f);
    sprite->setScale(3.f);
    root->addChild(sprite);
    // Points are in the sprite's own unscaled pixels, so neither the place (500, 300) nor the
    // scale 3 enters. Column 3 is transparent, column 12 is opaque, and 16 is one past the last
    // column.
    EXPECT_FALSE(GameUtils::isOpacityPoint(sprite, Vec2(3.f, 4.f)));
    EXPECT_TRUE(GameUtils::isOpacityPoint(sprite, Vec2(12.f, 4.f)));
    EXPECT_FALSE(GameUtils::isOpacityPoint(sprite, Vec2(16.f, 4.f)));
    EXPECT_EQ(sprite->getPosition(), Vec2(500.f, 300.f));
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 3.f);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(GameUtilsTest, ClickInsideASkeletonsBoundingBoxSlot) {
    const std::string fixtures = std::string(MIREL_FIXTURES_DIR) + "/skeleton/";
    RZSkeletonAnimation* hero =
        RZSkeletonAnimation::createWithFile(fixtures + "hero.json", fixtures + "hero.atlas");
    ASSERT_NE(hero, nullptr);
    // Neither the skeleton nor its parent is moved, so the points below are scene points and
    // skeleton points at once.
    root->addChild(hero);
    // The box spans x -16..16 and y 10..42 of the skeleton.
    struct Case {
        Vec2 point;
        const char* slot;
        bool inside;
    } cases[] = {{{0.f, 20.f}, "box", true},
                 {{0.f, 50.f}, "box", false},
                 {{20.f, 20.f}, "box", false},
                 {{0.f, 20.f}, "head", false},
                 {{0.f, 20.f}, "nothing", false}};
    // The point (0, 20) hits through the slot "box" but misses through "head" and "nothing", so
    // the answer depends on the slot asked for and not on the place alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(GameUtils::isClickInSkeleton(hero, c.point, c.slot), c.inside);
    }
}

TEST_F(GameUtilsTest, SlotPicturesAreReplacedOrTheMissingSlotIsShown) {
    engine::RecordingBridgeTransport bridge;
    engine::BridgeTransport::install(&bridge);
    const std::string fixtures = std::string(MIREL_FIXTURES_DIR) + "/skeleton/";
    RZSkeletonAnimation* hero =
        RZSkeletonAnimation::createWithFile(fixtures + "hero.json", fixtures + "hero.atlas");
    ASSERT_NE(hero, nullptr);
    hero->setPosition(400.f, 300.f);
    root->addChild(hero);
    // The body's region spans (-16, 26) to (16, 58) of the skeleton; nothing else covers (0, 30).
    const Vec2 body(400.f, 330.f);
    // A frame has to be drawn before a pixel can be read. The sampled point is the skeleton's (0,
    // 30) shifted by its position (400, 300).
    driver.step();
    const engine::Color4B before = driver.pixelAt(body);
    ASSERT_TRUE(pngfixtures::write(dir + "patch.png", pngfixtures::solidRGBA(32, 32, 20, 230, 20, 255)));
    GameUtils::setSlotTexture(hero, "body", "patch.png");
    driver.step();
    const engine::Color4B after = driver.pixelAt(body);
    // The pixel has to differ from the old picture as well as match the patch, so a body that was
    // already green could not pass.
    EXPECT_FALSE(testsupport::near(before, after, 8)) << testsupport::describe(after);
    EXPECT_TRUE(testsupport::near(after, engine::Color4B(20, 230, 20, 255), 3))
        << testsupport::describe(after);
    // Calls numbered 7 carry the message about a missing slot, so none may appear while the slot
    // exists.
    EXPECT_TRUE(bridge.callsOf(7).empty());

    // An unknown slot leads to one message that names it, and the picture set on the body before
    // has to stay as it was.
    GameUtils::setSlotTexture(hero, "nothing", "patch.png");
    const auto shown = bridge.callsOf(7);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("slot: [nothing]"), std::string::npos) << shown[0].text;

    driver.step();
    EXPECT_TRUE(testsupport::near(driver.pixelAt(body), after, 1));
    // What was installed is a pointer to a local object, so null is put back before that object
    // goes out of scope.
    engine::BridgeTransport::install(nullptr);
}

TEST_F(GameUtilsTest, ParticlesAtTheNodeUnderTheParentsScale) {
    // The same particles are written with and without a folder because the sound depends on it:
    // particles/correct01.plist plays Effect:correct01, while the bare name plays nothing.
    writeParticles("particles/correct01.plist", 0.2f);
    writeParticles("correct01.plist", 0.2f);
    Node* parent = nodeAt(root, 0.f, 0.f);
    parent->setScale(2.f);
    Node* node = nodeAt(parent, 50.f, 60.f);
    // The system becomes a sibling of node and not its child, placed at node's position plus the
    // offset, (50 + 5, 60 + 5). Its scale of 1 / 2 = 0.5 cancels the parent's scale of 2, so the
    // particles keep their size on screen.
    ParticleSystemQuadEx* system =
        GameUtils::playParticle(node, "particles/correct01.plist", Vec2(5.f, 5.f), true);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getParent(), parent);
    EXPECT_EQ(system->getLocalZOrder(), 750);
    EXPECT_FLOAT_EQ(system->getScale(), 0.5f);
    EXPECT_EQ(system->getPosition(), Vec2(55.f, 65.f));
    // The particle's sound key exists in the game's table, so it was played.
    EXPECT_NE(Common::sound.getConParam("Effect:correct01"), nullptr);
    // The entry left by the first play has to go, or the check for the bare name would find it.
    Common::sound.clearAll();
    EXPECT_NE(ParticleSystemQuadEx::create("correct01.plist", true), nullptr);  // no folder: no sound
    EXPECT_EQ(Common::sound.getConParam("Effect:correct01"), nullptr);
    EXPECT_EQ(ParticleSystemQuadEx::create("particles/none.plist", true), nullptr);
    // A missing plist gives null and adds no child, so the count below is not disturbed by it.
    EXPECT_EQ(GameUtils::playParticle(node, "particles/none.plist", Vec2::ZERO, false), nullptr);
    // Emission lasts 0.2 s and a particle lives 0.2 s, so the system is done after about 0.4 s; 60
    // frames are a full second.
    driver.step(60);
    EXPECT_EQ(parent->getChildrenCount(), 1);  // the finished system removed itself

    // Named child systems: made once, moved, stopped, restarted, removed.
    writeParticles("particles/dust.plist", -1.f);
    // The bare name "dust" is resolved to particles/dust.plist. Its duration of -1 means endless
    // emission, so the system does not finish by itself during the test.
    GameUtils::onPlayParticle(root, "dust", Vec2(10.f, 10.f), "dust", 3);
    auto* dust = dynamic_cast<engine::ParticleSystemQuad*>(root->getChildByName("dust"));
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->getLocalZOrder(), 3);
    // Pausing ends the emission but leaves the child in place, which lets the next play call find
    // it by name.
    GameUtils::pauseParticle(root, "dust");
    EXPECT_FALSE(dust->isActive());
    GameUtils::onPlayParticle(root, "dust", Vec2(20.f, 30.f), "dust", 3);
    // Comparing pointers shows that the existing system was restarted and no second one was made
    // under the same name.
    EXPECT_EQ(root->getChildByName("dust"), dust);
    EXPECT_TRUE(dust->isActive());
    GameUtils::updateParticlePostion(root, Vec2(7.f, 8.f), "dust");
    EXPECT_EQ(dust->getPosition(), Vec2(7.f, 8.f));
    // Unknown names are ignored by both calls; the test passes here simply by carrying on.
    GameUtils::pauseParticle(root, "missing");
    GameUtils::removeParticle(root, "missing");
    GameUtils::removeParticle(root, "dust");
    EXPECT_EQ(root->getChildByName("dust"), nullptr);
}

TEST_F(GameUtilsTest, ZoomInAboutATargetAndBack) {
    ASSERT_TRUE(pngfixtures::write(dir + "room.png", pngfixtures::solidRGBA(200, 100, 90, 140, 200, 255)));
    RZSprite* room = RZSprite::create("room.png", true);
    room->setPosition(400.f, 300.f);
    root->addChild(room);
    Node* target = nodeAt(room, 150.f, 75.f);  // world (450, 325)
    const Vec2 before = target->convertToWorldSpace(Vec2::ZERO);
    int ended = 0;
    GameUtils::nodeZoomIn(room, target, engine::CallFunc::create([&ended] { ++ended; }), Size(2.f, 2.f));
    // The target becomes the pivot, so the anchor is (150 / 200, 75 / 100). The position has to
    // move with it to (450, 325); changing the anchor alone would shift the picture by (-50, -25).
    EXPECT_EQ(room->getAnchorPoint(), Vec2(0.75f, 0.75f));
    EXPECT_EQ(target->convertToWorldSpace(Vec2::ZERO), before);  // nothing jumps
    driver.step(35);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(room->getScaleX(), 2.f);
    // Scaling about the pivot leaves the target where it was, apart from float rounding.
    EXPECT_NEAR(target->convertToWorldSpace(Vec2::ZERO).x, before.x, 1e-3f);

    // Zooming out accepts a null end action. It has to bring back the scale, anchor and position
    // from before the zoom and leave the user data null.
    GameUtils::nodeZoomOut(room, nullptr);
    driver.step(35);
    EXPECT_FLOAT_EQ(room->getScaleX(), 1.f);
    EXPECT_EQ(room->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(room->getPosition(), Vec2(400.f, 300.f));
    EXPECT_EQ(room->getUserData(), nullptr);
}

TEST_F(GameUtilsTest, BlackSilhouetteKeepsTheSpritesShapeAndOpacity) {
    engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_SOURCE_DIR) + "/resources/", false);
    // Order -1 puts the backdrop behind the lamp, so a pixel inside the silhouette shows how much
    // of it comes through.
    root->addChild(engine::LayerColor::create(engine::Color4B(250, 250, 250, 255)), -1);
    ASSERT_TRUE(pngfixtures::write(dir + "lamp.png", pngfixtures::solidRGBA(20, 20, 240, 200, 40, 255)));
    struct Case {
        unsigned char opacity;
        int expected;  // each channel over the white backdrop
    } cases[] = {{255, 0}, {128, 125}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.opacity));
        RZSprite* lamp = RZSprite::create("lamp.png", true);
        lamp->setPosition(200.f, 200.f);
        root->addChild(lamp);
        GameUtils::changeSpriteToBlack(lamp, c.opacity);
        EXPECT_EQ(lamp->getOpacity(), c.opacity);
        driver.step();
        const engine::Color4B inside = driver.pixelAt(Vec2(200.f, 200.f));
        EXPECT_TRUE(testsupport::near(inside, engine::Color4B(c.expected, c.expected, c.expected, 255), 3))
            << testsupport::describe(inside);
        // The lamp is 20 wide and centred on 200, so it ends at x = 210. The backdrop at 220 must
        // stay as it was.
        const engine::Color4B outside = driver.pixelAt(Vec2(220.f, 200.f));
        EXPECT_TRUE(testsupport::near(outside, engine::Color4B(250, 250, 250, 255)))
            << testsupport::describe(outside);
        lamp->removeFromParent();
    }
}

TEST_F(GameUtilsTest, MusicVolumeFade) {
    RZUtils::setBackgroundMusicVolume(0.8f);
    Node* holder = nodeAt(root, 0.f, 0.f);
    holder->runAction(GameActionBgMusicVolumeTo::create(0.5f, 0.2f));
    // A linear fade from 0.8 to 0.2 over 0.5 s stands near 0.48 after 16 frames, or at 0.5 if the
    // first frame counts as its start. The tolerance of 0.03 covers both.
    driver.step(16);
    EXPECT_NEAR(RZUtils::getBackgroundMusicVolume(), 0.5f, 0.03f);
    driver.step(20);
    EXPECT_FLOAT_EQ(RZUtils::getBackgroundMusicVolume(), 0.2f);
    // The volume is not tied to the scene, so it is raised again for the tests that follow.
    RZUtils::setBackgroundMusicVolume(1.f);
}

TEST(GameVectorsTest, Helpers) {
    VECTOR3 out;
    float length = 0.f;
    // The length is an integer estimate and no square root. Scaled by 1024 the sides are 4096 and
    // 3072; 3072 / 32 = 96, the sum is 5152, and the shift leaves 5.
    EXPECT_FLOAT_EQ(Vec3Length(length, MAKE_VECTOR3(3.f, 4.f, 0.f)), 5.f);  // (4096 + 11 * 96) >> 10
    // The fraction is dropped, so a vector shorter than 1 can have length 0, and a caller that
    // divides by the length has to allow for that.
    EXPECT_FLOAT_EQ(Vec3Length(length, MAKE_VECTOR3(0.f, 0.f, 0.9f)), 0.f);
    Vec3Cross(out, MAKE_VECTOR3(1, 0, 0), MAKE_VECTOR3(0, 1, 0));
    EXPECT_FLOAT_EQ(out.z, 1.f);
    VECTOR4 four = MAKE_VECTOR4(0, 0, 0, 7);
    // The cross product writes x, y and z and leaves w alone, so the 7 put there before the call
    // survives.
    Vec4Cross(four, MAKE_VECTOR4(0, 1, 0, 0), MAKE_VECTOR4(0, 0, 1, 0));
    EXPECT_FLOAT_EQ(four.x, 1.f);
    EXPECT_FLOAT_EQ(four.w, 7.f);
    // The w of 100 does not enter the length, which stays that of (3, 4, 0).
    EXPECT_FLOAT_EQ(Vec4Length(length, MAKE_VECTOR4(3, 4, 0, 100)), 5.f);
    VECTOR2 unit;
    Vec2Normalize(unit, MAKE_VECTOR2(0.f, -3.f));
    EXPECT_FLOAT_EQ(unit.y, -1.f);
}

}  // namespace
