/*
 * Checks capturing a node into a held picture and writing that picture to a file, the temporary
 * folder or the system album. A capture leaves an image and a cached texture in RZUtils statics,
 * and each save reads them, so a capture or a loaded file must come first. A picture taken from a
 * file keeps its file name in place of an image. The fixture points the writable folder at a fresh
 * directory and lets the recording transport answer for the platform's folders.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/files/FileUtils.h"
#include "engine/layers/LayerColor.h"
#include "engine/node/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "framework/utils/RZGraphics.h"
#include "framework/utils/RZUtils.h"
#include "host/RecordingBridgeTransport.h"
#include "support/Golden.h"
#include "support/Headless.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;
using testsupport::Pixels;

namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// list, so a caller must check the size before indexing.
std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Pixels that differ by more than `tolerance` in some channel; -1 when the sizes differ.
long mismatches(const Pixels& a, const Pixels& b, int tolerance = 1) {
    // A size mismatch returns -1 rather than 0, so it cannot pass for a perfect match, and the
    // loops below never read outside the smaller picture.
    if (a.width != b.width || a.height != b.height) return -1;
    long bad = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!near(a.at(x, y), b.at(x, y), tolerance)) ++bad;
    return bad;
}

// The colour is stored as premultiplied, so a see-through colour must be passed with its channels
// already scaled by alpha.
Sprite* flatSprite(int w, int h, const Color4B& c) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    Image image;
    image.initWithRawData(px.data(), px.size(), w, h, 8, true);
    auto* texture = new Texture2D();
    texture->initWithImage(&image);
    Sprite* sprite = Sprite::createWithTexture(texture);
    // Drops the reference from new; the sprite holds its own and keeps the texture alive.
    texture->release();
    return sprite;
}

Color4B imagePixel(const Image* image, int x, int y) {
    return RZGraphics::getImagePointColor(image, x, y);
}

class RZUtilsScreenShotTest : public ::testing::Test {
protected:
    // The writable folder is redirected before any test asks for a path below it, and the old one
    // is remembered because FileUtils is shared by the whole process.
    void SetUp() override {
        SKIP_WITHOUT_GL();
        testsupport::useDirectorFrames();
        folder = testsupport::freshTempDir("rzutils_screenshots");
        previousWritable = FileUtils::getInstance()->getWritablePath();
        FileUtils::getInstance()->setWritablePath(folder);
        engine::BridgeTransport::install(&bridge);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        // After a skip nothing was installed or redirected, so there is nothing to undo.
        if (!testsupport::host()) return;
        // The held picture lives in statics and would otherwise be found by the next test. It goes
        // while the director is still up, since its texture sits in the director's cache.
        RZUtils::releaseLastScreenShot();
        engine::BridgeTransport::install(nullptr);
        FileUtils::getInstance()->setWritablePath(previousWritable);
        Director::getInstance()->resetForTests();
    }

    // An opaque backdrop with a few shapes, some of them see-through.
    void buildPicture() {
        scene->addChild(LayerColor::create(Color4B(30, 60, 90, 255)));
        Sprite* red = flatSprite(200, 120, Color4B(255, 0, 0, 255));
        red->setPosition(300, 200);
        red->setRotation(15);
        scene->addChild(red);
        Sprite* glass = flatSprite(300, 300, Color4B(0, 100, 0, 128));  // premultiplied half green
        glass->setPosition(700, 500);
        scene->addChild(glass);
        LayerColor* corner = LayerColor::create(Color4B(250, 250, 0, 255), 40, 30);
        // Puts the yellow patch in the top right corner of the 1363 x 768 design area. The picture
        // has no symmetry, so a flipped or mirrored capture cannot match.
        corner->setPosition(1363 - 40, 768 - 30);
        scene->addChild(corner);
        // One frame has to be drawn before the screen can be read back.
        testsupport::stepFrames(1);
    }

    engine::RecordingBridgeTransport bridge;
    std::string folder;
    std::string previousWritable;
    Scene* scene = nullptr;
};

// Compares a capture with what the screen itself shows, first for the whole area and then for a
// part of it.
TEST_F(RZUtilsScreenShotTest, ASceneCapturedAndSavedMatchesTheScreen) {
    buildPicture();
    // The reference is read before the scene is moved, so it shows the picture drawn from the
    // origin, which is what the capture must reproduce.
    Pixels screen = testsupport::readScreen();
    // Wherever the node stands, the capture draws it from the rectangle's origin.
    scene->setPosition(3, 4);
    scene->setAnchorPoint(Vec2(0.25f, 0.75f));
    Texture2D* texture = RZUtils::captureScreen(scene);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture,
              Director::getInstance()->getTextureCache()->getTextureForKey(RZUtils::kScreenShotTextureKey));
    EXPECT_EQ(RZUtils::getLastScreenShotTexture(), texture);
    ASSERT_NE(RZUtils::getLastScreenShotImage(), nullptr);
    EXPECT_EQ(RZUtils::getLastScreenShotImage()->getWidth(), 1363);
    EXPECT_EQ(RZUtils::getLastScreenShotImage()->getHeight(), 768);
    // The capture flag is up only during the capture and must be down again afterwards, while the
    // offset stays readable.
    EXPECT_FALSE(RZUtils::s_isCaptureScreen);
    EXPECT_EQ(RZUtils::s_isCaptureScreenOffset, Vec2(0, 0));
    EXPECT_EQ(scene->getAnchorPoint(), Vec2(0.25f, 0.75f)) << "the node is put back";
    EXPECT_EQ(scene->getPosition(), Vec2(3, 4));

    std::string path = folder + "scene.png";
    ASSERT_TRUE(RZUtils::saveLastScreenShot(path, false, false));
    Pixels saved = testsupport::loadPng(path);
    EXPECT_EQ(mismatches(saved, screen), 0) << "the file holds the frame, top row first";
    // Row 10 counted from the top falls in the 30 pixel high yellow patch, which confirms the row
    // order independently of the full comparison.
    EXPECT_TRUE(near(saved.at(1363 - 10, 10), Color4B(250, 250, 0, 255))) << describe(saved.at(1353, 10));

    // A rectangle of the design area gives that part of the frame.
    RZUtils::captureScreen(scene, Rect(100, 50, 400, 300));
    // The offset is the negated origin of the rectangle: it shifts the wanted part to the corner
    // of the capture.
    EXPECT_EQ(RZUtils::s_isCaptureScreenOffset, Vec2(-100, -50));
    // The rectangle counts y upwards and the pixels count rows downwards, so the part starts at
    // row 768 - 50 - 300 = 418.
    ASSERT_TRUE(RZUtils::saveLastScreenShot(folder + "part.png", false, false));
    EXPECT_EQ(
        mismatches(testsupport::loadPng(folder + "part.png"), screen.crop(100, 768 - 50 - 300, 400, 300)), 0);
}

// A capture has to move the node to draw it from the rectangle's corner. Position, anchor and both
// scales are noted beforehand and compared afterwards.
TEST_F(RZUtilsScreenShotTest, CaptureRestoresTheNodeAndScalesToFramePixels) {
    LayerColor* box = LayerColor::create(Color4B(255, 0, 0, 255), 50, 40);
    box->setIgnoreAnchorPointForPosition(false);
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setPosition(400, 300);
    // 50 x 40 scaled by 1.5 and 0.5 covers 75 x 20, exactly the rectangle captured below.
    box->setScale(1.5f, 0.5f);
    scene->addChild(box);
    struct State {
        Vec2 position, anchor;
        float sx, sy;
    };
    auto state = [&] {
        return State{box->getPosition(), box->getAnchorPoint(), box->getScaleX(), box->getScaleY()};
    };
    State before = state();

    GLView* view = Director::getInstance()->getOpenGLView();
    view->setFrameSize(2726.f, 1536.f);  // GL view scale 2
    ASSERT_FLOAT_EQ(view->getScaleX(), 2.f);
    // The last argument asks for frame pixels: at view scale 2 the 75 x 20 rectangle gives an
    // image of 150 x 40.
    ASSERT_NE(RZUtils::captureScreen(box, Rect(0, 0, 75, 20), true), nullptr);
    Image* image = RZUtils::getLastScreenShotImage();
    EXPECT_EQ(image->getWidth(), 150);
    EXPECT_EQ(image->getHeight(), 40);
    EXPECT_TRUE(RZUtils::s_isCaptureScreenFrameSize);
    // The furthest pixel must be red as well; a larger image with the box drawn at its old size
    // would have the right dimensions but an empty corner.
    EXPECT_TRUE(near(imagePixel(image, 149, 39), Color4B(255, 0, 0, 255)))
        << describe(imagePixel(image, 149, 39));
    State after = state();
    EXPECT_EQ(after.position, before.position);
    EXPECT_EQ(after.anchor, before.anchor);
    EXPECT_FLOAT_EQ(after.sx, before.sx);
    EXPECT_FLOAT_EQ(after.sy, before.sy);

    // Without the flag the image keeps design size, although the view is still scaled by 2.
    RZUtils::captureScreen(box, Rect(0, 0, 75, 20), false);
    EXPECT_EQ(RZUtils::getLastScreenShotImage()->getWidth(), 75);
    EXPECT_FALSE(RZUtils::s_isCaptureScreenFrameSize);
}

// Un-premultiplying divides by alpha: 64 * 255 / 128 is 127 and 32 * 255 / 128 is 63, fractions
// dropped.
TEST_F(RZUtilsScreenShotTest, SavesStraightAlphaWhenAskedAndLeavesTheHeldPictureAlone) {
    Sprite* sprite = flatSprite(8, 8, Color4B(64, 32, 0, 128));
    ASSERT_NE(RZUtils::captureScreen(sprite, Rect(0, 0, 8, 8)), nullptr);
    ASSERT_TRUE(near(imagePixel(RZUtils::getLastScreenShotImage(), 4, 4), Color4B(64, 32, 0, 128)))
        << describe(imagePixel(RZUtils::getLastScreenShotImage(), 4, 4));

    struct Case {
        const char* file;
        bool unpremultiply;
        Color4B color;
    };
    // The order of the rows matters. Had the first save changed the held picture, the second would
    // divide again and give a red near 253, and the third would no longer find 64.
    const Case cases[] = {
        {"straight.png", true, {127, 63, 0, 128}},
        {"again.png", true, {127, 63, 0, 128}},  // a second save converts the same picture again
        {"premultiplied.png", false, {64, 32, 0, 128}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RZUtils::saveLastScreenShot(folder + c.file, false, c.unpremultiply));
        Pixels saved = testsupport::loadPng(folder + c.file);
        EXPECT_TRUE(near(saved.at(4, 4), c.color)) << c.file << ": " << describe(saved.at(4, 4));
    }
}

TEST_F(RZUtilsScreenShotTest, WritesJpegAndOpaquePng) {
    buildPicture();
    ASSERT_NE(RZUtils::captureScreen(scene), nullptr);
    std::string jpeg = folder + "shot.jpg";
    ASSERT_TRUE(RZUtils::saveLastScreenShot(jpeg, true, false));
    std::vector<char> bytes = fileBytes(jpeg);
    ASSERT_GE(bytes.size(), 3u);
    // A JPEG file begins with the bytes FF D8, so this checks the encoding and not just the file
    // name.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
    Image decoded;
    ASSERT_TRUE(decoded.initWithImageFile(jpeg));
    EXPECT_EQ(decoded.getFileType(), Image::Format::JPG);
    EXPECT_EQ(decoded.getWidth(), 1363);
    // JPEG is lossy, hence the wider tolerance of 4.
    EXPECT_TRUE(near(imagePixel(&decoded, 20, 20), Color4B(30, 60, 90, 255), 4))
        << describe(imagePixel(&decoded, 20, 20));

    // The jpeg flag on a PNG path drops the alpha channel.
    std::string opaque = folder + "opaque.png";
    ASSERT_TRUE(RZUtils::saveLastScreenShot(opaque, true, false));
    Image png;
    ASSERT_TRUE(png.initWithImageFile(opaque));
    // The path's extension decides the format; the flag does not turn a .png into a JPEG.
    EXPECT_EQ(png.getFileType(), Image::Format::PNG);
    EXPECT_FALSE(png.hasAlpha());
}

// Covers release with nothing held and with a capture held. Afterwards the image, the texture and
// the cache entry must all be gone, and saving must fail without creating a file.
TEST_F(RZUtilsScreenShotTest, ReleaseDropsThePictureAndItsTexture) {
    RZUtils::releaseLastScreenShot();  // nothing held: nothing changes
    EXPECT_EQ(RZUtils::getLastScreenShotTexture(), nullptr);
    EXPECT_FALSE(RZUtils::saveLastScreenShot(folder + "nothing.png", false, false));
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(folder + "nothing.png"));

    ASSERT_NE(RZUtils::captureScreen(flatSprite(4, 4, Color4B(1, 2, 3, 255)), Rect(0, 0, 4, 4)), nullptr);
    RZUtils::releaseLastScreenShot();
    EXPECT_EQ(RZUtils::getLastScreenShotImage(), nullptr);
    EXPECT_EQ(RZUtils::getLastScreenShotTexture(), nullptr);
    EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey(RZUtils::kScreenShotTextureKey),
              nullptr);
}

TEST_F(RZUtilsScreenShotTest, APictureFromAFileIsCopiedOrConverted) {
    Pixels px;
    px.width = 6;
    px.height = 4;
    for (int i = 0; i < 24; ++i) px.rgba.insert(px.rgba.end(), {200, 10, 10, 255});
    std::string source = folder + "picture.png";
    ASSERT_TRUE(testsupport::savePng(px, source));

    Texture2D* texture = RZUtils::captureScreenFromFile(source);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(RZUtils::getLastScreenShotTexture(), texture);
    // No pixels are held on this path, just the texture and the file name, so a save has to go
    // back to the source file.
    EXPECT_EQ(RZUtils::getLastScreenShotImage(), nullptr);
    ASSERT_TRUE(RZUtils::saveLastScreenShot(folder + "copy.png", false, false));
    EXPECT_EQ(fileBytes(folder + "copy.png"), fileBytes(source)) << "copied byte for byte";
    // The source is a PNG, so a JPEG cannot be a copy of its bytes and has to be encoded.
    ASSERT_TRUE(RZUtils::saveLastScreenShot(folder + "copy.jpg", true, false));
    Image jpeg;
    ASSERT_TRUE(jpeg.initWithImageFile(folder + "copy.jpg"));
    EXPECT_EQ(jpeg.getFileType(), Image::Format::JPG);

    RZUtils::releaseLastScreenShot();
    EXPECT_TRUE(RZUtils::s_lastScreenShotFileName.empty());
    // A picture loaded from a file is cached under its own path and not under the screenshot key,
    // so release has to drop that entry.
    EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey(source), nullptr);
}

TEST_F(RZUtilsScreenShotTest, AMissingFileLogsOnceAndHoldsNothing) {
    LogSink::setCapture(true);
    EXPECT_EQ(RZUtils::captureScreenFromFile(folder + "missing.png"), nullptr);
    // The records are taken before capture is switched off, and the path is counted across all of
    // them so that a second report from another layer would be noticed.
    std::vector<LogRecord> lines = LogSink::takeRecords();
    LogSink::setCapture(false);
    size_t mentions = 0;
    for (const LogRecord& r : lines)
        if (r.message.find("missing.png") != std::string::npos) ++mentions;
    EXPECT_EQ(mentions, 1u);
    EXPECT_EQ(RZUtils::getLastScreenShotTexture(), nullptr);
    EXPECT_FALSE(RZUtils::saveLastScreenShot(folder + "out.png", false, false))
        << "nothing to save is a failure";
}

TEST_F(RZUtilsScreenShotTest, TemporaryFolderSaveAsksThePlatform) {
    ASSERT_NE(RZUtils::captureScreen(flatSprite(4, 4, Color4B(9, 9, 9, 255)), Rect(0, 0, 4, 4)), nullptr);
    // The folder path ends with "/". The platform's answer below lacks it, so the save has to add
    // one or the file would land beside the folder.
    std::string temp = RZUtils::getWritableFolderPath("tmp");
    bridge.setAnswer(40, temp.substr(0, temp.size() - 1));  // no trailing "/"
    EXPECT_EQ(RZUtils::saveLastScreenShot(false, false), temp + "screenshot.png");
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(temp + "screenshot.png"));
    EXPECT_EQ(RZUtils::saveLastScreenShot(true, false), temp + "screenshot.jpg");
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(temp + "screenshot.jpg"));

    bridge.setAnswer(40, "");  // no folder: no file in whatever the working folder is
    // An empty result is how the caller learns that nothing was saved.
    EXPECT_EQ(RZUtils::saveLastScreenShot(false, false), "");
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist("screenshot.png"));
}

// The hand-off has a fixed order: ask for the album folder with action 5, write the file, name it
// to the platform with action 17, then send action 34 with no text.
TEST_F(RZUtilsScreenShotTest, AlbumHandOffGoesThroughTheBridge) {
    ASSERT_NE(RZUtils::captureScreen(flatSprite(4, 4, Color4B(9, 9, 9, 255)), Rect(0, 0, 4, 4)), nullptr);
    std::string album = RZUtils::getWritableFolderPath("album");
    bridge.setAnswer(5, album);
    // The saved name carries this time stamp, so it is read right before the save to build the
    // expected path.
    std::string stamp = RZUtils::getSystemYMDHMS();
    ASSERT_TRUE(RZUtils::saveLastScreenShotToSystemAlbum("my/../photo", false, false));
    // The slashes are taken out of the photo name, so "my/../photo" becomes "my..photo" and cannot
    // lead out of the album folder. The query still receives the name as given.
    std::string expected = album + "my..photo" + stamp + ".png";
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(expected)) << expected;

    const auto& calls = bridge.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, engine::RecordingBridgeTransport::Kind::Query);
    EXPECT_EQ(calls[0].action, 5);
    EXPECT_EQ(calls[0].text, "my/../photo");
    EXPECT_EQ(calls[1].kind, engine::RecordingBridgeTransport::Kind::Void);
    EXPECT_EQ(calls[1].action, 17);
    EXPECT_EQ(calls[1].text, expected);
    EXPECT_EQ(calls[2].action, 34);
    EXPECT_EQ(calls[2].text, "");

    // A JPEG into an album folder named without the trailing "/".
    bridge.clearCalls();
    bridge.setAnswer(5, album.substr(0, album.size() - 1));
    ASSERT_TRUE(RZUtils::saveLastScreenShotToSystemAlbum(nullptr, true, false));
    ASSERT_EQ(bridge.callsOf(17).size(), 1u);
    // A null name is sent as empty text and adds nothing to the file name, which is then the stamp
    // and extension alone.
    EXPECT_EQ(bridge.callsOf(17)[0].text, album + stamp + ".jpg");
    EXPECT_EQ(bridge.callsOf(5)[0].text, "");
}

// Three ways for the save to fail: nothing captured, no folder in the answer, and no platform
// methods at all. Each must return false and send no action 17.
TEST_F(RZUtilsScreenShotTest, AlbumIsNotToldOfAPhotoThatWasNotWritten) {
    std::string album = RZUtils::getWritableFolderPath("album");
    bridge.setAnswer(5, album);
    // Nothing captured.
    EXPECT_FALSE(RZUtils::saveLastScreenShotToSystemAlbum("photo", false, false));
    EXPECT_TRUE(bridge.callsOf(17).empty());
    EXPECT_TRUE(bridge.callsOf(34).empty());

    // No album folder from the platform: nothing is written at the file system's root.
    ASSERT_NE(RZUtils::captureScreen(flatSprite(4, 4, Color4B(9, 9, 9, 255)), Rect(0, 0, 4, 4)), nullptr);
    bridge.setAnswer(5, "");
    EXPECT_FALSE(RZUtils::saveLastScreenShotToSystemAlbum("photo", false, false));
    bridge.setMethodsMissing(true);
    // The folder is set again, so the failure below comes from the missing methods and not from an
    // empty answer.
    bridge.setAnswer(5, album);
    EXPECT_FALSE(RZUtils::saveLastScreenShotToSystemAlbum("photo", false, false));
    EXPECT_TRUE(bridge.callsOf(17).empty());
    // Looks at the folder itself, so a file written without telling the platform would be noticed
    // too.
    EXPECT_TRUE(FileUtils::getInstance()->listFiles(album).empty());
}

}  // namespace
