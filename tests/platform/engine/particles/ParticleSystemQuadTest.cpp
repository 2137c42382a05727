/*
 * Builds particle property lists from key and value maps, saves them in a temporary directory and
 * loads them through ParticleSystemQuad::create, then checks what the system does with them. A
 * test usually starts from fountain or still, changes a few keys and hands the map to make, which
 * adds the texture name and writes the list. Counting tests step the system by hand with run,
 * while drawing tests put it in the scene, call frames and read pixels back from the screen. Tests
 * of bad input capture the log around the load and count its lines. Small PNG, TIFF, gzip and
 * base64 helpers supply the pictures, and the base64 decoder is also tested directly.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/particles/TextureImageData.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "platform/engine/StageFixture.h"
#include "platform/engine/textures/PngFixtures.h"
#include "platform/engine/textures/TiffFixtures.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

// Keys and their values as they appear in a particle property list: numbers as <real>, everything
// else as <string>.
using Settings = std::map<std::string, std::string>;

// True when strtod consumes the whole string. "-150" and "1e30" pass, and so does "nan", which is
// how a NaN gets into a list as a <real>. "disc.png" stops at its first letter and counts as text.
bool isNumber(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// Keys and values go into the XML as they are, without escaping, so they must not hold characters
// such as & or <. Base64 text is fine, line breaks included. The map keeps keys unique and sorted,
// so the same settings give the same text.
std::string plistText(const Settings& settings) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& kv : settings) {
        const char* type = isNumber(kv.second) ? "real" : "string";
        out += "  <key>" + kv.first + "</key><" + type + ">" + kv.second + "</" + type + ">\n";
    }
    return out + "</dict>\n</plist>\n";
}

// Binary mode keeps the bytes as given on any platform. The stream is flushed and closed when the
// function returns, so the list can be loaded right after.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Packs the input in a single deflate call. That works because deflateBound sizes the output for
// the worst case, so Z_FINISH can complete without a second round.
std::vector<uint8_t> gzip(const std::vector<uint8_t>& in) {
    // The zeroed struct tells zlib to use its default allocators, which has to be settled before
    // deflateInit2.
    z_stream zs{};
    // 15 is the largest window, and adding 16 asks for a gzip header and trailer instead of the
    // zlib ones.
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    // The buffer was sized for the worst case. Without this cut, the unused zero bytes after the
    // gzip trailer would be encoded too.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Takes three bytes at a time as one 24-bit number and writes it as four 6-bit digits, with '='
// for digits that have no input byte behind them. The bytes "Ma" give 0x4D6100, whose digits are
// 19, 22 and 4, so the result is "TWE=".
std::string base64(const std::vector<uint8_t>& in) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        unsigned v = in[i] << 16;
        if (i + 1 < in.size()) v |= in[i + 1] << 8;
        if (i + 2 < in.size()) v |= in[i + 2];
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < in.size() ? abc[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? abc[v & 63] : '=';
        // A full line is 76 characters plus its break, 77 in all, so the remainder is 76 exactly
        // when a line has just filled up. Output grows by four and 76 is a multiple of four, so
        // the test cannot step over that point.
        if (out.size() % 77 == 76) out += '\n';  // the line breaks editors write
    }
    return out;
}

// A soft white disc, straight alpha.
std::vector<uint8_t> discPng(int side) {
    std::vector<uint8_t> px;
    const float r = side / 2.f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Measures from the pixel's centre, hence the half pixel, so the disc is symmetric for
            // an even side. d is 0 at the middle and 1 at the rim.
            float dx = x + 0.5f - r, dy = y + 0.5f - r;
            float d = std::sqrt(dx * dx + dy * dy) / r;
            // Alpha falls with the square of the distance: for side 32 the pixel at (16, 16) has d
            // of about 0.044 and alpha 254. In the corners d is about 1.37, where the formula
            // would be negative, and converting that to an unsigned byte is undefined, so
            // everything from the rim outward is set to 0.
            uint8_t a = static_cast<uint8_t>(d >= 1.f ? 0 : (1.f - d * d) * 255.f);
            px.insert(px.end(), {255, 255, 255, a});
        }
    return pngfixtures::encode(side, side, PNG_COLOR_TYPE_RGBA, px);
}

// A steady fountain: gravity mode, white, 20 px particles, 60 a second for `life` seconds.
Settings fountain(float life = 2.f) {
    // maxParticles grows with life so that maxParticles / particleLifespan stays at 60 a second,
    // one particle per frame of 1/60 s. A life of 0 would give maxParticles 0, which makes create
    // return null, so such a caller must set maxParticles itself. No texture is named here; make
    // or the test adds it.
    return {
        {"maxParticles", std::to_string(static_cast<int>(60 * life))},
        {"duration", "-1"},
        {"emitterType", "0"},
        {"particleLifespan", std::to_string(life)},
        {"particleLifespanVariance", "0"},
        {"angle", "90"},
        {"angleVariance", "20"},
        {"speed", "200"},
        {"speedVariance", "30"},
        {"gravityx", "0"},
        {"gravityy", "-150"},
        {"startColorRed", "1"},
        {"startColorGreen", "0.8"},
        {"startColorBlue", "0.2"},
        {"startColorAlpha", "1"},
        {"finishColorRed", "1"},
        {"finishColorGreen", "0.1"},
        {"finishColorBlue", "0"},
        {"finishColorAlpha", "0.2"},
        {"startParticleSize", "24"},
        {"startParticleSizeVariance", "6"},
        {"finishParticleSize", "8"},
        {"blendFuncSource", "770"},
        {"blendFuncDestination", "771"},
    };
}

// Gives a test a stage, a fresh directory with three known pictures and a fixed random seed. The
// widths differ, 32 for the disc and 4 for the plain squares, so a test can tell from a texture's
// width which kind was loaded.
class ParticleSystemQuadTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be
        // checked here before the rest of the setup runs.
        if (IsSkipped()) return;
        dir = testsupport::freshTempDir("particles");
        ASSERT_TRUE(pngfixtures::write(dir + "disc.png", discPng(32)));
        ASSERT_TRUE(pngfixtures::write(dir + "white.png", pngfixtures::solidRGBA(4, 4, 255, 255, 255, 255)));
        ASSERT_TRUE(pngfixtures::write(dir + "red.png", pngfixtures::solidRGBA(4, 4, 255, 0, 0, 255)));
        // Restarts the shared generator at the same point for each test, so values drawn from it
        // do not depend on which tests ran before. The golden comparison needs a picture that
        // repeats.
        Random::shared().seed(HeadlessHost::kRandomSeed);
    }
    void TearDown() override {
        // Capture is switched off here whatever the test did, so a test that ends early cannot
        // leave it on for the next one.
        LogSink::setCapture(false);
        StageFixture::TearDown();
    }
    std::string write(const std::string& name, const Settings& settings) {
        writeText(dir + name, plistText(settings));
        return dir + name;
    }
    // Takes the map by value because it sets textureFileName, replacing any name already there.
    // Each call overwrites the same system.plist, so a test that needs several lists on disk at
    // once uses write with names of its own. The result is null when the list is refused.
    ParticleSystemQuad* make(Settings settings, const std::string& texture = "disc.png") {
        settings["textureFileName"] = texture;
        return ParticleSystemQuad::create(write("system.plist", settings));
    }
    // Steps the system on its own, without drawing.
    static void run(ParticleSystemQuad* system, int frames) {
        // The step is fixed, so counts depend on the number of frames and not on the clock: 30
        // frames are half a second.
        for (int i = 0; i < frames; ++i) system->update(1.f / 60.f);
    }
    // File names are appended to this directly, with no separator added in between.
    std::string dir;
};

TEST_F(ParticleSystemQuadTest, ReadsTheSettingsOfTheList) {
    // The x and y values differ in each pair below, so a reader that swapped the two would fail.
    Settings s = fountain();
    s["maxParticles"] = "50";
    s["particleLifespan"] = "2.5";
    s["duration"] = "3";
    s["gravityx"] = "12";
    s["sourcePositionx"] = "160";
    s["sourcePositiony"] = "240";
    s["sourcePositionVariancex"] = "7";
    s["sourcePositionVariancey"] = "3";
    ParticleSystemQuad* system = make(s);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 50u);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 20.f);  // maxParticles / particleLifespan
    EXPECT_FLOAT_EQ(system->getDuration(), 3.f);
    EXPECT_EQ(system->getGravity(), Vec2(12.f, -150.f));
    EXPECT_EQ(system->getPosition(), Vec2(160.f, 240.f));
    EXPECT_EQ(system->getPosVar(), Vec2(7.f, 3.f));
    EXPECT_EQ(system->getEmitterMode(), ParticleSystemQuad::Mode::GRAVITY);
    EXPECT_EQ(system->getPositionType(), ParticleSystemQuad::PositionType::FREE);
    EXPECT_TRUE(system->isActive());
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 32);
    // The list's straight-alpha blend, on a texture that was premultiplied when it was decoded.
    EXPECT_EQ(system->getBlendFunc(), BlendFunc(BlendFunc::ALPHA_PREMULTIPLIED));

    // Same list with three keys changed. The pair 1 and 1 must come through as ONE, ONE, whereas
    // the list's first pair was turned into the premultiplied blend.
    s["emitterType"] = "1";
    s["blendFuncSource"] = "1";
    s["blendFuncDestination"] = "1";
    ParticleSystemQuad* radius = make(s);
    ASSERT_NE(radius, nullptr);
    EXPECT_EQ(radius->getEmitterMode(), ParticleSystemQuad::Mode::RADIUS);
    EXPECT_EQ(radius->getBlendFunc(), BlendFunc({blend::ONE, blend::ONE}));
}

// The list and its picture sit in a second directory, and SetUp writes no spark.png, so the
// texture can be found only by starting from the list's own path. The width of 8 belongs to this
// picture alone. make is not used, since it writes into dir.
TEST_F(ParticleSystemQuadTest, TheTextureIsLookedForBesideTheList) {
    std::string sub = testsupport::freshTempDir("particles_sub");
    ASSERT_TRUE(pngfixtures::write(sub + "spark.png", pngfixtures::solidRGBA(8, 2, 0, 255, 0, 255)));
    Settings s = fountain();
    s["textureFileName"] = "spark.png";
    writeText(sub + "fire.plist", plistText(s));
    ParticleSystemQuad* system = ParticleSystemQuad::create(sub + "fire.plist");
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 8);
}

TEST_F(ParticleSystemQuadTest, EmbeddedTextureImageDataIsUsed) {
    // No picture written by SetUp measures 6 x 3, so the size checked below shows that the
    // embedded bytes were decoded.
    std::vector<uint8_t> png = pngfixtures::solidRGBA(6, 3, 0, 0, 255, 255);
    struct Case {
        const char* what;
        std::string data;
    } cases[] = {
        {"gzip", base64(gzip(png))},
        {"plain image", base64(png)},
    };
    int n = 0;
    for (const Case& c : cases) {
        Settings s = fountain();
        // A name that is nowhere on disk: the embedded picture stands in.
        s["textureFileName"] = "embedded.png";
        s["textureImageData"] = c.data;
        std::string path = write("embedded" + std::to_string(n++) + ".plist", s);
        ParticleSystemQuad* system = ParticleSystemQuad::create(path);
        ASSERT_NE(system, nullptr) << c.what;
        ASSERT_NE(system->getTexture(), nullptr) << c.what;
        EXPECT_EQ(system->getTexture()->getPixelsWide(), 6) << c.what;
        EXPECT_EQ(system->getTexture()->getPixelsHigh(), 3) << c.what;
    }
}

// Each list is spoiled in one way, and create must answer with null and a log line that names the
// list. The cases with embedded data also name a file that does not exist, or none at all, so
// there is nothing to fall back to.
TEST_F(ParticleSystemQuadTest, UnusableListsGiveNullAndOneLogLine) {
    writeText(dir + "broken.plist", "<plist><dict><key>maxParticles</key><real>10</real>");
    writeText(dir + "array.plist", "<plist><array><real>1</real></array></plist>");
    Settings none = fountain();
    none["maxParticles"] = "0";
    // The texture exists, so the particle count of zero is the sole reason for refusing this list.
    none["textureFileName"] = "disc.png";
    Settings missingTexture = fountain();
    missingTexture["textureFileName"] = "nowhere.png";
    Settings notBase64 = fountain();
    notBase64["textureFileName"] = "nowhere.png";
    notBase64["textureImageData"] = "H4sI*not*base64";
    Settings damagedGzip = fountain();
    damagedGzip["textureFileName"] = "nowhere.png";
    std::vector<uint8_t> packed = gzip(pngfixtures::solidRGBA(4, 4, 1, 2, 3, 255));
    // Half the stream keeps the gzip header but loses the end of the data and the trailer. The
    // base64 around it is still valid, so the failure comes from unpacking.
    packed.resize(packed.size() / 2);
    damagedGzip["textureImageData"] = base64(packed);
    Settings notAnImage = fountain();
    notAnImage["textureFileName"] = "nowhere.png";
    // A hundred equal bytes pack and encode correctly, so both outer layers succeed and the
    // picture decoder is the one that refuses.
    notAnImage["textureImageData"] = base64(gzip(std::vector<uint8_t>(100, 7)));

    // fountain sets no textureFileName, so this list has embedded data and no name at all.
    Settings notAnImageAlone = fountain();
    notAnImageAlone["textureImageData"] = base64(gzip(std::vector<uint8_t>(100, 7)));

    // The picture decoder says why it refused in a line of its own, which cannot know the list.
    struct Case {
        const char* what;
        std::string path;
        size_t lines;
    } cases[] = {
        {"missing file", dir + "absent.plist", 1},
        {"malformed XML", dir + "broken.plist", 1},
        {"array at the top", dir + "array.plist", 1},
        {"no particles", write("none.plist", none), 1},
        {"texture nowhere", write("missing_texture.plist", missingTexture), 1},
        {"embedded data not base64", write("not_base64.plist", notBase64), 1},
        {"embedded gzip cut short", write("damaged.plist", damagedGzip), 1},
        {"embedded bytes not an image", write("not_image.plist", notAnImage), 2},
        {"embedded bytes not an image, no file named", write("not_image_alone.plist", notAnImageAlone), 2},
    };
    for (const Case& c : cases) {
        LogSink::setCapture(true);
        ParticleSystemQuad* system = ParticleSystemQuad::create(c.path);
        std::vector<LogRecord> lines = LogSink::takeRecords();
        LogSink::setCapture(false);
        EXPECT_EQ(system, nullptr) << c.what;
        // This has to stop the test rather than just record a failure: back() below is undefined
        // on an empty vector. Every case expects at least one line, so passing here makes that
        // call valid.
        ASSERT_EQ(lines.size(), c.lines) << c.what;
        for (const LogRecord& r : lines) EXPECT_EQ(r.tag, "engine") << c.what << ": " << r.message;
        const std::string file = c.path.substr(c.path.rfind('/') + 1);
        // The last line must carry the list's file name. In the cases with two lines the decoder's
        // own message comes first and does not have to.
        EXPECT_NE(lines.back().message.find(file), std::string::npos)
            << c.what << ": " << lines.back().message;
    }
}

TEST_F(ParticleSystemQuadTest, EmitsMaxParticlesOverLifespanASecond) {
    // Expected counts follow from rate times time. 100 particles over 2 s are 50 a second, so one
    // frame owes 0.83 of a particle and gives none, and 30 frames give 25. A duration of 0.46 s
    // gives 23 and is passed in frame 28, as 28/60 is 0.467. After 240 frames, 4 s, the last of
    // those, born before 0.47 s, has outlived its 2 s.
    struct Case {
        int maxParticles;
        float life;
        float duration;
        int frames;
        size_t alive;
        bool active;
    } cases[] = {
        {100, 2.f, -1.f, 30, 25, true},    // 50 a second for half a second
        {100, 2.f, -1.f, 1, 0, true},      // less than one owed yet
        {100, 2.f, 0.46f, 60, 23, false},  // stopped in the 28th frame
        {600, 10.f, -1.f, 7, 7, true},     // one a frame
        {100, 2.f, 0.46f, 240, 0, false},  // stopped, and every particle has died
        {100, 0.f, 0.1f, 12, 0, false},    // no lifespan: nothing to emit, the duration still ends it
    };
    for (const Case& c : cases) {
        // fountain has no lifespan variance, so the counts are exact. For a life of 0 its
        // maxParticles would be 0 and the list refused; the next line replaces it with the case's
        // value.
        Settings s = fountain(c.life);
        s["maxParticles"] = std::to_string(c.maxParticles);
        s["duration"] = std::to_string(c.duration);
        ParticleSystemQuad* system = make(s);
        ASSERT_NE(system, nullptr);
        run(system, c.frames);
        EXPECT_EQ(system->getParticleCount(), c.alive)
            << c.maxParticles << "/" << c.life << " for " << c.frames;
        EXPECT_EQ(system->isActive(), c.active) << c.maxParticles << "/" << c.life << " for " << c.frames;
    }
}

TEST_F(ParticleSystemQuadTest, NeverMoreThanMaxParticlesAlive) {
    Settings s = fountain(1.f);
    s["maxParticles"] = "10";
    s["particleLifespanVariance"] = "0.8";  // some live much longer than the rate assumes
    ParticleSystemQuad* system = make(s);
    ASSERT_NE(system, nullptr);
    size_t most = 0;
    for (int i = 0; i < 300; ++i) {
        run(system, 1);
        // Checked after every single frame, since an excess could last a moment and be gone by the
        // end.
        ASSERT_LE(system->getParticleCount(), 10u) << "frame " << i;
        most = std::max(most, system->getParticleCount());
    }
    // The limit must also be reached, otherwise a system that emitted hardly anything would pass
    // the check above.
    EXPECT_EQ(most, 10u);
}

TEST_F(ParticleSystemQuadTest, StopResetAndDurationForever) {
    ParticleSystemQuad* system = make(fountain());
    ASSERT_NE(system, nullptr);
    // 60 a second for one second gives 60. The 30 frames after the stop bring the oldest particle
    // to about 1.5 s of its 2 s life, so none has died and the count must stay the same.
    run(system, 60);
    EXPECT_EQ(system->getParticleCount(), 60u);
    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    run(system, 30);
    EXPECT_EQ(system->getParticleCount(), 60u) << "live particles go on, none is added";
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->getParticleCount(), 0u);
    // 0.1 s is 6 frames, so the system ends by itself well within the 12 that follow.
    system->setDuration(0.1f);
    run(system, 12);
    EXPECT_FALSE(system->isActive());
    // A system that has run out needs resetSystem to emit again; changing the duration is followed
    // by that call here. The 600 frames are 10 s, five particle lifespans.
    system->setDuration(ParticleSystemQuad::DURATION_INFINITY);
    system->resetSystem();
    run(system, 600);
    EXPECT_TRUE(system->isActive());
}

TEST_F(ParticleSystemQuadTest, AutoRemoveLeavesTheParentOnceFinished) {
    for (bool autoRemove : {true, false}) {
        // Emission ends after 0.1 s and the last particle dies about 0.2 s later, near frame 18.
        // The check after 10 frames therefore falls while particles live, and the one after 40
        // frames in all falls when everything is over.
        Settings s = fountain(0.2f);
        s["duration"] = "0.1";
        ParticleSystemQuad* system = make(s);
        ASSERT_NE(system, nullptr);
        system->setAutoRemoveOnFinish(autoRemove);
        EXPECT_EQ(system->isAutoRemoveOnFinish(), autoRemove);
        Node* parent = Node::create();
        scene->addChild(parent);
        // Only the parent holds it: leaving the parent from its own update frees it there.
        parent->addChild(system);
        frames(10);
        EXPECT_EQ(parent->getChildrenCount(), 1u) << "still emitting or with live particles";
        frames(30);
        EXPECT_EQ(parent->getChildrenCount(), autoRemove ? 0u : 1u) << autoRemove;
        // With auto removal the system has been freed by now and the pointer must not be used, so
        // its state is read only in the other case.
        if (!autoRemove) {
            EXPECT_FALSE(system->isActive());
            EXPECT_EQ(system->getParticleCount(), 0u);
        }
        parent->removeFromParent();
    }
}

// One white 20 px particle, standing still where it was born.
Settings still() {
    // With a life of 10 s the particle outlasts the tests that use it. Speed and gravity are
    // zeroed so it stays at its birthplace.
    Settings s = fountain(10.f);
    s["speed"] = "0";
    s["speedVariance"] = "0";
    s["gravityy"] = "0";
    s["angleVariance"] = "0";
    s["startParticleSizeVariance"] = "0";
    s["startParticleSize"] = "20";
    s["finishParticleSize"] = "-1";
    // Start and finish colours are made equal for all four channels, so fountain's tint and fading
    // are gone and a pixel shows the texture's own colour at any age.
    for (const char* c : {"Red", "Green", "Blue", "Alpha"}) {
        s[std::string("startColor") + c] = "1";
        s[std::string("finishColor") + c] = "1";
    }
    return s;
}

TEST_F(ParticleSystemQuadTest, PositionTypesSayWhatParticlesInFlightFollow) {
    using PT = ParticleSystemQuad::PositionType;
    // seen is where the particle must show after the move. The emitter moves from (200, 300) to
    // (400, 300), or the parent moves up by 200. FREE particles ignore both, RELATIVE ones follow
    // the parent, taking them to (200, 500), and GROUPED ones follow both.
    struct Case {
        PT type;
        bool moveEmitter;  // else the parent moves
        Vec2 seen;
    } cases[] = {
        {PT::FREE, true, {200, 300}},      {PT::FREE, false, {200, 300}},   {PT::RELATIVE, true, {200, 300}},
        {PT::RELATIVE, false, {200, 500}}, {PT::GROUPED, true, {400, 300}}, {PT::GROUPED, false, {200, 500}},
    };
    for (const Case& c : cases) {
        Node* parent = Node::create();
        scene->addChild(parent);
        ParticleSystemQuad* system = make(still(), "white.png");
        ASSERT_NE(system, nullptr);
        system->setPositionType(c.type);
        system->setPosition(200.f, 300.f);
        parent->addChild(system);
        // Waits for the first particle, since rounding may leave slightly less than one owed after
        // the first frame. The limit of 5 turns a system that never emits into a failure instead
        // of an endless loop.
        for (int i = 0; i < 5 && system->getParticleCount() == 0; ++i) frames(1);
        ASSERT_EQ(system->getParticleCount(), 1u);
        // Emission stops before the move. Otherwise a new particle born at the new place could
        // turn the tested pixel white although the old one had stayed behind.
        system->stopSystem();
        if (c.moveEmitter)
            system->setPosition(400.f, 300.f);
        else
            parent->setPosition(0.f, 200.f);
        frames(1);
        const int x = static_cast<int>(c.seen.x), y = static_cast<int>(c.seen.y);
        EXPECT_TRUE(near(screenPixelAt(x, y), Color4B::WHITE, 1))
            << static_cast<int>(c.type) << " " << c.moveEmitter << " " << describe(screenPixelAt(x, y));
        // Takes the particle out of the scene, so that it cannot whiten the pixel the next case
        // looks at.
        parent->removeFromParent();
    }
}

TEST_F(ParticleSystemQuadTest, SetTextureSwapsThePictureOfALiveSystem) {
    ParticleSystemQuad* system = make(still(), "white.png");
    ASSERT_NE(system, nullptr);
    system->setPosition(300.f, 300.f);
    scene->addChild(system);
    for (int i = 0; i < 5 && system->getParticleCount() == 0; ++i) frames(1);
    EXPECT_TRUE(near(screenPixelAt(300, 300), Color4B::WHITE, 1)) << describe(screenPixelAt(300, 300));
    Texture2D* red = director->getTextureCache()->addImage(dir + "red.png");
    ASSERT_NE(red, nullptr);
    system->setTexture(red);
    EXPECT_EQ(system->getTexture(), red);
    // The screen still holds the frame drawn with the white texture, so another one is needed
    // before reading.
    frames(1);
    EXPECT_TRUE(near(screenPixelAt(300, 300), Color4B::RED, 1)) << describe(screenPixelAt(300, 300));
}

TEST_F(ParticleSystemQuadTest, FountainAndVortexMatchTheirGoldens) {
    ParticleSystemQuad* fountainSystem = make(fountain());
    ASSERT_NE(fountainSystem, nullptr);
    fountainSystem->setPosition(400.f, 150.f);
    scene->addChild(fountainSystem);

    // Starts from fountain and overrides it: a life of 3 s means 180 particles at most, still 60 a
    // second. The emitter stands 600 px from the fountain, well beyond its radius of about 200.
    Settings vortex = fountain(3.f);
    vortex["emitterType"] = "1";
    vortex["maxRadius"] = "200";
    vortex["maxRadiusVariance"] = "20";
    vortex["minRadius"] = "10";
    vortex["rotatePerSecond"] = "120";
    vortex["rotatePerSecondVariance"] = "10";
    vortex["angleVariance"] = "180";
    vortex["startColorBlue"] = "1";
    vortex["finishColorBlue"] = "1";
    vortex["rotationStart"] = "0";
    vortex["rotationEnd"] = "360";
    vortex["blendFuncDestination"] = "1";  // additive
    ParticleSystemQuad* vortexSystem = make(vortex);
    ASSERT_NE(vortexSystem, nullptr);
    vortexSystem->setPosition(1000.f, 400.f);
    vortexSystem->setPositionType(ParticleSystemQuad::PositionType::GROUPED);
    scene->addChild(vortexSystem);

    // 90 frames are 1.5 s, shorter than either lifespan, so about 90 particles of each system are
    // alive in the picture. The counts below check this apart from the image.
    EXPECT_TRUE(testsupport::matchesGolden(frames(90), golden("fountain_and_vortex"), 3));
    EXPECT_GT(fountainSystem->getParticleCount(), 80u);
    EXPECT_GT(vortexSystem->getParticleCount(), 80u);
}

TEST(TextureImageData, Base64Table) {
    // bytes matters only where ok is true. "/+/+" has the digits 63, 62, 63, 62, whose 24 bits
    // read as ff ef fe. "TQ" has the digits 19 and 16: the first eight bits are 'M' and the four
    // left over are zero.
    struct Case {
        const char* text;
        bool ok;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"", true, {}},
        {"TWFu", true, {'M', 'a', 'n'}},
        {"TWE=", true, {'M', 'a'}},
        {"TQ==", true, {'M'}},
        {"TQ", true, {'M'}},  // padding left off
        {"T W\nF\tu\r\n", true, {'M', 'a', 'n'}},
        {"/+/+", true, {0xff, 0xef, 0xfe}},
        {"TW-u", false, {}},
        {"TQ==TQ==", false, {}},  // data after the padding
        {"\xc3\xa9", false, {}},  // bytes above 127 whatever the sign of char
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> out;
        EXPECT_EQ(decodeBase64(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), c.bytes) << c.text;
        }
    }
}

}  // namespace

// Numbers out of their range fall back to the default, with one line each, and never reach a cast.
TEST_F(ParticleSystemQuadTest, OutOfRangeEmitterAndBlendFallBackToDefaults) {
    // changes is laid over fountain, so one key departs from a list that loads without complaint.
    // lines is needed because fountain itself already gives gravity mode and the premultiplied
    // blend: the defaults look the same as a normal load, and the log line is what shows that a
    // value was rejected.
    struct Case {
        const char* what;
        Settings changes;
        ParticleSystemQuad::Mode mode;
        BlendFunc blend;
        size_t lines;
    };
    // Expected whenever either blend key is unusable: the pair falls back as a whole, not just the
    // bad half. In the additive case the source stays as fountain has it, and on a premultiplied
    // texture it becomes ONE.
    const BlendFunc premultiplied = BlendFunc::ALPHA_PREMULTIPLIED;
    const Case cases[] = {
        {"emitterType far beyond int",
         {{"emitterType", "5555555555"}},
         ParticleSystemQuad::Mode::GRAVITY,
         premultiplied,
         1},
        {"emitterType negative",
         {{"emitterType", "-1"}},
         ParticleSystemQuad::Mode::GRAVITY,
         premultiplied,
         1},
        {"emitterType not a number",
         {{"emitterType", "nan"}},
         ParticleSystemQuad::Mode::GRAVITY,
         premultiplied,
         1},
        {"emitterType radius", {{"emitterType", "1"}}, ParticleSystemQuad::Mode::RADIUS, premultiplied, 0},
        {"blend source negative",
         {{"blendFuncSource", "-1"}},
         ParticleSystemQuad::Mode::GRAVITY,
         premultiplied,
         1},
        {"blend destination huge",
         {{"blendFuncDestination", "1e30"}},
         ParticleSystemQuad::Mode::GRAVITY,
         premultiplied,
         1},
        {"blend not a factor",
         {{"blendFuncSource", "12345"}},
         ParticleSystemQuad::Mode::GRAVITY,
         premultiplied,
         1},
        {"blend between factors",
         {{"blendFuncSource", "770.5"}},
         ParticleSystemQuad::Mode::GRAVITY,
         premultiplied,
         1},
        {"additive kept",
         {{"blendFuncDestination", "1"}},
         ParticleSystemQuad::Mode::GRAVITY,
         BlendFunc({blend::ONE, blend::ONE}),
         0},
    };
    for (const Case& c : cases) {
        Settings s = fountain();
        for (const auto& kv : c.changes) s[kv.first] = kv.second;
        LogSink::setCapture(true);
        // The result is dropped so that the lines counted below come from make.
        LogSink::takeRecords();
        ParticleSystemQuad* system = make(s);
        std::vector<LogRecord> lines = LogSink::takeRecords();
        LogSink::setCapture(false);
        ASSERT_NE(system, nullptr) << c.what;
        EXPECT_EQ(system->getEmitterMode(), c.mode) << c.what;
        EXPECT_EQ(system->getBlendFunc(), c.blend) << c.what;
        EXPECT_EQ(lines.size(), c.lines) << c.what;
    }
}

// What particle editors embed: a gzip'd TIFF, or a data address of a PNG. An embedded picture that
// cannot be decoded gives way to the named file.
TEST_F(ParticleSystemQuadTest, EmbeddedTiffAndDataAddressesAreRead) {
    // Twenty equal pixels for a 5 x 4 picture. The widths 5, 7 and 4 used below differ, so the
    // width tells whether the TIFF, the PNG or red.png on disk became the texture.
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 5 * 4; ++i) rgba.insert(rgba.end(), {250, 120, 10, 200});
    std::vector<uint8_t> tiff = tifffixtures::encode(5, 4, rgba);
    ASSERT_FALSE(tiff.empty());
    std::vector<uint8_t> png = pngfixtures::solidRGBA(7, 2, 0, 0, 255, 255);
    struct Case {
        const char* what;
        std::string data;
        std::string textureName;
        int width;
        size_t lines;
    } cases[] = {
        {"gzip'd TIFF", base64(gzip(tiff)), "embedded.tiff", 5, 0},
        {"plain TIFF", base64(tiff), "embedded.tiff", 5, 0},
        {"data address", "data:image/png;base64," + base64(png), "embedded.png", 7, 0},
        {"undecodable, file on disk", "H4sI*not*base64", "red.png", 4, 0},
    };
    int n = 0;
    // The last case carries the same bad data that makes a list fail when its named file is
    // missing. Here red.png exists, so the load succeeds and logs nothing.
    for (const Case& c : cases) {
        Settings s = fountain();
        s["textureFileName"] = c.textureName;
        s["textureImageData"] = c.data;
        std::string path = write("tiff" + std::to_string(n++) + ".plist", s);
        LogSink::setCapture(true);
        LogSink::takeRecords();
        ParticleSystemQuad* system = ParticleSystemQuad::create(path);
        std::vector<LogRecord> lines = LogSink::takeRecords();
        LogSink::setCapture(false);
        ASSERT_NE(system, nullptr) << c.what;
        ASSERT_NE(system->getTexture(), nullptr) << c.what;
        EXPECT_EQ(system->getTexture()->getPixelsWide(), c.width) << c.what;
        EXPECT_EQ(lines.size(), c.lines) << c.what;
    }
    // An address that is not base64 image data yields an empty result. In the next check leading
    // spaces are accepted, and what comes back is the PNG file's own bytes, not decoded pixels.
    EXPECT_TRUE(decodeTextureImageData("data:text/plain,hello").empty());
    EXPECT_EQ(decodeTextureImageData("  data:image/png;base64," + base64(png)), png);
}
