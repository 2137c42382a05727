/*
 * Tracks the most recently constructed host in one global and reads framebuffer rectangles back in
 * screenshot order. The read binds the requested framebuffer, lets GL write its rows bottom first,
 * restores the old binding and then flips the rows in place.
 */
#include "host/Host.h"

#include <GLES2/gl2.h>

#include <cstring>

namespace engine {
namespace {
Host* g_current = nullptr;
}

Host::Host() {
    g_current = this;
}

Host::~Host() {
    // Destroying an older host must not unregister a newer one that has taken its place.
    if (g_current == this) g_current = nullptr;
}

Host* Host::current() {
    return g_current;
}

bool Host::readFramebuffer(unsigned framebuffer, int frameWidth, int frameHeight, int x, int y, int width,
                           int height, std::vector<uint8_t>& out) {
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > frameWidth || y + height > frameHeight)
        return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const size_t row = static_cast<size_t>(width) * 4;
    out.resize(row * static_cast<size_t>(height));
    // y counts from the top, as in a screenshot; GL counts rows from the bottom.
    glReadPixels(x, frameHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    std::vector<uint8_t> swap(row);
    // The middle row of an odd height stays where it is: for height 5 the swaps are 0 with 4 and 1
    // with 3.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = out.data() + row * static_cast<size_t>(top);
        uint8_t* b = out.data() + row * static_cast<size_t>(bottom);
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return true;
}

}  // namespace engine
