/*
 * Works on scene nodes: it moves and hit-tests them, samples their rendered pixels, swaps skeleton
 * slot pictures, runs particles and zooms, and it also edits stored integer lists. The distance
 * and rectangle tests first bring both sides into one coordinate space, and the rectangle tests
 * share getCollideRectInNode. The list editors load the text under a key, change a vector and
 * write the whole list back. What must last between calls sits on the nodes, in the shader
 * registry or in the key-value store. nodeZoomIn has to run before nodeZoomOut, which reads back
 * the scale, position and anchor saved there.
 */
#include "core/helpers/GameUtils.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "core/helpers/MYOBB.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/kit/UnionData.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/files/FileUtils.h"
#include "engine/layers/LayerColor.h"
#include "engine/math/Mat4.h"
#include "engine/node/Node.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/store/KeyValueStore.h"
#include "engine/textures/Image.h"
#include "framework/base/RZBase.h"
#include "framework/layers/RZLayer.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/sprites/RZSpriteShader.h"
#include "framework/utils/RZUtils.h"
#include "skeleton/Attachment.h"
#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/Polygon.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Slot.h"
#include "skeleton/SlotData.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// The message is passed as an argument and not as the format, so a percent sign in it is printed
// as it stands.
void logLine(const char* function, const std::string& message) {
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", function, message.c_str());
}

// A node's position is given in its parent's space, so the parent does the conversion. Without a
// parent the position already counts as world space.
Vec2 toWorld(const Node* node) {
    const Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// A null space stands for the world, which lets callers pass getParent() of a parentless node
// directly.
Vec2 worldToSpaceOf(const Node* space, const Vec2& world) {
    return space ? space->convertToNodeSpace(world) : world;
}

void moveNow(Node* node, Node* newParent) {
    if (!node || !newParent) return;
    // Worked out before the node is detached, because toWorld needs the old parent.
    const Vec2 local = newParent->convertToNodeSpace(toWorld(node));
    // Removal may drop the last reference to the node; this hold keeps it alive until newParent
    // has taken it.
    node->retain();
    // No cleanup is asked for, since layerChange can call this from an action running on this very
    // node.
    if (node->getParent()) node->removeFromParentAndCleanup(false);
    node->setPosition(local);
    newParent->addChild(node, node->getLocalZOrder());
    node->release();
}

engine::ParticleSystemQuad* particleChild(Node* node, const std::string& childName) {
    if (!node) return nullptr;
    return dynamic_cast<engine::ParticleSystemQuad*>(node->getChildByName(childName));
}

std::string joinList(const std::vector<int>& list) {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(list[i]);
    }
    return text;
}

}  // namespace

// ---- Re-parenting and geometry ----

void GameUtils::layerChange(Node* node, Node* newParent, float delay) {
    if (!node || !newParent) return;
    if (delay == 0.f) {
        moveNow(node, newParent);
        return;
    }
    // The new parent is held until the move, so it cannot go away under the waiting action; the
    // hold goes with the action also when the wait is stopped first.
    newParent->retain();
    std::shared_ptr<Node> held(newParent, [](Node* n) { n->release(); });
    node->runAction(
        engine::Sequence::create(engine::DelayTime::create(delay),
                                 engine::CallFunc::create([node, held] { moveNow(node, held.get()); })));
}

// The three framework types report their own content rectangle in world space, so they are tried
// first. Another node's bounding box is in its parent's space and goes through the parent's
// transform; with no parent it is used as it is.
Rect GameUtils::getCollideRectInNode(Node* node, Node* inNode, const Size& factors) {
    if (!node) return Rect();
    Rect rect;
    if (auto* sprite = dynamic_cast<RZSprite*>(node)) {
        rect = sprite->getContentRectInWorld();
    } else if (auto* layer = dynamic_cast<RZLayer*>(node)) {
        rect = layer->getContentRectInWorld();
    } else if (auto* skeleton = dynamic_cast<RZSkeletonAnimation*>(node)) {
        rect = skeleton->getContentRectInWorld();
    } else if (Node* parent = node->getParent()) {
        rect = engine::RectApplyTransform(node->getBoundingBox(), parent->getNodeToWorldTransform());
    } else {
        rect = node->getBoundingBox();
    }
    if (inNode) rect.origin = inNode->convertToNodeSpace(rect.origin);
    // The origin moves by half of what the size loses, so this must come before the size is
    // scaled. With width 100 and factor 0.8, the origin moves right by 10 and the width becomes
    // 80, leaving 10 free on both sides.
    rect.origin.x += rect.size.width * (1.f - factors.width) / 2.f;
    rect.origin.y += rect.size.height * (1.f - factors.height) / 2.f;
    rect.size.width *= factors.width;
    rect.size.height *= factors.height;
    return rect;
}

