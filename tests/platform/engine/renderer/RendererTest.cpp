#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLState.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "support/Headless.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

GLuint solidTexture(Color4B c, int w = 2, int h = 2) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

V3F_C4B_T2F_Quad quadAt(float x, float y, float w, float h, Color4B color = Color4B::WHITE) {
    V3F_C4B_T2F_Quad q;
    q.tl = {{x, y + h, 0}, color, {0, 0}};
    q.bl = {{x, y, 0}, color, {0, 1}};
    q.tr = {{x + w, y + h, 0}, color, {1, 0}};
    q.br = {{x + w, y, 0}, color, {1, 1}};
    return q;
}

ProgramState* spriteState() {
    return ProgramState::getOrCreate(
        ProgramCache::getInstance()->get(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GL();
        testsupport::clearScreen(Color4B::BLACK);
        GLState::invalidate();
    }
    void TearDown() override {
        for (GLuint t : _textures) glDeleteTextures(1, &t);
    }
    GLuint texture(Color4B c) {
        GLuint t = solidTexture(c);
        _textures.push_back(t);
        return t;
    }
    std::vector<GLuint> _textures;
    Renderer renderer;
};

TEST_F(RendererTest, ConsecutiveQuadsOfOneTextureDrawInOneCallAndACustomCommandSplitsThem) {
    GLuint white = texture(Color4B::WHITE);
    std::vector<V3F_C4B_T2F_Quad> quads;
    for (int i = 0; i < 1000; ++i)
        quads.push_back(quadAt(static_cast<float>(i % 50) * 20, static_cast<float>(i / 50) * 20, 10, 10));
    std::vector<QuadCommand> commands(1000);
    for (int i = 0; i < 1000; ++i) {
        commands[i].init(0, white, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &quads[i], 1,
                         Mat4::IDENTITY);
        renderer.addCommand(&commands[i]);
    }
    renderer.clearDrawStats();
    renderer.render();
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
    EXPECT_EQ(renderer.getDrawnVertices(), 4000u);
    EXPECT_TRUE(near(screenPixelAt(985, 385), Color4B::WHITE)) << describe(screenPixelAt(985, 385));
    EXPECT_TRUE(near(screenPixelAt(15, 15), Color4B::BLACK));  // the gap between quads

    int ran = 0;
    CustomCommand between(0, [&] { ++ran; });
    for (int i = 0; i < 1000; ++i) {
        renderer.addCommand(&commands[i]);
        if (i == 499) renderer.addCommand(&between);
    }
    renderer.clearDrawStats();
    renderer.render();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(renderer.getDrawnBatches(), 2u);
    EXPECT_EQ(renderer.getDrawnVertices(), 4000u);
}

TEST_F(RendererTest, BatchesBreakOnTextureBlendAndProgramChanges) {
    GLuint a = texture(Color4B::RED);
    GLuint b = texture(Color4B::GREEN);
    ProgramState* grey =
        ProgramState::getOrCreate(ProgramCache::getInstance()->get(GLProgram::SHADER_NAME_GRAYSCALE));
    ASSERT_NE(grey, nullptr);
    ProgramState* own = ProgramState::create(
        ProgramCache::getInstance()->get(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    own->retain();
    own->setUniformFloat("unused", 1.f);  // a state with its own uniforms never shares a batch
    struct Case {
        const char* what;
        GLuint tex[3];
        BlendFunc blend[3];
        ProgramState* state[3];
        size_t batches;
    };
    const BlendFunc pre = BlendFunc::ALPHA_PREMULTIPLIED, straight = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    ProgramState* std = spriteState();
    const Case cases[] = {
        {"same everything", {a, a, a}, {pre, pre, pre}, {std, std, std}, 1},
        {"texture a b a", {a, b, a}, {pre, pre, pre}, {std, std, std}, 3},
        {"blend change", {a, a, a}, {pre, straight, straight}, {std, std, std}, 2},
        {"program change", {a, a, a}, {pre, pre, pre}, {std, grey, std}, 3},
        {"state with uniforms", {a, a, a}, {pre, pre, pre}, {own, own, own}, 1},
        {"uniform state next to the shared one", {a, a, a}, {pre, pre, pre}, {std, own, std}, 3},
    };
    for (const Case& c : cases) {
        V3F_C4B_T2F_Quad q[3] = {quadAt(0, 0, 4, 4), quadAt(10, 0, 4, 4), quadAt(20, 0, 4, 4)};
        QuadCommand cmd[3];
        for (int i = 0; i < 3; ++i) {
            cmd[i].init(0, c.tex[i], c.state[i], c.blend[i], &q[i], 1, Mat4::IDENTITY);
            renderer.addCommand(&cmd[i]);
        }
        renderer.clearDrawStats();
        renderer.render();
        EXPECT_EQ(renderer.getDrawnBatches(), c.batches) << c.what;
    }
    own->release();
}

TEST_F(RendererTest, RunsByGlobalZThenSubmissionOrder) {
    std::string order;
    struct Item {
        float z;
        char name;
    };
    const Item items[] = {{0, 'a'}, {-1, 'b'}, {2, 'c'}, {0, 'd'}, {-1, 'e'}, {2, 'f'}, {1.5f, 'g'}};
    std::vector<CustomCommand> cmds;
    cmds.reserve(7);
    for (const Item& it : items) {
        char name = it.name;
        cmds.emplace_back(it.z, [&order, name] { order += name; });
        renderer.addCommand(&cmds.back());
    }
    renderer.render();
    EXPECT_EQ(order, "beadgcf");

    // The higher z draws over the lower one even when submitted first.
    GLuint red = texture(Color4B::RED), blue = texture(Color4B::BLUE);
    V3F_C4B_T2F_Quad q = quadAt(100, 100, 50, 50);
    QuadCommand top, bottom;
    top.init(5, red, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, Mat4::IDENTITY);
    bottom.init(1, blue, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, Mat4::IDENTITY);
    renderer.addCommand(&top);
    renderer.addCommand(&bottom);
    renderer.render();
    EXPECT_TRUE(near(screenPixelAt(120, 120), Color4B::RED)) << describe(screenPixelAt(120, 120));
}

TEST_F(RendererTest, QueuedQuadsAreCopiedWithTheirTransform) {
    GLuint white = texture(Color4B::WHITE);
    V3F_C4B_T2F_Quad q = quadAt(0, 0, 20, 20, Color4B(0, 255, 0, 255));
    QuadCommand cmd;
    cmd.init(0, white, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &q, 1,
             Mat4::createTranslation(300, 200, 0));
    renderer.addCommand(&cmd);
    // Reusing the vertices and the command right away must not change what was queued.
    q = quadAt(0, 0, 20, 20, Color4B(255, 0, 0, 255));
    cmd.init(0, white, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &q, 1,
             Mat4::createTranslation(500, 200, 0));
    renderer.addCommand(&cmd);
    renderer.render();
    EXPECT_TRUE(near(screenPixelAt(310, 210), Color4B(0, 255, 0, 255))) << describe(screenPixelAt(310, 210));
    EXPECT_TRUE(near(screenPixelAt(510, 210), Color4B(255, 0, 0, 255))) << describe(screenPixelAt(510, 210));
    EXPECT_TRUE(near(screenPixelAt(10, 10), Color4B::BLACK));
}

TEST_F(RendererTest, GroupsRunSortedInsideAtTheirPlace) {
    std::string order;
    CustomCommand before(0, [&] { order += "1"; });
    CustomCommand after(2, [&] { order += "5"; });
    GroupCommand group;
    group.init(1);
    CustomCommand inLate(9, [&] { order += "4"; });
    CustomCommand inEarly(-9, [&] { order += "2"; });
    CustomCommand inMid(0, [&] { order += "3"; });
    renderer.addCommand(&after);
    renderer.addCommand(&group);
    renderer.pushGroup(group.getRenderQueueID());
    renderer.addCommand(&inLate);
    renderer.addCommand(&inEarly);
    renderer.addCommand(&inMid);
    renderer.popGroup();
    renderer.addCommand(&before);
    renderer.render();
    EXPECT_EQ(order, "12345");

    // The same group added twice in one frame gets two queues: each runs once.
    order.clear();
    for (char c : std::string("xy")) {
        CustomCommand inside(0, [&order, c] { order += c; });
        renderer.addCommand(&group);
        renderer.pushGroup(group.getRenderQueueID());
        renderer.addCommand(&inside);
        renderer.popGroup();
    }
    renderer.render();
    EXPECT_EQ(order, "xy");
}

TEST_F(RendererTest, CommandsAddedWhileRenderingWaitForTheNextRender) {
    std::string order;
    CustomCommand late(0, [&] { order += "late"; });
    CustomCommand adder(0, [&] {
        order += "adder,";
        renderer.addCommand(&late);
        renderer.render();  // nested: ignored
    });
    renderer.addCommand(&adder);
    renderer.render();
    EXPECT_EQ(order, "adder,");
    renderer.render();
    EXPECT_EQ(order, "adder,late");
    renderer.addCommand(&late);
    renderer.clear();
    renderer.render();
    EXPECT_EQ(order, "adder,late");
}

// Game code calls GL directly between and inside renders; the cache must never skip a bind GL no
// longer holds.
TEST_F(RendererTest, StateCacheSurvivesRawGLCalls) {
    GLuint red = texture(Color4B::RED), other = texture(Color4B::BLUE);
    V3F_C4B_T2F_Quad q = quadAt(50, 50, 40, 40);
    QuadCommand cmd;
    auto draw = [&] {
        cmd.init(0, red, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, Mat4::IDENTITY);
        renderer.addCommand(&cmd);
    };
    draw();
    renderer.render();
    ASSERT_TRUE(near(screenPixelAt(60, 60), Color4B::RED));

    // Outside the render: another texture bound raw, the program and blending changed raw.
    glBindTexture(GL_TEXTURE_2D, other);
    glUseProgram(0);
    glDisable(GL_BLEND);
    testsupport::clearScreen(Color4B::BLACK);
    draw();
    renderer.render();
    EXPECT_TRUE(near(screenPixelAt(60, 60), Color4B::RED)) << describe(screenPixelAt(60, 60));

    // Inside a custom command: scissor, a small viewport and new pixels for the texture, put back
    // by the command as the framework does; the quad after it sees the new pixels at full size.
    testsupport::clearScreen(Color4B::BLACK);
    CustomCommand raw(0, [&] {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 10, 10);
        glViewport(0, 0, 33, 33);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, red);
        const uint8_t yellow[16] = {255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255};
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, yellow);
        glBindTexture(GL_TEXTURE_2D, other);
        glDisable(GL_SCISSOR_TEST);
        testsupport::bindScreen();  // full viewport again
    });
    draw();
    renderer.addCommand(&raw);
    draw();
    renderer.render();
    EXPECT_TRUE(near(screenPixelAt(60, 60), Color4B::YELLOW)) << describe(screenPixelAt(60, 60));
    EXPECT_TRUE(near(screenPixelAt(85, 85), Color4B::YELLOW)) << describe(screenPixelAt(85, 85));
}

