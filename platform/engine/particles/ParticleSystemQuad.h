#pragma once

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/node/Node.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/VertexTypes.h"
#include "engine/value/Value.h"

namespace engine {

class Texture2D;

// A particle emitter read from a particle property list, each particle drawn as one textured quad.
//
// Emission: maxParticles / particleLifespan particles a second while active, never more than
// maxParticles alive. The system stops emitting once its duration has passed (-1: never) and, with
// auto-remove on, leaves its parent when it is stopped and the last particle has died. Randomness
// comes from the engine's shared source, so a headless run repeats.
//
// Two emitter modes: gravity (speed and angle, gravity, radial and tangential acceleration) and
// radius (particles turn about the emitter while their radius goes from maxRadius to minRadius).
//
// Position types say what particles already in flight follow: FREE, nothing (they stay where they
// were emitted in the world); RELATIVE, the emitter's parent but not the emitter's own moves;
// GROUPED, the emitter itself.
class ParticleSystemQuad : public Node {
public:
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float DURATION_INFINITY = -1.f;
    // A finish size of -1 keeps each particle's start size.
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.f;

    // Null, with one log line, when the file cannot be read, holds no particles or its texture
    // cannot be made.
    static ParticleSystemQuad* create(const std::string& plistFile);
    // From a dictionary already read; `folder` is where its texture file is looked for first.
    static ParticleSystemQuad* create(const ValueMap& dictionary, const std::string& folder = "");

    bool initWithFile(const std::string& plistFile);
    virtual bool initWithDictionary(const ValueMap& dictionary, const std::string& folder);

    // Removes the node from its parent once it is stopped and has no live particles.
    void setAutoRemoveOnFinish(bool autoRemove) { _autoRemoveOnFinish = autoRemove; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }
    // Stops emitting; live particles go on until they die.
    void stopSystem();
    // Starts again from nothing: no live particles, the duration counting from 0.
    void resetSystem();
    bool isActive() const { return _active; }
    bool isFull() const { return _particles.size() >= _totalParticles; }

    void setDuration(float duration) { _duration = duration; }
    float getDuration() const { return _duration; }
    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }
    Mode getEmitterMode() const { return _mode; }

    // Swaps the picture of a live system; particles in flight keep going.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    virtual void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }

    unsigned getTotalParticles() const { return _totalParticles; }
    size_t getParticleCount() const { return _particles.size(); }
    float getEmissionRate() const { return _emissionRate; }
    float getLife() const { return _life; }
    const Vec2& getGravity() const { return _gravity; }
    const Vec2& getPosVar() const { return _posVar; }

    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    ~ParticleSystemQuad() override;

protected:
    ParticleSystemQuad();

    struct Particle {
        Vec2 pos;       // offset from the emitter at birth, node space
        Vec2 startPos;  // the emitter at birth, in the space the position type names
        Color4F color;
        Color4F deltaColor;
        float size;
        float deltaSize;
        float rotation;  // degrees, clockwise
        float deltaRotation;
        float timeToLive;
        // gravity mode
        Vec2 dir;
        float radialAccel;
        float tangentialAccel;
        // radius mode
        float angle;             // radians
        float degreesPerSecond;  // radians a second, despite the name of the key
        float radius;
        float deltaRadius;
    };

    void addParticle();
    // Where the emitter is now, in the space of the position type.
    Vec2 emitterReference() const;

    std::vector<Particle> _particles;
    std::vector<V3F_C4B_T2F_Quad> _quads;
    QuadCommand _command;

    Mode _mode = Mode::GRAVITY;
    PositionType _positionType = PositionType::FREE;
    unsigned _totalParticles = 0;
    float _duration = DURATION_INFINITY;
    float _elapsed = 0.f;
    float _emissionRate = 0.f;
    double _emitCounter = 0.0;
    bool _active = true;
    bool _autoRemoveOnFinish = false;

    float _life = 0.f, _lifeVar = 0.f;
    float _angle = 0.f, _angleVar = 0.f;
    Vec2 _posVar;
    Color4F _startColor, _startColorVar, _endColor, _endColorVar;
    float _startSize = 0.f, _startSizeVar = 0.f, _endSize = 0.f, _endSizeVar = 0.f;
    float _startSpin = 0.f, _startSpinVar = 0.f, _endSpin = 0.f, _endSpinVar = 0.f;
    // gravity mode
    Vec2 _gravity;
    float _speed = 0.f, _speedVar = 0.f;
    float _radialAccel = 0.f, _radialAccelVar = 0.f;
    float _tangentialAccel = 0.f, _tangentialAccelVar = 0.f;
    // radius mode
    float _startRadius = 0.f, _startRadiusVar = 0.f, _endRadius = 0.f, _endRadiusVar = 0.f;
    float _rotatePerSecond = 0.f, _rotatePerSecondVar = 0.f;

    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    std::string _plistFile;
};

}  // namespace engine
