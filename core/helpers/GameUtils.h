#pragma once

#include <string>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

namespace engine {
class CallFunc;
class Image;
class LayerColor;
class Node;
class Texture2D;
class Touch;
}  // namespace engine

class ParticleSystemQuadEx;
class RZSkeletonAnimation;
class RZSprite;

// Static scene helpers the screens share. "factors" (fx, fy) shrink or grow a rectangle about its
// centre; (1, 1) leaves it as it is. Engine thread only.
class GameUtils {
public:
    GameUtils() = delete;

    // ---- Re-parenting and geometry
    // Moves the node into newParent where it is on screen (position only; scale and rotation are
    // not converted), keeping its z order and name. Delay 0 does it now, any other after that
    // delay as an action on the node.
    static void layerChange(engine::Node* node, engine::Node* newParent, float delay);
    // The node's content rectangle in world space, its origin taken into inNode's space when given
    // (the size is kept), then scaled by the factors about its centre. Zero for a null node.
    static engine::Rect getCollideRectInNode(engine::Node* node, engine::Node* inNode,
                                             const engine::Size& factors);
    // Both positions in a's parent space; true when nearer than r.
    static bool isNodeCloseToOtherNode(engine::Node* a, engine::Node* b, float r);
    // The squared distance when nearer than r, else -1.
    static float getNodeCloseToOtherNode(engine::Node* a, engine::Node* b, float r);
    // a's position lies in b's collide rectangle (in b's parent space).
    static bool isNodeInsideOtherNode(engine::Node* a, engine::Node* b, const engine::Size& factors);
    // A point in the node's parent space.
    static bool isPointInsideNode(const engine::Vec2& point, engine::Node* node, const engine::Size& factors);
    static bool isTouchInsideNode(engine::Touch* touch, engine::Node* node, const engine::Size& factors);
    // The two collide rectangles, both in b's parent space, intersect.
    static bool isNodeIntersectOtherNode(engine::Node* a, engine::Node* b, const engine::Size& factorsA,
                                         const engine::Size& factorsB);
    // Overlap of the two nodes' content as rotated boxes.
    static bool isCollideForRotateRect(engine::Node* a, engine::Node* b);
    // A translucent box over the node's collide rectangle, for looking at hit areas while testing.
    static engine::LayerColor* createLayerColor(engine::Node* node, engine::Node* parent,
                                                const engine::Size& factors);

    // ---- Pixels
    // -1 outside the image; else 1 when the pixel's alpha is at most 50, 0 when above. The point's
    // y counts from the bottom. The image must be RGBA.
    static int isTransparentPoint(engine::Image* image, const engine::Vec2& point);
    // The node drawn alone, at scale (fx, fy), into a new image of its content size (rows top
    // first); the caller releases it. The node's scale, position and anchor are put back.
    static engine::Image* createImageFromNode(engine::Node* node, const engine::Size& factors);
    // Inside the node's picture and not transparent there (a point in the node's own space).
    static bool isOpacityPoint(engine::Node* node, const engine::Vec2& point);

    // ---- Skeletons
    // The point (skeleton space) lies inside the bounding polygon the slot shows. False when the
    // slot is missing, shows nothing or shows something else than a bounding box.
    static bool isClickInSkeleton(RZSkeletonAnimation* skeleton, const engine::Vec2& point,
                                  const char* slotName);
    // Replaces the slot's picture; a missing slot or setup attachment is shown as a message and
    // nothing changes.
    static void setSlotTexture(RZSkeletonAnimation* skeleton, const char* slotName, const char* file);
    static void setSlotTexture(RZSkeletonAnimation* skeleton, const char* slotName,
                               engine::Texture2D* texture);
    // Draws the sprite as a black silhouette at the opacity ("shader/black.fsh").
    static void changeSpriteToBlack(RZSprite* sprite, unsigned char opacity);

    // ---- Particles
    // A one-shot system at the node's position + offset in the node's parent (z 750, drawn at the
    // parent's scale undone), removed when it finishes. Null when the file cannot be read.
    static ParticleSystemQuadEx* playParticle(engine::Node* node, const char* plist,
                                              const engine::Vec2& offset, bool withSound);
    // A named child system "particles/<name>.plist" of the node: made (with its sound) on first
    // use, restarted when it has stopped, moved to the position.
    static void onPlayParticle(engine::Node* node, const char* name, const engine::Vec2& position,
                               const std::string& childName, int z);
    // Each does nothing when the node has no such child.
    static void pauseParticle(engine::Node* node, const std::string& childName);
    static void updateParticlePostion(engine::Node* node, const engine::Vec2& position,
                                      const std::string& childName);
    static void removeParticle(engine::Node* node, const std::string& childName);

    // ---- Integer lists stored as "3,-1,12" in the key-value store (absent = empty)
    static std::vector<int> getListByKey(const char* key);
    // With shuffle the list is mixed (seeded by lrand48).
    static std::vector<int> getListByString(const std::string& text, bool shuffle);
    // Stores and flushes; the empty list stores the empty text.
    static void saveListByKey(const char* key, const std::vector<int>& list);
    // Element index becomes value, or grows by it with add. An empty list, or an index outside the
    // list, changes nothing (the latter is logged).
    static void updateListByKey(const char* key, int index, int value, bool add);
    // An index past the end removes the last element, a negative one the first. Nothing for an
    // empty list.
    static void removeDataFromListByKey(const char* key, int index);
    // Before element index when inside the list, else at the end.
    static void addDataToListByKey(const char* key, int value, int index);

    // ---- Zoom
    // Grows the node to (fx, fy) times its saved scale about the target's position, without a
    // jump. The node's user data holds its previous anchor until nodeZoomOut.
    static void nodeZoomIn(engine::Node* node, engine::Node* target, engine::CallFunc* endFunc,
                           const engine::Size& factors);
    // Back to the saved scale, anchor and position.
    static void nodeZoomOut(engine::Node* node, engine::CallFunc* endFunc);

    static constexpr int kParticleZOrder = 750;
    static constexpr const char* kBlackShader = "shader/black.fsh";
    static constexpr const char* kZoomSound = "P007:001";
};
