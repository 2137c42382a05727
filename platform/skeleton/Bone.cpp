/*
 * Turns a bone's local pose into a 2x2 matrix with an origin and maps points through them in both
 * directions. A bone starts from the setup pose in its data, and the world update combines the
 * local values with the parent's world values. The point conversions read only the stored results,
 * so they are as current as the last update. The skeleton's flips enter at a root bone, but its x
 * and y do not.
 */
#include "skeleton/Bone.h"

#include <cmath>

#include "skeleton/BoneData.h"
#include "skeleton/Skeleton.h"

spBone* spBone_create(const spBoneData* data, spSkeleton* skeleton, spBone* parent) {
    auto* bone = new spBone();
    bone->data = data;
    bone->skeleton = skeleton;
    bone->parent = parent;
    spBone_setToSetupPose(bone);
    return bone;
}

void spBone_dispose(spBone* self) {
    delete self;
}

void spBone_setToSetupPose(spBone* self) {
    const spBoneData* d = self->data;
    self->x = d->x;
    self->y = d->y;
    self->rotation = d->rotation;
    // The world update reads rotationIK, not rotation, so both are reset together.
    self->rotationIK = d->rotation;
    self->scaleX = d->scaleX;
    self->scaleY = d->scaleY;
    self->flipX = d->flipX;
    self->flipY = d->flipY;
}

void spBone_updateWorldTransform(spBone* self) {
    const spBone* parent = self->parent;
    const spSkeleton* skeleton = self->skeleton;
    if (parent) {
        self->worldX = self->x * parent->a + self->y * parent->b + parent->worldX;
        self->worldY = self->x * parent->c + self->y * parent->d + parent->worldY;
        // Without scale inheritance the bone's own axes ignore the parent's scale, but its origin
        // above has still gone through the parent's scaled matrix.
        if (self->data->inheritScale) {
            self->worldScaleX = parent->worldScaleX * self->scaleX;
            self->worldScaleY = parent->worldScaleY * self->scaleY;
        } else {
            self->worldScaleX = self->scaleX;
            self->worldScaleY = self->scaleY;
        }
        self->worldRotation =
            self->data->inheritRotation ? parent->worldRotation + self->rotationIK : self->rotationIK;
        // Flips combine as exclusive or: a flipped bone under a flipped parent is unflipped again.
        self->worldFlipX = parent->worldFlipX != self->flipX;
        self->worldFlipY = parent->worldFlipY != self->flipY;
    } else {
        bool fx = skeleton && skeleton->flipX, fy = skeleton && skeleton->flipY;
        self->worldX = fx ? -self->x : self->x;
        self->worldY = fy ? -self->y : self->y;
        self->worldScaleX = self->scaleX;
        self->worldScaleY = self->scaleY;
        self->worldRotation = self->rotationIK;
        self->worldFlipX = fx != self->flipX;
        self->worldFlipY = fy != self->flipY;
    }
    float radians = self->worldRotation * static_cast<float>(M_PI) / 180.f;
    float cosine = std::cos(radians), sine = std::sin(radians);
    // A flip mirrors the bone's output axis, so children and attachments mirror with it.
    float fx = self->worldFlipX ? -1.f : 1.f, fy = self->worldFlipY ? -1.f : 1.f;
    // Rotation 90 with scale 2 by 1 and no flip gives about a 0, b -1, c 2, d 0, so local (1, 0)
    // lands at (0, 2) from the origin.
    self->a = fx * cosine * self->worldScaleX;
    self->b = -fx * sine * self->worldScaleY;
    self->c = fy * sine * self->worldScaleX;
    self->d = fy * cosine * self->worldScaleY;
}

void spBone_worldToLocal(const spBone* self, float worldX, float worldY, float* localX, float* localY) {
    float dx = worldX - self->worldX, dy = worldY - self->worldY;
    float det = self->a * self->d - self->b * self->c;
    // A zero scale on either axis leaves the matrix without an inverse; the answer is then the
    // bone's origin.
    if (det == 0.f) {
        *localX = *localY = 0.f;
        return;
    }
    float inv = 1.f / det;
    *localX = (dx * self->d - dy * self->b) * inv;
    *localY = (dy * self->a - dx * self->c) * inv;
}

void spBone_localToWorld(const spBone* self, float localX, float localY, float* worldX, float* worldY) {
    *worldX = localX * self->a + localY * self->b + self->worldX;
    *worldY = localX * self->c + localY * self->d + self->worldY;
}
