#include "app/DemoScene.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Renderer.h"

namespace app {

using namespace engine;

namespace {

// A flat rectangle drawn with a scissored clear: enough to see the frame loop, actions and the
// viewport at work before any texture is loaded.
class Swatch : public Node {
public:
    static Swatch* create(const Color4B& color, const Size& size) {
        auto* s = new Swatch();
        s->_color = color;
        s->setContentSize(size);
        s->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        s->autorelease();
        return s;
    }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override {
        const Rect box = RectApplyTransform(Rect(Vec2::ZERO, getContentSize()), transform);
        _command.init(getGlobalZOrder(), [box, color = _color] {
            const Director* director = Director::getInstance();
            const GLView* view = director->getOpenGLView();
            const Rect& vp = view->getViewPortRect();
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(vp.origin.x + box.getMinX() * view->getScaleX()),
                      static_cast<GLint>(vp.origin.y + box.getMinY() * view->getScaleY()),
                      static_cast<GLsizei>(box.size.width * view->getScaleX()),
                      static_cast<GLsizei>(box.size.height * view->getScaleY()));
            glClearColor(color.r / 255.f, color.g / 255.f, color.b / 255.f, 1.f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        });
        renderer->addCommand(&_command);
    }

private:
    Color4B _color;
    CustomCommand _command;
};

}  // namespace

DemoScene* DemoScene::create() {
    auto* scene = new DemoScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool DemoScene::init() {
    if (!Scene::init()) return false;
    const Size size = Director::getInstance()->getWinSize();
    auto* backdrop = Swatch::create(Color4B(40, 52, 96, 255), size);
    backdrop->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(backdrop, -1);
    auto* moving = Swatch::create(Color4B(240, 180, 60, 255), Size(160, 160));
    moving->setPosition(Vec2(size.width * 0.25f, size.height * 0.5f));
    // Swings left and right over three seconds, driven by frame time so that a headless run at a
    // fixed step draws the same frame every time.
    moving->schedule(
        [moving, size, elapsed = 0.f](float dt) mutable {
            elapsed += dt;
            const float swing = 0.5f - 0.5f * std::cos(elapsed * 2.f * static_cast<float>(M_PI) / 3.f);
            moving->setPositionX(size.width * (0.25f + 0.5f * swing));
        },
        "swing");
    addChild(moving);
    return true;
}

}  // namespace app
