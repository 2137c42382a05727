/*
 * Reads a node's place, visibility, opacity and running animations straight from the live scene
 * graph, so a test can judge a screen without drawing it. Geometry goes through the node's
 * transform to world space, and visibility is judged against the director's running scene.
 * describe gathers these readings into one line and describeTree repeats it down the children,
 * which gives a failed check its text. The nodes are only read, and a null node is accepted
 * throughout.
 */
#include "support/Probe.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

#include "engine/director/Director.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "framework/layout/RZActionTimeline.h"
#include "skeleton/Runtime.h"
#include "skeleton/SkeletonAnimation.h"

namespace testsupport {

using engine::Node;
using engine::Rect;
using engine::Vec2;

Rect worldRect(const Node* node) {
    if (!node) return Rect();
    const engine::Size& size = node->getContentSize();
    // All four corners are needed, since a rotated or mirrored node can have its extreme at any of
    // them: a 100x50 node turned by 90 degrees gives a 50x100 box.
    const Vec2 corners[4] = {node->convertToWorldSpace(Vec2(0.f, 0.f)),
                             node->convertToWorldSpace(Vec2(size.width, 0.f)),
                             node->convertToWorldSpace(Vec2(0.f, size.height)),
                             node->convertToWorldSpace(Vec2(size.width, size.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool liesWithin(const Rect& outer, const Rect& inner) {
    return inner.getMinX() >= outer.getMinX() - 0.5f && inner.getMaxX() <= outer.getMaxX() + 0.5f &&
           inner.getMinY() >= outer.getMinY() - 0.5f && inner.getMaxY() <= outer.getMaxY() + 0.5f;
}

// Climbs from the node to the running scene, which must be visible too. A node on a detached tree,
// or on a scene that isn't running, reaches the top without meeting it and counts as not shown.
// Opacity and the window's bounds play no part.
bool isShown(const Node* node) {
    const Node* scene = engine::Director::getInstance()->getRunningScene();
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        if (n == scene) return true;
    }
    return false;
}

int opacityOf(const Node* node) {
    return node ? node->getDisplayedOpacity() : 0;
}

std::vector<std::string> runningAnimations(const Node* node) {
    std::vector<std::string> names;
    if (!node) return names;
    if (auto* skeleton = dynamic_cast<const skeleton::SkeletonAnimation*>(node)) {
        const spAnimationState* state = skeleton->getState();
        // A one-shot entry with endTime 2 at time 2.5 is left out, but its name is still given
        // while another is queued behind it, since the track has more to play.
        for (int track = 0; state && track < state->tracksCount(); ++track) {
            const spTrackEntry* entry = state->tracks[static_cast<size_t>(track)];
            if (!entry || !entry->animation) continue;
            // A finished play holds its last pose but no longer runs.
            if (!entry->loop && entry->time >= entry->endTime && !entry->next) continue;
            names.push_back(entry->animation->name);
        }
        return names;
    }
    auto* timeline =
        dynamic_cast<timeline::ActionTimeline*>(node->getActionByTag(RZActionTimeline::kActionTag));
    if (timeline && timeline->isPlaying() && !timeline->isDone()) {
        // The play is matched back to a name by its start and end frames. When two ranges share
        // both frames the last one met wins; when none fits, the empty name is still added, so the
        // list tells a play from standing still.
        std::string name;
        for (const auto& entry : timeline->getAnimationInfos())
            if (entry.second.startIndex == timeline->getStartFrame() &&
                entry.second.endIndex == timeline->getEndFrame())
                name = entry.first;
        names.push_back(name);
    }
    return names;
}

bool isPlaying(const Node* node, const std::string& animation) {
    std::vector<std::string> names = runningAnimations(node);
    return std::find(names.begin(), names.end(), animation) != names.end();
}

std::string describe(const Node* node) {
    if (!node) return "(no node)";
    const Rect r = worldRect(node);
    char geometry[160];
    std::snprintf(geometry, sizeof geometry, " %s opacity %d at (%.0f, %.0f) %.0fx%.0f",
                  isShown(node) ? "shown" : (node->isVisible() ? "visible, not shown" : "hidden"),
                  opacityOf(node), r.origin.x, r.origin.y, r.size.width, r.size.height);
    std::string text = "\"" + node->getName() + "\" (" + typeid(*node).name() + ")" + geometry;
    std::vector<std::string> names = runningAnimations(node);
    if (!names.empty()) {
        text += " playing";
        for (const std::string& name : names) text += " \"" + name + "\"";
    }
    return text;
}

namespace {
void describeInto(const Node* node, int depth, int indent, std::string& out) {
    out += std::string(static_cast<size_t>(indent) * 2, ' ') + describe(node) + "\n";
    if (depth <= 0) return;
    for (const Node* child : node->getChildren()) describeInto(child, depth - 1, indent + 1, out);
}
}  // namespace

std::string describeTree(const Node* node, int depth) {
    if (!node) return "(no node)\n";
    std::string out;
    describeInto(node, depth, 0, out);
    return out;
}

bool slotWorldCentre(const Node* node, const std::string& slotName, Vec2& out) {
    auto* skeleton = dynamic_cast<const skeleton::SkeletonAnimation*>(node);
    if (!skeleton || !skeleton->getSkeleton()) return false;
    const spSlot* slot = spSkeleton_findSlot(skeleton->getSkeleton(), slotName.c_str());
    if (!slot) return false;
    Vec2 local(slot->bone->worldX + skeleton->getSkeleton()->x,
               slot->bone->worldY + skeleton->getSkeleton()->y);
    // The box's corners replace the bone position by their plain average: (0, 0), (4, 0), (4, 2),
    // (0, 2) give (2, 1). A box without points keeps the bone position, which also avoids dividing
    // by zero.
    if (slot->attachment && slot->attachment->type == SP_ATTACHMENT_BOUNDING_BOX) {
        auto* box = static_cast<const spBoundingBoxAttachment*>(slot->attachment);
        std::vector<float> world(box->vertices.size());
        spBoundingBoxAttachment_computeWorldVertices(box, slot->bone, world.data());
        const size_t points = world.size() / 2;
        if (points > 0) {
            Vec2 sum;
            for (size_t i = 0; i < points; ++i) sum = sum + Vec2(world[i * 2], world[i * 2 + 1]);
            local = sum * (1.f / static_cast<float>(points));
        }
    }
    out = skeleton->convertToWorldSpace(local);
    return true;
}

}  // namespace testsupport
