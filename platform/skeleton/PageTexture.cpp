#include "skeleton/PageTexture.h"

#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/textures/Image.h"
#include "engine/textures/SlotAttachmentTextures.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"

namespace {

engine::TextureCache* engineTextureCache() {
    return engine::Director::getInstance()->getTextureCache();
}

// Retains the texture as the page's and takes the page size from it.
void adopt(spAtlasPage* page, engine::Texture2D* texture) {
    texture->retain();
    page->rendererObject = texture;
    page->width = texture->getPixelsWide();
    page->height = texture->getPixelsHigh();
}

}  // namespace

bool _spAtlasPage_createTexture(spAtlasPage* page, const char* path) {
    if (!page || !path) return false;
    engine::TextureCache* cache = engineTextureCache();
    if (cache->isEngineThread()) {
        engine::Texture2D* texture = engine::_getSlotAttachmentTexture(path);
        // The atlas reports a missing page itself, in one line.
        if (!texture && engine::FileUtils::getInstance()->isFileExist(path)) texture = cache->addImage(path);
        if (!texture) return false;
        adopt(page, texture);
        return true;
    }
    // Off the engine thread no GL object is made and no shared reference count is touched (both
    // belong to the engine thread): the picture is decoded here and uploaded at the first draw.
    if (!engine::FileUtils::getInstance()->isFileExist(path)) return false;
    auto* image = new engine::Image();
    if (!image->initWithImageFile(path) || image->getWidth() <= 0 || image->getHeight() <= 0) {
        image->release();
        return false;
    }
    page->width = image->getWidth();
    page->height = image->getHeight();
    page->pendingImage = image;
    return true;
}

void _spAtlasPage_disposeTexture(spAtlasPage* page) {
    if (!page) return;
    if (page->pendingImage) {
        static_cast<engine::Image*>(page->pendingImage)->release();
        page->pendingImage = nullptr;
    }
    if (page->rendererObject) {
        static_cast<engine::Texture2D*>(page->rendererObject)->release();
        page->rendererObject = nullptr;
    }
}

void* spAtlasPage_getTexture(spAtlasPage* page) {
    if (!page) return nullptr;
    if (!page->rendererObject) {
        engine::TextureCache* cache = engineTextureCache();
        if (!cache->isEngineThread()) return nullptr;
        engine::Texture2D* texture = nullptr;
        if (auto* image = static_cast<engine::Image*>(page->pendingImage)) {
            // Cached under the full path, as a synchronous load of the same file would be.
            std::string key = engine::FileUtils::getInstance()->fullPathForFilename(page->path);
            texture = cache->getTextureForKey(key);
            if (!texture) texture = cache->addImage(image, key);
            image->release();
            page->pendingImage = nullptr;
        } else {
            texture = cache->addImage(page->path);
        }
        if (texture) adopt(page, texture);
    }
    return page->rendererObject;
}

char* _spUtil_readFile(const char* path, int* length) {
    if (length) *length = 0;
    if (!path || !engine::FileUtils::getInstance()->isFileExist(path)) return nullptr;
    engine::Data data = engine::FileUtils::getInstance()->getDataFromFile(path);
    if (data.isNull() || data.getSize() > 0x7fffffff) return nullptr;
    char* out = new char[data.getSize()];
    std::memcpy(out, data.getBytes(), data.getSize());
    if (length) *length = static_cast<int>(data.getSize());
    return out;
}
