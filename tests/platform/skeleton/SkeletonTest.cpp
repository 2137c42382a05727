#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SkeletonFixtures.h"

using skeletontest::Hero;

namespace {

struct Posed : Hero {
    spSkeleton* skeleton = nullptr;
    Posed() {
        if (data) skeleton = spSkeleton_create(data);
    }
    ~Posed() { spSkeleton_dispose(skeleton); }
    spBone* bone(const char* name) { return spSkeleton_findBone(skeleton, name); }
    spSlot* slot(const char* name) { return spSkeleton_findSlot(skeleton, name); }
};

}  // namespace

TEST(Skeleton, WorldTransformsFollowParents) {
    Posed p;
    ASSERT_NE(p.skeleton, nullptr);
    spSkeleton_updateWorldTransform(p.skeleton);
    EXPECT_EQ(p.skeleton->root, p.bone("root"));
    EXPECT_FLOAT_EQ(p.bone("arm")->worldX, 20.f);
    EXPECT_FLOAT_EQ(p.bone("arm")->worldY, 40.f);
    EXPECT_FLOAT_EQ(p.bone("head")->worldY, 70.f);
    EXPECT_FLOAT_EQ(p.bone("tail")->worldRotation, 90.f);
    EXPECT_NEAR(p.bone("tail")->c, 1.f, 1e-6);

    // The body turned a quarter and stretched along its own x axis.
    spBone* body = p.bone("body");
    body->rotation = 90.f;
    body->scaleX = 2.f;
    spSkeleton_updateWorldTransform(p.skeleton);
    spBone* arm = p.bone("arm");
    EXPECT_NEAR(arm->worldX, -30.f, 1e-4);
    EXPECT_NEAR(arm->worldY, 50.f, 1e-4);
    EXPECT_FLOAT_EQ(arm->worldRotation, 90.f);
    EXPECT_FLOAT_EQ(arm->worldScaleX, 2.f);
    float lx, ly;
    spBone_worldToLocal(body, arm->worldX, arm->worldY, &lx, &ly);
    EXPECT_NEAR(lx, 20.f, 1e-4);
    EXPECT_NEAR(ly, 30.f, 1e-4);

    // A flipped skeleton mirrors every bone.
    spSkeleton_setBonesToSetupPose(p.skeleton);
    p.skeleton->flipX = true;
    spSkeleton_updateWorldTransform(p.skeleton);
    EXPECT_FLOAT_EQ(p.bone("arm")->worldX, -20.f);
    EXPECT_FLOAT_EQ(p.bone("arm")->worldY, 40.f);
}

TEST(Skeleton, AttachmentWorldVertices) {
    Posed p;
    ASSERT_NE(p.skeleton, nullptr);
    p.skeleton->x = 100.f;
    spSkeleton_updateWorldTransform(p.skeleton);

    // Region: 32 x 32 centred 16 above the body bone at (0, 10); corners BL, TL, TR, BR.
    float quad[8];
    auto* body = static_cast<spRegionAttachment*>(p.slot("body")->attachment);
    spRegionAttachment_computeWorldVertices(body, p.bone("body"), quad);
    EXPECT_EQ(std::vector<float>(quad, quad + 8), (std::vector<float>{84, 10, 84, 42, 116, 42, 116, 10}));

    // The arm picture is turned -90 degrees about its bone.
    auto* arm = static_cast<spRegionAttachment*>(p.slot("arm")->attachment);
    spRegionAttachment_computeWorldVertices(arm, p.bone("arm"), quad);
    EXPECT_NEAR(quad[0], 100 + 20 + 8 - 16, 1e-4);  // the picture's bottom-left corner
    EXPECT_NEAR(quad[1], 40 + 8, 1e-4);

    // Mesh: bone-local vertices, replaced by deform vertices when the slot has them.
    spSlot* capeSlot = p.slot("cape");
    auto* cape = static_cast<spMeshAttachment*>(capeSlot->attachment);
    std::vector<float> mesh(cape->vertices.size());
    spMeshAttachment_computeWorldVertices(cape, capeSlot, mesh.data());
    EXPECT_FLOAT_EQ(mesh[0], 60.f);
    EXPECT_FLOAT_EQ(mesh[1], 10.f);
    capeSlot->attachmentVertices = cape->vertices;
    capeSlot->attachmentVertices[0] = -50.f;
    spMeshAttachment_computeWorldVertices(cape, capeSlot, mesh.data());
    EXPECT_FLOAT_EQ(mesh[0], 50.f);

    // Skinned mesh: the third vertex is half body bone, half tail bone (at (-30, 10), turned 90).
    spSlot* tailSlot = p.slot("tail");
    auto* tail = static_cast<spSkinnedMeshAttachment*>(tailSlot->attachment);
    std::vector<float> skinned(static_cast<size_t>(tail->vertexCount() * 2));
    spSkinnedMeshAttachment_computeWorldVertices(tail, tailSlot, skinned.data());
    float bodyX = 2.f, bodyY = 10.f - 34.f;
    float tailX = -30.f - 2.f, tailY = 10.f + 16.f;
    EXPECT_NEAR(skinned[4], 100.f + 0.5f * bodyX + 0.5f * tailX, 1e-4);
    EXPECT_NEAR(skinned[5], 0.5f * bodyY + 0.5f * tailY, 1e-4);
    EXPECT_NEAR(skinned[0], 40.f, 1e-4);  // root-weighted vertex (-60, -40)
}

