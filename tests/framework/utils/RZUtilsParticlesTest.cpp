/*
 * Checks that playing a particle file creates a system, adds it to a parent and applies the order,
 * scale, rotation and removal flag given. The position is either the point passed or the parent's
 * centre, and that centre is found differently for a plain node and a framework node. The fixture
 * writes its own particle file and picture to a fresh folder, so the test needs no other assets.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/director/Director.h"
#include "engine/node/Node.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "framework/base/RZBase.h"
#include "framework/utils/RZUtils.h"
#include "support/Golden.h"
#include "support/Headless.h"

using engine::Vec2;

namespace {

// A framework node whose content sits off its origin, as a trimmed picture's does.
class OffsetContentNode : public engine::Node, public RZBase {
public:
    static OffsetContentNode* create() {
        auto* node = new OffsetContentNode();
        node->init();
        node->setContentSize(engine::Size(200, 100));
        node->autorelease();
        return node;
    }
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    engine::Size getContentScaleSize() override { return getContentSize(); }
    engine::Rect getContentRectInWorld() override { return getContentRectInNode(); }
    // The centre of this rectangle is (40,40), while half the content size is (100,50). The two
    // ways of finding a centre thus give different answers, and the test can tell which was used.
    engine::Rect getContentRectInNode() override { return engine::Rect(10, 20, 60, 40); }
    RZBase* clone(bool, bool) override { return nullptr; }
    void loadSpriteTextureAddSuffix(const char*, const char*, bool) override {}
    void loadSpriteTextureRemoveSuffix(const char*, bool) override {}
};

class RZUtilsParticlesTest : public ::testing::Test {
protected:
    // The picture is written beside the particle file because the file names it without a folder.
    void SetUp() override {
        SKIP_WITHOUT_GL();
        testsupport::useDirectorFrames();
        std::string dir = testsupport::freshTempDir("rzutils_particles");
        testsupport::Pixels dot;
        dot.width = dot.height = 2;
        // Two by two pixels of four bytes each, all 255: an opaque white dot.
        dot.rgba.assign(16, 255);
        ASSERT_TRUE(testsupport::savePng(dot, dir + "dot.png"));
        file = dir + "sparks.plist";
        std::ofstream out(file);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>maxParticles</key><real>10</real><key>duration</key><real>-1</real>"
               "<key>particleLifespan</key><real>1</real><key>emitterType</key><real>0</real>"
               "<key>speed</key><real>10</real><key>startParticleSize</key><real>4</real>"
               "<key>textureFileName</key><string>dot.png</string></dict></plist>\n";
    }
    void TearDown() override {
        // TearDown also runs after a skip, when there may be no host and so no director to reset.
        if (testsupport::host()) engine::Director::getInstance()->resetForTests();
    }
    std::string file;
};

TEST_F(RZUtilsParticlesTest, PlacesTheSystemAtAPointOrTheParentsCentre) {
    engine::Node* plain = engine::Node::create();
    // The node has no parent, so the test holds its own reference and releases it at the end.
    plain->retain();
    plain->setContentSize(engine::Size(300, 80));
    engine::ParticleSystemQuad* at =
        RZUtils::playParticle(file, plain, 7, true, false, Vec2(5, 6), 2.f, 30.f);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->getParent(), plain);
    EXPECT_EQ(at->getLocalZOrder(), 7);
    EXPECT_EQ(at->getName(), file);
    EXPECT_EQ(at->getPosition(), Vec2(5, 6));
    EXPECT_FLOAT_EQ(at->getScale(), 2.f);
    EXPECT_FLOAT_EQ(at->getRotation(), 30.f);
    EXPECT_TRUE(at->isAutoRemoveOnFinish());

    // With the centre flag set, the point (5,6) is ignored: 300 x 80 gives (150,40). The removal
    // flag is false this time, so both of its values are covered.
    engine::ParticleSystemQuad* centred =
        RZUtils::playParticle(file, plain, 0, false, true, Vec2(5, 6), 1.f, 0.f);
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(centred->getPosition(), Vec2(150, 40)) << "half the content size of a plain node";
    EXPECT_FALSE(centred->isAutoRemoveOnFinish());

    OffsetContentNode* framework = OffsetContentNode::create();
    framework->retain();
    centred = RZUtils::playParticle(file, framework, 0, false, true, Vec2(), 1.f, 0.f);
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(centred->getPosition(), Vec2(40, 40)) << "the centre of a framework node's content";

    // A file that cannot be found gives null and leaves nothing behind: the plain node still has
    // just the two systems added above.
    EXPECT_EQ(RZUtils::playParticle(file + ".missing", plain, 0, true, false, Vec2(), 1.f, 0.f), nullptr);
    EXPECT_EQ(plain->getChildrenCount(), 2u);
    plain->release();
    framework->release();
}

}  // namespace
