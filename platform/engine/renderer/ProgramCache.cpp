/*
 * Keeps a table of programs by name and fills it with four standard ones compiled from the sources
 * here and in GLProgram. The first lookup or preload triggers that compile, so a GL context must
 * be current by then. The table owns one reference per entry and lookups return borrowed pointers.
 * GLProgram's static named functions forward to the single instance.
 */
#include "engine/renderer/ProgramCache.h"

#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/Renderer.h"

namespace engine {
namespace {

ProgramCache* g_instance = nullptr;

// u_texture is not declared here because GLProgram's source header adds it. Reading it only
// through texture2D(u_texture, ...) is also what lets a program have a multi-texture form.
const char* const kTextureColorFragment = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

// The weights add up to 1, so white stays white, while pure red (1, 0, 0) becomes a grey of 0.299.
// Alpha passes through unchanged.
const char* const kGrayscaleFragment = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    vec4 c = v_fragmentColor * texture2D(u_texture, v_texCoord);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

// Applies u_MVPMatrix itself, so it takes untransformed vertices, unlike the NO_MVP programs.
const char* const kPositionColorVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const kPositionColorFragment = R"(
varying lowp vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

}  // namespace

ProgramCache* ProgramCache::getInstance() {
    if (!g_instance) g_instance = new ProgramCache();
    return g_instance;
}

void ProgramCache::destroyInstance() {
    // Shared states retain their programs, so they must go first; otherwise those programs would
    // outlive the cache and be deleted after the GL context.
    ProgramState::purgeShared();
    delete g_instance;
    g_instance = nullptr;
}

ProgramCache::~ProgramCache() {
    for (auto& kv : _programs) kv.second->release();
}

void ProgramCache::add(GLProgram* program, const std::string& name) {
    if (!program) return;
    // Retained before the old entry is released: adding the same program again under its name
    // could otherwise destroy it in between.
    program->retain();
    auto it = _programs.find(name);
    if (it != _programs.end()) {
        it->second->release();
        it->second = program;
    } else {
        _programs.emplace(name, program);
    }
}

GLProgram* ProgramCache::get(std::string_view name) {
    if (!_defaultsLoaded) loadDefaults();
    auto it = _programs.find(name);
    return it == _programs.end() ? nullptr : it->second;
}

void ProgramCache::preload() {
    if (!_defaultsLoaded) loadDefaults();
    const unsigned slots = Renderer::contextTextureSlots();
    for (auto& kv : _programs)
        if (kv.second->hasMultiTextureForm())
            for (unsigned n = 2; n <= slots; ++n) kv.second->getMultiTextureForm(n);
}

void ProgramCache::loadDefaults() {
    _defaultsLoaded = true;
    struct Standard {
        const char* name;
        const char* vertex;
        const char* fragment;
        GLProgram::Output output;  // the grey program keeps alpha, all the renderer asks about
    };
    using Output = GLProgram::Output;
    const Standard standards[] = {
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP,
         GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP, kTextureColorFragment,
         Output::ColorTimesTexture},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR,
         kTextureColorFragment, Output::ColorTimesTexture},
        {GLProgram::SHADER_NAME_POSITION_COLOR, kPositionColorVertex, kPositionColorFragment, Output::Color},
        {GLProgram::SHADER_NAME_GRAYSCALE, GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP,
         kGrayscaleFragment, Output::ColorTimesTexture},
    };
    for (const Standard& s : standards) {
        GLProgram* program = GLProgram::createWithSources(s.vertex, s.fragment);
        if (!program) {
            log("program cache: standard program %s is unusable", s.name);
            // One failure makes the next lookup run the whole list again.
            _defaultsLoaded = false;  // try again once a context is current
            continue;
        }
        program->setOutput(s.output);
        // A name already in the table keeps its program, whether it came from an earlier partly
        // failed pass or from a caller who added it before the first lookup.
        if (_programs.find(s.name) == _programs.end()) add(program, s.name);
    }
}

// GLProgram's named programs are this table.
GLProgram* GLProgram::getNamed(std::string_view name) {
    return ProgramCache::getInstance()->get(name);
}

void GLProgram::preloadNamed() {
    ProgramCache::getInstance()->preload();
}

void GLProgram::addNamed(GLProgram* program, const std::string& name) {
    ProgramCache::getInstance()->add(program, name);
}

}  // namespace engine
