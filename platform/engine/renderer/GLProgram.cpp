/*
 * Builds GL programs from shader text and sets the matrices and the sampler they share. Building
 * runs in a fixed order: compile both shaders with a header put in front, bind the attribute
 * slots, link, then look up the uniforms. A program made with the standard world-space vertex
 * source also keeps its fragment text, from which variants that sample several textures in one
 * draw are derived on first request and then cached. Programs are made current through GLState,
 * and the uniform setters write to whichever program is current.
 */
#include "engine/renderer/GLProgram.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/renderer/GLState.h"
#include "engine/renderer/Renderer.h"

namespace engine {

// The shader texts below spell these names out again, so a name changed here must change there
// too. A mismatch gives no compile error: the uniform is simply not found, or the attribute gets a
// location of the linker's choosing.
const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_SLOT = "a_textureSlot";
const char* const GLProgram::UNIFORM_NAME_P_MATRIX = "u_PMatrix";
const char* const GLProgram::UNIFORM_NAME_MV_MATRIX = "u_MVMatrix";
const char* const GLProgram::UNIFORM_NAME_MVP_MATRIX = "u_MVPMatrix";
const char* const GLProgram::UNIFORM_NAME_SAMPLER = "u_texture";

const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "engine/PositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "engine/PositionTextureColor";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR = "engine/PositionColor";
const char* const GLProgram::SHADER_NAME_GRAYSCALE = "engine/Grayscale";

// The u_ matrices are not declared here; kVertexHeader supplies them when the shader is compiled.
// initWithSources compares a program's whole vertex text with this one to decide whether it may
// have multi-texture forms.
const char* const GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

namespace {

// The world-space vertex source again, passing each vertex's texture slot on.
const char* const kMultiTextureVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
attribute float a_textureSlot;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
varying mediump float v_textureSlot;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
    v_textureSlot = a_textureSlot;
}
)";

// Name of the GLSL function that takes the place of texture2D(u_texture, ...). rewriteSampling
// writes the calls and multiTextureFragment the definition, so both must use this constant.
const char* const kMultiTextureSampler = "mirel_slotTexture";

// Declaring a matrix that a shader does not use costs nothing: the linker drops it and its
// location comes back as -1, which setBuiltinUniforms skips.
const char* const kVertexHeader =
    "precision highp float;\n"
    "uniform mat4 u_PMatrix;\n"
    "uniform mat4 u_MVMatrix;\n"
    "uniform mat4 u_MVPMatrix;\n";
const char* const kFragmentHeader =
    "precision mediump float;\n"
    "uniform sampler2D u_texture;\n";

// A leading #version line has to stay first.
std::string withHeader(const std::string& source, const char* header) {
    size_t start = source.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && source.compare(start, 8, "#version") == 0) {
        size_t eol = source.find('\n', start);
        // The #version line is the whole source, with no line break to insert after, so one is
        // added.
        if (eol == std::string::npos) return source + "\n" + header;
        return source.substr(0, eol + 1) + header + source.substr(eol + 1);
    }
    return std::string(header) + source;
}

// Driver logs often span several lines; this keeps each failure to a single log line.
std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

