#pragma once

#include "skeleton/Atlas.h"

// The seams between the runtime and the engine: page textures and whole-file reads.

// Finds the page's texture: the slot-attachment texture map by path first, then the texture cache.
// On the engine thread a missing texture is loaded synchronously. On any other thread the image is
// decoded there and uploaded on the engine thread when the page is first drawn (no GL call and no
// reference count of a shared object off the engine thread). Sets the page's width and height.
// Returns false when the image cannot be found or decoded.
bool _spAtlasPage_createTexture(spAtlasPage* page, const char* path);
// Releases the page texture.
void _spAtlasPage_disposeTexture(spAtlasPage* page);
// Engine thread: the page texture (engine::Texture2D*), made now when it was left for this thread.
void* spAtlasPage_getTexture(spAtlasPage* page);

// Whole file through the engine's file layer; `*length` gets its size. Free the result with
// delete[]. Null when the file cannot be read.
char* _spUtil_readFile(const char* path, int* length);
