/*
 * Draws a node into an off-screen texture and keeps the result as the single last screenshot,
 * which can then be fetched, written to a file or handed to the platform's album. The picture is
 * held either as an image in memory or as the name of a file it was loaded from. Each capture path
 * calls releaseLastScreenShot before it records a new source, so the two are not set together.
 * Saving leaves the held picture in place and can be repeated.
 */
#include <cstring>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Node.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "framework/utils/RZGraphics.h"
#include "framework/utils/RZUtils.h"
#include "host/BridgeTransport.h"

using engine::Director;
using engine::Image;
using engine::Texture2D;
using engine::Vec2;

// Holds one reference, given up in releaseLastScreenShot; null when the last screenshot came from
// a file or there is none.
engine::Image* RZUtils::s_lastScreenShotImage = nullptr;
// Kept as the caller passed it; the full path is looked up again when saving or releasing.
std::string RZUtils::s_lastScreenShotFileName;
// True while captureScreen draws and reads back. The frame-size flag and offset below are set with
// it but keep their last values afterwards, so they mean something only while this is true.
bool RZUtils::s_isCaptureScreen = false;
bool RZUtils::s_isCaptureScreenFrameSize = false;
engine::Vec2 RZUtils::s_isCaptureScreenOffset;

namespace {

// Platform requests of the screenshot hand-off.
constexpr int kQueryAlbumFolder = 5;
constexpr int kActionPhotoSaved = 17;
constexpr int kActionPhotoSavedDone = 34;
constexpr int kQueryTemporaryFolder = 40;

engine::TextureCache* textureCache() {
    return Director::getInstance()->getTextureCache();
}

void logLine(const char* function, const char* message) {
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", function, message);
}

// An empty folder stays empty instead of turning into the root '/'.
std::string withTrailingSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Takes over the caller's reference and overwrites the pointer without releasing it, so
// releaseLastScreenShot has to run first.
Texture2D* holdImage(Image* image) {
    RZUtils::s_lastScreenShotImage = image;
    return textureCache()->addImage(image, RZUtils::kScreenShotTextureKey);
}

}  // namespace

// Moves and, for frame size, scales the node itself for the drawing, then restores it on both the
// failing and the normal path. The returned texture is cached under kScreenShotTextureKey, and
// that entry is removed at the next release.
Texture2D* RZUtils::captureScreen(engine::Node* node, const engine::Rect& rect, bool frameSize) {
    if (!node) return nullptr;
    Director* director = Director::getInstance();
    engine::Rect area = rect;
    // Only the width is tested, so a rectangle of zero width selects the whole visible area
    // whatever its height.
    if (area.size.width == 0.f) area = engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());

    const float scaleX = node->getScaleX();
    const float scaleY = node->getScaleY();
    const Vec2 position = node->getPosition();
    const Vec2 anchor = node->getAnchorPoint();

    // With a zero anchor, the negative offset below brings the origin of the area to the origin of
    // the texture.
    node->setAnchorPoint(Vec2(0.f, 0.f));
    if (frameSize) {
        const engine::GLView* view = director->getOpenGLView();
        area.size.width *= view->getScaleX();
        area.size.height *= view->getScaleY();
        node->setScaleX(scaleX * view->getScaleX());
        node->setScaleY(scaleY * view->getScaleY());
        // The scale read here already contains the view's factor. With a node scale of 1, a view
        // scale of 2 and an area starting at x = 100, the node goes to -200 and the texture is
        // twice as wide.
        node->setPosition(-area.origin.x * node->getScaleX(), -area.origin.y * node->getScaleY());
    } else {
        node->setPosition(-area.origin.x, -area.origin.y);
    }

    engine::RenderTexture* render = engine::RenderTexture::create(
        static_cast<int>(area.size.width), static_cast<int>(area.size.height),
        Texture2D::PixelFormat::RGBA8888, engine::RenderTexture::DEPTH24_STENCIL8);
    if (!render) {
        node->setAnchorPoint(anchor);
        node->setPosition(position);
        node->setScaleX(scaleX);
        node->setScaleY(scaleY);
        logLine("captureScreen", "no render texture");
        return nullptr;
    }
    // Keeps the render texture alive through drawing and read-back; the matching release follows
    // newImage.
    render->retain();

    // These must be set before visit, so that code run during the drawing can see that a capture
    // is under way and at what offset.
    s_isCaptureScreen = true;
    s_isCaptureScreenFrameSize = frameSize;
    s_isCaptureScreenOffset = node->getPosition();

    render->beginWithClear(0.f, 0.f, 0.f, 0.f);
    node->visit();
    render->end();
    // Runs while the node still has its capture transform and before newImage reads the pixels.
    director->getRenderer()->render();

    node->setAnchorPoint(anchor);
    node->setPosition(position);
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);

    // The previous screenshot is given up only here, so it survives a failure to create the render
    // texture, but not a failed read-back.
    releaseLastScreenShot();
    Image* image = render->newImage(true);
    render->release();
    s_isCaptureScreen = false;
    if (!image) {
        logLine("captureScreen", "no picture read back");
        return nullptr;
    }
    return holdImage(image);
}

Texture2D* RZUtils::captureScreen(engine::Node* node, bool frameSize) {
    // Rect::ZERO has no width and so selects the visible area.
    return captureScreen(node, engine::Rect::ZERO, frameSize);
}

