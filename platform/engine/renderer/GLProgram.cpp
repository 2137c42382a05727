#include "engine/renderer/GLProgram.h"

#include <GLES2/gl2.h>

#include <vector>

#include "engine/base/Log.h"
#include "engine/renderer/GLState.h"
#include "engine/renderer/Renderer.h"

namespace engine {

const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::UNIFORM_NAME_P_MATRIX = "u_PMatrix";
const char* const GLProgram::UNIFORM_NAME_MV_MATRIX = "u_MVMatrix";
const char* const GLProgram::UNIFORM_NAME_MVP_MATRIX = "u_MVPMatrix";
const char* const GLProgram::UNIFORM_NAME_SAMPLER = "u_texture";

const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "engine/PositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "engine/PositionTextureColor";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR = "engine/PositionColor";
const char* const GLProgram::SHADER_NAME_GRAYSCALE = "engine/Grayscale";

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
        if (eol == std::string::npos) return source + "\n" + header;
        return source.substr(0, eol + 1) + header + source.substr(eol + 1);
    }
    return std::string(header) + source;
}

std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

GLProgram* GLProgram::createWithSources(const std::string& vertexSource, const std::string& fragmentSource) {
    auto* program = new GLProgram();
    if (program->initWithSources(vertexSource, fragmentSource)) {
        program->autorelease();
        return program;
    }
    delete program;
    return nullptr;
}

GLProgram::~GLProgram() {
    if (_vertexShader) glDeleteShader(_vertexShader);
    if (_fragmentShader) glDeleteShader(_fragmentShader);
    if (_program) GLState::deleteProgram(_program);
}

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
    bindAttribLocation(ATTRIBUTE_NAME_POSITION, VERTEX_ATTRIB_POSITION);
    bindAttribLocation(ATTRIBUTE_NAME_COLOR, VERTEX_ATTRIB_COLOR);
    bindAttribLocation(ATTRIBUTE_NAME_TEX_COORD, VERTEX_ATTRIB_TEX_COORD);
    if (!link()) return false;
    updateUniforms();
    return true;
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

void GLProgram::updateUniforms() {
    _uP = getUniformLocation(UNIFORM_NAME_P_MATRIX);
    _uMV = getUniformLocation(UNIFORM_NAME_MV_MATRIX);
    _uMVP = getUniformLocation(UNIFORM_NAME_MVP_MATRIX);
    _uSampler = getUniformLocation(UNIFORM_NAME_SAMPLER);
    if (_uSampler >= 0) {
        use();
        glUniform1i(_uSampler, 0);
    }
}

void GLProgram::use() {
    GLState::useProgram(_program);
}

void GLProgram::setBuiltinUniforms(const Mat4& modelView) {
    if (_uP < 0 && _uMV < 0 && _uMVP < 0) return;
    Mat4 projection = Renderer::currentProjection();
    if (_uP >= 0) glUniformMatrix4fv(_uP, 1, GL_FALSE, projection.m);
    if (_uMV >= 0) glUniformMatrix4fv(_uMV, 1, GL_FALSE, modelView.m);
    if (_uMVP >= 0) {
        Mat4 mvp = projection * modelView;
        glUniformMatrix4fv(_uMVP, 1, GL_FALSE, mvp.m);
    }
}

int GLProgram::getUniformLocation(const std::string& name) const {
    if (!_program) return -1;
    return glGetUniformLocation(_program, name.c_str());
}

}  // namespace engine
