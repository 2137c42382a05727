/*
 * Redirects drawing into a texture through a framebuffer of its own and shows the result with a
 * flipped sprite. begin pushes both matrix stacks and redirects GL, and end undoes both, so the
 * calls must come in pairs. In queue mode they only record commands inside a group, and onBegin,
 * onClear and onEnd do the GL work when the renderer reaches them; otherwise the same work happens
 * at once. begin and end each look at the mode, so it must not change between them.
 */
#include "engine/sprites/RenderTexture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/renderer/GLState.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Image.h"

namespace engine {
namespace {

// Asks GL once and keeps the answer for the whole run, so the first call needs a current GL
// context. The search matches any extension whose name contains GL_QCOM.
bool hasQcom() {
    static int known = -1;
    if (known < 0) {
        const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        known = ext && std::strstr(ext, "GL_QCOM") ? 1 : 0;
    }
    return known == 1;
}

// Lets callers put back whatever was bound before, which may be another render texture's
// framebuffer rather than the window's.
GLuint boundFramebuffer() {
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    return static_cast<GLuint>(fbo);
}

}  // namespace

RenderTexture::RenderTexture() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

RenderTexture::~RenderTexture() {
    releaseAndNull(_sprite);
    releaseAndNull(_texture);
    releaseAndNull(_textureCopy);
    // Initialisation can fail halfway and the object is then deleted, so each GL name is deleted
    // only if it was made.
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_depthStencil) glDeleteRenderbuffers(1, &_depthStencil);
}

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format,
                                     unsigned depthStencilFormat) {
    auto* rt = new RenderTexture();
    if (rt->initWithWidthAndHeight(width, height, format, depthStencilFormat)) {
        rt->autorelease();
        return rt;
    }
    delete rt;
    return nullptr;
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                           unsigned depthStencilFormat) {
    if (!Node::init()) return false;
    // Rejected before the sizes are cast to size_t, where a negative one would become a huge
    // allocation.
    if (width <= 0 || height <= 0) {
        log("RenderTexture: cannot make a %d x %d render texture", width, height);
        return false;
    }
    _width = width;
    _height = height;
    // Start transparent black rather than with whatever the driver hands out.
    std::vector<unsigned char> zeros(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    Size size(static_cast<float>(width), static_cast<float>(height));
    _texture = new Texture2D();
    // The zero buffer has four bytes a pixel, 20000 for 100 x 50, which covers every format of up
    // to four bytes a pixel.
    if (!_texture->initWithData(zeros.data(), format, width, height, size)) return false;
    // Has to be set before the sprite is made: the sprite picks its blend function and colour
    // handling from this flag when it takes the texture.
    _texture->setPremultipliedAlpha(true);
    _texture->setDrawnInto();
    if (hasQcom()) {
        // Same size and format as the real texture, because qcomClear swaps it in as the colour
        // attachment of the same framebuffer.
        _textureCopy = new Texture2D();
        if (!_textureCopy->initWithData(zeros.data(), format, width, height, size)) return false;
        _textureCopy->setDrawnInto();
    }

    GLuint old = boundFramebuffer();
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    if (depthStencilFormat) {
        glGenRenderbuffers(1, &_depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthStencil);
        // The storage has the texture's size, since GL ES 2 calls a framebuffer with attachments
        // of different sizes incomplete.
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
        // The packed format holds depth and stencil together, so one renderbuffer serves both
        // attachment points; with another format it serves depth alone.
        if (depthStencilFormat == DEPTH24_STENCIL8)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    // The status belongs to the bound framebuffer, so it is read before the old one returns; the
    // old one returns before the check, so a failure leaves the caller's binding intact.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, old);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("RenderTexture: framebuffer of %d x %d is incomplete (0x%x)", width, height, status);
        return false;
    }
    _texture->setAntiAliasTexParameters();

    Sprite* sprite = Sprite::createWithTexture(_texture);
    if (!sprite) return false;
    sprite->setFlippedY(true);  // the texture holds the picture bottom row first
    sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    setSprite(sprite);
    setContentSize(size);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

void RenderTexture::setSprite(Sprite* sprite) {
    if (_sprite == sprite) return;
    // True when this node itself put the old sprite on stage: the sprite runs but has no parent
    // that would have entered it.
    const bool carried = isRunning() && _sprite && !_sprite->getParent() && _sprite->isRunning();
    // Must come before the swap, which may drop the last reference to the old sprite.
    if (carried) _sprite->onExit();
    setRetained(_sprite, sprite);
    // The sprite is anchored at its middle, so half the size makes it cover the node exactly: for
    // 100 x 50 it sits at (50, 25) and spans (0, 0) to (100, 50).
    if (_sprite) _sprite->setPosition(_width / 2.f, _height / 2.f);
    // Off stage nothing happens here; onEnter brings the sprite in later.
    if (isRunning() && _sprite && !_sprite->getParent() && !_sprite->isRunning()) _sprite->onEnter();
}

void RenderTexture::onEnter() {
    Node::onEnter();
    // A sprite a caller put in the tree elsewhere enters with its own parent.
    if (_sprite && !_sprite->getParent() && !_sprite->isRunning()) _sprite->onEnter();
}

void RenderTexture::onExit() {
    // The reverse of onEnter: the sprite leaves while this node is still on stage.
    if (_sprite && !_sprite->getParent() && _sprite->isRunning()) _sprite->onExit();
    Node::onExit();
}

void RenderTexture::begin() {
    Director* d = Director::getInstance();
    // Pushed even when the matrices are kept, so that end can pop both stacks without looking at
    // _keepMatrix.
    d->pushMatrix(MatrixStackType::PROJECTION);
    d->pushMatrix(MatrixStackType::MODELVIEW);
    if (!_keepMatrix) {
        // For a width of 200, x = 0 lands at -1 in clip space, x = 50 at -0.5 and x = 200 at 1.
        d->loadMatrix(MatrixStackType::PROJECTION,
                      Mat4::createOrthographicOffCenter(0.f, static_cast<float>(_width), 0.f,
                                                        static_cast<float>(_height), -1024.f, 1024.f));
        d->loadIdentityMatrix(MatrixStackType::MODELVIEW);
    }
    ++_beginDepth;
    // Copied now because end pops these matrices while recording, before the renderer runs
    // onBegin.
    BeginState state{d->getMatrix(MatrixStackType::PROJECTION), d->getMatrix(MatrixStackType::MODELVIEW)};
    if (_queueRenderMode) {
        Renderer* renderer = d->getRenderer();
        _groupCommand.init(_globalZOrder);
        // The group joins the current queue first and only then becomes the target of new
        // commands; the other way round it would be added to itself. The begin command that
        // follows is therefore the first one in the group.
        renderer->addCommand(&_groupCommand);
        renderer->pushGroup(_groupCommand.getRenderQueueID());
        _command.init(_globalZOrder, [this, state] { onBegin(state); });
        renderer->addCommand(&_command);
    } else {
        // The matrices are loaded already; only the GL side is left.
        glViewport(0, 0, _width, _height);
        _oldFbo = static_cast<int>(boundFramebuffer());
        bindOwnFramebuffer();
        GLState::invalidate();
    }
}

// Runs from the renderer's queue and pushes the recorded matrices again for the commands behind
// it; onEnd pops them.
void RenderTexture::onBegin(const BeginState& state) {
    Director* d = Director::getInstance();
    d->pushMatrix(MatrixStackType::PROJECTION);
    d->loadMatrix(MatrixStackType::PROJECTION, state.projection);
    d->pushMatrix(MatrixStackType::MODELVIEW);
    d->loadMatrix(MatrixStackType::MODELVIEW, state.modelView);
    glViewport(0, 0, _width, _height);
    // Read when the command runs, since the framebuffer bound while recording need not be the one
    // bound now.
    _oldFbo = static_cast<int>(boundFramebuffer());
    bindOwnFramebuffer();
}

void RenderTexture::bindOwnFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    qcomClear();
}

void RenderTexture::qcomClear() {
    // Some tiled drivers keep stale tiles unless the colour attachment is swapped and cleared once.
    if (!_textureCopy) return;
    // The clear hits the copy, so the picture in the real texture survives. The depth buffer stays
    // attached during the swap, so its contents do not.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // Depth and stencil are placeholders here: without their flags onClear never hands them to GL.
    beginWithClear(r, g, b, a, 0.f, 0, CLEAR_COLOR);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth) {
    beginWithClear(r, g, b, a, depth, 0, CLEAR_COLOR | CLEAR_DEPTH);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil) {
    beginWithClear(r, g, b, a, depth, stencil, CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil,
                                   unsigned flags) {
    begin();
    if (_queueRenderMode) {
        // Added after begin, so it lands in the group behind the framebuffer switch and ahead of
        // whatever the caller draws next.
        _command.init(_globalZOrder, [this, r, g, b, a, depth, stencil, flags] {
            onClear(r, g, b, a, depth, stencil, flags);
        });
        Director::getInstance()->getRenderer()->addCommand(&_command);
    } else {
        onClear(r, g, b, a, depth, stencil, flags);
    }
}

// Clear values are global GL state, so all three are saved and put back whatever the flags say. No
// flags means no clear. The scissor test is left alone, so an active scissor box also limits the
// clear.
void RenderTexture::onClear(float r, float g, float b, float a, float depth, int stencil, unsigned flags) {
    // Clears keep the GL clear values and scissor the game set.
    GLfloat oldColor[4];
    GLfloat oldDepth = 1.f;
    GLint oldStencil = 0;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
    GLbitfield mask = 0;
    if (flags & CLEAR_COLOR) {
        glClearColor(r, g, b, a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & CLEAR_DEPTH) {
        glClearDepthf(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & CLEAR_STENCIL) {
        glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask) glClear(mask);
    glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    glClearDepthf(oldDepth);
    glClearStencil(oldStencil);
}

void RenderTexture::end() {
    // Returns before any pop, because an unmatched end would take matrices and a group that belong
    // to somebody else.
    if (_beginDepth <= 0) {
        log("RenderTexture: end without begin");
        return;
    }
    --_beginDepth;
    Director* d = Director::getInstance();
    if (_queueRenderMode) {
        Renderer* renderer = d->getRenderer();
        // Added before popGroup, so that switching back is the last command inside the group.
        _command.init(_globalZOrder, [this] { onEnd(); });
        renderer->addCommand(&_command);
        renderer->popGroup();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFbo));
        d->setViewport();
        GLState::invalidate();
    }
    // Undoes the two pushes made by begin in either mode; in queue mode onEnd separately undoes
    // the pushes made by onBegin.
    d->popMatrix(MatrixStackType::MODELVIEW);
    d->popMatrix(MatrixStackType::PROJECTION);
}

void RenderTexture::onEnd() {
    Director* d = Director::getInstance();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFbo));
    d->setViewport();
    d->popMatrix(MatrixStackType::MODELVIEW);
    d->popMatrix(MatrixStackType::PROJECTION);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::clearDepth(float depth) {
    // The beginWithClear overload that takes a depth clears the colour as well; clearing with
    // CLEAR_DEPTH alone keeps the picture.
    begin();
    if (_queueRenderMode) {
        _command.init(_globalZOrder, [this, depth] { onClear(0, 0, 0, 0, depth, 0, CLEAR_DEPTH); });
        Director::getInstance()->getRenderer()->addCommand(&_command);
    } else {
        onClear(0, 0, 0, 0, depth, 0, CLEAR_DEPTH);
    }
    end();
}

void RenderTexture::clearStencil(int stencil) {
    // As in clearDepth, the zero colour and depth are never applied, because only the stencil flag
    // is passed.
    begin();
    if (_queueRenderMode) {
        _command.init(_globalZOrder, [this, stencil] { onClear(0, 0, 0, 0, 0, stencil, CLEAR_STENCIL); });
        Director::getInstance()->getRenderer()->addCommand(&_command);
    } else {
        onClear(0, 0, 0, 0, 0, stencil, CLEAR_STENCIL);
    }
    end();
}

Image* RenderTexture::newImage(bool flipImage) {
    if (!_texture || !_fbo) return nullptr;
    const size_t row = static_cast<size_t>(_width) * 4;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(_height));
    GLuint old = boundFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    // Rows are read without padding, which is what the row size above assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, old);
    auto* image = new Image();
    if (flipImage) {
        std::vector<unsigned char> flipped(pixels.size());
        // GL returns the bottom row first, so rows swap ends: with a height of 3, row 0 comes from
        // row 2, row 1 stays and row 2 comes from row 0.
        for (int y = 0; y < _height; ++y)
            std::memcpy(&flipped[row * static_cast<size_t>(y)],
                        &pixels[row * static_cast<size_t>(_height - 1 - y)], row);
        pixels.swap(flipped);
    }
    if (!image->initWithRawData(pixels.data(), pixels.size(), _width, _height, 8, true)) {
        image->release();
        return nullptr;
    }
    return image;
}

