#include "skeleton/PageTexture.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"

namespace {

unsigned readBE16(const unsigned char* p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }
unsigned readBE32(const unsigned char* p) { return readBE16(p) << 16 | readBE16(p + 2); }

// Pixel size from a PNG or JPEG header, without decoding the picture.
bool readImageSize(const unsigned char* b, size_t n, int& width, int& height) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n >= 24 && std::memcmp(b, png, 8) == 0 && std::memcmp(b + 12, "IHDR", 4) == 0) {
        width = static_cast<int>(readBE32(b + 16));
        height = static_cast<int>(readBE32(b + 20));
        return width > 0 && height > 0;
    }
    if (n >= 4 && b[0] == 0xff && b[1] == 0xd8) {
        size_t i = 2;
        while (i + 4 <= n) {
            if (b[i] != 0xff) return false;
            unsigned char marker = b[i + 1];
            if (marker == 0xff) {
                ++i;
                continue;
            }
            size_t length = readBE16(b + i + 2);
            bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
            if (frame) {
                if (i + 9 > n) return false;
                height = static_cast<int>(readBE16(b + i + 5));
                width = static_cast<int>(readBE16(b + i + 7));
                return width > 0 && height > 0;
            }
            if (length < 2) return false;
            i += 2 + length;
        }
    }
    return false;
}

}  // namespace

bool _spAtlasPage_createTexture(spAtlasPage* page, const char* path) {
    if (!page || !path) return false;
    // The atlas reports a missing page itself, in one line.
    if (!engine::FileUtils::getInstance()->isFileExist(path)) return false;
    engine::Data data = engine::FileUtils::getInstance()->getDataFromFile(path);
    int w = 0, h = 0;
    if (data.isNull() || !readImageSize(data.getBytes(), data.getSize(), w, h)) return false;
    page->width = w;
    page->height = h;
    return true;
}

void _spAtlasPage_disposeTexture(spAtlasPage* page) {
    if (!page) return;
    page->rendererObject = nullptr;
}

void* spAtlasPage_getTexture(spAtlasPage* page) { return page ? page->rendererObject : nullptr; }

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
