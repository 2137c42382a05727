/*
 * Small generated pictures are packed onto a sheet and compared texel by texel, then written to
 * disk and loaded by the engine to draw the same as their loose files. One table of cases gives
 * the pictures, their drawn boxes and the frames expected; pictures made from it keep its order,
 * so tests pair the two by index. Frame cache, director and log sink are shared by the whole
 * process: the drawing fixture sets them up, needs a GL context, and clears them again. Sheets
 * have to be written before their index is added to the frame cache.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Scene.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "engine/value/GeometryFromString.h"
#include "engine/value/Value.h"
#include "support/Golden.h"
#include "support/Headless.h"
#include "tools/PackPicture.h"
#include "tools/SheetPacker.h"

namespace {

// A picture with colour that changes texel by texel inside `box` (alpha `alpha`, the last column
// half transparent when asked) and empty texels elsewhere.
PackPicture picture(int w, int h, int bx, int by, int bw, int bh, bool softEdge = false) {
    PackPicture p(w, h);
    for (int y = by; y < by + bh; ++y) {
        for (int x = bx; x < bx + bw; ++x) {
            uint8_t* px = &p.rgba()[(static_cast<size_t>(y) * w + x) * 4];
            // Red follows the column, green the row and blue their sum, so a shifted or mirrored
            // texel shows up as a different colour. The casts keep the low 8 bits: column 11 gives
            // 260, stored as 4.
            px[0] = static_cast<uint8_t>(40 + 20 * x);
            px[1] = static_cast<uint8_t>(200 - 15 * y);
            px[2] = static_cast<uint8_t>(60 + 7 * (x + y));
            px[3] = softEdge && x == bx + bw - 1 ? 128 : 255;
        }
    }
    return p;
}

const uint8_t* texel(const PackPicture& p, int x, int y) {
    return &p.rgba()[(static_cast<size_t>(y) * p.width() + x) * 4];
}

struct Case {
    const char* file;
    int w, h, bx, by, bw, bh;
    bool soft;
    int left, top, width, height;  // the frame expected: the box with one empty texel of margin
};
// The expected frame is the box grown by 1 and cut at the picture's edges. For bordered.png the
// box at (5, 3), 8 by 5, becomes (4, 2), 10 by 7; for corner.png there is no room on the left or
// top, so 4 by 5 grows to 5 by 6.
const Case kCases[] = {
    // Empty borders on every side: trimmed to the box and its margin.
    {"bordered.png", 20, 12, 5, 3, 8, 5, true, 4, 2, 10, 7},
    // Drawn to every edge: nothing to trim.
    {"full.png", 10, 6, 0, 0, 10, 6, false, 0, 0, 10, 6},
    // Drawn to the left and top edges only.
    {"corner.png", 7, 9, 0, 0, 4, 5, false, 0, 0, 5, 6},
};

std::vector<PackPicture> casePictures() {
    std::vector<PackPicture> out;
    for (const Case& c : kCases) out.push_back(picture(c.w, c.h, c.bx, c.by, c.bw, c.bh, c.soft));
    return out;
}

}  // namespace

TEST(SheetPacker, FramesKeepTheTrimmedPixelsTheirPlaceAndWhatFilteringReadsAroundThem) {
    std::vector<PackPicture> pictures = casePictures();
    const PackPicture empty(8, 8);
    std::vector<SheetPacker::Picture> in;
    // The packer's input holds pointers, so the pictures must not be resized or destroyed before
    // packing is done.
    for (size_t i = 0; i < pictures.size(); ++i) in.push_back({kCases[i].file, &pictures[i]});
    in.push_back({"empty.png", &empty});
    std::vector<SheetPacker::Sheet> sheets;
    std::vector<PackPicture> pages;
    std::string error;
    ASSERT_TRUE(SheetPacker::pack(in, "sheets/demo", &sheets, &pages, &error)) << error;
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(sheets[0].plist, "sheets/demo.plist");
    // The empty picture has nothing to show: it stays loose.
    ASSERT_EQ(sheets[0].frames.size(), 3u);

    for (size_t i = 0; i < pictures.size(); ++i) {
        const Case& c = kCases[i];
        auto f = std::find_if(sheets[0].frames.begin(), sheets[0].frames.end(),
                              [&](const SheetPacker::Frame& fr) { return fr.file == c.file; });
        ASSERT_NE(f, sheets[0].frames.end()) << c.file;
        EXPECT_EQ(f->left, c.left) << c.file;
        EXPECT_EQ(f->top, c.top) << c.file;
        EXPECT_EQ(f->width, c.width) << c.file;
        EXPECT_EQ(f->height, c.height) << c.file;
        EXPECT_EQ(f->sourceWidth, c.w) << c.file;
        EXPECT_EQ(f->sourceHeight, c.h) << c.file;
        // Every texel of the frame and of its padding is the loose picture's texel that clamped
        // sampling reads there.
        for (int y = -1; y <= f->height; ++y) {
            for (int x = -1; x <= f->width; ++x) {
                // Clamping works on the picture, not the frame. In full.png x = -1 repeats column
                // 0; in bordered.png, whose frame starts at 4, it reads the real column 3.
                const int sx = std::clamp(f->left + x, 0, c.w - 1), sy = std::clamp(f->top + y, 0, c.h - 1);
                ASSERT_TRUE(std::equal(texel(pictures[i], sx, sy), texel(pictures[i], sx, sy) + 4,
                                       texel(pages[0], f->x + x, f->y + y)))
                    << c.file << " at " << x << ", " << y;
            }
        }
    }
    // No two frames' padded areas overlap.
    for (const auto& a : sheets[0].frames) {
        for (const auto& b : sheets[0].frames) {
            if (&a == &b) continue;
            // Each area is the frame plus 1 texel all round, and two areas may touch but not share
            // a texel: a frame at 1 and 10 wide takes up 0 to 11, so a neighbour to its right
            // starts at 13 or later.
            EXPECT_TRUE(a.x + a.width + 1 <= b.x - 1 || b.x + b.width + 1 <= a.x - 1 ||
                        a.y + a.height + 1 <= b.y - 1 || b.y + b.height + 1 <= a.y - 1)
                << a.file << " and " << b.file;
        }
    }
}

TEST(SheetPacker, APictureLargerThanAPageIsRefused) {
    // Drawn to every edge, so trimming cannot bring the 3000 columns down; the height of 4 leaves
    // the width as the one thing too large.
    std::vector<PackPicture> pictures = {picture(3000, 4, 0, 0, 3000, 4)};
    std::vector<SheetPacker::Sheet> sheets;
    std::vector<PackPicture> pages;
    std::string error;
    EXPECT_FALSE(SheetPacker::pack({{"wide.png", &pictures[0]}}, "sheets/x", &sheets, &pages, &error));
    EXPECT_NE(error.find("wide.png"), std::string::npos) << error;
}

// Sheets written as the pack writes them and read by the engine: a packed picture loads by its own
// file name from its sheet, shows the same pixels at the same size, anchor and place as the loose
// picture, and is opaque by its own pixels; a sheet that cannot be read leaves the loose picture.
class SheetPictures : public ::testing::Test {
protected:
    void SetUp() override {
        // Without GL the rest is passed over and nothing below has run, which is why TearDown asks
        // for the host before touching the director or the caches.
        SKIP_WITHOUT_GL();
        testsupport::useDirectorFrames();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        writeSheets();
        engine::LogSink::setCapture(true);
        engine::LogSink::takeRecords();
    }
    // The loose pictures, their sheet and the index, in a fresh folder.
    void writeSheets() {
        // The fault test calls this again for each fault: the fresh folder undoes the damage, and
        // the pack call gets members already filled, so the count of one sheet below holds only if
        // it replaces them.
        dir = testsupport::freshTempDir("sheet_pictures");
        pictures = casePictures();
        std::vector<SheetPacker::Picture> in;
        for (size_t i = 0; i < pictures.size(); ++i) {
            ASSERT_TRUE(pictures[i].savePng(dir + kCases[i].file));
            // The full path is the packed name, because sprites are later created by that path and
            // the index is looked up by it.
            in.push_back({dir + kCases[i].file, &pictures[i]});
        }
        std::string error;
        ASSERT_TRUE(SheetPacker::pack(in, dir + "pics", &sheets, &pages, &error)) << error;
        ASSERT_EQ(sheets.size(), 1u);
        writeFile(sheets[0].plist, SheetPacker::plistText(sheets[0]));
        ASSERT_TRUE(pages[0].savePng(dir + "pics.png"));
        std::map<std::string, std::string> index;
        for (const auto& f : sheets[0].frames) index[f.file] = sheets[0].plist;
        writeFile(dir + "index.plist", SheetPacker::indexText(index));
    }
    void TearDown() override {
        if (!testsupport::host()) return;
        // Frames go before removeUnusedTextures, as a texture still held by a frame counts as in
        // use and would stay cached for the next test.
        engine::SpriteFrameCache::getInstance()->removePictureSheets();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::Director::getInstance()->resetForTests();
        engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
        engine::LogSink::setCapture(false);
    }
    static void writeFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // The screen's pixels with the sprite drawn as `place` sets it up.
    testsupport::Pixels drawn(engine::Sprite* sprite, void (*place)(engine::Sprite*)) {
        place(sprite);
        scene->addChild(sprite);
        testsupport::stepFrames(1);
        // The same part of the screen is cut out for both sprites being compared; a new placement
        // has to land inside it, or two pieces of background are compared.
        testsupport::Pixels pixels = testsupport::readScreen().crop(300, 200, 400, 400);
        // Callers read size, texture and anchor before this call, since the scene no longer keeps
        // the sprite afterwards.
        sprite->removeFromParent();
        return pixels;
    }

    engine::Scene* scene = nullptr;
    std::string dir;
    std::vector<PackPicture> pictures;
    std::vector<SheetPacker::Sheet> sheets;
    std::vector<PackPicture> pages;
};

// Draws with its command's opaque mark readable.
class MarkedSprite : public engine::Sprite {
public:
    static MarkedSprite* make(const std::string& file) {
        auto* s = new MarkedSprite();
        // Failed loading deletes the half-made sprite and gives null; otherwise the autorelease
        // pool takes it, so callers do not delete it.
        if (!s->initWithFile(file)) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
    bool drawsOpaque() {
        // Drawing outside the frame loop fills the quad command so its mark can be read. The
        // renderer is then cleared, as the queued command belongs to this sprite and must not be
        // left for the next frame.
        draw(engine::Director::getInstance()->getRenderer(), engine::Mat4(), 0);
        const bool opaque = _quadCommand.hasOpaqueTexture();
        engine::Director::getInstance()->getRenderer()->clear();
        return opaque;
    }
};

TEST_F(SheetPictures, APackedPictureLoadsByItsNameAndDrawsAsTheLoosePicture) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // The first place is whole pixels at natural size; the others enlarge, turn, flip and move the
    // anchor, where wrong padding or a wrong trim offset would show at the edges.
    void (*const places[])(engine::Sprite*) = {
        [](engine::Sprite* s) { s->setPosition(500, 400); },
        [](engine::Sprite* s) {
            s->setPosition(480.3f, 390.6f);
            s->setScale(7.5f);
            s->setRotation(20);
        },
        [](engine::Sprite* s) {
            s->setAnchorPoint(engine::Vec2(0, 1));
            s->setPosition(420, 520);
            s->setScale(9.f, 6.f);
            s->setFlippedX(true);
        },
    };
    // In the order of the cases. Only the full picture has no transparent texel; the other two
    // keep an empty margin in their frame.
    const bool opaque[] = {false, true, false};
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const std::string file = dir + kCases[i].file;
        for (size_t p = 0; p < std::size(places); ++p) {
            // With the sheets removed the name leads to the loose file; adding them again below
            // makes the same name lead to the page, so both ways are tried for each place.
            frames->removePictureSheets();
            engine::Sprite* loose = engine::Sprite::create(file);
            ASSERT_NE(loose, nullptr);
            const engine::Size looseSize = loose->getContentSize();
            const testsupport::Pixels want = drawn(loose, places[p]);

            ASSERT_TRUE(frames->addPictureSheets(dir + "index.plist"));
            engine::Sprite* packed = engine::Sprite::create(file);
            ASSERT_NE(packed, nullptr);
            EXPECT_EQ(packed->getTexture()->getPixelsWide(), sheets[0].width) << file;
            EXPECT_EQ(packed->getContentSize(), looseSize) << file;
            EXPECT_EQ(packed->getAnchorPoint(), engine::Vec2(0.5f, 0.5f)) << file;
            const testsupport::Pixels got = drawn(packed, places[p]);
            int worst = 0;
            for (size_t k = 0; k < want.rgba.size(); ++k)
                worst = std::max(worst, std::abs(int(want.rgba[k]) - int(got.rgba[k])));
            EXPECT_LE(worst, 1) << file << " placed " << p;
        }
        // A frame is opaque by its own texels: the full picture is, on a sheet that is not.
        MarkedSprite* marked = MarkedSprite::make(file);
        ASSERT_NE(marked, nullptr);
        EXPECT_FALSE(marked->getTexture()->isOpaque());
        EXPECT_EQ(marked->drawsOpaque(), opaque[i]) << file;
        // Set by its name again, the sprite keeps showing its frame.
        marked->setTexture(file);
        EXPECT_EQ(marked->getContentSize(), engine::Size(kCases[i].w, kCases[i].h));
    }
    // From a packed picture to a loose one by name: the loose picture shows whole, in its own place,
    // as it does in a sprite of its own.
    const PackPicture other = picture(6, 4, 0, 0, 6, 4);
    ASSERT_TRUE(other.savePng(dir + "other.png"));
    const auto place = [](engine::Sprite* s) {
        s->setPosition(500, 400);
        s->setScale(10);
    };
    const testsupport::Pixels want = drawn(engine::Sprite::create(dir + "other.png"), place);
    // Starts as a frame of the page, 20 by 12 untrimmed, and changes to a file the index does not
    // list; neither the page's rectangle nor its trim offset may remain.
    engine::Sprite* swapped = engine::Sprite::create(dir + "bordered.png");
    swapped->setTexture(dir + "other.png");
    EXPECT_EQ(swapped->getContentSize(), engine::Size(6, 4));
    EXPECT_TRUE(drawn(swapped, place).rgba == want.rgba);
    EXPECT_TRUE(engine::LogSink::takeRecords().empty());
}

TEST_F(SheetPictures, ASheetThatCannotBeReadLeavesTheLoosePicturesWithOneLine) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    const std::string file = dir + "bordered.png";
    struct Fault {
        const char* what;
        void (*spoil)(const std::string& dir, const std::string& plist);
    };
    const Fault faults[] = {
        {"missing sheet", [](const std::string&, const std::string& plist) { std::remove(plist.c_str()); }},
        {"sheet not a property list",
         [](const std::string&, const std::string& plist) { writeFile(plist, "<plist><dict><key>fr"); }},
        {"missing page",
         [](const std::string& d, const std::string&) { std::remove((d + "pics.png").c_str()); }},
        {"frame not in its sheet",
         [](const std::string&, const std::string& plist) {
             std::ifstream in(plist);
             std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
             const size_t at = text.find("bordered.png");
             // 12 is the length of bordered.png. The index still lists that picture, so the sheet
             // is found and read but lacks the frame asked for.
             if (at != std::string::npos) text.replace(at, 12, "renamed.png");
             writeFile(plist, text);
         }},
    };
    for (const Fault& fault : faults) {
        writeSheets();
        fault.spoil(dir, sheets[0].plist);
        // The index itself is intact, so adding it succeeds; the fault comes to light when a
        // sprite is first asked for.
        ASSERT_TRUE(frames->addPictureSheets(dir + "index.plist"));
        engine::LogSink::takeRecords();
        for (int i = 0; i < 3; ++i) {
            engine::Sprite* sprite = engine::Sprite::create(file);
            ASSERT_NE(sprite, nullptr) << fault.what;
            EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 20) << fault.what;
            EXPECT_EQ(sprite->getContentSize(), engine::Size(20, 12)) << fault.what;
        }
        // Three sprites, one line: the failure is logged once, not for each sprite. The width of
        // 20 above is the loose picture's.
        EXPECT_EQ(engine::LogSink::takeRecords().size(), 1u) << fault.what;
        frames->removeSpriteFrames();
    }
    // No index at all: one line, and every picture its own file.
    EXPECT_FALSE(frames->addPictureSheets(dir + "no_index.plist"));
    EXPECT_EQ(engine::LogSink::takeRecords().size(), 1u);
    EXPECT_EQ(engine::Sprite::create(file)->getTexture()->getPixelsWide(), 20);
}

TEST(SheetPacker, ThePlistOffsetsPutTheTrimmedFrameWhereItsPixelsWere) {
    std::vector<PackPicture> pictures = casePictures();
    std::vector<SheetPacker::Picture> in;
    for (size_t i = 0; i < pictures.size(); ++i) in.push_back({kCases[i].file, &pictures[i]});
    std::vector<SheetPacker::Sheet> sheets;
    std::vector<PackPicture> pages;
    std::string error;
    ASSERT_TRUE(SheetPacker::pack(in, "x", &sheets, &pages, &error)) << error;
    const std::string dir = testsupport::freshTempDir("sheet_plist");
    std::ofstream(dir + "x.plist") << SheetPacker::plistText(sheets[0]);
    const engine::ValueMap sheet = engine::FileUtils::getInstance()->getValueMapFromFile(dir + "x.plist");
    ASSERT_TRUE(sheet.count("frames"));
    const engine::ValueMap& frames = sheet.at("frames").asValueMap();
    for (const Case& c : kCases) {
        ASSERT_TRUE(frames.count(c.file)) << c.file;
        const engine::ValueMap& f = frames.at(c.file).asValueMap();
        const engine::Vec2 offset = engine::PointFromString(f.at("offset").asString());
        // From the picture's centre to the frame's, y up.
        EXPECT_FLOAT_EQ(offset.x, c.left + c.width / 2.f - c.w / 2.f) << c.file;
        // For bordered.png, 20 by 12, the frame's centre is (9, 5.5) from the top left and the
        // picture's is (10, 6), so the offset is (-1, 0.5).
        EXPECT_FLOAT_EQ(offset.y, c.h / 2.f - (c.top + c.height / 2.f)) << c.file;
        EXPECT_EQ(engine::SizeFromString(f.at("sourceSize").asString()), engine::Size(c.w, c.h)) << c.file;
    }
    EXPECT_EQ(sheet.at("metadata").asValueMap().at("textureFileName").asString(), "x.png");
}