// Squares are compared, which needs no root. With a at (0, 0) and b at (3, 4) the result is 25 for
// r = 6, but -1 for r = 5, as the limit itself does not count as near. A real result cannot be
// negative, so -1 is free to mean "not near" or a null node.
float GameUtils::getNodeCloseToOtherNode(Node* a, Node* b, float r) {
    if (!a || !b) return -1.f;
    const Vec2 pa = a->getPosition();
    const Vec2 pb = worldToSpaceOf(a->getParent(), toWorld(b));
    const float dx = pa.x - pb.x, dy = pa.y - pb.y;
    const float squared = dx * dx + dy * dy;
    return squared < r * r ? squared : -1.f;
}

// Zero must count as near: it is the result for two nodes at the same position.
bool GameUtils::isNodeCloseToOtherNode(Node* a, Node* b, float r) {
    return getNodeCloseToOtherNode(a, b, r) >= 0.f;
}

// Only a's position is tested, not its extent, so a large node overlapping b is outside as long as
// its position is.
bool GameUtils::isNodeInsideOtherNode(Node* a, Node* b, const Size& factors) {
    if (!a || !b) return false;
    const Vec2 point = worldToSpaceOf(b->getParent(), toWorld(a));
    return getCollideRectInNode(b, b->getParent(), factors).containsPoint(point);
}

bool GameUtils::isPointInsideNode(const Vec2& point, Node* node, const Size& factors) {
    if (!node) return false;
    return getCollideRectInNode(node, node->getParent(), factors).containsPoint(point);
}

// The touch location is taken as world space and converted to the node's parent space, which
// isPointInsideNode expects.
bool GameUtils::isTouchInsideNode(engine::Touch* touch, Node* node, const Size& factors) {
    if (!touch || !node) return false;
    return isPointInsideNode(worldToSpaceOf(node->getParent(), touch->getLocation()), node, factors);
}

// When b has no parent, both rectangles stay in world space and can still be compared.
bool GameUtils::isNodeIntersectOtherNode(Node* a, Node* b, const Size& factorsA, const Size& factorsB) {
    if (!a || !b) return false;
    return getCollideRectInNode(a, b->getParent(), factorsA)
        .intersectsRect(getCollideRectInNode(b, b->getParent(), factorsB));
}

bool GameUtils::isCollideForRotateRect(Node* a, Node* b) {
    if (!a || !b) return false;
    return MYOBB::getMYOBB(a)->isCollidWithMYOBB(MYOBB::getMYOBB(b));
}

engine::LayerColor* GameUtils::createLayerColor(Node* node, Node* parent, const Size& factors) {
    if (!node) return nullptr;
    if (!parent) parent = node->getParent();
    if (!parent) return nullptr;
    // The tag depends on the parent alone, so there is one box for each parent: a later call, also
    // for another node under that parent, finds the same box and moves it. The colour is therefore
    // picked only when the box is made.
    const int tag = parent->getTag() + 100000;
    auto* layer = dynamic_cast<engine::LayerColor*>(parent->getChildByTag(tag));
    if (!layer) {
        auto channel = [] { return static_cast<uint8_t>(RZUtils::randomInt(2) * 255); };
        layer = engine::LayerColor::create(engine::Color4B(channel(), channel(), channel(), 50));
        parent->addChild(layer, 99999, tag);
    }
    const Rect rect = getCollideRectInNode(node, parent, factors);
    layer->setPosition(rect.origin);
    layer->setContentSize(rect.size);
    return layer;
}

// ---- Pixels ----

