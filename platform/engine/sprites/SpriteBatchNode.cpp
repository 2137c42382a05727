/*
 * Draws a subtree of sprites with one quad command. Adding a child checks it and grows the quad
 * store, while visiting skips the usual walk over the children: visit updates the transform and
 * calls draw, which empties _quads, has gather refill it with corners moved into the batch's
 * space, and queues the result. The command carries the batch's own transform, texture and blend,
 * so those of the single sprites play no part.
 */
#include "engine/sprites/SpriteBatchNode.h"

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"

namespace engine {
namespace {

// Only the position is transformed; colour and texture coordinates pass through as they are.
V3F_C4B_T2F moved(const V3F_C4B_T2F& v, const Mat4& m) {
    V3F_C4B_T2F out = v;
    out.vertices = m.transformPoint(v.vertices);
    return out;
}

}  // namespace

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode() {
    releaseAndNull(_texture);
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, size_t capacity) {
    auto* batch = new SpriteBatchNode();
    if (batch->init() && batch->initWithFile(file, capacity)) {
        batch->autorelease();
        return batch;
    }
    // Not yet autoreleased here, so the failed object is deleted directly.
    delete batch;
    return nullptr;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, size_t capacity) {
    auto* batch = new SpriteBatchNode();
    if (batch->init() && batch->initWithTexture(texture, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

bool SpriteBatchNode::initWithFile(const std::string& file, size_t capacity) {
    // The texture cache logs a file it cannot load.
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(file);
    return texture && initWithTexture(texture, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, size_t capacity) {
    if (!texture) return false;
    setTexture(texture);
    // From zero, ensureCapacity takes the request exactly: 29 asked against a growth step of 1
    // gives 29.
    _capacity = 0;
    ensureCapacity(capacity > 0 ? capacity : DEFAULT_CAPACITY);
    return true;
}

// Overwrites the blend along with the texture, so a custom setBlendFunc has to follow this call. A
// null texture gets the premultiplied blend.
void SpriteBatchNode::setTexture(Texture2D* texture) {
    setRetained(_texture, texture);
    _blendFunc = !texture || texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                              : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

// Textures are compared by pointer, and only the child itself is looked at, not the nodes below
// it.
bool SpriteBatchNode::accepts(Node* child) const {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("SpriteBatchNode: only sprites can be added");
        return false;
    }
    if (sprite->getTexture() != _texture) {
        log("SpriteBatchNode: a sprite of another texture cannot be added");
        return false;
    }
    return true;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder) {
    if (child && !accepts(child)) return;  // null: the node logs it
    Node::addChild(child, localZOrder);
    // Counted after the add and over the whole subtree, so a sprite that arrives with children of
    // its own gets room for them too.
    ensureCapacity(countSprites(this));
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    if (child && !accepts(child)) return;  // null: the node logs it
    Node::addChild(child, localZOrder, tag);
    ensureCapacity(countSprites(this));
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child && !accepts(child)) return;  // null: the node logs it
    Node::addChild(child, localZOrder, name);
    ensureCapacity(countSprites(this));
}

// Never shrinks. The step is a third of the current capacity plus one: at 29, a request for 30
// gives 29 + 9 + 1 = 39, while a request for 60 gives 60.
void SpriteBatchNode::ensureCapacity(size_t quads) {
    if (quads <= _capacity) return;
    // A third more than asked, so a batch filled one sprite at a time grows now and then.
    size_t grown = _capacity + _capacity / 3 + 1;
    _capacity = quads > grown ? quads : grown;
    _quads.reserve(_capacity);
}

// Counts every descendant but not the node itself. Hidden nodes are included, so showing them
// later needs no growth.
size_t SpriteBatchNode::countSprites(const Node* node) const {
    size_t n = 0;
    for (const Node* child : node->getChildren()) n += 1 + countSprites(child);
    return n;
}

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    processParentFlags(parentTransform, parentFlags);
    // The sprites do not visit themselves: the batch draws them all at once.
    draw(renderer, _modelViewTransform, 0);
}

// Later quads cover earlier ones, so the order is children with negative z, the node itself, then
// the other children. With z of -1, 0 and 2, the first loop stops at index 1 and the last one
// resumes there. A hidden child drops its whole subtree.
void SpriteBatchNode::gather(Node* node, const Mat4& toBatch) {
    node->sortAllChildren();
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    auto visitChild = [&](Node* child) {
        if (!child->isVisible()) return;
        // The child's transform is applied first, then the path from its parent up to the batch.
        gather(child, toBatch * child->getNodeToParentTransform());
    };
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) visitChild(children[i]);
    if (node != this) {
        if (auto* sprite = dynamic_cast<Sprite*>(node)) {
            const V3F_C4B_T2F_Quad& q = sprite->getQuad();
            // Sprites added to a child after it joined the batch did not pass through the batch's
            // addChild, so room is checked again here.
            ensureCapacity(_quads.size() + 1);
            _quads.push_back(
                {moved(q.tl, toBatch), moved(q.bl, toBatch), moved(q.tr, toBatch), moved(q.br, toBatch)});
        }
    }
    for (; i < children.size(); ++i) visitChild(children[i]);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || !_texture) return;
    _quads.clear();
    // Starting from identity keeps the quads in batch space; the command's transform then places
    // them all.
    gather(this, Mat4::IDENTITY);
    if (_quads.empty()) return;
    _command.init(_globalZOrder, _texture->getName(), getProgramState(), _blendFunc, _quads.data(),
                  _quads.size(), transform);
    _command.setOpaqueTexture(_texture->isOpaque());
    renderer->addCommand(&_command);
}

}  // namespace engine
