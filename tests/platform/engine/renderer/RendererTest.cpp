#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "host/HeadlessHost.h"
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
        // Batching as on a GPU, whatever this machine's rasteriser: the software default (one
        // texture a call) has a case of its own.
        renderer.setTextureSlotLimit(4);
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

TEST_F(RendererTest, BatchesBreakOnBlendAndProgramChangesAndOnTexturesOnlyWithoutAMultiTextureForm) {
    GLuint a = texture(Color4B::RED);
    GLuint b = texture(Color4B::GREEN);
    ProgramState* grey =
        ProgramState::getOrCreate(ProgramCache::getInstance()->get(GLProgram::SHADER_NAME_GRAYSCALE));
    ASSERT_NE(grey, nullptr);
    ProgramState* own = ProgramState::create(
        ProgramCache::getInstance()->get(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    own->retain();
    own->setUniformFloat("unused", 1.f);  // a state with its own uniforms never shares a batch
    // A node's own state on the standard program (what setProgram gives) shares batches with it.
    ProgramState* nodeOwn = ProgramState::create(
        ProgramCache::getInstance()->get(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    nodeOwn->retain();
    struct Case {
        const char* what;
        GLuint tex[3];
        BlendFunc blend[3];
        ProgramState* state[3];
        size_t batches;
        size_t switches;
    };
    const BlendFunc pre = BlendFunc::ALPHA_PREMULTIPLIED, straight = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    ProgramState* std = spriteState();
    const Case cases[] = {
        {"same everything", {a, a, a}, {pre, pre, pre}, {std, std, std}, 1, 0},
        {"texture a b a", {a, b, a}, {pre, pre, pre}, {std, std, std}, 1, 2},
        {"texture a b a, grey", {a, b, a}, {pre, pre, pre}, {grey, grey, grey}, 1, 2},
        {"texture a b a, no state (the standard one)",
         {a, b, a},
         {pre, pre, pre},
         {nullptr, nullptr, nullptr},
         1,
         2},
        {"texture a b a, a node's own state", {a, b, a}, {pre, pre, pre}, {std, nodeOwn, std}, 1, 2},
        {"texture a b a, state with uniforms", {a, b, a}, {pre, pre, pre}, {own, own, own}, 3, 2},
        {"blend change", {a, a, a}, {pre, straight, straight}, {std, std, std}, 2, 0},
        {"blend change with textures", {a, b, a}, {pre, pre, straight}, {std, std, std}, 2, 2},
        {"program change", {a, a, a}, {pre, pre, pre}, {std, grey, std}, 3, 0},
        {"state with uniforms", {a, a, a}, {pre, pre, pre}, {own, own, own}, 1, 0},
        {"uniform state next to the shared one", {a, a, a}, {pre, pre, pre}, {std, own, std}, 3, 0},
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
        EXPECT_EQ(renderer.getTextureSwitches(), c.switches) << c.what;
    }
    own->release();
    nodeOwn->release();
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

// A colour of its own for each of many textures, no channel at zero so none looks like the clear.
Color4B distinctColor(int i) {
    return Color4B(static_cast<uint8_t>(40 + (i * 67) % 200), static_cast<uint8_t>(40 + (i * 139) % 200),
                   static_cast<uint8_t>(40 + (i * 29) % 200), 255);
}

// More distinct textures than one batch may hold, each quad's texture differing from the one before:
// every quad must still show its own texture (the slot reaches the right unit), and the batches stay
// within ceil(texture runs / slots).
TEST_F(RendererTest, InterleavedTexturesShareBatchesUpToTheSlotsAndEachQuadShowsItsOwn) {
    renderer.setTextureSlotLimit(GLProgram::multiTextureSlots());
    const unsigned slots = renderer.getTextureSlots();
    ASSERT_GE(slots, 2u);
    const int textureCount = static_cast<int>(slots) + 3;
    std::vector<GLuint> textures;
    for (int t = 0; t < textureCount; ++t) textures.push_back(texture(distinctColor(t)));
    const int quadCount = textureCount * 2;
    std::vector<V3F_C4B_T2F_Quad> quads;
    for (int i = 0; i < quadCount; ++i)
        quads.push_back(quadAt(static_cast<float>(i % 20) * 30, static_cast<float>(i / 20) * 30, 20, 20));
    std::vector<QuadCommand> commands(static_cast<size_t>(quadCount));
    for (int i = 0; i < quadCount; ++i) {
        commands[i].init(0, textures[static_cast<size_t>(i % textureCount)], spriteState(),
                         BlendFunc::ALPHA_PREMULTIPLIED, &quads[i], 1, Mat4::IDENTITY);
        renderer.addCommand(&commands[i]);
    }
    renderer.clearDrawStats();
    renderer.render();
    const size_t runs = static_cast<size_t>(quadCount);
    EXPECT_EQ(renderer.getDrawnBatches(), (runs + slots - 1) / slots);
    EXPECT_EQ(renderer.getTextureSwitches(), runs - 1);
    EXPECT_EQ(renderer.getDrawnVertices(), runs * 4);
    for (int i = 0; i < quadCount; ++i) {
        const Color4B seen = screenPixelAt(i % 20 * 30 + 10, i / 20 * 30 + 10);
        EXPECT_TRUE(near(seen, distinctColor(i % textureCount))) << "quad " << i << ": " << describe(seen);
    }
    renderer.setTextureSlotLimit(0);
}

// Quads on top of one another, their textures alternating across slots and batches: the later quad
// covers the earlier one everywhere they overlap, as if each had its own draw call.
TEST_F(RendererTest, DrawOrderIsKeptAcrossTextureSlotsAndBatches) {
    const int textureCount = 5;
    std::vector<GLuint> textures;
    for (int t = 0; t < textureCount; ++t) textures.push_back(texture(distinctColor(t)));
    struct Case {
        const char* what;
        unsigned limit;  // slots a batch may hold
    };
    const Case cases[] = {{"every texture in one batch", GLProgram::multiTextureSlots()},
                          {"two slots", 2},
                          {"one slot", 1},
                          {"this driver's default", 0}};
    for (const Case& c : cases) {
        renderer.setTextureSlotLimit(c.limit);
        testsupport::clearScreen(Color4B::BLACK);
        // A staircase: quad i starts 10 px right of quad i - 1 and is 40 px wide.
        const int quadCount = 12;
        std::vector<V3F_C4B_T2F_Quad> quads;
        for (int i = 0; i < quadCount; ++i) quads.push_back(quadAt(100.f + i * 10.f, 300, 40, 40));
        std::vector<QuadCommand> commands(quadCount);
        for (int i = 0; i < quadCount; ++i) {
            commands[i].init(0, textures[static_cast<size_t>((i * 3) % textureCount)], spriteState(),
                             BlendFunc::ALPHA_PREMULTIPLIED, &quads[i], 1, Mat4::IDENTITY);
            renderer.addCommand(&commands[i]);
        }
        renderer.render();
        for (int i = 0; i < quadCount; ++i) {
            // Inside quad i only, or under the quads after it: the column 5 px into quad i is
            // covered by quads i - 3 .. i, and quad i came last.
            const Color4B seen = screenPixelAt(100 + i * 10 + 5, 320);
            EXPECT_TRUE(near(seen, distinctColor((i * 3) % textureCount)))
                << c.what << ", quad " << i << ": " << describe(seen);
        }
    }
    renderer.setTextureSlotLimit(0);
}

// The same frame drawn in one multi-texture batch and one texture at a time gives the same pixels,
// blending included.
TEST_F(RendererTest, MultiTextureBatchesDrawTheSamePixelsAsOneTextureAtATime) {
    std::vector<GLuint> textures = {texture(Color4B(200, 40, 40, 255)), texture(Color4B(40, 200, 60, 255)),
                                    texture(Color4B(30, 60, 120, 128)), texture(Color4B(90, 90, 20, 160))};
    ProgramState* grey =
        ProgramState::getOrCreate(ProgramCache::getInstance()->get(GLProgram::SHADER_NAME_GRAYSCALE));
    auto frame = [&](unsigned limit) {
        renderer.setTextureSlotLimit(limit);
        testsupport::clearScreen(Color4B(10, 20, 30, 255));
        std::vector<V3F_C4B_T2F_Quad> quads;
        for (int i = 0; i < 40; ++i)
            quads.push_back(quadAt(50.f + (i % 10) * 17.f, 50.f + (i / 10) * 23.f, 30, 30,
                                   Color4B(255, static_cast<uint8_t>(255 - i * 3), 255, 255)));
        std::vector<QuadCommand> commands(40);
        for (int i = 0; i < 40; ++i) {
            commands[i].init(0, textures[static_cast<size_t>(i % 4)], i < 20 ? spriteState() : grey,
                             BlendFunc::ALPHA_PREMULTIPLIED, &quads[i], 1, Mat4::createRotationZ(0.01f * i));
            renderer.addCommand(&commands[i]);
        }
        renderer.clearDrawStats();
        renderer.render();
        return testsupport::readScreen().crop(0, 768 - 300, 300, 300);
    };
    const testsupport::Pixels batched = frame(4);
    EXPECT_EQ(renderer.getDrawnBatches(), 2u);  // the standard program's quads, then the grey ones
    const testsupport::Pixels single = frame(1);
    EXPECT_EQ(renderer.getDrawnBatches(), 40u);
    renderer.setTextureSlotLimit(0);
    ASSERT_EQ(batched.rgba.size(), single.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < batched.rgba.size(); ++i)
        if (std::abs(int(batched.rgba[i]) - int(single.rgba[i])) > 1) ++differing;
    EXPECT_EQ(differing, 0u);
}

// A quad with a program of its own (uniforms set on its state) between batched quads ends the batch
// and draws at its place: over the quads before it, under the quads after it.
TEST_F(RendererTest, ACustomProgramBetweenBatchedQuadsDrawsAtItsPlace) {
    GLProgram* tint = GLProgram::createWithSources(GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP, R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec3 u_tint;
void main() { gl_FragColor = vec4(u_tint, 1.0) * texture2D(u_texture, v_texCoord); }
)");
    ASSERT_NE(tint, nullptr);
    EXPECT_FALSE(tint->hasMultiTextureForm());  // a uniform of its own
    ProgramState* state = ProgramState::create(tint);
    state->retain();
    state->setUniformVec3("u_tint", Vec3(0.f, 0.f, 1.f));
    GLuint red = texture(Color4B::RED), green = texture(Color4B::GREEN), white = texture(Color4B::WHITE);
    // red and green side by side, the blue custom quad over both halves, then green and red again
    // over its right half.
    V3F_C4B_T2F_Quad q[5] = {quadAt(100, 100, 40, 40), quadAt(140, 100, 40, 40), quadAt(120, 100, 40, 40),
                             quadAt(150, 100, 20, 40), quadAt(170, 100, 20, 40)};
    QuadCommand cmd[5];
    cmd[0].init(0, red, spriteState(), BlendFunc::DISABLE, &q[0], 1, Mat4::IDENTITY);
    cmd[1].init(0, green, spriteState(), BlendFunc::DISABLE, &q[1], 1, Mat4::IDENTITY);
    cmd[2].init(0, white, state, BlendFunc::DISABLE, &q[2], 1, Mat4::IDENTITY);
    cmd[3].init(0, green, spriteState(), BlendFunc::DISABLE, &q[3], 1, Mat4::IDENTITY);
    cmd[4].init(0, red, spriteState(), BlendFunc::DISABLE, &q[4], 1, Mat4::IDENTITY);
    for (QuadCommand& c : cmd) renderer.addCommand(&c);
    renderer.clearDrawStats();
    renderer.render();
    EXPECT_EQ(renderer.getDrawnBatches(), 3u);
    const struct {
        int x;
        Color4B color;
    } expected[] = {{110, Color4B::RED},   {130, Color4B::BLUE}, {145, Color4B::BLUE},
                    {155, Color4B::GREEN}, {175, Color4B::RED},  {165, Color4B::GREEN}};
    for (const auto& e : expected)
        EXPECT_TRUE(near(screenPixelAt(e.x, 120), e.color))
            << "x " << e.x << ": " << describe(screenPixelAt(e.x, 120));
    state->release();
}

// Long runs of one texture keep the one-texture program and a draw of their own; short runs
// between them share multi-texture batches. Sorted screens draw as they always did.
TEST_F(RendererTest, LongRunsOfOneTextureDrawOnTheirOwn) {
    GLuint a = texture(Color4B::RED), b = texture(Color4B::GREEN), c = texture(Color4B::BLUE);
    struct Run {
        GLuint texture;
        int quads;
    };
    struct Case {
        const char* what;
        std::vector<Run> runs;
        size_t batches;
    };
    const Case cases[] = {
        {"sorted", {{a, 300}, {b, 300}, {c, 300}}, 3},
        {"short, long, short", {{a, 1}, {b, 1}, {a, 1}, {b, 1}, {c, 200}, {a, 1}, {b, 1}}, 3},
        {"long first", {{c, 200}, {a, 1}, {b, 1}}, 2},
        {"short runs only", {{a, 10}, {b, 10}, {c, 10}, {a, 10}}, 1},
    };
    for (const Case& k : cases) {
        testsupport::clearScreen(Color4B::BLACK);
        std::vector<V3F_C4B_T2F_Quad> quads;
        std::vector<GLuint> textureOf;
        for (const Run& r : k.runs)
            for (int i = 0; i < r.quads; ++i) {
                const int n = static_cast<int>(quads.size());
                quads.push_back(
                    quadAt(static_cast<float>(n % 60) * 20, static_cast<float>(n / 60) * 20, 10, 10));
                textureOf.push_back(r.texture);
            }
        std::vector<QuadCommand> commands(quads.size());
        for (size_t i = 0; i < quads.size(); ++i) {
            commands[i].init(0, textureOf[i], spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &quads[i], 1,
                             Mat4::IDENTITY);
            renderer.addCommand(&commands[i]);
        }
        renderer.clearDrawStats();
        renderer.render();
        EXPECT_EQ(renderer.getDrawnBatches(), k.batches) << k.what;
        EXPECT_EQ(renderer.getDrawnVertices(), quads.size() * 4) << k.what;
        for (size_t i = 0; i < quads.size(); ++i) {
            const Color4B want = textureOf[i] == a   ? Color4B::RED
                                 : textureOf[i] == b ? Color4B::GREEN
                                                     : Color4B::BLUE;
            const Color4B seen =
                screenPixelAt(static_cast<int>(i % 60) * 20 + 5, static_cast<int>(i / 60) * 20 + 5);
            if (!near(seen, want)) {
                ADD_FAILURE() << k.what << ", quad " << i << ": " << describe(seen);
                break;
            }
        }
    }
}

// The vertex buffer is reused frame after frame, growing and shrinking: each frame draws exactly its
// own quads, also past the 65536 vertices 16-bit indices reach from one base.
TEST_F(RendererTest, EachFrameDrawsItsOwnQuadsFromTheReusedBuffer) {
    GLuint red = texture(Color4B::RED), green = texture(Color4B::GREEN);
    struct Case {
        const char* what;
        int quads;
        bool oneCommand;  // all quads in one command, else one command each, textures alternating
        size_t batches;
    };
    const Case cases[] = {
        {"a few", 3, false, 1},
        {"past the 16-bit window, alternating", 20000, false, 2},
        {"past the 16-bit window, one command", 20000, true, 2},
        {"a few again", 2, false, 1},
    };
    for (const Case& c : cases) {
        testsupport::clearScreen(Color4B::BLACK);
        std::vector<V3F_C4B_T2F_Quad> quads;
        // 2 x 2 px quads on a 4 px grid filling rows of 300 from the bottom.
        for (int i = 0; i < c.quads; ++i)
            quads.push_back(quadAt(static_cast<float>(i % 300) * 4, static_cast<float>(i / 300) * 4, 2, 2));
        std::vector<QuadCommand> commands(c.oneCommand ? 1 : quads.size());
        if (c.oneCommand) {
            commands[0].init(0, red, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, quads.data(),
                             quads.size(), Mat4::IDENTITY);
            renderer.addCommand(&commands[0]);
        } else {
            for (size_t i = 0; i < quads.size(); ++i) {
                commands[i].init(0, i % 2 ? green : red, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED,
                                 &quads[i], 1, Mat4::IDENTITY);
                renderer.addCommand(&commands[i]);
            }
        }
        renderer.clearDrawStats();
        renderer.render();
        EXPECT_EQ(renderer.getDrawnBatches(), c.batches) << c.what;
        const int last = c.quads - 1;
        const Color4B want = c.oneCommand || last % 2 == 0 ? Color4B::RED : Color4B::GREEN;
        EXPECT_TRUE(near(screenPixelAt(last % 300 * 4, last / 300 * 4), want))
            << c.what << ": " << describe(screenPixelAt(last % 300 * 4, last / 300 * 4));
        // Nothing of a bigger frame before is drawn again.
        EXPECT_TRUE(near(screenPixelAt(c.quads % 300 * 4, c.quads / 300 * 4 + 8), Color4B::BLACK)) << c.what;
    }
}

// Game code in custom commands and after the render points its own arrays; the renderer's slot
// attribute must not stay switched on into its buffer, nor the buffers stay bound.
TEST_F(RendererTest, CustomCommandsSeeNoSlotAttributeNorBuffersOfTheRenderer) {
    GLuint red = texture(Color4B::RED), green = texture(Color4B::GREEN);
    V3F_C4B_T2F_Quad q[2] = {quadAt(0, 0, 4, 4), quadAt(10, 0, 4, 4)};
    QuadCommand cmd[2];
    cmd[0].init(0, red, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &q[0], 1, Mat4::IDENTITY);
    cmd[1].init(0, green, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &q[1], 1, Mat4::IDENTITY);
    GLint slotOn = -1, arrayBuffer = -1, elementBuffer = -1;
    CustomCommand look(0, [&] {
        glGetVertexAttribiv(GLProgram::VERTEX_ATTRIB_TEX_SLOT, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &slotOn);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    });
    renderer.addCommand(&cmd[0]);
    renderer.addCommand(&cmd[1]);
    renderer.addCommand(&look);
    renderer.clearDrawStats();
    renderer.render();
    ASSERT_EQ(renderer.getDrawnBatches(), 1u);  // the two textures did share a batch
    EXPECT_EQ(slotOn, 0);
    EXPECT_EQ(arrayBuffer, 0);
    EXPECT_EQ(elementBuffer, 0);
    renderer.addCommand(&cmd[0]);
    renderer.addCommand(&cmd[1]);
    renderer.render();
    glGetVertexAttribiv(GLProgram::VERTEX_ATTRIB_TEX_SLOT, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &slotOn);
    EXPECT_EQ(slotOn, 0);
}

TEST_F(RendererTest, TextureSlotsFollowTheDriverAndTheLimit) {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    ASSERT_GE(units, 8);
    const unsigned driver = std::min(static_cast<unsigned>(units), GLState::kMaxTextureUnits);
    EXPECT_EQ(GLProgram::multiTextureSlots(), driver);
    struct Case {
        unsigned limit;
        unsigned slots;
    };
    const unsigned standard = Renderer::contextTextureSlots();
    const Case cases[] = {{0, standard}, {1, 1}, {3, 3}, {driver, driver}, {1000, driver}};
    GLuint textures[4] = {texture(Color4B::RED), texture(Color4B::GREEN), texture(Color4B::BLUE),
                          texture(Color4B::WHITE)};
    for (const Case& c : cases) {
        renderer.setTextureSlotLimit(c.limit);
        EXPECT_EQ(renderer.getTextureSlots(), c.slots) << "limit " << c.limit;
        // 12 quads cycling through 4 textures: ceil(12 / slots) batches, all 12 with one slot.
        std::vector<V3F_C4B_T2F_Quad> quads;
        for (int i = 0; i < 12; ++i) quads.push_back(quadAt(static_cast<float>(i) * 10, 0, 4, 4));
        QuadCommand cmd[12];
        for (int i = 0; i < 12; ++i) {
            cmd[i].init(0, textures[i % 4], spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &quads[i], 1,
                        Mat4::IDENTITY);
            renderer.addCommand(&cmd[i]);
        }
        renderer.clearDrawStats();
        renderer.render();
        const size_t perBatch = std::min(c.slots, 4u) == 4u ? 12 : c.slots;
        EXPECT_EQ(renderer.getDrawnBatches(), (12 + perBatch - 1) / perBatch) << "limit " << c.limit;
    }
    renderer.setTextureSlotLimit(0);
}

TEST(RendererSlotsTest, SoftwareRasterisersDrawOneTextureACallAndGPUsAtMostFour) {
    struct Case {
        const char* renderer;
        unsigned units;
        unsigned slots;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.7, 256 bits)", 16, 1},
        {"softpipe", 16, 1},
        {"Mesa DRI swrast", 8, 1},
        {"Google SwiftShader", 16, 1},
        {"Mali-G52", 16, 4},
        {"Adreno (TM) 618", 16, 4},
        {"a GPU with two units", 2, 2},
        {nullptr, 8, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Renderer::defaultTextureSlots(c.renderer, c.units), c.slots)
            << (c.renderer ? c.renderer : "no name");
}

// Large quads pay a multi-texture program's price on every pixel: they draw with the one-texture
// program in a call of their own, while small ones around them still share batches, and every quad
// shows its own texture.
TEST_F(RendererTest, LargeQuadsNeverDrawInAMultiTextureBatch) {
    GLuint a = texture(Color4B::RED), b = texture(Color4B::GREEN);
    struct Quad {
        GLuint texture;
        float size;
    };
    struct Case {
        const char* what;
        std::vector<Quad> quads;
        size_t batches;
    };
    const float small = 20, large = 100;  // 400 and 10000 pixels
    const Case cases[] = {
        {"small ones share", {{a, small}, {b, small}, {a, small}, {b, small}}, 1},
        {"large ones each alone", {{a, large}, {b, large}, {a, large}}, 3},
        {"a large one ends the shared batch", {{a, small}, {b, small}, {a, large}, {b, small}}, 3},
        {"a large one joins a one-texture batch", {{a, small}, {a, large}, {a, small}}, 1},
        {"that batch then takes no other texture", {{a, small}, {a, large}, {b, small}}, 2},
    };
    for (const Case& c : cases) {
        testsupport::clearScreen(Color4B::BLACK);
        std::vector<V3F_C4B_T2F_Quad> quads;
        for (size_t i = 0; i < c.quads.size(); ++i)
            quads.push_back(
                quadAt(20.f + static_cast<float>(i) * 110.f, 200, c.quads[i].size, c.quads[i].size));
        std::vector<QuadCommand> commands(quads.size());
        for (size_t i = 0; i < quads.size(); ++i) {
            commands[i].init(0, c.quads[i].texture, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &quads[i],
                             1, Mat4::IDENTITY);
            renderer.addCommand(&commands[i]);
        }
        renderer.clearDrawStats();
        renderer.render();
        EXPECT_EQ(renderer.getDrawnBatches(), c.batches) << c.what;
        for (size_t i = 0; i < quads.size(); ++i) {
            const Color4B want = c.quads[i].texture == a ? Color4B::RED : Color4B::GREEN;
            const Color4B seen = screenPixelAt(25 + static_cast<int>(i) * 110, 205);
            EXPECT_TRUE(near(seen, want)) << c.what << ", quad " << i << ": " << describe(seen);
        }
    }
}

// Which programs get a multi-texture form: the standard sprite program and the grey ones, and any
// program on the standard vertex source that samples only u_texture in the plain way.
TEST(GLProgramTest, MultiTextureFormsOnlyForProgramsThatCanFollowThem) {
    SKIP_WITHOUT_GL();
    ProgramCache* cache = ProgramCache::getInstance();
    EXPECT_TRUE(cache->get(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP)->hasMultiTextureForm());
    EXPECT_TRUE(cache->get(GLProgram::SHADER_NAME_GRAYSCALE)->hasMultiTextureForm());
    EXPECT_FALSE(cache->get(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR)->hasMultiTextureForm());
    EXPECT_FALSE(cache->get(GLProgram::SHADER_NAME_POSITION_COLOR)->hasMultiTextureForm());
    struct Case {
        const char* what;
        const char* vertex;
        const char* fragment;
        bool form;
    };
    const char* const world = GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP;
    const Case cases[] = {
        {"a grey of its own, two samples, odd spacing", world, R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    vec4 c = v_fragmentColor * texture2D( u_texture ,v_texCoord);
    vec4 d = texture2D(u_texture, v_texCoord + vec2(0.0, 0.01));
    float g = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    gl_FragColor = vec4(g, g, g, max(c.a, d.a));
}
)",
         true},
        {"a uniform of its own", world, R"(
varying mediump vec2 v_texCoord;
uniform float u_level;
void main() { gl_FragColor = u_level * texture2D(u_texture, v_texCoord); }
)",
         false},
        {"the sampler passed on", world, R"(
varying mediump vec2 v_texCoord;
vec4 pick(sampler2D s, vec2 uv) { return texture2D(s, uv); }
void main() { gl_FragColor = pick(u_texture, v_texCoord); }
)",
         false},
        {"sampled through texture2DProj", world, R"(
varying mediump vec2 v_texCoord;
void main() { gl_FragColor = texture2DProj(u_texture, vec3(v_texCoord, 1.0)); }
)",
         false},
        {"no texture at all", world, R"(
varying lowp vec4 v_fragmentColor;
void main() { gl_FragColor = v_fragmentColor; }
)",
         false},
        {"a vertex source of its own", GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR, R"(
varying mediump vec2 v_texCoord;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }
)",
         false},
    };
    for (const Case& c : cases) {
        GLProgram* program = GLProgram::createWithSources(c.vertex, c.fragment);
        ASSERT_NE(program, nullptr) << c.what;
        EXPECT_EQ(program->hasMultiTextureForm(), c.form) << c.what;
        EXPECT_EQ(program->getMultiTextureForm(2) != nullptr, c.form) << c.what;
    }
    // A form chooses from exactly as many units as it has textures (one texture takes the form of two).
    GLProgram* standard = cache->get(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    const unsigned slots = GLProgram::multiTextureSlots();
    EXPECT_EQ(standard->getMultiTextureForm(2), standard->getMultiTextureForm(1));
    EXPECT_EQ(standard->getMultiTextureForm(3), standard->getMultiTextureForm(3));
    EXPECT_NE(standard->getMultiTextureForm(3), standard->getMultiTextureForm(4));
    EXPECT_NE(standard->getMultiTextureForm(slots), nullptr);
    EXPECT_EQ(standard->getMultiTextureForm(slots + 1), nullptr);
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

// Opaque quads drawn first (nearest first, depth written) and the rest after them in order give the
// picture drawing everything in order gives: overlapping opaque and translucent quads from several
// textures, a colour layer, a custom command in between that draws, and a blend equation that
// darkens where blending is on. Only on the screen's framebuffer, which has a depth buffer.
TEST_F(RendererTest, OpaqueQuadsFirstDrawTheSamePixelsAsDrawingInOrder) {
    GLuint red = texture(Color4B::RED), green = texture(Color4B::GREEN);
    GLuint glass = texture(Color4B(20, 40, 120, 128));  // premultiplied, half covering
    ProgramState* colour =
        ProgramState::getOrCreate(ProgramCache::getInstance()->get(GLProgram::SHADER_NAME_POSITION_COLOR));
    ProgramState* grey =
        ProgramState::getOrCreate(ProgramCache::getInstance()->get(GLProgram::SHADER_NAME_GRAYSCALE));
    struct Quad {
        GLuint texture;
        bool opaqueTexture;
        ProgramState* state;
        BlendFunc blend;
        Color4B color;
    };
    const BlendFunc pre = BlendFunc::ALPHA_PREMULTIPLIED, straight = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    const Quad quads[] = {
        {red, true, spriteState(), pre, Color4B::WHITE},
        {glass, false, spriteState(), pre, Color4B::WHITE},
        {green, true, spriteState(), straight, Color4B::WHITE},
        {0, false, colour, pre, Color4B(200, 180, 20, 255)},  // a colour layer: opaque without a texture
        {green, true, grey, pre, Color4B::WHITE},
        {red, true, spriteState(), pre, Color4B(255, 255, 255, 200)},  // faded: not opaque
        {glass, false, spriteState(), BlendFunc::ADDITIVE, Color4B::WHITE},
        {red, true, spriteState(), BlendFunc::DISABLE, Color4B::WHITE},
        {green, true, nullptr, pre, Color4B::WHITE},
    };
    const int n = static_cast<int>(sizeof(quads) / sizeof(quads[0]));
    auto frame = [&](bool opaqueFirst, RenderState::BlendEquation equation) {
        renderer.setOpaqueFirst(opaqueFirst);
        renderer.setScreenFramebuffer(static_cast<int>(testsupport::host()->getDefaultFramebuffer()));
        testsupport::clearScreen(Color4B(10, 20, 30, 255));
        std::vector<V3F_C4B_T2F_Quad> vertices;
        for (int i = 0; i < n; ++i)
            vertices.push_back(quadAt(40.f + static_cast<float>(i) * 25.f,
                                      40.f + static_cast<float>(i % 3) * 20.f, 80, 80, quads[i].color));
        std::vector<QuadCommand> commands(static_cast<size_t>(n));
        CustomCommand between(0, [&] {
            RenderState::setBlendEquation(equation);
            // An immediate draw between the quads: under the quads after it, over those before.
            spriteState()->apply(Mat4::IDENTITY);
            RenderState::drawQuadNow(quadAt(120, 60, 60, 30), glass, pre);
        });
        for (int i = 0; i < n; ++i) {
            commands[static_cast<size_t>(i)].init(0, quads[i].texture, quads[i].state, quads[i].blend,
                                                  &vertices[i], 1, Mat4::IDENTITY);
            commands[static_cast<size_t>(i)].setOpaqueTexture(quads[i].opaqueTexture);
            renderer.addCommand(&commands[static_cast<size_t>(i)]);
            if (i == 4) renderer.addCommand(&between);
        }
        renderer.clearDrawStats();
        renderer.render();
        RenderState::setBlendEquation(RenderState::BlendEquation::Add);
        return testsupport::readScreen().crop(0, 768 - 250, 400, 250);
    };
    for (RenderState::BlendEquation equation :
         {RenderState::BlendEquation::Add, RenderState::BlendEquation::ReverseSubtract}) {
        const testsupport::Pixels inOrder = frame(false, equation);
        const testsupport::Pixels opaqueFirst = frame(true, equation);
        ASSERT_EQ(inOrder.rgba.size(), opaqueFirst.rgba.size());
        size_t differing = 0;
        for (size_t i = 0; i < inOrder.rgba.size(); ++i)
            if (std::abs(int(inOrder.rgba[i]) - int(opaqueFirst.rgba[i])) > 1) ++differing;
        EXPECT_EQ(differing, 0u) << "equation " << static_cast<int>(equation);
    }
    renderer.setOpaqueFirst(true);
    renderer.setScreenFramebuffer(-1);
}

// Hidden pixels are not shaded: an opaque quad over a stack of others leaves only its own pixels
// shaded where it covers them, as the renderer's estimate counts them.
TEST_F(RendererTest, OpaqueQuadsHideWhatIsUnderThemFromShading) {
    GLuint red = texture(Color4B::RED), glass = texture(Color4B(20, 40, 120, 128));
    renderer.setScreenFramebuffer(static_cast<int>(testsupport::host()->getDefaultFramebuffer()));
    auto shaded = [&](bool opaqueFirst) {
        renderer.setOpaqueFirst(opaqueFirst);
        renderer.setCountShadedPixels(true, 1363, 768);
        // Four translucent 100 x 100 quads, then one opaque quad over all of them.
        std::vector<V3F_C4B_T2F_Quad> vertices(5, quadAt(100, 100, 100, 100));
        QuadCommand commands[5];
        for (int i = 0; i < 5; ++i) {
            commands[i].init(0, i < 4 ? glass : red, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED,
                             &vertices[i], 1, Mat4::IDENTITY);
            commands[i].setOpaqueTexture(i == 4);
            renderer.addCommand(&commands[i]);
        }
        renderer.clearDrawStats();
        renderer.render();
        renderer.setCountShadedPixels(false);
        return renderer.getShadedPixels();
    };
    EXPECT_DOUBLE_EQ(shaded(false), 5 * 100 * 100);
    EXPECT_DOUBLE_EQ(shaded(true), 100 * 100);
    EXPECT_TRUE(near(screenPixelAt(150, 150), Color4B::RED)) << describe(screenPixelAt(150, 150));
    renderer.setScreenFramebuffer(-1);
}

// Quads that can change no pixel are left out before drawing: wholly outside the window, or clear
// under a blend that then keeps what is below. A clear quad that overwrites (blending off) or whose
// program is not known to follow its colour still draws.
TEST_F(RendererTest, QuadsOutsideTheWindowOrClearAreLeftOut) {
    GLuint white = texture(Color4B::WHITE);
    GLProgram* own = GLProgram::createWithSources(GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP, R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }
)");
    ASSERT_NE(own, nullptr);
    ProgramState* ownState = ProgramState::create(own);
    ownState->retain();
    const Color4B clear(0, 0, 0, 0), clearWhite(255, 255, 255, 0);
    struct Case {
        const char* what;
        V3F_C4B_T2F_Quad quad;
        BlendFunc blend;
        ProgramState* state;
        bool drawn;
    };
    const BlendFunc pre = BlendFunc::ALPHA_PREMULTIPLIED;
    const Case cases[] = {
        {"inside", quadAt(100, 100, 10, 10), pre, nullptr, true},
        {"across the left edge", quadAt(-5, 100, 10, 10), pre, nullptr, true},
        {"left of the window", quadAt(-20, 100, 10, 10), pre, nullptr, false},
        {"right of the window", quadAt(1363, 100, 10, 10), pre, nullptr, false},
        {"below the window", quadAt(100, -30, 10, 10), pre, nullptr, false},
        {"above the window", quadAt(100, 800, 10, 10), pre, nullptr, false},
        {"clear, premultiplied", quadAt(100, 100, 10, 10, clear), pre, nullptr, false},
        {"alpha 0 but a colour, premultiplied: adds", quadAt(100, 100, 10, 10, clearWhite), pre, nullptr,
         true},
        {"alpha 0, straight alpha", quadAt(100, 100, 10, 10, clearWhite), BlendFunc::ALPHA_NON_PREMULTIPLIED,
         nullptr, false},
        {"clear, additive", quadAt(100, 100, 10, 10, clearWhite), BlendFunc::ADDITIVE, nullptr, false},
        {"clear, blending off: overwrites", quadAt(100, 100, 10, 10, clear), BlendFunc::DISABLE, nullptr,
         true},
        {"clear, a program of its own", quadAt(100, 100, 10, 10, clear), pre, ownState, true},
    };
    for (const Case& c : cases) {
        QuadCommand cmd;
        cmd.init(0, white, c.state, c.blend, &c.quad, 1, Mat4::IDENTITY);
        renderer.addCommand(&cmd);
        renderer.clearDrawStats();
        renderer.render();
        EXPECT_EQ(renderer.getDrawnVertices(), c.drawn ? 4u : 0u) << c.what;
    }
    ownState->release();
}