int GameUtils::isTransparentPoint(engine::Image* image, const Vec2& point) {
    if (!image || !image->getData()) return -1;
    const int width = image->getWidth(), height = image->getHeight();
    // The range is checked on the floats, before the casts: -0.5 would be cut to column 0 and pass
    // as inside. Written as a negated "inside" test, it also turns away NaN.
    if (!(point.x >= 0.f && point.x < static_cast<float>(width) && point.y >= 0.f &&
          point.y < static_cast<float>(height)))
        return -1;
    const int x = static_cast<int>(point.x);
    // Rows are stored from the top while y counts from the bottom. In an image 4 wide and 3 high,
    // the point (1, 0) lies in row 2, its pixel starts at byte (2 * 4 + 1) * 4 = 36, and its alpha
    // is byte 39.
    const int row = height - static_cast<int>(point.y) - 1;
    const size_t at = (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    // Guards against data shorter than four bytes per pixel would need.
    if (at + 3 >= image->getDataLen()) return -1;
    return image->getData()[at + 3] <= 50 ? 1 : 0;
}

engine::Image* GameUtils::createImageFromNode(Node* node, const Size& factors) {
    if (!node) return nullptr;
    const Size size = node->getContentSize();
    // Fractions are cut off, so a node less than one unit wide or high ends as 0 and gives no
    // image.
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    if (w <= 0 || h <= 0) return nullptr;
    const float scaleX = node->getScaleX(), scaleY = node->getScaleY();
    const Vec2 position = node->getPosition();
    const Vec2 anchor = node->getAnchorPoint();
    // The node itself is drawn, not a copy, so its scale, position and anchor are changed for the
    // drawing and must be put back on every path below, also when no render texture could be made.
    // Zero position and anchor place its lower left corner at the texture's origin.
    node->setScaleX(factors.width);
    node->setScaleY(factors.height);
    node->setPosition(Vec2::ZERO);
    node->setAnchorPoint(Vec2::ZERO);
    engine::RenderTexture* target = engine::RenderTexture::create(w, h);
    engine::Image* image = nullptr;
    if (target) {
        target->setIgnoreAnchorPointForPosition(true);
        target->setAnchorPoint(Vec2::ZERO);
        // Cleared to alpha 0, so pixels the node does not cover count as transparent in
        // isTransparentPoint.
        target->beginWithClear(0.f, 0.f, 0.f, 0.f);
        node->visit();
        target->end();
        // Runs the drawing that visit has queued, so the texture is filled before newImage reads
        // it.
        engine::Director::getInstance()->getRenderer()->render();
        image = target->newImage(true);
    }
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
    node->setPosition(position);
    node->setAnchorPoint(anchor);
    return image;
}

// Each call renders the node anew and frees the image afterwards, which is costly if done for many
// points. A point outside gives -1 from isTransparentPoint and so counts as not opaque.
bool GameUtils::isOpacityPoint(Node* node, const Vec2& point) {
    engine::Image* image = createImageFromNode(node, Size(1.f, 1.f));
    if (!image) return false;
    const bool opaque = isTransparentPoint(image, point) == 0;
    image->release();
    return opaque;
}

// ---- Skeletons ----

bool GameUtils::isClickInSkeleton(RZSkeletonAnimation* skeleton, const Vec2& point, const char* slotName) {
    if (!skeleton || !slotName || !skeleton->getSkeleton()) return false;
    // The polygon is computed from the slot's bone, so the bones must be brought up to date first;
    // otherwise the test could use an earlier pose.
    spSkeleton_updateWorldTransform(skeleton->getSkeleton());
    spSlot* slot = spSkeleton_findSlot(skeleton->getSkeleton(), slotName);
    if (!slot || !slot->attachment) return false;
    // The type must be checked before the static_cast below, which does no check of its own.
    if (slot->attachment->type != SP_ATTACHMENT_BOUNDING_BOX) return false;
    const auto* box = static_cast<const spBoundingBoxAttachment*>(slot->attachment);
    std::vector<float> world(box->vertices.size());
    spBoundingBoxAttachment_computeWorldVertices(box, slot->bone, world.data());
    return spPolygon_containsPoint(world.data(), static_cast<int>(world.size()), point.x, point.y);
}

namespace {

// The message for a slot or setup attachment that is missing, or null when both are there.
bool slotReadyForTexture(RZSkeletonAnimation* skeleton, const char* slotName) {
    // Null arguments fail silently; a missing slot or setup attachment also shows a message. Both
    // setSlotTexture versions call this first, so nothing is cleared unless the replacement can go
    // ahead.
    if (!skeleton || !slotName || !skeleton->getSkeleton()) return false;
    char text[512];
    spSlot* slot = spSkeleton_findSlot(skeleton->getSkeleton(), slotName);
    if (!slot) {
        std::snprintf(text, sizeof text, "skeleton : [%s] \nslot: [%s] \nnot found!",
                      skeleton->getSkeletonDataFile().c_str(), slotName);
        RZUtils::showMessage(text);
        return false;
    }
    // This is the attachment named in the slot's setup data, which need not be the one the slot
    // shows now.
    const std::string& setup = slot->data->attachmentName;
    if (setup.empty() ||
        !spSkeleton_getAttachmentForSlotName(skeleton->getSkeleton(), slotName, setup.c_str())) {
        std::snprintf(text, sizeof text, "skeleton : [%s] \nspRegionAttachment : [%s] \nnot found!",
                      skeleton->getSkeletonDataFile().c_str(), slotName);
        RZUtils::showMessage(text);
        return false;
    }
    return true;
}

}  // namespace

void GameUtils::setSlotTexture(RZSkeletonAnimation* skeleton, const char* slotName, const char* file) {
    if (!slotReadyForTexture(skeleton, slotName)) return;
    skeleton->clearSlotTexture(slotName);
    skeleton->setSlotTexture(slotName, file ? file : "", "RGBA8888", false);
}

void GameUtils::setSlotTexture(RZSkeletonAnimation* skeleton, const char* slotName,
                               engine::Texture2D* texture) {
    if (!slotReadyForTexture(skeleton, slotName)) return;
    skeleton->clearSlotTexture(slotName);
    skeleton->setSlotTexture(slotName, texture, false);
}

void GameUtils::changeSpriteToBlack(RZSprite* sprite, unsigned char opacity) {
    if (!sprite) return;
    // Set before the shader is looked up, so the opacity changes even if the shader file cannot be
    // read.
    sprite->setOpacity(opacity);
    // The shader is registered under its path, so the file is read only while no program is found
    // there.
    engine::GLProgram* program = RZSpriteShader::getShader(kBlackShader);
    if (!program) {
        const std::string source = engine::FileUtils::getInstance()->getStringFromFile(kBlackShader);
        if (source.empty()) {
            logLine("changeSpriteToBlack", std::string("cannot read ") + kBlackShader);
            return;
        }
        program = RZSpriteShader::addShader(kBlackShader, source);
    }
    if (program) sprite->setProgram(program);
}

// ---- Particles ----

ParticleSystemQuadEx* GameUtils::playParticle(Node* node, const char* plist, const Vec2& offset,
                                              bool withSound) {
    if (!node || !node->getParent()) return nullptr;
    ParticleSystemQuadEx* system = ParticleSystemQuadEx::create(plist, withSound);
    if (!system) return nullptr;
    Node* parent = node->getParent();
    system->setPosition(node->getPosition() + offset);
    system->setAutoRemoveOnFinish(true);
    // Cancels the parent's scale, judged by x alone: under a parent at 0.5 the system gets scale
    // 2. A zero scale is left out to avoid dividing by it.
    if (parent->getScaleX() != 0.f) system->setScale(1.f / parent->getScaleX());
    parent->addChild(system, kParticleZOrder);
    return system;
}

void GameUtils::onPlayParticle(Node* node, const char* name, const Vec2& position,
                               const std::string& childName, int z) {
    if (!node) return;
    // With a child of that name present, name and z are ignored. A system still active is only
    // moved, so repeated calls can make it follow a position without starting it over.
    if (Node* child = node->getChildByName(childName)) {
        if (auto* system = dynamic_cast<engine::ParticleSystemQuad*>(child)) {
            if (!system->isActive()) system->resetSystem();
        }
        child->setPosition(position);
        return;
    }
    const std::string file = std::string("particles/") + (name ? name : "") + ".plist";
    ParticleSystemQuadEx* system = ParticleSystemQuadEx::create(file.c_str(), true);
    if (!system) return;
    system->setPosition(position);
    // The name is what lets later calls, and the three functions below, find this system again.
    system->setName(childName);
    node->addChild(system, z);
}

// The child stays attached, so onPlayParticle can restart it later without loading the file again.
void GameUtils::pauseParticle(Node* node, const std::string& childName) {
    if (auto* system = particleChild(node, childName)) system->stopSystem();
}

void GameUtils::updateParticlePostion(Node* node, const Vec2& position, const std::string& childName) {
    if (Node* child = node ? node->getChildByName(childName) : nullptr) child->setPosition(position);
}

void GameUtils::removeParticle(Node* node, const std::string& childName) {
    if (Node* child = node ? node->getChildByName(childName) : nullptr)
        child->removeFromParentAndCleanup(true);
}

// ---- Integer lists ----

std::vector<int> GameUtils::getListByKey(const char* key) {
    if (!key) return {};
    return getListByString(engine::KeyValueStore::getInstance()->getStringForKey(key, ""), false);
}

std::vector<int> GameUtils::getListByString(const std::string& text, bool shuffle) {
    std::vector<int> list;
    RZUtils::parseIntString(text, list);
    if (shuffle) {
        // Swaps each element with one at a random place up to and including its own: for i = 2 the
        // place is 0, 1 or 2. Leaving out i + 1 would mean an element could never stay where it
        // is.
        for (size_t i = 1; i < list.size(); ++i)
            std::swap(list[i], list[static_cast<size_t>(static_cast<unsigned long>(lrand48()) % (i + 1))]);
    }
    return list;
}

void GameUtils::saveListByKey(const char* key, const std::vector<int>& list) {
    if (!key) return;
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setStringForKey(key, joinList(list));
    store->flush();
}

void GameUtils::updateListByKey(const char* key, int index, int value, bool add) {
    std::vector<int> list = getListByKey(key);
    // A null key ends here too, since getListByKey returns an empty list for it; the log line
    // below relies on a key that is not null.
    if (list.empty()) return;
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s %d", "updateListByKey",
                         (std::string("index outside the list ") + key).c_str(), index);
        return;
    }
    int& element = list[static_cast<size_t>(index)];
    element = add ? element + value : value;
    saveListByKey(key, list);
}

