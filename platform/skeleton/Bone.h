#pragma once

struct spBoneData;
struct spSkeleton;

// One bone of a skeleton: the local pose that animations change and the world values derived from it.
struct spBone {
    const spBoneData* data = nullptr;
    spSkeleton* skeleton = nullptr;
    spBone* parent = nullptr;
    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f;
    bool flipX = false, flipY = false;
    // Rotation after inverse kinematics, used for the world transform; equals rotation without it.
    float rotationIK = 0.f;
    // World matrix (a b; c d) and origin, in skeleton space.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
    float worldX = 0.f, worldY = 0.f;
    float worldRotation = 0.f, worldScaleX = 1.f, worldScaleY = 1.f;
    bool worldFlipX = false, worldFlipY = false;
};

spBone* spBone_create(const spBoneData* data, spSkeleton* skeleton, spBone* parent);
void spBone_dispose(spBone* self);
void spBone_setToSetupPose(spBone* self);
// Parent first: the parent's world values must be current.
void spBone_updateWorldTransform(spBone* self);
void spBone_worldToLocal(const spBone* self, float worldX, float worldY, float* localX, float* localY);
void spBone_localToWorld(const spBone* self, float localX, float localY, float* worldX, float* worldY);
