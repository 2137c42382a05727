#pragma once

#include <string>
#include <string_view>

#include "engine/base/Ref.h"
#include "engine/math/Mat4.h"

namespace engine {

// A linked vertex + fragment program. Sources get a small header first: the vertex side declares the
// standard matrices (u_PMatrix, u_MVMatrix, u_MVPMatrix), the fragment side a default mediump
// precision and the sampler u_texture. A source may state its own precision after that.
class GLProgram : public Ref {
public:
    enum : unsigned {
        VERTEX_ATTRIB_POSITION = 0,
        VERTEX_ATTRIB_COLOR = 1,
        VERTEX_ATTRIB_TEX_COORD = 2,
        // Only in the multi-texture form (see getMultiTextureForm).
        VERTEX_ATTRIB_TEX_SLOT = 3,
    };

    static const char* const ATTRIBUTE_NAME_POSITION;   // "a_position"
    static const char* const ATTRIBUTE_NAME_COLOR;      // "a_color"
    static const char* const ATTRIBUTE_NAME_TEX_COORD;  // "a_texCoord"
    static const char* const ATTRIBUTE_NAME_TEX_SLOT;   // "a_textureSlot"
    static const char* const UNIFORM_NAME_P_MATRIX;     // "u_PMatrix"
    static const char* const UNIFORM_NAME_MV_MATRIX;    // "u_MVMatrix"
    static const char* const UNIFORM_NAME_MVP_MATRIX;   // "u_MVPMatrix"
    static const char* const UNIFORM_NAME_SAMPLER;      // "u_texture"

    // Keys of the standard programs in the program cache.
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;  // world-space vertices
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;         // applies the MVP itself
    static const char* const SHADER_NAME_POSITION_COLOR;
    static const char* const SHADER_NAME_GRAYSCALE;

    // The standard vertex sources, for programs that bring only their own fragment source.
    static const char* const VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* const VERTEX_SOURCE_POSITION_TEXTURE_COLOR;

    // Compiled, standard attributes bound, linked; null (with one log line) when any step fails.
    static GLProgram* createWithSources(const std::string& vertexSource, const std::string& fragmentSource);
    bool initWithSources(const std::string& vertexSource, const std::string& fragmentSource);

    // Programs by name: the standard ones above (made on first use, with a GL context current) and
    // those added under a name of the caller's (a fragment file's name). Null when there is none.
    static GLProgram* getNamed(std::string_view name);
    // Retains the program; a program already under that name is replaced.
    static void addNamed(GLProgram* program, const std::string& name);
    // Compiles the standard programs and the multi-texture forms the renderer will use with the
    // current context now, so no frame stalls on a compile (the hosts call it once their context is
    // current).
    static void preloadNamed();

    void bindAttribLocation(const std::string& name, unsigned index);
    // Links again (after more attribute bindings); false with the log on failure.
    bool link();
    // Looks up the standard uniforms and points the sampler at unit 0.
    void updateUniforms();
    void use();
    // Loads u_MVMatrix = modelView, u_PMatrix = the renderer's current projection and u_MVPMatrix
    // = their product. The program must be in use.
    void setBuiltinUniforms(const Mat4& modelView);
    // -1 when the program has no such active uniform.
    int getUniformLocation(const std::string& name) const;
    unsigned getGLName() const { return _program; }
    const std::string& getLastLog() const { return _log; }

    // Texture units a multi-texture form samples from: the units the driver gives the fragment
    // stage, at most GLState::kMaxTextureUnits. Asked of the current context once.
    static unsigned multiTextureSlots();
    // Whether the program has a multi-texture form: the same drawing with one texture per vertex,
    // the vertex attribute a_textureSlot picking the unit from the sampler array u_textures (units
    // 0 to n - 1). Only programs on the standard world-space vertex source whose fragment source
    // uses no uniform but u_texture, read through texture2D(u_texture, ...), have one.
    bool hasMultiTextureForm();
    // The form for `textures` textures (at least 2): it chooses from exactly that many units, since
    // a fragment may pay for every unit its form can choose from (software rasterisers run every
    // branch). Built on first use and kept with the program; null without a form or for more
    // textures than multiTextureSlots().
    GLProgram* getMultiTextureForm(unsigned textures);

    // What a fragment of the program is, for the renderer's choices (skipping invisible quads,
    // drawing opaque ones first): Other unless a standard program says so.
    enum class Output { Other, ColorTimesTexture, Color };
    Output getOutput() const { return _output; }
    void setOutput(Output output) { _output = output; }

    ~GLProgram() override;

protected:
    GLProgram() = default;

private:
    bool compile(unsigned& shader, unsigned type, const std::string& source);
    bool usesOnlyStandardUniforms() const;

    static constexpr unsigned kMaxFormUnits = 16;

    unsigned _program = 0;
    Output _output = Output::Other;
    unsigned _vertexShader = 0;
    unsigned _fragmentShader = 0;
    int _uP = -1, _uMV = -1, _uMVP = -1, _uSampler = -1;
    std::string _log;
    // Kept only for programs that may have a multi-texture form; then their sampling rewritten.
    std::string _fragmentSource;
    bool _standardVertex = false;
    enum class MultiTexture { Unknown, None, Some } _multiTexture = MultiTexture::Unknown;
    GLProgram* _multiTextureForms[kMaxFormUnits - 1] = {};  // for 2 to 16 units, retained
    bool _multiTextureFailed[kMaxFormUnits - 1] = {};
};

}  // namespace engine
