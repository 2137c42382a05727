/*
 * Checks the headless host that the other tests draw and keep time with: its GL context and
 * framebuffer, its virtual clock, and its pixel reading. The tests share one host from the support
 * code, so they measure differences in clock and frame count rather than absolute values.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/Clock.h"
#include "host/HeadlessHost.h"
#include "support/Headless.h"

using namespace engine;

TEST(HeadlessHost, OffersAnES2ContextWithTheScreenFramebuffer) {
    SKIP_WITHOUT_GL();
    HeadlessHost* host = testsupport::host();
    EXPECT_EQ(Host::current(), host);
    EXPECT_EQ(host->getFrameSize().width, 1363.f);
    EXPECT_EQ(host->getFrameSize().height, 768.f);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString gives null when no context is current, and strstr must not be handed that.
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::strstr(version, "OpenGL ES 2.0"), nullptr) << version;

    // The bit depths below describe whichever framebuffer is bound, so the host's own has to be
    // bound first.
    host->bindDefaultFramebuffer();
    GLint bound = 0, bits[4] = {}, depth = 0, stencil = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<unsigned>(bound), host->getDefaultFramebuffer());
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(bits[0], 8);
    EXPECT_EQ(bits[3], 8);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(stencil, 8);
    EXPECT_EQ(viewport[2], 1363);
    EXPECT_EQ(viewport[3], 768);
}

TEST(HeadlessHost, SteppedFramesMoveTheVirtualClockBySixtiethsOfASecond) {
    SKIP_WITHOUT_GL();
    HeadlessHost* host = testsupport::host();
    EXPECT_EQ(Clock::get(), host->getClock());
    int frames = 0;
    int64_t seenAtFirstFrame = 0;
    int64_t start = Clock::get()->nowMicros();
    // The lambda holds references to locals of this test, so it must not stay installed once the
    // test returns.
    host->setFrameFunction([&] {
        if (frames++ == 0) seenAtFirstFrame = Clock::get()->nowMicros();
    });
    uint64_t counted = host->getFrameCount();
    host->stepFrames(60);
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(host->getFrameCount() - counted, 60u);
    // The frame function sees the clock already moved, and 60 frames are one second exactly
    // (from a whole second on, whatever ran before).
    EXPECT_GE(seenAtFirstFrame - start, 16666);
    // A sixtieth of a second is 16666.67 microseconds, so one whole-number step is either 16666 or
    // 16667.
    EXPECT_LE(seenAtFirstFrame - start, 16667);
    int64_t afterSixty = Clock::get()->nowMicros();
    host->stepFrames(120);
    // Steps cut to 16666 would add up to 1,999,920 here; the exact two seconds need the fraction
    // to be carried from frame to frame.
    EXPECT_EQ(Clock::get()->nowMicros() - afterSixty, 2000000);
    testsupport::useDirectorFrames();
}

TEST(HeadlessHost, ReadsPixelsTopRowFirst) {
    SKIP_WITHOUT_GL();
    testsupport::clearScreen(Color4B::BLACK);
    // Paint GL's bottom-left corner red: in a screenshot it is the lower-left.
    glEnable(GL_SCISSOR_TEST);
    // glClear obeys the scissor box, so just these 10 by 10 pixels turn red and the rest stay
    // black.
    glScissor(0, 0, 10, 10);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    testsupport::Pixels px = testsupport::readScreen();
    ASSERT_EQ(px.width, 1363);
    ASSERT_EQ(px.height, 768);
    // Row 762 from the top is row 5 from the bottom, inside the red square. screenPixelAt below
    // counts from the bottom instead, so it finds red at (5, 5).
    EXPECT_EQ(px.at(5, 767 - 5), Color4B::RED);
    EXPECT_EQ(px.at(5, 5), Color4B::BLACK);
    EXPECT_EQ(testsupport::screenPixelAt(5, 5), Color4B::RED);
    std::vector<uint8_t> out;
    EXPECT_FALSE(testsupport::host()->readPixels(1360, 0, 10, 10, out));  // off the right edge
}
