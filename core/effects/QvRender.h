#pragma once

namespace engine {
class Node;
class RenderTexture;
struct Rect;
struct Vec2;
}  // namespace engine

class RZCanvas;
class RZSprite;

// Draws framework sprites, canvases and render textures into a render texture at an offset, and
// counts a render texture's pixels that are not fully transparent: how the painting and cleaning
// games measure how much of an area is done and paint through a mask. Every render runs the
// renderer at once, so the picture is complete when the call returns. Engine thread only.
class QvRender {
public:
    QvRender() = delete;

    // Makes a framework layer, sprite or canvas visible at its position minus the rectangle's
    // origin (saving its visibility and position first, for the caller to put back) and draws it
    // into the current target. Any other node is drawn and left visible at that position.
    static void visitNode(engine::Node* node, const engine::Rect& rect);
    static void visitNode(engine::Node* node, const engine::Vec2& position);

    // Into the target (not cleared) at the offset; the node is put back at once.
    static void render(engine::RenderTexture* target, RZSprite* sprite, const engine::Rect& rect);
    static void render(engine::RenderTexture* target, RZCanvas* canvas, const engine::Rect& rect);
    // The sprite, then the canvas over it.
    static void render(engine::RenderTexture* target, RZCanvas* canvas, RZSprite* sprite,
                       const engine::Rect& rect);
    // The canvas through the mask, both placed at the placement sprite's offset in its bounding
    // box: the canvas replaces what was there, then wherever the mask draws the pixel becomes the
    // mask's pixel times the alpha the canvas left there. The two blend functions stay as set.
    static void render(engine::RenderTexture* target, RZCanvas* canvas, RZSprite* placement, RZSprite* mask);
    // The source render texture drawn into the target at the placement offset, then left hidden
    // (hideAfter) or visible, at its previous position.
    static void render(engine::RenderTexture* source, engine::RenderTexture* target, RZSprite* placement,
                       bool hideAfter);

    // Pixels with any of red, green, blue or alpha not zero.
    static int getNotAlphaPixelCount(engine::RenderTexture* rt);
    // The sprite drawn alone over its bounding box, then counted.
    static int getNotAlphaPixelCount(RZSprite* sprite);
};
