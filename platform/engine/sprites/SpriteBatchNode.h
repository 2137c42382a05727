#pragma once

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/node/Node.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

class Sprite;
class Texture2D;

// Many sprites of one texture drawn as one command. Children must be sprites on the batch's
// texture (others are refused and logged); their own children may be further sprites of it. The
// batch draws every visible sprite of its subtree in drawing order with the batch's blend; the
// sprites themselves queue nothing. The quad store starts at the given capacity and grows as
// sprites are added.
class SpriteBatchNode : public Node {
public:
    static constexpr size_t DEFAULT_CAPACITY = 29;

    static SpriteBatchNode* create(const std::string& file, size_t capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, size_t capacity = DEFAULT_CAPACITY);

    virtual bool initWithFile(const std::string& file, size_t capacity);
    virtual bool initWithTexture(Texture2D* texture, size_t capacity);

    using Node::addChild;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;

    Texture2D* getTexture() const { return _texture; }
    virtual void setTexture(Texture2D* texture);
    virtual void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }
    // Quads the store holds without growing.
    size_t getCapacity() const { return _capacity; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    ~SpriteBatchNode() override;

protected:
    SpriteBatchNode();

    bool accepts(Node* child) const;
    void ensureCapacity(size_t quads);
    size_t countSprites(const Node* node) const;
    // Appends the quads of `node`'s visible subtree, moved into the batch's space by `toBatch`.
    void gather(Node* node, const Mat4& toBatch);

    Texture2D* _texture = nullptr;  // retained
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    size_t _capacity = 0;
    std::vector<V3F_C4B_T2F_Quad> _quads;
    QuadCommand _command;
};

}  // namespace engine
