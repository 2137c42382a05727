/*
 * Emits, ages and draws the textured quads of a particle emitter whose settings come from a
 * property list or a ready dictionary. Initialisation reads the settings, finds the texture and
 * schedules update; each update then emits what the rate owes and moves or drops the live
 * particles, and draw turns the survivors into one quad command. The particle vector links these
 * steps, and its order carries no meaning because removal moves the last particle into the gap. A
 * particle keeps its birth point apart from its offset from that point, so draw can leave it
 * behind when the emitter moves.
 */
#include "engine/particles/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/TextureImageData.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
inline float toRadians(float degrees) {
    return degrees * kPi / 180.f;
}

// A missing key is not an error: it yields the fallback, so a sparse list simply gets zeros for
// most settings.
float number(const ValueMap& map, const char* key, float fallback = 0.f) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second.asFloat();
}

std::string text(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second.asString();
}

Color4F color(const ValueMap& map, const char* prefix) {
    std::string p(prefix);
    return Color4F(number(map, (p + "Red").c_str()), number(map, (p + "Green").c_str()),
                   number(map, (p + "Blue").c_str()), number(map, (p + "Alpha").c_str()));
}

inline float random11() {
    return Random::shared().uniformMinus1To1();
}
// The argument order matters for NaN: max compares 0 < v, which is false, and so returns 0 rather
// than passing the NaN on.
inline float clamp01(float v) {
    return std::min(1.f, std::max(0.f, v));
}

// Blend factors arrive as floats. The range test comes before the cast, which is undefined for
// values unsigned cannot hold, and its negated form also turns NaN away. The round trip then
// rejects fractions: 770.5 casts to 770, which no longer equals the input.
bool isBlendFactor(float f) {
    static const unsigned kFactors[] = {blend::ZERO, blend::ONE, 0x0300, 0x0301, 0x0302,
                                        0x0303,      0x0304,     0x0305, 0x0306, 0x0307,
                                        0x0308,      0x8001,     0x8002, 0x8003, 0x8004};
    if (!(f >= 0.f && f <= 65535.f)) return false;
    const unsigned u = static_cast<unsigned>(f);
    if (static_cast<float>(u) != f) return false;
    for (unsigned k : kFactors)
        if (u == k) return true;
    return false;
}

// Keeps the trailing slash so a file name can be appended directly: "fx/fire.plist" gives "fx/",
// and a bare name gives an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* system = new ParticleSystemQuad();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