bool isIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Every `texture2D(u_texture,` of the source turned into a call of the slot sampler; false when
// u_texture is used any other way (passed on, sampled with a bias), which the form cannot follow.
bool rewriteSampling(const std::string& source, std::string& out) {
    static const std::string kSampler = "u_texture", kCall = "texture2D";
    out.clear();
    size_t copied = 0, at = 0;
    while ((at = source.find(kSampler, at)) != std::string::npos) {
        const size_t end = at + kSampler.size();
        // Part of a longer name, such as u_textures or my_u_texture, so not the sampler itself.
        if ((at > 0 && isIdentChar(source[at - 1])) || (end < source.size() && isIdentChar(source[end]))) {
            at = end;
            continue;
        }
        // Walks back from the name over spaces to the bracket, then over spaces again to the
        // function name, so "texture2D ( u_texture ," is recognised as well.
        size_t before = at;
        while (before > 0 && std::isspace(static_cast<unsigned char>(source[before - 1]))) --before;
        if (before == 0 || source[before - 1] != '(') return false;
        --before;
        while (before > 0 && std::isspace(static_cast<unsigned char>(source[before - 1]))) --before;
        if (before < kCall.size() || source.compare(before - kCall.size(), kCall.size(), kCall) != 0)
            return false;
        const size_t callStart = before - kCall.size();
        if (callStart > 0 && isIdentChar(source[callStart - 1])) return false;
        size_t after = end;
        while (after < source.size() && std::isspace(static_cast<unsigned char>(source[after]))) ++after;
        if (after >= source.size() || source[after] != ',') return false;
        // Copies the text up to the call, then writes the new call without its first argument. In
        // "texture2D(u_texture, uv)" the name is at 10 and the comma at 19, so copying resumes at
        // 20 and the result is "mirel_slotTexture( uv)".
        out.append(source, copied, callStart - copied);
        out += kMultiTextureSampler;
        out += '(';
        copied = after + 1;
        at = copied;
    }
    out.append(source, copied, std::string::npos);
    return copied > 0;  // a program that never samples its texture gains nothing
}

// texture2D from the unit the slot names, chosen by halving so a fragment makes log2(n) tests.
void appendSlotChoice(std::string& out, unsigned first, unsigned count) {
    // Each sampler is named by a constant index because GLSL ES 1.00 does not promise that a
    // fragment shader can index samplers by a varying.
    if (count == 1) {
        out += "c = texture2D(u_textures[" + std::to_string(first) + "], uv);\n";
        return;
    }
    const unsigned half = count / 2;
    // The slot arrives as an interpolated float, so the limit lies halfway between two slots. With
    // four slots the first test is v_textureSlot < 2.0 - 0.5: slots 0 and 1 go one way, 2 and 3
    // the other. An odd count gives the larger part to the second branch.
    out += "if (v_textureSlot < " + std::to_string(first + half) + ".0 - 0.5) {\n";
    appendSlotChoice(out, first, half);
    out += "} else {\n";
    appendSlotChoice(out, first + half, count - half);
    out += "}\n";
}

std::string multiTextureFragment(const std::string& rewritten, unsigned slots) {
    std::string prelude = "uniform sampler2D u_textures[" + std::to_string(slots) +
                          "];\nvarying mediump float v_textureSlot;\nvec4 " + kMultiTextureSampler +
                          "(vec2 uv) {\nvec4 c;\n";
    // The function has to be defined ahead of the shader body that calls it. initWithSources later
    // puts kFragmentHeader before this prelude, which gives its floats their default precision.
    appendSlotChoice(prelude, 0, slots);
    prelude += "return c;\n}\n";
    // After a leading #version line, which has to stay first.
    size_t start = rewritten.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && rewritten.compare(start, 8, "#version") == 0) {
        size_t eol = rewritten.find('\n', start);
        if (eol == std::string::npos) return rewritten + "\n" + prelude;
        return rewritten.substr(0, eol + 1) + prelude + rewritten.substr(eol + 1);
    }
    return prelude + rewritten;
}

}  // namespace

// The result is autoreleased, so a caller that keeps it must retain it. Null when a shader does
// not compile or the program does not link.
GLProgram* GLProgram::createWithSources(const std::string& vertexSource, const std::string& fragmentSource) {
    auto* program = new GLProgram();
    if (program->initWithSources(vertexSource, fragmentSource)) {
        program->autorelease();
        return program;
    }
    delete program;
    return nullptr;
}

// Also cleans up after a failed init, when some of the handles are still 0. GL keeps a deleted
// shader alive while it is attached, so the shaders can go before the program.
GLProgram::~GLProgram() {
    for (GLProgram* form : _multiTextureForms)
        if (form) form->release();
    if (_vertexShader) glDeleteShader(_vertexShader);
    if (_fragmentShader) glDeleteShader(_fragmentShader);
    if (_program) GLState::deleteProgram(_program);
}

