#pragma once

#include <string>

#include "engine/math/AABB.h"
#include "engine/node/Node.h"
#include "framework/base/RZBase.h"

namespace engine {
class Action;
class Camera;
class Touch;
}  // namespace engine

class DrawNode3D;

// The framework's node for a 3D model: takes touches by casting the touch's ray through the camera
// against the node's touch box (an oriented box in the world), and can outline that box for
// debugging.
//
// No 3D model format is read in this game, so a node never holds a model: loading a model file
// fails, there are no model animations, and the model's box is empty. A node made without a model
// takes touches through a touch box set by hand.
//
// There is one camera in the engine and drawing ignores its transform, so touches are unprojected
// through the director's projection; the node's or the scene's camera only has to be there.
class RZSprite3D : public engine::Node, public RZBase {
public:
    // Null: no model format is read (the reason is logged).
    static RZSprite3D* create(const std::string& modelFile, engine::Camera* camera);
    static RZSprite3D* create(const std::string& modelFile, const std::string& textureFile,
                              engine::Camera* camera);
    // A node without a model, for touch boxes set by hand.
    static RZSprite3D* createWithoutModel(engine::Camera* camera);

    ~RZSprite3D() override;

    int getRZInstanceType() const override { return kTypeSprite3D; }

    // Sets the camera, then loads the model: false without a model reader.
    virtual bool initWithFile(const std::string& modelFile, engine::Camera* camera);
    virtual engine::Camera* getCamera3d() const { return _camera; }
    // Retained; null goes back to the running scene's camera.
    virtual void setCamera3d(engine::Camera* camera);
    // The model's animation run from `from` for `duration`, `loops` times (for ever below 1); null
    // when the animation does not exist, which without a model is always.
    virtual engine::Action* playAnimation(float from, float duration, int loops, bool stopOthers);
    virtual engine::Action* playAnimation(const std::string& modelFile, const std::string& animationName,
                                          float from, float duration, int loops, bool stopOthers);

    // ---- Touch box, in node space
    // The box set by hand, else the model's box (empty without a model).
    engine::AABB getTouchAABB() const;
    void setCustomizeTouchAABB(const engine::AABB& box);
    void cancelCustomizeTouchAABB();
    bool containsTouchLocation(engine::Touch* touch) override;

    // Outlines the touch box in green every frame while on.
    void setDebugDrawEnabled(bool on);
    bool isDebugDrawEnabled() const { return _debugDraw; }
    DrawNode3D* getDebugDrawer() const { return _debugDrawer; }

    // ---- RZBase: there are no textures to load; rectangles come from the model's box
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    void loadSpriteTextureAddSuffix(const char*, const char*, bool) override {}
    void loadSpriteTextureRemoveSuffix(const char*, bool) override {}
    engine::Size getContentScaleSize() override;
    engine::Rect getContentRectInWorld() override;
    engine::Rect getContentRectInNode() override;
    RZBase* clone(bool withEvents, bool withPlainNodes) override;

    const std::string& getModelFileName() const { return _modelFileName; }
    const std::string& getModelTextureFileName() const { return _textureFileName; }

    // ---- Engine node
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

protected:
    RZSprite3D() = default;

    // The union of the model's visible mesh boxes: empty, as no model is ever loaded.
    virtual engine::AABB getModelAABB() const { return engine::AABB(); }

    std::string _modelFileName;
    std::string _textureFileName;
    bool _debugDraw = false;
    DrawNode3D* _debugDrawer = nullptr;  // a child while debug drawing is on
    engine::AABB _touchAABB;
    engine::AABB _customizeTouchAABB;
    bool _isCustomizeTouchAABB = false;
    engine::Camera* _camera = nullptr;  // retained
    engine::Size _createdContentSize;
};