void GameUtils::removeDataFromListByKey(const char* key, int index) {
    std::vector<int> list = getListByKey(key);
    if (list.empty()) return;
    size_t at = 0;
    // In a list of three, index 9 becomes 2, the last element; a negative index leaves at on 0.
    if (index >= 0) at = std::min(static_cast<size_t>(index), list.size() - 1);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    saveListByKey(key, list);
}

void GameUtils::addDataToListByKey(const char* key, int value, int index) {
    std::vector<int> list = getListByKey(key);
    // An index equal to the size is not inside and appends, as does a negative one. With a null
    // key the value goes into a temporary list that saveListByKey then drops.
    if (index >= 0 && static_cast<size_t>(index) < list.size()) {
        list.insert(list.begin() + index, value);
    } else {
        list.push_back(value);
    }
    saveListByKey(key, list);
}

// ---- Zoom ----

void GameUtils::nodeZoomIn(Node* node, Node* target, engine::CallFunc* endFunc, const Size& factors) {
    RZBase* rz = RZBase::convertToRZBase(node);
    if (!rz || !target) return;
    Common::sound.play(kZoomSound);
    // Must come before the anchor, position and scale change, because nodeZoomOut returns to these
    // saved values.
    rz->saveCurrentProperties();
    node->setUserData(UnionData::create(node->getAnchorPoint()));
    const Vec2 targetWorld = toWorld(target);
    // The target's point becomes the node's anchor, so scaling leaves that point in place. For a
    // 200 by 100 node with the target at (50, 75) in its own space, the anchor is (0.25, 0.75). A
    // node without size keeps its anchor, which avoids a division by zero.
    const Vec2 p = node->convertToNodeSpace(targetWorld);
    const Size size = node->getContentSize();
    if (size.width > 0.f && size.height > 0.f)
        node->setAnchorPoint(Vec2(p.x / size.width, p.y / size.height));
    // Changing the anchor alone would shift the picture, so the position is moved to the same
    // point.
    node->setPosition(worldToSpaceOf(node->getParent(), targetWorld));
    node->stopAllActions();
    // The goal is a multiple of the saved scale, not of the current one: saved 0.5 with factor 3
    // ends at 1.5. endFunc runs after the half second of scaling.
    node->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.5f, factors.width * rz->getSavedScaleX(),
                                factors.height * rz->getSavedScaleY()),
        endFunc ? static_cast<engine::FiniteTimeAction*>(endFunc) : engine::CallFunc::create(nullptr)));
}

void GameUtils::nodeZoomOut(Node* node, engine::CallFunc* endFunc) {
    RZBase* rz = RZBase::convertToRZBase(node);
    if (!rz) return;
    Common::sound.play(kZoomSound);
    node->stopAllActions();
    // Anchor and position are put back only after the scaling, so the node shrinks about the same
    // point it grew from. endFunc comes last and sees the node fully restored.
    node->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.5f, rz->getSavedScaleX(), rz->getSavedScaleY()),
        engine::CallFunc::create([node, rz] {
            // The user data must be null or the UnionData stored by nodeZoomIn, as the cast does
            // not check. It is owned here: deleted once read, then cleared so that no dangling
            // pointer stays on the node. Without a stored anchor the centre is used.
            auto* stored = static_cast<UnionData*>(node->getUserData());
            node->setAnchorPoint(stored && stored->isVec2() ? stored->getVec2() : Vec2(0.5f, 0.5f));
            delete stored;
            node->setUserData(nullptr);
            node->setPosition(rz->getSavedPosition());
        }),
        endFunc ? static_cast<engine::FiniteTimeAction*>(endFunc) : engine::CallFunc::create(nullptr)));
}