// The handle is stored in `shader` before the outcome is known, so the destructor frees it even
// when compiling fails.
bool GLProgram::compile(unsigned& shader, unsigned type, const std::string& source) {
    shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least two zeroed bytes, so the text is terminated and reads as empty when the driver
    // reports no log.
    std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 1) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, buffer.data());
    _log = oneLine(buffer.data());
    log("GLProgram: %s shader does not compile: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
        _log.c_str());
    return false;
}

bool GLProgram::initWithSources(const std::string& vertexSource, const std::string& fragmentSource) {
    _program = glCreateProgram();
    if (!_program) {
        log("GLProgram: no GL context to make a program in");
        return false;
    }
    if (!compile(_vertexShader, GL_VERTEX_SHADER, withHeader(vertexSource, kVertexHeader))) return false;
    if (!compile(_fragmentShader, GL_FRAGMENT_SHADER, withHeader(fragmentSource, kFragmentHeader)))
        return false;
    glAttachShader(_program, _vertexShader);
    glAttachShader(_program, _fragmentShader);
    // Attribute locations take effect at the next link, so these calls must come before link().
    bindAttribLocation(ATTRIBUTE_NAME_POSITION, VERTEX_ATTRIB_POSITION);
    bindAttribLocation(ATTRIBUTE_NAME_COLOR, VERTEX_ATTRIB_COLOR);
    bindAttribLocation(ATTRIBUTE_NAME_TEX_COORD, VERTEX_ATTRIB_TEX_COORD);
    if (!link()) return false;
    updateUniforms();
    // Only this exact vertex text qualifies. kMultiTextureVertex differs from it, so a form never
    // gets forms of its own.
    if (vertexSource == VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP) {
        _standardVertex = true;
        _fragmentSource = fragmentSource;
    }
    return true;
}

// Number of textures one draw may use: the driver's limit, capped by what GLState tracks. The
// answer is kept for the whole process, except the 1 given when GL reports no units, so a later
// call asks again.
unsigned GLProgram::multiTextureSlots() {
    static_assert(kMaxFormUnits == GLState::kMaxTextureUnits, "a form for every unit the cache tracks");
    static unsigned slots = 0;
    if (slots == 0) {
        GLint units = 0;
        glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
        if (units <= 0) return 1;  // no context to ask yet
        slots = std::min(static_cast<unsigned>(units), GLState::kMaxTextureUnits);
    }
    return slots;
}

// A form is a separate program with its own uniform values, so a value set on this program, say a
// u_time, would not reach it. Only active uniforms are listed; header matrices the shader does not
// use do not count.
bool GLProgram::usesOnlyStandardUniforms() const {
    GLint count = 0, longest = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::vector<char> name(static_cast<size_t>(std::max(longest, 1)) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), nullptr,
                           &size, &type, name.data());
        if (std::strcmp(name.data(), UNIFORM_NAME_P_MATRIX) != 0 &&
            std::strcmp(name.data(), UNIFORM_NAME_SAMPLER) != 0)
            return false;
    }
    return true;
}

// Decided once, on the first call. After that _fragmentSource holds either the rewritten text the
// forms are built from or nothing, so the original text cannot be read back from it.
bool GLProgram::hasMultiTextureForm() {
    if (_multiTexture == MultiTexture::Unknown) {
        _multiTexture = MultiTexture::None;
        std::string rewritten;
        if (_program && _standardVertex && multiTextureSlots() >= 2 && usesOnlyStandardUniforms() &&
            rewriteSampling(_fragmentSource, rewritten)) {
            _fragmentSource = std::move(rewritten);
            _multiTexture = MultiTexture::Some;
        } else {
            _fragmentSource.clear();
        }
    }
    return _multiTexture == MultiTexture::Some;
}

