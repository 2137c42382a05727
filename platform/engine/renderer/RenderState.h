#pragma once

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

// The GL state a node changes around its own draws, from the custom commands that bracket its
// subtree in the queue (a clip, a blend equation, an immediate draw), and puts back after them.
// Code above the engine goes through here instead of calling GL. Engine thread, with a GL context
// current.
class RenderState {
public:
    // A box in frame-buffer pixels, lower-left origin, as GL keeps viewports and scissor boxes.
    struct PixelBox {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const PixelBox& o) const {
            return x == o.x && y == o.y && width == o.width && height == o.height;
        }
    };

    static PixelBox getViewport();
    static void setViewport(const PixelBox& box);

    static bool isScissorEnabled();
    static void enableScissor();
    static void disableScissor();
    static PixelBox getScissorBox();
    // A box worked out in pixels: see scissorPixels. The viewport is the one in force.
    static void setScissorBox(const Rect& box);
    // A box read back with getScissorBox, put back exactly.
    static void setScissorBox(const PixelBox& box);
    // Origin and size are each dropped toward zero to whole pixels, then the box is cut to the
    // viewport, so a box of any size (a scroll view a billion pixels tall) is one GL takes; a box
    // with a NaN in it, or of negative size, is empty.
    static PixelBox scissorPixels(const Rect& box, const PixelBox& viewport);

    enum class BlendEquation { Add, Subtract, ReverseSubtract };
    static void setBlendEquation(BlendEquation equation);
    // The equation last set through here (Add at start).
    static BlendEquation getBlendEquation();
    // Through the engine's binding cache, so the renderer's next draw knows what is set.
    static void setBlendFunc(const BlendFunc& blend);

    // Draws one textured quad now, outside the queue, from client memory (position, colour,
    // texture coordinates) with the program in use: the caller has applied its program state.
    static void drawQuadNow(const V3F_C4B_T2F_Quad& quad, unsigned texture, const BlendFunc& blend);
};

}  // namespace engine