// The old screenshot goes first, so after a failed load there is no last screenshot at all.
Texture2D* RZUtils::captureScreenFromFile(const std::string& path) {
    releaseLastScreenShot();
    // The cache logs a file it cannot load; remembering it would make a later save "succeed" with
    // a copy of nothing.
    Texture2D* texture = textureCache()->addImage(path);
    if (texture) s_lastScreenShotFileName = path;
    return texture;
}

// A null argument still clears the previous screenshot. The render texture stays the caller's; its
// reference count is not touched here.
Texture2D* RZUtils::captureScreenFromRender(engine::RenderTexture* render) {
    releaseLastScreenShot();
    if (!render) return nullptr;
    Image* image = render->newImage(true);
    if (!image) return nullptr;
    return holdImage(image);
}

Texture2D* RZUtils::getLastScreenShotTexture() {
    if (s_lastScreenShotImage) return textureCache()->getTextureForKey(kScreenShotTextureKey);
    if (!s_lastScreenShotFileName.empty()) return textureCache()->getTextureForKey(s_lastScreenShotFileName);
    return nullptr;
}

Image* RZUtils::getLastScreenShotImage() {
    return s_lastScreenShotImage;
}

void RZUtils::releaseLastScreenShot() {
    if (s_lastScreenShotImage) {
        s_lastScreenShotImage->release();
        s_lastScreenShotImage = nullptr;
    }
    textureCache()->removeTextureForKey(kScreenShotTextureKey);
    // The cache entry is removed under the full path, which is worked out from the stored name, so
    // the name can be cleared only afterwards.
    if (!s_lastScreenShotFileName.empty()) {
        textureCache()->removeTextureForKey(
            engine::FileUtils::getInstance()->fullPathForFilename(s_lastScreenShotFileName));
        s_lastScreenShotFileName.clear();
    }
}

// Returns false when nothing is held. The unpremultiply flag matters only for an image in memory;
// a screenshot taken from a file is written without it.
bool RZUtils::saveLastScreenShot(const std::string& path, bool jpeg, bool unpremultiply) {
    if (s_lastScreenShotImage) {
        bool saved;
        if (unpremultiply) {
            // Converted in a copy: the held picture stays premultiplied, so saving it again gives
            // the same file.
            Image straight;
            straight.initWithRawData(s_lastScreenShotImage->getData(), s_lastScreenShotImage->getDataLen(),
                                     s_lastScreenShotImage->getWidth(), s_lastScreenShotImage->getHeight(), 8,
                                     false);
            RZGraphics::unblendAlpha(&straight);
            saved = straight.saveToFile(path, jpeg);
        } else {
            saved = s_lastScreenShotImage->saveToFile(path, jpeg);
        }
        if (!saved) logLine("saveLastScreenShot", path.c_str());
        return saved;
    }
    if (!s_lastScreenShotFileName.empty()) {
        std::string source = engine::FileUtils::getInstance()->fullPathForFilename(s_lastScreenShotFileName);
        bool saved;
        // Turning a .png into a JPEG needs decoding and encoding again; in the other cases the
        // file is copied byte for byte.
        if (jpeg && endWith(s_lastScreenShotFileName, ".png")) {
            Image image;
            saved = image.initWithImageFile(source) && image.saveToFile(path, true);
        } else {
            saved = !source.empty() && copyFile(source, path);
        }
        if (!saved) logLine("saveLastScreenShot", path.c_str());
        return saved;
    }
    return false;
}

// Returns the written path, or an empty string on failure. Folder shots with jpeg set gives
// shots/screenshot.jpg; the name is fixed, so later saves of the same kind go to the same path.
std::string RZUtils::saveLastScreenShot(bool jpeg, bool unpremultiply) {
    // Without a temporary folder from the platform the picture would land in whatever the working
    // folder happens to be.
    std::string folder = engine::BridgeTransport::get()->callaction_retstr(kQueryTemporaryFolder, "");
    if (folder.empty()) {
        logLine("saveLastScreenShot", "no temporary folder");
        return std::string();
    }
    std::string path = withTrailingSlash(folder) + "screenshot" + (jpeg ? ".jpg" : ".png");
    return saveLastScreenShot(path, jpeg, unpremultiply) ? path : std::string();
}

bool RZUtils::saveLastScreenShotToSystemAlbum(const char* name, bool jpeg, bool unpremultiply) {
    engine::BridgeTransport* bridge = engine::BridgeTransport::get();
    std::string folder = bridge->callaction_retstr(kQueryAlbumFolder, name ? name : "");
    // An empty answer would put the photo at the root of the file system.
    if (folder.empty()) {
        logLine("saveLastScreenShotToSystemAlbum", "no album folder");
        return false;
    }
    std::string path = withTrailingSlash(folder);
    // Slashes are removed so the name cannot add folder levels: a/b becomes ab, followed by the
    // time. A null name leaves the time alone as the file name.
    if (name) path += replaceAll(name, "/", "");
    path += getSystemYMDHMS();
    path += jpeg ? ".jpg" : ".png";
    // The platform is told of a photo only when one was written.
    if (!saveLastScreenShot(path, jpeg, unpremultiply)) return false;
    // The path goes out first, then the closing request without one.
    bridge->callaction_void(kActionPhotoSaved, path);
    bridge->callaction_void(kActionPhotoSavedDone, "");
    return true;
}