// Gives the form that samples `textures` units, building it on first use. Null means the caller
// has to draw with this program, one texture at a time.
GLProgram* GLProgram::getMultiTextureForm(unsigned textures) {
    const unsigned slots = multiTextureSlots();
    if (textures > slots || !hasMultiTextureForm()) return nullptr;
    // The smallest form has two units, so 0 or 1 textures share it at index 0, and 5 textures use
    // index 3. The result stays within the slot limit, since hasMultiTextureForm needs at least
    // two slots.
    const unsigned units = std::max(2u, textures);
    const size_t index = units - 2;
    if (_multiTextureForms[index]) return _multiTextureForms[index];
    // A failed build is remembered, so it is not compiled and logged again at each request.
    if (_multiTextureFailed[index]) return nullptr;
    auto* form = new GLProgram();
    bool ok = form->initWithSources(kMultiTextureVertex, multiTextureFragment(_fragmentSource, units));
    if (ok) {
        // initWithSources has already linked without this attribute's location, so the form is
        // linked a second time to apply it.
        form->bindAttribLocation(ATTRIBUTE_NAME_TEX_SLOT, VERTEX_ATTRIB_TEX_SLOT);
        ok = form->link();
    }
    GLint samplers = ok ? glGetUniformLocation(form->_program, "u_textures") : -1;
    if (samplers < 0) {
        log("GLProgram: no %u-texture form, its program draws one texture at a time", units);
        form->release();
        _multiTextureFailed[index] = true;
        return nullptr;
    }
    // Linking again resets uniform values and may move locations, so those found during init are
    // looked up afresh.
    form->updateUniforms();
    // glUniform1iv writes to the current program, so the form must be in use first. It stays
    // current when this method returns.
    form->use();
    std::vector<GLint> unitNames(units);
    // Sampler i reads texture unit i, so a vertex's slot number is also the unit its texture must
    // be bound to.
    for (unsigned i = 0; i < units; ++i) unitNames[i] = static_cast<GLint>(i);
    glUniform1iv(samplers, static_cast<GLsizei>(units), unitNames.data());
    // Not autoreleased: this array holds the form until the destructor releases it.
    _multiTextureForms[index] = form;
    return form;
}

void GLProgram::bindAttribLocation(const std::string& name, unsigned index) {
    if (_program) glBindAttribLocation(_program, index, name.c_str());
}

bool GLProgram::link() {
    if (!_program) return false;
    glLinkProgram(_program);
    GLint ok = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (ok) return true;
    GLint length = 0;
    glGetProgramiv(_program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 1) + 1, '\0');
    glGetProgramInfoLog(_program, length, nullptr, buffer.data());
    _log = oneLine(buffer.data());
    log("GLProgram: program does not link: %s", _log.c_str());
    return false;
}

// Has to follow every link. A uniform the program does not use gets -1.
void GLProgram::updateUniforms() {
    _uP = getUniformLocation(UNIFORM_NAME_P_MATRIX);
    _uMV = getUniformLocation(UNIFORM_NAME_MV_MATRIX);
    _uMVP = getUniformLocation(UNIFORM_NAME_MVP_MATRIX);
    _uSampler = getUniformLocation(UNIFORM_NAME_SAMPLER);
    // 0 is a valid location, so the test is >= 0. The sampler is tied to unit 0 here once and
    // keeps that value until the next link.
    if (_uSampler >= 0) {
        use();
        glUniform1i(_uSampler, 0);
    }
}

void GLProgram::use() {
    GLState::useProgram(_program);
}

// Does not call use() itself: the program must already be current, or the values go to another
// one.
void GLProgram::setBuiltinUniforms(const Mat4& modelView) {
    if (_uP < 0 && _uMV < 0 && _uMVP < 0) return;
    Mat4 projection = Renderer::currentProjection();
    if (_uP >= 0) glUniformMatrix4fv(_uP, 1, GL_FALSE, projection.m);
    if (_uMV >= 0) glUniformMatrix4fv(_uMV, 1, GL_FALSE, modelView.m);
    if (_uMVP >= 0) {
        // The model-view matrix is applied to a vertex first and the projection second, so the
        // order of the product matters.
        Mat4 mvp = projection * modelView;
        glUniformMatrix4fv(_uMVP, 1, GL_FALSE, mvp.m);
    }
}

// Gives -1 without a program, the same answer GL gives for an unknown name, so callers need one
// test for both.
int GLProgram::getUniformLocation(const std::string& name) const {
    if (!_program) return -1;
    return glGetUniformLocation(_program, name.c_str());
}

}  // namespace engine