void RenderTexture::readImage(Image* image) {
    if (!_texture || !_fbo || !image) return;
    int w = image->getWidth(), h = image->getHeight();
    // glReadPixels writes w * h * 4 bytes without knowing the buffer's size, so a shorter one is
    // refused: 64 x 32 needs 8192 bytes.
    if (!image->getData() || w <= 0 || h <= 0 ||
        image->getDataLen() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        log("RenderTexture: readImage needs an RGBA8888 image with its pixel buffer");
        return;
    }
    GLuint old = boundFramebuffer();
    bindOwnFramebuffer();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image->getData());
    glBindFramebuffer(GL_FRAMEBUFFER, old);
}

void RenderTexture::rz_renderTextureChanged() {
    // Deleted before the current binding is read: deleting a bound framebuffer resets the binding
    // to 0, so the name put back at the end is never the deleted one.
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    _fbo = 0;
    GLuint old = boundFramebuffer();
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    if (_texture) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
        _texture->setDrawnInto();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, old);
}

void RenderTexture::replaceWithImage(Image* image) {
    if (!_sprite || !_sprite->getTexture()) return;
    // The pixels go in first, because this step can change the texture's GL name and the new
    // framebuffer has to attach the current one.
    _sprite->getTexture()->rz_replaceTextureFromImage(image);
    rz_renderTextureChanged();
}

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // The sprite is not a child, so it is visited by hand with this node's transform. Node::visit
    // is not called, which is why children are not drawn.
    if (_sprite) _sprite->visit(renderer, _modelViewTransform, flags);
}

}  // namespace engine
