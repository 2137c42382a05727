#pragma once

#include <string>
#include <vector>

#include "engine/node/Node.h"
#include "framework/base/RZBase.h"

// The smallest framework node: an engine node with the mix-in, a content rectangle of its content
// size, and a record of the image-variant calls the press look makes.
class TestRZNode : public engine::Node, public RZBase {
public:
    static TestRZNode* create(const engine::Size& size = engine::Size(100.f, 100.f), int type = kTypeNone);

    int getRZInstanceType() const override { return _type; }

    void onEnter() override;
    void onExit() override;

    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    engine::Size getContentScaleSize() override;
    engine::Rect getContentRectInWorld() override;
    engine::Rect getContentRectInNode() override;
    RZBase* clone(bool withEvents, bool withPlainNodes) override;
    void loadSpriteTextureAddSuffix(const char* suffix, const char* fileName, bool asynchronous) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool asynchronous) override;

    std::vector<std::string> variantCalls;

private:
    int _type = kTypeNone;
};
