#pragma once

#include <string>

namespace engine {

class Texture2D;

// Textures by full path, with synchronous and asynchronous loads. One per director.
class TextureCache {
public:
    TextureCache();
    ~TextureCache();

    Texture2D* addImage(const std::string& path);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeUnusedTextures();
    void removeAllTextures();
};

}  // namespace engine
