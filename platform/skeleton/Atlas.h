#pragma once

#include <memory>
#include <string>
#include <vector>

// Texture atlases in the line-based text format: pages (one image each) holding named regions, in
// the older dialect ("xy", "size", "orig", "offset", indented values) and the later one ("bounds",
// "offsets", "rotate" in degrees, values with or without indent).
//
// Parsing is safe on worker threads: page textures come through the page hooks (PageTexture.h),
// which never touch GL off the engine thread.

enum spAtlasFormat {
    SP_ATLAS_UNKNOWN_FORMAT,
    SP_ATLAS_ALPHA,
    SP_ATLAS_INTENSITY,
    SP_ATLAS_LUMINANCE_ALPHA,
    SP_ATLAS_RGB565,
    SP_ATLAS_RGBA4444,
    SP_ATLAS_RGB888,
    SP_ATLAS_RGBA8888
};

enum spAtlasFilter {
    SP_ATLAS_UNKNOWN_FILTER,
    SP_ATLAS_NEAREST,
    SP_ATLAS_LINEAR,
    SP_ATLAS_MIPMAP,
    SP_ATLAS_MIPMAP_NEAREST_NEAREST,
    SP_ATLAS_MIPMAP_LINEAR_NEAREST,
    SP_ATLAS_MIPMAP_NEAREST_LINEAR,
    SP_ATLAS_MIPMAP_LINEAR_LINEAR
};

enum spAtlasWrap { SP_ATLAS_MIRROREDREPEAT, SP_ATLAS_CLAMPTOEDGE, SP_ATLAS_REPEAT };

struct spAtlas;

struct spAtlasPage {
    const spAtlas* atlas = nullptr;
    std::string name;
    std::string path;  // atlas folder + name
    spAtlasFormat format = SP_ATLAS_RGBA8888;
    spAtlasFilter minFilter = SP_ATLAS_LINEAR, magFilter = SP_ATLAS_LINEAR;
    spAtlasWrap uWrap = SP_ATLAS_CLAMPTOEDGE, vWrap = SP_ATLAS_CLAMPTOEDGE;
    // Pixel size: from the "size:" line, then from the texture the page hook found.
    int width = 0, height = 0;
    // The page texture (engine::Texture2D*, retained), or null until the engine thread makes it.
    void* rendererObject = nullptr;
    // A page read off the engine thread: its decoded picture (engine::Image*, owned), uploaded on
    // the engine thread when the page is first drawn.
    void* pendingImage = nullptr;
};

struct spAtlasRegion {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    float u = 0.f, v = 0.f, u2 = 0.f, v2 = 0.f;
    int offsetX = 0, offsetY = 0;
    int originalWidth = 0, originalHeight = 0;
    int index = -1;
    // Stored turned 90 degrees counter-clockwise in the page; width and height are the unturned size.
    bool rotate = false;
    std::vector<int> splits, pads;
    spAtlasPage* page = nullptr;
};

struct spAtlas {
    std::vector<std::unique_ptr<spAtlasPage>> pages;
    std::vector<std::unique_ptr<spAtlasRegion>> regions;
    void* rendererObject = nullptr;
};

// Parses atlas text; `dir` is the folder prepended to page names ("" or ending in "/"). Null with one
// log line when the text is malformed, has no page, or a page image cannot be found.
spAtlas* spAtlas_create(const char* text, int length, const char* dir, void* rendererObject);
// Reads the file through the engine's file layer; the page folder is the file's folder.
spAtlas* spAtlas_createFromFile(const char* path, void* rendererObject);
spAtlasRegion* spAtlas_findRegion(const spAtlas* atlas, const char* name);
// Releases the page textures and frees the atlas. Null is ignored.
void spAtlas_dispose(spAtlas* atlas);
// Why the last spAtlas_create / spAtlas_createFromFile on this thread failed, or "".
const char* spAtlas_getError();
