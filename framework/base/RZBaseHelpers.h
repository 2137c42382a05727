#pragma once

#include <vector>

#include "engine/node/Node.h"
#include "engine/renderer/GLProgram.h"
#include "framework/base/RZBase.h"
#include "framework/sprites/RZSpriteShaderGray.h"

// Small helpers shared by the two halves of RZBase (touch in RZBase.cpp, saved state, looks and
// clones in RZBaseState.cpp). Not for use outside framework/base.
namespace rzbase {

// Division that leaves the value alone when the divisor is zero (a collapsed parent scale).
inline float safeRatio(float a, float b) {
    return b == 0.f ? a : a / b;
}

template <typename Fn>
inline void forFrameworkChildren(engine::Node* node, Fn fn) {
    if (!node) return;
    // A copy: a callee may reparent children.
    std::vector<engine::Node*> children = node->getChildren();
    for (engine::Node* child : children)
        if (RZBase* base = RZBase::convertToRZBase(child)) fn(base);
}

inline void applyGrayProgram(engine::Node* node, bool on) {
    engine::GLProgram* program =
        on ? RZSpriteShaderGray::getShader()
           : engine::GLProgram::getNamed(engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    // Without a GL context there is no program to give; the flag still records the state.
    if (program) node->setProgram(program);
}

}  // namespace rzbase