TEST(Skeleton, BoundingBoxPolygonHitTest) {
    Posed p;
    ASSERT_NE(p.skeleton, nullptr);
    spSkeleton_updateWorldTransform(p.skeleton);
    auto* box = static_cast<spBoundingBoxAttachment*>(p.slot("box")->attachment);
    ASSERT_EQ(box->type, SP_ATTACHMENT_BOUNDING_BOX);
    spPolygon* polygon = spPolygon_create(8);
    polygon->vertices.resize(box->vertices.size());
    spBoundingBoxAttachment_computeWorldVertices(box, p.bone("body"), polygon->vertices.data());
    EXPECT_EQ(polygon->vertices, (std::vector<float>{-16, 10, 16, 10, 16, 42, -16, 42}));
    struct Point {
        float x, y;
        bool inside;
    } points[] = {{0, 20, true}, {-15.9f, 41.9f, true}, {17, 20, false},
                  {0, 9, false}, {0, 43, false},        {-100, 20, false}};
    for (const Point& pt : points)
        EXPECT_EQ(spPolygon_containsPoint(polygon, pt.x, pt.y), pt.inside) << pt.x << "," << pt.y;
    spPolygon_dispose(polygon);

    // Even-odd on a concave outline: the notch of a U is outside.
    const float u[] = {0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30};
    EXPECT_TRUE(spPolygon_containsPoint(u, 16, 5, 20));
    EXPECT_FALSE(spPolygon_containsPoint(u, 16, 15, 20));
    EXPECT_TRUE(spPolygon_containsPoint(u, 16, 25, 20));
    EXPECT_FALSE(spPolygon_containsPoint(u, 4, 1, 1));  // fewer than three points
}

TEST(Skeleton, SkinsAttachmentsAndSetupPose) {
    Posed p;
    ASSERT_NE(p.skeleton, nullptr);
    spSlot* head = p.slot("head");
    spAttachment* defaultHead = head->attachment;
    ASSERT_NE(defaultHead, nullptr);

    // Lookups fall back to the default skin; the skin's own attachment wins once it is set.
    EXPECT_EQ(spSkeleton_getAttachmentForSlotName(p.skeleton, "body", "body"), p.slot("body")->attachment);
    EXPECT_FALSE(spSkeleton_setSkinByName(p.skeleton, "blue"));
    EXPECT_TRUE(spSkeleton_setSkinByName(p.skeleton, "red"));
    spAttachment* redHead = spSkin_getAttachment(spSkeletonData_findSkin(p.data, "red"), 4, "head");
    EXPECT_EQ(head->attachment, redHead);
    EXPECT_EQ(spSkeleton_getAttachmentForSlotName(p.skeleton, "head", "head"), redHead);
    EXPECT_EQ(spSkeleton_getAttachmentForSlotName(p.skeleton, "body", "body"), p.slot("body")->attachment);

    // Setting a skin over another swaps what showed the old one; slots without a match keep theirs.
    spSkin* other = spSkin_create("other");
    spSkeleton_setSkin(p.skeleton, other);
    EXPECT_EQ(head->attachment, redHead);
    spSkin_dispose(other);
    spSkeleton_setSkin(p.skeleton, nullptr);

    EXPECT_FALSE(spSkeleton_setAttachment(p.skeleton, "nope", "head"));
    EXPECT_FALSE(spSkeleton_setAttachment(p.skeleton, "head", "nope"));
    EXPECT_TRUE(spSkeleton_setAttachment(p.skeleton, "head", nullptr));
    EXPECT_EQ(head->attachment, nullptr);

    // Setup pose puts back attachment, colour and draw order.
    head->r = 0.25f;
    std::swap(p.skeleton->drawOrder[0], p.skeleton->drawOrder[1]);
    p.bone("arm")->rotation = 33.f;
    spSkeleton_setToSetupPose(p.skeleton);
    EXPECT_EQ(head->attachment, defaultHead);
    EXPECT_FLOAT_EQ(head->r, 1.f);
    EXPECT_EQ(p.skeleton->drawOrder, p.skeleton->slots);
    EXPECT_FLOAT_EQ(p.bone("arm")->rotation, 0.f);
    EXPECT_EQ(spSkeleton_findBone(p.skeleton, "nope"), nullptr);
    EXPECT_EQ(spSkeleton_findSlot(p.skeleton, "nope"), nullptr);
}

TEST(Skeleton, TurnedRegionTakesItsCornersFromTheTurnedBox) {
    Hero hero;
    ASSERT_NE(hero.data, nullptr);
    auto* red = static_cast<spRegionAttachment*>(
        spSkin_getAttachment(spSkeletonData_findSkin(hero.data, "red"), 4, "head"));
    const spAtlasRegion* r = static_cast<const spAtlasRegion*>(red->rendererObject);
    // Stored turned counter-clockwise: the picture's bottom-left is the box's bottom-right, and so on.
    EXPECT_EQ(std::vector<float>(red->uvs, red->uvs + 8),
              (std::vector<float>{r->u2, r->v2, r->u, r->v2, r->u, r->v, r->u2, r->v}));
}
