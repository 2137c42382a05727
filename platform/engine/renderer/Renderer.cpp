#include "engine/renderer/Renderer.h"

namespace engine {

Renderer::Renderer() = default;
Renderer::~Renderer() = default;
void Renderer::addCommand(RenderCommand*) {}
void Renderer::render() {}
void Renderer::clear() {}

}  // namespace engine