// The benchmarks' estimate counts what the rasteriser covers: a skeleton mesh's triangle comes as a
// quad whose second triangle has no area, and counts half its box, not the parallelogram; the
// pixels are also told by texture.
TEST_F(RendererTest, TheShadedEstimateCountsTrianglesAndTellsTexturesApart) {
    GLuint red = texture(Color4B::RED), green = texture(Color4B::GREEN);
    V3F_C4B_T2F_Quad triangle = quadAt(100, 100, 200, 200);
    triangle.br = triangle.bl;
    const V3F_C4B_T2F_Quad square = quadAt(400, 100, 100, 100);
    QuadCommand a, b;
    a.init(0, red, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &triangle, 1, Mat4::IDENTITY);
    b.init(0, green, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &square, 1, Mat4::IDENTITY);
    renderer.addCommand(&a);
    renderer.addCommand(&b);
    renderer.setCountShadedPixels(true, 1363, 768);
    renderer.clearDrawStats();
    renderer.render();
    renderer.setCountShadedPixels(false);
    // Half of 200 x 200, give or take the cells along the slanted edge.
    const double half = 200.0 * 200.0 / 2;
    EXPECT_NEAR(renderer.getShadedPixels(), half + 100 * 100, 200 / 4 * 16);
    const auto& byTexture = renderer.getShadedPixelsByTexture();
    ASSERT_EQ(byTexture.size(), 2u);
    EXPECT_EQ(byTexture[0].first, red);
    EXPECT_NEAR(byTexture[0].second, half, 200 / 4 * 16);
    EXPECT_EQ(byTexture[1].first, green);
    EXPECT_DOUBLE_EQ(byTexture[1].second, 100 * 100);
}