TEST_F(RendererTest, ProgramStateUniformsReachTheDraw) {
    GLProgram* tint = GLProgram::createWithSources(GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP, R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec3 u_tint;
void main() { gl_FragColor = vec4(u_tint, 1.0) * texture2D(u_texture, v_texCoord); }
)");
    ASSERT_NE(tint, nullptr);
    EXPECT_GE(tint->getUniformLocation("u_tint"), 0);
    EXPECT_EQ(tint->getUniformLocation("absent"), -1);
    ProgramState* state = ProgramState::create(tint);
    state->retain();
    state->setUniformVec3("u_tint", Vec3(0.f, 0.f, 1.f));
    GLuint white = texture(Color4B::WHITE);
    V3F_C4B_T2F_Quad q = quadAt(200, 300, 30, 30);
    QuadCommand cmd;
    cmd.init(0, white, state, BlendFunc::DISABLE, &q, 1, Mat4::IDENTITY);
    renderer.addCommand(&cmd);
    renderer.render();
    EXPECT_TRUE(near(screenPixelAt(210, 310), Color4B::BLUE)) << describe(screenPixelAt(210, 310));
    state->release();
}

TEST(GLProgramTest, BrokenSourcesGiveNullAndOneLogLine) {
    SKIP_WITHOUT_GL();
    struct Case {
        const char* what;
        const char* vertex;
        const char* fragment;
        const char* logged;
    };
    const Case cases[] = {
        {"fragment syntax", GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP,
         "void main() { gl_FragColor = ; }", "fragment shader does not compile"},
        {"vertex syntax", "void main() { gl_Position = vec4(1.0) }",
         "void main() { gl_FragColor = vec4(1.0); }", "vertex shader does not compile"},
        {"varying types disagree",
         "attribute vec4 a_position; varying vec2 v; void main() { v = a_position.xy; gl_Position = "
         "a_position; }",
         "varying vec3 v; void main() { gl_FragColor = vec4(v, 1.0); }", "does not link"},
    };
    for (const Case& c : cases) {
        LogSink::setCapture(true);
        EXPECT_EQ(GLProgram::createWithSources(c.vertex, c.fragment), nullptr) << c.what;
        EXPECT_EQ(LogSink::countContaining(c.logged, "engine"), 1u) << c.what;
        LogSink::setCapture(false);
    }
    // Sources may state their own precision after the header's.
    GLProgram* lowp =
        GLProgram::createWithSources(GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP,
                                     "precision lowp float;\nvarying lowp vec4 v_fragmentColor;\n"
                                     "void main() { gl_FragColor = v_fragmentColor; }");
    EXPECT_NE(lowp, nullptr);
}

}  // namespace
