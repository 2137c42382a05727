#include "engine/textures/TextureCache.h"

namespace engine {

TextureCache::TextureCache() = default;
TextureCache::~TextureCache() = default;
Texture2D* TextureCache::addImage(const std::string&) { return nullptr; }
Texture2D* TextureCache::getTextureForKey(const std::string&) const { return nullptr; }
void TextureCache::removeUnusedTextures() {}
void TextureCache::removeAllTextures() {}

}  // namespace engine