// Calls init itself because initWithDictionary does not; initWithFile, used by the other create,
// does so on its own.
ParticleSystemQuad* ParticleSystemQuad::create(const ValueMap& dictionary, const std::string& folder) {
    auto* system = new ParticleSystemQuad();
    if (system->init() && system->initWithDictionary(dictionary, folder)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad::ParticleSystemQuad() = default;

ParticleSystemQuad::~ParticleSystemQuad() {
    if (_texture) _texture->release();
}

bool ParticleSystemQuad::initWithFile(const std::string& plistFile) {
    if (!init()) return false;
    // Set before the dictionary is read: initWithDictionary uses it as the name in its log lines
    // and as part of the key for an embedded picture.
    _plistFile = plistFile;
    FileUtils* files = FileUtils::getInstance();
    ValueMap dictionary = files->getValueMapFromFile(plistFile);
    // The file layer has said why a file it could not read or parse gave nothing.
    if (dictionary.empty()) return false;
    return initWithDictionary(dictionary, folderOf(plistFile));
}

bool ParticleSystemQuad::initWithDictionary(const ValueMap& dict, const std::string& folder) {
    const char* name = _plistFile.empty() ? "particle dictionary" : _plistFile.c_str();
    const float maxParticles = number(dict, "maxParticles");
    // Written as a negated comparison so that NaN fails as well as zero, negative and missing
    // counts.
    if (!(maxParticles >= 1.f)) {
        log("ParticleSystemQuad: %s has no particles (maxParticles %g)", name,
            static_cast<double>(maxParticles));
        return false;
    }
    // The cap is applied before the cast, which keeps even an infinite value in range; a fraction
    // is dropped, so 250.7 gives 250. Update emits only while the vector is below this count, so
    // the reserve spares it from growing during play.
    _totalParticles = static_cast<unsigned>(std::min(maxParticles, 100000.f));
    _particles.reserve(_totalParticles);

    // A list without a duration emits until stopSystem is called.
    _duration = number(dict, "duration", DURATION_INFINITY);
    const float emitterType = number(dict, "emitterType");
    // The half-open range is tested before truncation, so 0.5 counts as 0 (gravity) and 1.9 as 1
    // (radius), while NaN falls through to the logged default.
    if (emitterType >= 0.f && emitterType < 2.f) {
        _mode = static_cast<int>(emitterType) == 1 ? Mode::RADIUS : Mode::GRAVITY;
    } else {
        log("ParticleSystemQuad: %s: emitterType %g is not an emitter; gravity is used", name,
            static_cast<double>(emitterType));
        _mode = Mode::GRAVITY;
    }
    _life = number(dict, "particleLifespan");
    _lifeVar = number(dict, "particleLifespanVariance");
    // The rate at which births balance deaths near the full count: 200 particles living 2 seconds
    // give 100 a second. A life of zero or less gives a rate of 0, and update then emits nothing.
    _emissionRate = _life > 0.f ? static_cast<float>(_totalParticles) / _life : 0.f;
    _angle = number(dict, "angle");
    _angleVar = number(dict, "angleVariance");

    _startColor = color(dict, "startColor");
    _startColorVar = color(dict, "startColorVariance");
    _endColor = color(dict, "finishColor");
    _endColorVar = color(dict, "finishColorVariance");
    _startSize = number(dict, "startParticleSize");
    _startSizeVar = number(dict, "startParticleSizeVariance");
    _endSize = number(dict, "finishParticleSize");
    _endSizeVar = number(dict, "finishParticleSizeVariance");
    _startSpin = number(dict, "rotationStart");
    _startSpinVar = number(dict, "rotationStartVariance");
    _endSpin = number(dict, "rotationEnd");
    _endSpinVar = number(dict, "rotationEndVariance");

    // Moves the node itself, so a position the caller wants must be set after initialisation.
    setPosition(number(dict, "sourcePositionx"), number(dict, "sourcePositiony"));
    _posVar = Vec2(number(dict, "sourcePositionVariancex"), number(dict, "sourcePositionVariancey"));

    _gravity = Vec2(number(dict, "gravityx"), number(dict, "gravityy"));
    _speed = number(dict, "speed");
    _speedVar = number(dict, "speedVariance");
    _radialAccel = number(dict, "radialAcceleration");
    // Two spellings of the key are accepted; the shorter one wins when both are present. The
    // tangential variance works the same way.
    _radialAccelVar = number(dict, "radialAccelVariance", number(dict, "radialAccelerationVariance"));
    _tangentialAccel = number(dict, "tangentialAcceleration");
    _tangentialAccelVar =
        number(dict, "tangentialAccelVariance", number(dict, "tangentialAccelerationVariance"));

    // The maximum radius is where a particle starts and the minimum where it ends, so particles
    // normally travel inwards.
    _startRadius = number(dict, "maxRadius");
    _startRadiusVar = number(dict, "maxRadiusVariance");
    _endRadius = number(dict, "minRadius");
    _endRadiusVar = number(dict, "minRadiusVariance");
    _rotatePerSecond = number(dict, "rotatePerSecond");
    _rotatePerSecondVar = number(dict, "rotatePerSecondVariance");

    const float blendSource = number(dict, "blendFuncSource", static_cast<float>(blend::ONE));
    const float blendDestination =
        number(dict, "blendFuncDestination", static_cast<float>(blend::ONE_MINUS_SRC_ALPHA));
    // The factors are accepted or replaced as a pair: one bad value discards the good one too.
    if (isBlendFactor(blendSource) && isBlendFactor(blendDestination)) {
        _blendFunc.src = static_cast<unsigned>(blendSource);
        _blendFunc.dst = static_cast<unsigned>(blendDestination);
    } else {
        log("ParticleSystemQuad: %s: blend %g, %g is not a blend function; the default is used", name,
            static_cast<double>(blendSource), static_cast<double>(blendDestination));
        _blendFunc.src = blend::ONE;
        _blendFunc.dst = blend::ONE_MINUS_SRC_ALPHA;
    }

    // The texture: the named file beside the property list or along the search paths, else the
    // picture embedded in the list. A list that names no texture at all draws nothing.
    const std::string textureName = text(dict, "textureFileName");
    const std::string embedded = text(dict, "textureImageData");
    Texture2D* texture = nullptr;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    FileUtils* files = FileUtils::getInstance();
    if (!textureName.empty()) {
        std::vector<std::string> candidates;
        // The list's own folder comes first, so a picture beside the list wins over one of the
        // same name elsewhere. An absolute name is not joined to the folder.
        if (!folder.empty() && textureName[0] != '/') candidates.push_back(folder + textureName);
        candidates.push_back(textureName);
        for (const std::string& path : candidates) {
            if (!files->isFileExist(path)) continue;
            texture = cache->addImage(path);
            // A file that exists but cannot be loaded ends the search: neither the next candidate
            // nor the embedded picture is tried.
            if (!texture) return false;  // the texture cache has logged why
            break;
        }
    }
    // Reached with no texture when none was named or no candidate exists on disk, so a file takes
    // precedence over the embedded picture.
    if (!texture && !embedded.empty()) {
        // Keyed by the list as well, so two lists embedding different pictures under one name
        // do not share a texture.
        const std::string key =
            (_plistFile.empty() ? folder : files->fullPathForFilename(_plistFile)) + "#" + textureName;
        // A cache hit skips the decoding, so further systems made from the same list share the
        // texture.
        texture = cache->getTextureForKey(key);
        if (!texture) {
            std::vector<unsigned char> bytes = decodeTextureImageData(embedded);
            if (bytes.empty()) {
                log("ParticleSystemQuad: %s: textureImageData is not base64 of a gzip stream or image%s",
                    name, textureName.empty() ? "" : (", and texture " + textureName + " not found").c_str());
                return false;
            }
            auto* image = new Image();
            const bool decoded = image->initWithImageData(bytes.data(), bytes.size());
            if (decoded) texture = cache->addImage(image, key);
            // Released on both paths, whether or not the decoding worked.
            image->release();
            if (!texture) {
                // The decoder's own line names no file: say which list carried the picture.
                log("ParticleSystemQuad: %s: the picture in textureImageData %s", name,
                    decoded ? "cannot become a texture" : "cannot be decoded");
                return false;
            }
        }
    }
    // A texture that was named but found nowhere, with nothing embedded, fails the whole
    // initialisation. A list naming none still succeeds, and draw returns early for it.
    if (!texture && !textureName.empty()) {
        log("ParticleSystemQuad: %s: texture %s not found", name, textureName.c_str());
        return false;
    }
    if (texture) {
        setTexture(texture);
        // Straight-alpha blends written for the designer's straight pictures, drawn from our
        // premultiplied texture: the source factor becomes one, colours are premultiplied.
        if (texture->hasPremultipliedAlpha() && _blendFunc.src == blend::SRC_ALPHA)
            _blendFunc.src = blend::ONE;
    }
    // Waits, like every node timer, until the system is on stage.
    scheduleUpdate();
    return true;
}

// The new texture is retained before the old one is released, and the reference is given back in
// the destructor. Null is accepted and leaves the system drawing nothing.
void ParticleSystemQuad::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
}

// Stops emission only. Particles already alive go on ageing in update until they expire, which is
// what lets the automatic removal there wait for the last one.
void ParticleSystemQuad::stopSystem() {
    _active = false;
    _elapsed = _duration;
    _emitCounter = 0.0;
}

// Unlike stopSystem, this drops the live particles at once and starts the duration again from
// zero.
void ParticleSystemQuad::resetSystem() {
    _active = true;
    _elapsed = 0.f;
    _emitCounter = 0.0;
    _particles.clear();
}

// The birth point, expressed in the space the particle should stay fixed in: world for FREE, the
// parent's for RELATIVE, the node's own for GROUPED. Draw must undo it with the matching inverse,
// so a change here needs one there. For example, with RELATIVE, a plain unscaled node of zero size
// that emits at (100, 0) and then moves to (130, 0) gets (-30, 0) back, and the particle appears
// to stay put.
Vec2 ParticleSystemQuad::emitterReference() const {
    switch (_positionType) {
        case PositionType::FREE:
            return convertToWorldSpace(Vec2::ZERO);
        case PositionType::RELATIVE:
            return getPosition();
        case PositionType::GROUPED:
            break;
    }
    return Vec2::ZERO;
}

void ParticleSystemQuad::addParticle() {
    Particle p;
    // Variance can push the life below zero, hence the clamp. A particle with no life is still
    // added, then dropped by the loop in the same update.
    p.timeToLive = std::max(0.f, _life + _lifeVar * random11());
    p.pos = Vec2(_posVar.x * random11(), _posVar.y * random11());
    p.startPos = emitterReference();

    auto colorWithin = [](const Color4F& c, const Color4F& var) {
        return Color4F(clamp01(c.r + var.r * random11()), clamp01(c.g + var.g * random11()),
                       clamp01(c.b + var.b * random11()), clamp01(c.a + var.a * random11()));
    };
    Color4F start = colorWithin(_startColor, _startColorVar);
    Color4F end = colorWithin(_endColor, _endColorVar);
    // Stands in as the divisor for a particle with no life, so the rates below never divide by
    // zero.
    const float life = p.timeToLive > 0.f ? p.timeToLive : 1.f;
    p.color = start;
    // Rates are per second and spread over this particle's own life, so it reaches its end colour
    // as it dies: alpha from 1 to 0 over 2 seconds changes by -0.5 a second.
    p.deltaColor = Color4F((end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                           (end.a - start.a) / life);

    p.size = std::max(0.f, _startSize + _startSizeVar * random11());
    // This marker value keeps the size chosen at birth, and the end size variance is then ignored.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0.f;
    } else {
        float endSize = std::max(0.f, _endSize + _endSizeVar * random11());
        p.deltaSize = (endSize - p.size) / life;
    }
    p.rotation = _startSpin + _startSpinVar * random11();
    float endSpin = _endSpin + _endSpinVar * random11();
    p.deltaRotation = (endSpin - p.rotation) / life;

    const float angle = toRadians(_angle + _angleVar * random11());
    if (_mode == Mode::GRAVITY) {
        float speed = _speed + _speedVar * random11();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = _radialAccel + _radialAccelVar * random11();
        p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * random11();
        p.angle = p.degreesPerSecond = p.radius = p.deltaRadius = 0.f;
    } else {
        p.radius = _startRadius + _startRadiusVar * random11();
        float endRadius = _endRadius + _endRadiusVar * random11();
        p.deltaRadius = (endRadius - p.radius) / life;
        p.angle = angle;
        // Both this and the angle are held in radians, whatever the field name says, because
        // update adds one to the other and passes the sum straight to cos and sin.
        p.degreesPerSecond = toRadians(_rotatePerSecond + _rotatePerSecondVar * random11());
        p.radialAccel = p.tangentialAccel = 0.f;
    }
    _particles.push_back(p);
}

// Emission runs before ageing, so a newborn particle is also moved by the full step of the frame
// it appears in.
void ParticleSystemQuad::update(float dt) {
    if (_active) {
        if (_emissionRate > 0.f) {
            // The fraction left over is carried to the next frame. At 100 a second, a step of 1/60
            // s owes about 1.67: one particle is emitted and 0.67 stays in the counter.
            _emitCounter += static_cast<double>(dt) * _emissionRate;
            // A hair of slack so that n frames of 1/60 s owe exactly what n/60 s owes.
            while (_emitCounter >= 1.0 - 1e-6 && _particles.size() < _totalParticles) {
                addParticle();
                _emitCounter -= 1.0;
            }
            // A full system does not bank particles for later.
            if (_emitCounter > 1.0) _emitCounter = 1.0;
        }
        _elapsed += dt;
        // Checked after emission, so the frame that passes the end of the duration still emits its
        // share.
        if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
    }

    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // The last particle fills the gap and the index stays put, so the moved one is aged
            // next, neither skipped nor aged twice: with A dead, A B C becomes C B. The reference
            // may be dangling after pop_back, so the loop must continue without touching it.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        if (_mode == Mode::GRAVITY) {
            Vec2 radial;
            // A particle exactly on its birth point has no outward direction, so the zero vector
            // is not normalised.
            if (p.pos.x != 0.f || p.pos.y != 0.f) radial = p.pos.getNormalized();
            // The radial direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + _gravity;
            // Velocity changes before position, so this frame's acceleration already affects this
            // frame's movement.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is rebuilt from angle and radius, replacing the random offset given at
            // birth; the position variance therefore does not show in radius mode.
            p.pos = Vec2(std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        // A long last step can overshoot the end size, so it is held at zero here. Colours may
        // overshoot too, but are clamped in draw.
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Both conditions are needed: an active system may be empty for a moment between births, and a
    // stopped one may still have particles to show.
    if (!_active && _particles.empty() && _autoRemoveOnFinish && _parent) {
        // May release the last reference: nothing of this object is touched afterwards.
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || !_texture || _particles.empty()) return;
    // A state set on the node wins; otherwise the one for the default program name is fetched at
    // each draw and not stored on the node.
    ProgramState* state = getProgramState();
    if (!state) state = ProgramState::getOrCreate(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    if (!state) return;

    // Where each particle's birth point is now, in node space: one inverse a frame, not one a
    // particle.
    Mat4 toNode;
    switch (_positionType) {
        case PositionType::FREE:
            toNode = getWorldToNodeTransform();
            break;
        case PositionType::RELATIVE:
            toNode = getParentToNodeTransform();
            break;
        case PositionType::GROUPED:
            break;
    }
    const bool premultiply = _texture->hasPremultipliedAlpha();
    // The displayed values already include any cascade from the parent, so fading or tinting a
    // parent that cascades reaches the particles.
    const float tintR = _displayedColor.r / 255.f, tintG = _displayedColor.g / 255.f;
    const float tintB = _displayedColor.b / 255.f, tintA = _displayedOpacity / 255.f;

    // Sized to the live particles every frame, before the pointer to its data is handed to the
    // command.
    _quads.resize(_particles.size());
    for (size_t i = 0; i < _particles.size(); ++i) {
        const Particle& p = _particles[i];
        Vec2 centre = p.pos;
        if (_positionType != PositionType::GROUPED)
            centre += toNode.transformPoint(p.startPos);
        else
            centre += p.startPos;

        // Particle colours can drift outside 0 to 1 between updates, so they are clamped before
        // tinting. With tints of at most 1, the byte casts below stay within 0 to 255.
        float a = clamp01(p.color.a) * tintA;
        float r = clamp01(p.color.r) * tintR, g = clamp01(p.color.g) * tintG, b = clamp01(p.color.b) * tintB;
        // Uses the alpha after tinting, so the node's opacity dims the colour as well. Full red at
        // alpha 0.5 becomes 0.5, stored as 127 because the cast truncates.
        if (premultiply) r *= a, g *= a, b *= a;
        const Color4B c(static_cast<uint8_t>(r * 255.f), static_cast<uint8_t>(g * 255.f),
                        static_cast<uint8_t>(b * 255.f), static_cast<uint8_t>(a * 255.f));

        const float half = p.size / 2.f;
        // Clockwise turn of the quad's corners about its centre.
        const float rad = -toRadians(p.rotation);
        const float cs = std::cos(rad), sn = std::sin(rad);
        // Rotates a corner offset about the centre, then adds the centre. With a half size of 4
        // and a rotation of 90, cs is about 0 and sn about -1, so the top-left offset (-4, 4)
        // lands at (4, 4), a clockwise quarter turn.
        auto corner = [&](float x, float y, float u, float v) {
            V3F_C4B_T2F out;
            out.vertices = Vec3(centre.x + x * cs - y * sn, centre.y + x * sn + y * cs, 0.f);
            out.colors = c;
            out.texCoords = {u, v};
            return out;
        };
        V3F_C4B_T2F_Quad& q = _quads[i];
        // The top corners take v = 0 and the bottom ones v = 1, while y grows upwards in node
        // space.
        q.tl = corner(-half, half, 0.f, 0.f);
        q.bl = corner(-half, -half, 0.f, 1.f);
        q.tr = corner(half, half, 1.f, 0.f);
        q.br = corner(half, -half, 1.f, 1.f);
    }
    // Vertices are in node space, so the node's transform goes along with them. The quads and the
    // command are members rather than locals, so the pointers given out here outlast this call;
    // the next draw overwrites both.
    _command.init(_globalZOrder, _texture->getName(), state, _blendFunc, _quads.data(), _quads.size(),
                  transform);
    renderer->addCommand(&_command);
}

}  // namespace engine
