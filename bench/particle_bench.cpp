// CPU time of particle systems per frame: the simulation step (update) and the building of the
// quads the renderer is given (draw), measured apart, at a steady state where every system is full.
//
//   particle_bench [--systems N] [--particles P] [--frames F]
//
// Thread CPU time; the renderer's queue is dropped unrun each frame, so GL is not counted. Without
// a GL context only the update is measured.

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/renderer/Renderer.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "host/HeadlessHost.h"

using namespace engine;

namespace {

// Builds identical particle systems from one settings map, runs them untimed until they are full,
// then times update and visit separately over the requested frames. The summed times are finally
// divided by the frame count and by the number of live particles counted along the way. Updates
// come before visits in each frame, so the quads are built from that frame's simulation.
constexpr float kFrame = 1.f / 60.f;

double cpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The lifespan ties in with the warm-up in main: 2 s plus a variance of 0.5 s gives at most about
// 2.5 s, and 180 steps of 1/60 s run for 3 s. A longer lifespan here needs a longer warm-up there.
ValueMap settings(int particles) {
    ValueMap m;
    auto set = [&](const char* key, float v) { m[key] = Value(v); };
    set("maxParticles", static_cast<float>(particles));
    set("duration", -1.f);
    set("particleLifespan", 2.f);
    set("particleLifespanVariance", 0.5f);
    set("angle", 90.f);
    set("angleVariance", 30.f);
    set("speed", 150.f);
    set("speedVariance", 40.f);
    set("gravityy", -100.f);
    set("radialAcceleration", 10.f);
    set("tangentialAcceleration", 5.f);
    set("startColorRed", 1.f);
    set("startColorGreen", 0.6f);
    set("startColorAlpha", 1.f);
    set("finishColorRed", 0.5f);
    set("finishColorAlpha", 0.f);
    set("startParticleSize", 20.f);
    set("finishParticleSize", 4.f);
    set("rotationEnd", 180.f);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    int systems = 20, particles = 250, frames = 600;
    // Arguments are read as flag and value pairs; an unknown pair is skipped, and so is a last
    // flag without a value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--systems")) systems = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--particles")) particles = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--frames")) frames = std::atoi(argv[i + 1]);
    }
    HeadlessHost host;
    const bool gl = host.init();
    // A fixed seed gives runs with the same arguments the same random sequence, so their figures
    // can be compared.
    Random::shared().seed(HeadlessHost::kRandomSeed);

    Texture2D* texture = nullptr;
    if (gl) {
        unsigned char px[16 * 16 * 4];
        std::memset(px, 255, sizeof px);
        Image image;
        image.initWithRawData(px, sizeof px, 16, 16, 8, true);
        texture = new Texture2D();
        texture->initWithImage(&image);
    }

    std::vector<ParticleSystemQuad*> all;
    for (int i = 0; i < systems; ++i) {
        ParticleSystemQuad* s = ParticleSystemQuad::create(settings(particles));
        if (!s) {
            std::fprintf(stderr, "particle system not made\n");
            return 1;
        }
        // This reference keeps the system alive for the whole run and is paired with the release
        // at the end.
        s->retain();
        if (texture) s->setTexture(texture);
        s->setPosition(100.f + 50.f * i, 100.f);
        all.push_back(s);
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    const Mat4 root;
    // Long enough for every system to be full and dying as fast as it emits.
    for (int f = 0; f < 180; ++f)
        for (ParticleSystemQuad* s : all) s->update(kFrame);

    double update = 0.0, draw = 0.0;
    size_t alive = 0;
    for (int f = 0; f < frames; ++f) {
        const double t0 = cpuSeconds();
        for (ParticleSystemQuad* s : all) s->update(kFrame);
        const double t1 = cpuSeconds();
        if (gl) {
            for (ParticleSystemQuad* s : all) s->visit(renderer, root, Node::FLAGS_TRANSFORM_DIRTY);
            // Inside the timed span, so the draw figure includes emptying the queue. Nothing
            // renders these commands, and without this they would pile up from frame to frame.
            renderer->clear();
        }
        draw += cpuSeconds() - t1;
        update += t1 - t0;
        // Counted after both clocks are read. The sum runs over systems and frames: 5,000 live
        // particles for 600 frames give 3,000,000.
        for (ParticleSystemQuad* s : all) alive += s->getParticleCount();
    }
    const double perFrame = 1e6 / frames;
    // Turns total seconds into nanoseconds per particle update: 0.6 s over 3,000,000 is 200 ns.
    // Zero avoids a division by zero when nothing was alive.
    const double perParticle = alive ? 1e9 / static_cast<double>(alive) : 0.0;
    std::printf("particle_bench: %d systems x %d particles, %d frames, %.0f particles alive per frame\n",
                systems, particles, frames, static_cast<double>(alive) / frames);
    std::printf("  update  %8.1f us/frame  %6.1f ns/particle\n", update * perFrame, update * perParticle);
    if (gl)
        std::printf("  draw    %8.1f us/frame  %6.1f ns/particle (quads built and queued, not rendered)\n",
                    draw * perFrame, draw * perParticle);
    else
        std::printf("  draw    not measured: no GL context\n");
    for (ParticleSystemQuad* s : all) s->release();
    if (texture) texture->release();
    return 0;
}
