#pragma once

#include <string>

#include "engine/sprites/Sprite.h"

// The brush a pen stamps. With the canvas in render-queue mode it draws like any sprite (a queued
// quad); with that mode off it draws at once with its own GL calls, into whatever framebuffer is
// bound, which is what lets the canvas paint without the renderer's queue.
class RZPenSprite : public engine::Sprite {
public:
    // Autoreleased; null when the image cannot be loaded.
    static RZPenSprite* create(const std::string& file);
    static RZPenSprite* createWithTexture(engine::Texture2D* texture);

    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

protected:
    RZPenSprite() = default;
    // Immediate drawing gets node-space vertices, so it needs the program that applies the
    // model-view-projection itself.
    void useImmediateProgramWhenNeeded();
};
