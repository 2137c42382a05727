/*
 * Runs a skeleton as a scene node that animates itself and queues its slots as textured quads.
 * Creation goes through initWithData, which builds the skeleton and the animation state and makes
 * the node the target of the state's callbacks. An update advances the tracks, writes the local
 * pose and then refreshes the world transforms, which drawing and the bounding box read. Drawing
 * follows the draw order and gathers quads while texture and blending stay the same; a change, or
 * the end of the list, sends them to the renderer.
 */
#include "skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <cfloat>

#include "engine/base/Log.h"
#include "engine/renderer/Renderer.h"
#include "engine/textures/Texture2D.h"
#include "skeleton/Runtime.h"

namespace skeleton {

SkeletonAnimation::SkeletonAnimation() = default;

SkeletonAnimation::~SkeletonAnimation() {
    // Users go before what they use: the state before its mix data, the skeleton before the
    // skeleton data, and the atlas last, since attachments point at its regions.
    spAnimationState_dispose(_state);
    spAnimationStateData_dispose(_stateData);
    spSkeleton_dispose(_skeleton);
    // Data passed to createWithData stays with the caller; data read from a file belongs to the
    // node.
    if (_ownsSkeletonData) spSkeletonData_dispose(_skeletonData);
    spAtlas_dispose(_atlas);
}

SkeletonAnimation* SkeletonAnimation::createWithData(spSkeletonData* skeletonData) {
    auto* node = new SkeletonAnimation();
    // The node does not own this data, so the caller must keep it alive as long as the node. Null
    // data makes the call return null.
    if (node->initWithData(skeletonData, false, nullptr)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

namespace {

// Reads skeleton data with a short-lived reader, whose scale is set before reading. Null means the
// read failed, and the caller still has to deal with the atlas.
spSkeletonData* readData(const std::string& file, spAtlas* atlas, float scale) {
    spSkeletonJson* json = spSkeletonJson_create(atlas);
    json->scale = scale;
    spSkeletonData* data = spSkeletonJson_readSkeletonDataFile(json, file.c_str());
    spSkeletonJson_dispose(json);
    return data;
}

}  // namespace

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& skeletonDataFile, spAtlas* atlas,
                                                     float scale) {
    if (!atlas) return nullptr;
    spSkeletonData* data = readData(skeletonDataFile, atlas, scale);
    if (!data) return nullptr;
    auto* node = new SkeletonAnimation();
    // The node takes the data but not the atlas. The caller must keep the atlas alive while the
    // node exists, because drawing reaches the texture pages through its regions.
    if (node->initWithData(data, true, nullptr)) {
        node->setSourceName(skeletonDataFile);
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& skeletonDataFile,
                                                     const std::string& atlasFile, float scale) {
    // This overload opens the atlas itself. Until initWithData takes it over, a failed step has to
    // dispose it here; afterwards deleting the node does so.
    spAtlas* atlas = spAtlas_createFromFile(atlasFile.c_str(), nullptr);
    if (!atlas) return nullptr;
    spSkeletonData* data = readData(skeletonDataFile, atlas, scale);
    if (!data) {
        spAtlas_dispose(atlas);
        return nullptr;
    }
    auto* node = new SkeletonAnimation();
    if (node->initWithData(data, true, atlas)) {
        node->setSourceName(skeletonDataFile);
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool SkeletonAnimation::initWithData(spSkeletonData* skeletonData, bool ownsData, spAtlas* ownedAtlas) {
    // What the node is handed it frees, also when it cannot start.
    _skeletonData = skeletonData;
    _ownsSkeletonData = ownsData;
    _atlas = ownedAtlas;
    // Ownership is recorded above this exit, so the destructor knows what to free even after a
    // failure.
    if (!skeletonData || !Node::init()) return false;
    _skeleton = spSkeleton_create(skeletonData);
    _stateData = spAnimationStateData_create(skeletonData);
    _state = spAnimationState_create(_stateData);
    // The callbacks are static functions and find their node through rendererObject, so it has to
    // be set before the state reports anything.
    _state->rendererObject = this;
    _state->listener = &SkeletonAnimation::stateListener;
    _state->defaultEntryListener = &SkeletonAnimation::entryListener;
    _state->disposeTrackEntry = &SkeletonAnimation::disposeEntry;
    spSkeleton_updateWorldTransform(_skeleton);
    scheduleUpdate();
    return true;
}

void SkeletonAnimation::update(float dt) {
    // A listener may drop the last reference to this node (an effect that removes itself when it
    // completes); the scheduler holds none while it updates.
    retain();
    // A _timeScale of 0.5 turns a dt of 0.1 into a step of 0.05, and zero holds the animation
    // still.
    float step = dt * _timeScale;
    spSkeleton_update(_skeleton, step);
    // The order matters: tracks advance, their pose is written to the bones and slots, and world
    // transforms follow from it. Refreshing the transforms before applying would draw the previous
    // frame's pose.
    spAnimationState_update(_state, step);
    spAnimationState_apply(_state, _skeleton);
    spSkeleton_updateWorldTransform(_skeleton);
    release();
}

// --- drawing

namespace {

// Skeleton-space vertices, texture coordinates, triangle list and tint of what a slot shows, or
// false when it shows nothing drawable.
struct Drawable {
    // uvs and triangles point into the attachment itself, so a Drawable is good only while that
    // attachment lives unchanged.
    const float* uvs = nullptr;
    const unsigned short* triangles = nullptr;
    size_t triangleCount = 0;  // indices of a mesh
    bool quad = false;         // a region: four corners, no triangle list
    // Count of floats in the world buffer, two for each vertex.
    size_t vertexFloats = 0;
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    // Leads to the texture page. Null when the attachment has no atlas region, in which case draw
    // skips the slot.
    spAtlasRegion* region = nullptr;
};

// Fills world and d from the slot's attachment, using the bone's current world values. The
// caller's buffer is resized and overwritten, so one slot's vertices last until the next call with
// the same buffer.
bool describe(spSlot* slot, std::vector<float>& world, Drawable& d) {
    spAttachment* attachment = slot->attachment;
    if (!attachment) return false;
    switch (attachment->type) {
        case SP_ATTACHMENT_REGION: {
            auto* a = static_cast<spRegionAttachment*>(attachment);
            world.resize(8);
            spRegionAttachment_computeWorldVertices(a, slot->bone, world.data());
            d.uvs = a->uvs;
            d.vertexFloats = 8;
            d.quad = true;
            d.r = a->r, d.g = a->g, d.b = a->b, d.a = a->a;
            d.region = static_cast<spAtlasRegion*>(a->rendererObject);
            return true;
        }
        case SP_ATTACHMENT_MESH: {
            auto* a = static_cast<spMeshAttachment*>(attachment);
            world.resize(a->vertices.size());
            spMeshAttachment_computeWorldVertices(a, slot, world.data());
            d.uvs = a->uvs.data();
            d.triangles = a->triangles.data();
            d.triangleCount = a->triangles.size();
            d.vertexFloats = a->vertices.size();
            d.r = a->r, d.g = a->g, d.b = a->b, d.a = a->a;
            d.region = static_cast<spAtlasRegion*>(a->rendererObject);
            return true;
        }
        case SP_ATTACHMENT_SKINNED_MESH: {
            auto* a = static_cast<spSkinnedMeshAttachment*>(attachment);
            // Sized by the texture coordinates rather than by a vertex array: one world pair for
            // each (u, v) pair.
            world.resize(a->uvs.size());
            spSkinnedMeshAttachment_computeWorldVertices(a, slot, world.data());
            d.uvs = a->uvs.data();
            d.triangles = a->triangles.data();
            d.triangleCount = a->triangles.size();
            d.vertexFloats = a->uvs.size();
            d.r = a->r, d.g = a->g, d.b = a->b, d.a = a->a;
            d.region = static_cast<spAtlasRegion*>(a->rendererObject);
            return true;
        }
        // Bounding boxes end here, as they serve hit tests and have no picture.
        default:
            return false;
    }
}

// Joins position, tint and texture coordinates of one vertex. The index counts vertices, not
// floats: vertex 3 reads floats 6 and 7 of both arrays.
engine::V3F_C4B_T2F vertex(const float* world, const float* uvs, size_t i, const engine::Color4B& color) {
    engine::V3F_C4B_T2F v;
    v.vertices = engine::Vec3(world[i * 2], world[i * 2 + 1], 0.f);
    v.colors = color;
    v.texCoords.u = uvs[i * 2];
    v.texCoords.v = uvs[i * 2 + 1];
    return v;
}

// Clamped first, because converting a float that does not fit a byte is undefined. The fraction is
// dropped, so 0.5 becomes 127.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::min(1.f, std::max(0.f, v)) * 255.f);
}

}  // namespace

void SkeletonAnimation::flushQuads(engine::Renderer* renderer, const engine::Mat4& transform) {
    // With nothing gathered, the batch texture and blending may belong to an earlier draw, so no
    // command is made.
    if (_quads.empty()) return;
    // The renderer copies the quads, so the buffer can take the next batch at once.
    _quadCommand.init(_globalZOrder, _batchTexture, nullptr, _batchBlend, _quads.data(), _quads.size(),
                      transform);
    renderer->addCommand(&_quadCommand);
    _quads.clear();
}

// Splits a region's quad so that its opaque parts go out as a separate command and its partly
// transparent parts join the running batch. True means the quad has been dealt with; false means
// nothing was queued and the caller must add it whole.
bool SkeletonAnimation::drawInPieces(engine::Renderer* renderer, const engine::Mat4& transform,
                                     const engine::Texture2D& texture, const spRegionAttachment* attachment,
                                     const engine::V3F_C4B_T2F_Quad& quad) {
    using engine::blend::ONE;
    if (!_alignedDraw || texture.isOpaque()) return false;
    const auto* region = static_cast<const spAtlasRegion*>(attachment->rendererObject);
    // The packed area decides: a 20 by 10 region counts as 200 texels. Smaller regions than the
    // limit stay whole.
    if (!region || region->width * region->height < engine::QuadPieces::kMinTexels) return false;
    // Empty texels leave what is below as it is, so leaving them out changes no pixel.
    if (!((_batchBlend.src == ONE || _batchBlend.src == engine::blend::SRC_ALPHA) &&
          (_batchBlend.dst == engine::blend::ONE_MINUS_SRC_ALPHA || _batchBlend.dst == ONE)))
        return false;
    // Along the skeleton's axes (bones scaled, not turned), or the pieces' T-junctions could crack.
    if (quad.tl.vertices.x != quad.bl.vertices.x || quad.tr.vertices.x != quad.br.vertices.x ||
        quad.tl.vertices.y != quad.tr.vertices.y || quad.bl.vertices.y != quad.br.vertices.y)
        return false;
    // The entry is kept per attachment from one draw to the next, and update brings it in line
    // with the texture and quad at hand.
    engine::QuadPieces& pieces = _regionPieces[attachment];
    if (!pieces.update(texture, quad)) return false;
    // Scratch buffer shared by all regions, so the previous region's pieces must go first. Partial
    // pieces are put into _quads behind those of earlier slots.
    _opaquePieces.clear();
    pieces.cut(quad, _opaquePieces, _quads);
    if (!_opaquePieces.empty()) {
        // After the quads of the slots before (which they may cover), so their place in the drawing
        // order is the region's; the region's partial pieces, flushed with those, never overlap them.
        flushQuads(renderer, transform);
        _quadCommand.init(_globalZOrder, texture.getName(), nullptr, _batchBlend, _opaquePieces.data(),
                          _opaquePieces.size(), transform);
        _quadCommand.setOpaqueTexture(true);
        renderer->addCommand(&_quadCommand);
    }
    // Also true when no opaque piece came out; the partial ones then wait in _quads for the next
    // flush.
    return true;
}

void SkeletonAnimation::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t) {
    const engine::Color3B& nodeColor = getDisplayedColor();
    // Bytes become factors from 0 to 1, so they can be multiplied with the tints of skeleton, slot
    // and attachment.
    float nodeR = nodeColor.r / 255.f, nodeG = nodeColor.g / 255.f, nodeB = nodeColor.b / 255.f;
    float nodeA = getDisplayedOpacity() / 255.f;
    _quads.clear();
    {
        const engine::Mat4 projection = engine::Renderer::currentProjection();
        // Into a group (a render texture) opaque pieces hide nothing: quads there draw in order.
        _alignedDraw = renderer->isQueueingToMainQueue();
        // Both matrices must keep upright edges upright. Elements 1 and 4 would turn or skew them,
        // and 3, 7, 11 and 15 would bring in perspective. One failing matrix rules out pieces for
        // the whole draw.
        for (const engine::Mat4* m : {&transform, &projection})
            _alignedDraw = _alignedDraw && m->m[1] == 0.f && m->m[4] == 0.f && m->m[3] == 0.f &&
                           m->m[7] == 0.f && m->m[11] == 0.f && m->m[15] == 1.f;
    }
    // Later slots cover earlier ones, so quads must leave in this order.
    for (spSlot* slot : _skeleton->drawOrder) {
        // Made anew for each slot, so a mesh's triangle list or a region's quad flag cannot carry
        // over to the next one.
        Drawable d;
        if (!describe(slot, _worldVertices, d) || !d.region) continue;
        // The first draw of a page may have to upload its picture, which works on the engine
        // thread alone. A page without a texture leaves its slot undrawn.
        auto* texture = static_cast<engine::Texture2D*>(spAtlasPage_getTexture(d.region->page));
        if (!texture) continue;
        // Opacity multiplies through four levels: skeleton 1, slot 0.5, attachment 1 and node 0.5
        // give 0.25.
        float a = _skeleton->a * slot->a * d.a * nodeA;
        // An invisible slot is skipped before the batch check, so it does not split a batch.
        if (a <= 0.f) continue;
        // Colours are multiplied by the final alpha. Red 1 at alpha 0.25 is stored as 63, and that
        // is how a slot blended with ONE still fades.
        float r = _skeleton->r * slot->r * d.r * nodeR * a;
        float g = _skeleton->g * slot->g * d.g * nodeG * a;
        float b = _skeleton->b * slot->b * d.b * nodeB * a;
        engine::Color4B color(toByte(r), toByte(g), toByte(b), toByte(a));
        // Additive slots override the node's own blending. The alpha already multiplied into the
        // colour controls how much they add.
        engine::BlendFunc blend = slot->data->additiveBlending
                                      ? engine::BlendFunc{engine::blend::ONE, engine::blend::ONE}
                                      : _blendFunc;
        // The flush has to come before the two assignments below, since it sends the gathered
        // quads with the texture and blending still stored for them.
        if (!_quads.empty() && (texture->getName() != _batchTexture || blend != _batchBlend))
            flushQuads(renderer, transform);
        _batchTexture = texture->getName();
        _batchBlend = blend;
        const float* w = _worldVertices.data();
        if (d.quad) {
            // Corners come bottom-left, top-left, top-right, bottom-right.
            engine::V3F_C4B_T2F_Quad q;
            q.bl = vertex(w, d.uvs, 0, color);
            q.tl = vertex(w, d.uvs, 1, color);
            q.tr = vertex(w, d.uvs, 2, color);
            q.br = vertex(w, d.uvs, 3, color);
            // This may itself flush the batch; a quad it declines is gathered whole in the usual
            // way.
            if (!drawInPieces(renderer, transform, *texture,
                              static_cast<spRegionAttachment*>(slot->attachment), q))
                _quads.push_back(q);
            continue;
        }
        // A triangle is drawn as a quad whose second half has no area.
        for (size_t t = 0; t + 2 < d.triangleCount; t += 3) {
            // Triangle indices count vertices of the world buffer and the texture coordinates
            // alike. An incomplete group of indices at the end is never reached.
            engine::V3F_C4B_T2F_Quad q;
            q.tl = vertex(w, d.uvs, d.triangles[t], color);
            q.bl = vertex(w, d.uvs, d.triangles[t + 1], color);
            q.tr = vertex(w, d.uvs, d.triangles[t + 2], color);
            q.br = q.bl;
            _quads.push_back(q);
        }
    }
    // Sends the last batch, which no later slot would push out.
    flushQuads(renderer, transform);
}

// Encloses the current world vertices after the node's scale and position are applied. Unlike
// draw, it also counts slots that are fully transparent or have no region. A local buffer keeps
// this const method away from the one used for drawing.
engine::Rect SkeletonAnimation::getBoundingBox() const {
    // The limits start inside out, so the first vertex replaces all four.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    std::vector<float> world;
    for (spSlot* slot : _skeleton->drawOrder) {
        Drawable d;
        if (!describe(slot, world, d)) continue;
        for (size_t i = 0; i + 1 < d.vertexFloats; i += 2) {
            // Scaling comes before the comparison because a negative scale swaps the ends: with
            // _scaleX -1, x from 10 to 30 becomes -30 to -10.
            float x = world[i] * _scaleX, y = world[i + 1] * _scaleY;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    // The limits are still inside out when no slot had vertices; the result is an empty box at the
    // node's position.
    if (minX > maxX) return engine::Rect(_position.x, _position.y, 0.f, 0.f);
    return engine::Rect(_position.x + minX, _position.y + minY, maxX - minX, maxY - minY);
}

// --- skeleton

void SkeletonAnimation::updateWorldTransform() {
    spSkeleton_updateWorldTransform(_skeleton);
}
void SkeletonAnimation::setToSetupPose() {
    spSkeleton_setToSetupPose(_skeleton);
}
void SkeletonAnimation::setBonesToSetupPose() {
    spSkeleton_setBonesToSetupPose(_skeleton);
}
void SkeletonAnimation::setSlotsToSetupPose() {
    spSkeleton_setSlotsToSetupPose(_skeleton);
}
// The source name is set when the node is made from a file. A node made from ready data has none
// and logs a placeholder.
void SkeletonAnimation::logMissing(const char* what, const std::string& name) const {
    engine::logPrint(engine::LogPriority::Error, "Skeleton", "\"%s\" has no %s \"%s\"",
                     _sourceName.empty() ? "(skeleton)" : _sourceName.c_str(), what, name.c_str());
}

// A miss is logged and null returned, so the caller must still check the result.
spBone* SkeletonAnimation::findBone(const std::string& boneName) const {
    spBone* bone = spSkeleton_findBone(_skeleton, boneName.c_str());
    if (!bone && _skeleton) logMissing("bone", boneName);
    return bone;
}
spSlot* SkeletonAnimation::findSlot(const std::string& slotName) const {
    spSlot* slot = spSkeleton_findSlot(_skeleton, slotName.c_str());
    if (!slot && _skeleton) logMissing("slot", slotName);
    return slot;
}
// The has functions ask the same questions as the find functions but log nothing, so they suit
// names that may be absent.
bool SkeletonAnimation::hasBone(const std::string& boneName) const {
    return spSkeleton_findBone(_skeleton, boneName.c_str()) != nullptr;
}
bool SkeletonAnimation::hasSlot(const std::string& slotName) const {
    return spSkeleton_findSlot(_skeleton, slotName.c_str()) != nullptr;
}
bool SkeletonAnimation::hasSkin(const std::string& skinName) const {
    return _skeletonData && spSkeletonData_findSkin(_skeletonData, skinName.c_str()) != nullptr;
}
bool SkeletonAnimation::hasAnimation(const std::string& animationName) const {
    return _skeletonData && spSkeletonData_findAnimation(_skeletonData, animationName.c_str()) != nullptr;
}

// An empty name is passed on as null, which clears the skin and counts as success. An unknown name
// is logged and leaves the skin unchanged.
bool SkeletonAnimation::setSkin(const std::string& skinName) {
    const bool set = spSkeleton_setSkinByName(_skeleton, skinName.empty() ? nullptr : skinName.c_str());
    if (!set && _skeleton) logMissing("skin", skinName);
    return set;
}

spAttachment* SkeletonAnimation::getAttachment(const std::string& slotName,
                                               const std::string& attachmentName) const {
    // Looks in the current skin and then in the default one; a miss is not logged.
    return spSkeleton_getAttachmentForSlotName(_skeleton, slotName.c_str(), attachmentName.c_str());
}

bool SkeletonAnimation::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    // An empty name becomes null, which empties the slot instead of searching for a nameless
    // attachment.
    return spSkeleton_setAttachment(_skeleton, slotName.c_str(),
                                    attachmentName.empty() ? nullptr : attachmentName.c_str());
}

// --- animation state

bool SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation,
                               float duration) {
    return spAnimationStateData_setMixByName(_stateData, fromAnimation.c_str(), toAnimation.c_str(),
                                             duration);
}

spTrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    // The check only writes the log line. The call goes ahead with the unknown name, and its
    // result is returned as it is.
    if (_state && !hasAnimation(name)) logMissing("animation", name);
    return spAnimationState_setAnimationByName(_state, trackIndex, name.c_str(), loop);
}

spTrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop,
                                              float delay) {
    if (_state && !hasAnimation(name)) logMissing("animation", name);
    return spAnimationState_addAnimationByName(_state, trackIndex, name.c_str(), loop, delay);
}

spTrackEntry* SkeletonAnimation::getCurrent(int trackIndex) const {
    return spAnimationState_getCurrent(_state, trackIndex);
}
void SkeletonAnimation::clearTracks() {
    spAnimationState_clearTracks(_state);
}
void SkeletonAnimation::clearTrack(int trackIndex) {
    spAnimationState_clearTrack(_state, trackIndex);
}

// Listeners for one entry live in a block hung on its rendererObject, made at first use and freed
// by disposeEntry. Nothing else may store a pointer there. A null entry gives null, and the
// setters then do nothing.
SkeletonAnimation::EntryListeners* SkeletonAnimation::entryListeners(spTrackEntry* entry) {
    if (!entry) return nullptr;
    if (!entry->rendererObject) entry->rendererObject = new EntryListeners();
    return static_cast<EntryListeners*>(entry->rendererObject);
}

// Replaces the entry's earlier start listener. An empty listener turns the call off, since it is
// tested before use; the other setters work alike.
void SkeletonAnimation::setTrackStartListener(spTrackEntry* entry, const StartListener& listener) {
    if (EntryListeners* l = entryListeners(entry)) l->start = listener;
}
void SkeletonAnimation::setTrackEndListener(spTrackEntry* entry, const EndListener& listener) {
    if (EntryListeners* l = entryListeners(entry)) l->end = listener;
}
void SkeletonAnimation::setTrackCompleteListener(spTrackEntry* entry, const CompleteListener& listener) {
    if (EntryListeners* l = entryListeners(entry)) l->complete = listener;
}
void SkeletonAnimation::setTrackEventListener(spTrackEntry* entry, const EventListener& listener) {
    if (EntryListeners* l = entryListeners(entry)) l->event = listener;
}

// Passes a state event to the node-wide listeners, which serve all tracks and tell them apart by
// index. The loop count goes to the complete listener alone and the event to the event listener
// alone.
void SkeletonAnimation::onAnimationStateEvent(int trackIndex, spEventType type, spEvent* event,
                                              int loopCount) {
    switch (type) {
        case SP_ANIMATION_START:
            if (_startListener) _startListener(trackIndex);
            break;
        case SP_ANIMATION_END:
            if (_endListener) _endListener(trackIndex);
            break;
        case SP_ANIMATION_COMPLETE:
            if (_completeListener) _completeListener(trackIndex, loopCount);
            break;
        case SP_ANIMATION_EVENT:
            if (_eventListener) _eventListener(trackIndex, event);
            break;
    }
}

void SkeletonAnimation::onTrackEntryEvent(int trackIndex, spEventType type, spEvent* event, int loopCount) {
    // The callback names a track, not an entry, so the track's current entry is taken to be the
    // sender. With the track empty, or no listener ever set on the entry, there is nothing to
    // call.
    spTrackEntry* entry = spAnimationState_getCurrent(_state, trackIndex);
    if (!entry || !entry->rendererObject) return;
    // Copied: the listener may replace the entry, and with it these functions.
    EntryListeners l = *static_cast<EntryListeners*>(entry->rendererObject);
    switch (type) {
        case SP_ANIMATION_START:
            if (l.start) l.start(trackIndex);
            break;
        case SP_ANIMATION_END:
            if (l.end) l.end(trackIndex);
            break;
        case SP_ANIMATION_COMPLETE:
            if (l.complete) l.complete(trackIndex, loopCount);
            break;
        case SP_ANIMATION_EVENT:
            if (l.event) l.event(trackIndex, event);
            break;
    }
}

void SkeletonAnimation::stateListener(spAnimationState* state, int track, spEventType type, spEvent* event,
                                      int loops) {
    // The cast relies on initWithData having stored this node, as exactly this type, in
    // rendererObject.
    static_cast<SkeletonAnimation*>(state->rendererObject)->onAnimationStateEvent(track, type, event, loops);
}

void SkeletonAnimation::entryListener(spAnimationState* state, int track, spEventType type, spEvent* event,
                                      int loops) {
    static_cast<SkeletonAnimation*>(state->rendererObject)->onTrackEntryEvent(track, type, event, loops);
}

// Frees the listener block when the state drops an entry. An entry that never got listeners holds
// null, which delete accepts. Clearing the pointer lets entryListeners make a new block if the
// entry is used again.
void SkeletonAnimation::disposeEntry(spAnimationState*, spTrackEntry* entry) {
    delete static_cast<EntryListeners*>(entry->rendererObject);
    entry->rendererObject = nullptr;
}

}  // namespace skeleton
