/*
 * Creates a particle system from a file, sets its placement and lifetime, and attaches it to a
 * parent node. Null comes back when there is no parent or the file yields no system, so callers
 * must check the result.
 */
#include "engine/particles/ParticleSystemQuad.h"
#include "framework/base/RZBase.h"
#include "framework/utils/RZUtils.h"

engine::ParticleSystemQuad* RZUtils::playParticle(const std::string& file, engine::Node* parent, int z,
                                                  bool autoRemove, bool centred, const engine::Vec2& position,
                                                  float scale, float rotation) {
    if (!parent) return nullptr;
    engine::ParticleSystemQuad* particles = engine::ParticleSystemQuad::create(file);
    if (!particles) return nullptr;  // the reader has logged why
    particles->setAutoRemoveOnFinish(autoRemove);
    // When centred, the position argument is ignored. An RZBase parent supplies its own content
    // rectangle, whose middle need not be half its size; other nodes use half their content size.
    if (centred) {
        if (RZBase* framework = RZBase::convertToRZBase(parent)) {
            engine::Rect content = framework->getContentRectInNode();
            particles->setPosition(content.getMidX(), content.getMidY());
        } else {
            const engine::Size& size = parent->getContentSize();
            particles->setPosition(size.width / 2.f, size.height / 2.f);
        }
    } else {
        particles->setPosition(position);
    }
    particles->setScale(scale);
    particles->setRotation(rotation);
    parent->addChild(particles, z, file);
    return particles;
}
