/*
 * Checks a resource pack on disk against the manifest and the sources it comes from, then opens
 * its pictures, layouts, skeletons, particle lists, sounds and fonts with the engine's own
 * readers. Before each fixture test the file layer is pointed at the pack, the manifest is parsed
 * from the source tree and decryption is switched on; afterwards decryption goes off and the
 * manifest is freed. The file layer and the decryptor are shared by the whole process, so that
 * order matters. Files are read in two ways, raw from disk or through the engine, and several
 * checks depend on the difference. One test outside the fixture builds the pack twice and compares
 * the results.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/ResourceCipher.h"
#include "core/ResourceKeySetting.h"
#include "core/TQDecryptFileUtils.h"
#include "engine/audio/AudioDuration.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/json/Json.h"
#include "engine/label/BMFontConfiguration.h"
#include "engine/label/FontFreeType.h"
#include "engine/label/Label.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/textures/Image.h"
#include "engine/value/GeometryFromString.h"
#include "engine/value/Value.h"
#include "skeleton/Animation.h"
#include "skeleton/Atlas.h"
#include "skeleton/EventData.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"
#include "support/Headless.h"
#include "tools/PackBuilder.h"
#include "tools/PackJson.h"

namespace fs = std::filesystem;

// The pack the normal build made from resources/: what the game and the end-to-end tests open.
namespace {

// Both roots end in a slash, so a relative name can simply be appended.
const std::string kPack = MIREL_PACK_DIR "/";
const std::string kSource = MIREL_SOURCE_DIR "/resources/";

// Reads a file straight from disk, past the file layer, so an enciphered file comes back as it is
// stored. A file that can't be opened gives an empty string rather than an error, and the checks
// on the content have to notice that.
std::string readRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Through the game's file layer, so enciphered files come back plain while the decryptor is on.
std::string readThroughEngine(const std::string& name) {
    engine::Data data = engine::FileUtils::getInstance()->getDataFromFile(name);
    // The size is passed along so that zero bytes inside binary files don't cut the string short.
    return data.isNull() ? std::string()
                         : std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}

// Owns a parsed tree and frees it at the end of the scope, also when an ASSERT leaves the test
// early. Item pointers taken from `root` are valid only as long as this object lives. Copying is
// off because two owners would free the same tree twice.
struct JsonDoc {
    explicit JsonDoc(const std::string& text)
        : root(Json_createWithLength(text.data(), static_cast<int>(text.size()))) {}
    ~JsonDoc() { Json_dispose(root); }
    JsonDoc(const JsonDoc&) = delete;
    JsonDoc& operator=(const JsonDoc&) = delete;
    Json* root;
};

// Collects the text items of a JSON array in order. Items without text are skipped and a null list
// gives an empty result, so callers need not check whether the array is there.
std::vector<std::string> strings(Json* list) {
    std::vector<std::string> out;
    for (Json* item = list ? list->child : nullptr; item; item = item->next) {
        if (item->valueString) out.push_back(item->valueString);
    }
    return out;
}

// The folder with its closing slash: "game/json/a.json" gives "game/json/". Without a slash rfind
// returns npos, and npos + 1 wraps to 0, so the result is empty and a name can still be appended
// to it.
std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

// The length is compared first because the subtraction is unsigned and would wrap for a string
// shorter than the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class BuiltPack : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(kPack);
        // Clears paths looked up under an earlier root, so that names are resolved in the pack.
        engine::FileUtils::getInstance()->purgeCachedEntries();
        // The manifest comes from the source tree;
        // HoldsExactlyTheSourcesAndEveryFileTheManifestNames counts no copy of it among the pack's
        // files.
        manifestText = readRaw(kSource + "manifest.json");
        manifest = Json_create(manifestText.c_str());
        ASSERT_NE(manifest, nullptr) << Json_getError();
        // Must be on before a test reads through the engine, or enciphered layouts, sounds and
        // fonts would arrive as stored bytes.
        ASSERT_TRUE(
            TQDecryptFileUtils::getInstance()->setDecryptEnabled(true, ResourceKeySetting::read().c_str()));
    }
    void TearDown() override {
        // The decryptor outlives the fixture, so it is switched off here to keep this setting from
        // reaching the next test.
        TQDecryptFileUtils::getInstance()->setDecryptEnabled(false, nullptr);
        Json_dispose(manifest);
    }

    // Reads one array of the manifest. Without `field` the items are plain strings; with it they
    // are objects, and that member is taken from each. A missing array gives an empty list, so a
    // loop over it runs zero times and checks nothing; tests that need entries assert that there
    // are some.
    std::vector<std::string> listed(const char* key, const char* field = nullptr) const {
        std::vector<std::string> out;
        for (Json* item = Json_getItem(manifest, key) ? Json_getItem(manifest, key)->child : nullptr; item;
             item = item->next) {
            const char* v = field ? Json_getString(item, field, nullptr) : item->valueString;
            if (v) out.push_back(v);
        }
        return out;
    }

    // Generated pages with the pixel size their text file gives.
    std::map<std::string, std::pair<int, int>> pagesWithSizes() const {
        std::map<std::string, std::pair<int, int>> pages;
        // An atlas text names a page on the first line after an empty one and gives its size
        // below. An empty line, a name and then "size: 128,128" record that page as 128 by 128.
        for (const std::string& atlas : listed("atlases")) {
            std::istringstream in(readRaw(kSource + atlas));
            std::string line, page;
            // Starts false, so a name is taken only once an empty line has been read.
            bool afterEmpty = false;
            while (std::getline(in, line)) {
                int w = 0, h = 0;
                // The page name is cleared as soon as its size is stored, so later size lines,
                // which belong to regions, can't overwrite it. Indented ones don't match anyway,
                // as the literal "size:" in the format doesn't skip leading blanks.
                if (afterEmpty && !line.empty())
                    page = folderOf(atlas) + line;
                else if (!page.empty() && std::sscanf(line.c_str(), "size: %d,%d", &w, &h) == 2)
                    pages[page] = {w, h}, page.clear();
                afterEmpty = line.empty();
            }
        }
        // A sheet keeps its size and picture name in its metadata. The name is relative to the
        // sheet's own folder, so the folder is put in front to match the pack's paths.
        for (const std::string& sheet : listed("sheets")) {
            engine::ValueMap map = engine::FileUtils::getInstance()->getValueMapFromFile(kSource + sheet);
            const engine::ValueMap& meta = map["metadata"].asValueMap();
            const engine::Size size = engine::SizeFromString(meta.at("size").asString());
            pages[folderOf(sheet) + meta.at("textureFileName").asString()] = {static_cast<int>(size.width),
                                                                              static_cast<int>(size.height)};
        }
        // All pages of one bitmap font share the width and height given once in its description.
        for (const std::string& fnt : listed("bitmapFonts")) {
            engine::BMFontConfiguration config;
            std::string error;
            EXPECT_TRUE(config.parse(readRaw(kSource + fnt), &error)) << error;
            for (const auto& page : config.pageFiles)
                pages[folderOf(fnt) + page.second] = {config.scaleW, config.scaleH};
        }
        return pages;
    }

    std::string manifestText;
    Json* manifest = nullptr;
};

// Compares three views of the pack: the source tree, the index in pack.json and the files on disk.
// Index entries must trace back to a known source, sources must lead to their outputs, and the
// disk must hold those files and nothing more.
TEST_F(BuiltPack, HoldsExactlyTheSourcesAndEveryFileTheManifestNames) {
    // Compact sources are expanded, never copied; everything else is copied as it is.
    const std::set<std::string> sourceFolders{"screens", "skeletons", "emitters", "pictures"};
    // Paths relative to resources/, sorted by their top folder: those under `sourceFolders` are
    // expanded, the rest copied.
    std::set<std::string> copied, expanded;
    for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
        // generic_string writes forward slashes on every platform, which is how the manifest and
        // the index spell paths.
        const std::string rel = fs::relative(entry.path(), kSource).generic_string();
        if (!entry.is_regular_file() || rel == "manifest.json" || entry.path().filename().string()[0] == '.')
            continue;
        (sourceFolders.count(rel.substr(0, rel.find('/'))) ? expanded : copied).insert(rel);
    }
    // With an empty set the loops over `expanded` further down would pass without checking
    // anything.
    EXPECT_FALSE(expanded.empty());

    // The index names every file made and where it came from.
    JsonDoc index(readRaw(kPack + "pack.json"));
    ASSERT_NE(index.root, nullptr);
    std::map<std::string, std::string> made;
    // In each index entry the member name is the file made and its value is the source.
    for (Json* item = Json_getItem(index.root, "made")->child; item; item = item->next)
        made[item->name] = item->valueString;
    // The pack's own two files, which the index must not list: the insert below fails for a name
    // that is already in the set.
    std::set<std::string> expected{".mirel_pack", "pack.json"};
    for (const auto& m : made) {
        EXPECT_TRUE(expected.insert(m.first).second) << m.first;
        // The sound table's files come from the table in the source tree, not from resources/.
        const bool fromTable =
            m.second == "tables/SoundTemplate.cpp" && fs::exists(MIREL_SOURCE_DIR "/" + m.second);
        EXPECT_TRUE(m.second == "manifest.json" || fromTable || copied.count(m.second) ||
                    expanded.count(m.second))
            << m.first << " from " << m.second;
    }
    // A file missing from the index gets an empty entry from operator[], which then differs from
    // its own path and fails.
    for (const std::string& rel : copied) EXPECT_EQ(made[rel], rel) << rel;
    for (const std::string& rel : expanded) EXPECT_FALSE(fs::exists(kPack + rel)) << rel;
    // What a compact source names as its output is made from it.
    for (const std::string& rel : expanded) {
        rapidjson::Document source;
        std::string error;
        ASSERT_TRUE(PackJson::parse(readRaw(kSource + rel), &source, &error)) << rel << ": " << error;
        // Sources that name no output have nothing to compare here.
        if (source.HasMember("file")) {
            EXPECT_EQ(made[source["file"].GetString()], rel) << source["file"].GetString();
        }
    }
    // These are generated from the manifest's own entries, so the index must give the manifest as
    // their source.
    for (const char* key : {"pictures", "sounds", "systemFiles"})
        for (const std::string& file : listed(key, "file")) EXPECT_EQ(made[file], "manifest.json") << file;
    for (const auto& page : pagesWithSizes()) EXPECT_TRUE(made.count(page.first)) << page.first;
    EXPECT_EQ(made.count("fonts/DejaVuSans.ttf"), 1u);

    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(kPack)) {
        if (entry.is_regular_file()) found.insert(fs::relative(entry.path(), kPack).generic_string());
    }
    // Set equality fails both ways: on a stray file left in the pack and on an indexed file that
    // was never written.
    EXPECT_EQ(found, expected);
    // Hand-written files arrive as written, unless enciphered (checked on their own below).
    const std::vector<std::string> enciphered = listed("encipher");
    // Enciphered copies differ from their sources on disk, so comparing raw bytes makes sense only
    // for the others.
    for (const std::string& rel : copied) {
        if (std::count(enciphered.begin(), enciphered.end(), rel)) continue;
        EXPECT_EQ(readRaw(kPack + rel), readRaw(kSource + rel)) << rel;
    }
}

// Decodes each picture of the manifest and each generated page and checks its size. It then looks
// at the pixels: something must be drawn, and a drawn pixel must have no colour channel at zero.
TEST_F(BuiltPack, PicturesDecodeAtTheirSizesWithNoZeroChannelWhereDrawn) {
    struct Want {
        int w, h;
        bool solid;  // a full rectangle: every pixel drawn
    };
    // Keyed by file, so each picture is decoded once. Pages are entered after the pictures and
    // never as solid, since they may have gaps between their regions.
    std::map<std::string, Want> wanted;
    for (Json* p = Json_getItem(manifest, "pictures")->child; p; p = p->next) {
        wanted[Json_getString(p, "file", "")] = {Json_getInt(p, "width", 0), Json_getInt(p, "height", 0),
                                                 std::string(Json_getString(p, "shape", "")) == "rect"};
    }
    const auto pages = pagesWithSizes();
    ASSERT_FALSE(pages.empty());
    for (const auto& page : pages) wanted[page.first] = {page.second.first, page.second.second, false};

    for (const auto& [file, want] : wanted) {
        SCOPED_TRACE(file);
        auto* image = new engine::Image();
        ASSERT_TRUE(image->initWithImageFile(file));
        EXPECT_EQ(image->getWidth(), want.w);
        EXPECT_EQ(image->getHeight(), want.h);
        const unsigned char* px = image->getData();
        size_t drawn = 0, zeroChannel = 0;
        // Steps through four bytes per pixel, with alpha last. Fully transparent pixels don't
        // count as drawn, and their colour is ignored.
        for (size_t i = 0; i + 3 < image->getDataLen(); i += 4) {
            if (px[i + 3] == 0) continue;
            ++drawn;
            if (px[i] == 0 || px[i + 1] == 0 || px[i + 2] == 0) ++zeroChannel;
        }
        EXPECT_GT(drawn, 0u);
        EXPECT_EQ(zeroChannel, 0u);
        if (want.solid) {
            // The width is widened before the multiplication, so the product is computed as
            // size_t. A 128 by 128 rectangle has to have 16384 drawn pixels.
            EXPECT_EQ(drawn, static_cast<size_t>(want.w) * want.h);
        }
        // An object made with new starts with one reference owned by the caller, so it is given
        // back here.
        image->release();
    }
}

// Every reference a layout makes, by generation, so a missing or misnamed file shows up here
// rather than as an empty screen.
struct LayoutWalk {
    std::set<std::string> kinds;   // classname or ctype of every node item
    std::set<std::string> files;   // file references
    std::set<std::string> frames;  // first generation: sprite-frame names
    std::set<int> actionTags;      // second generation: tags held by nodes
    // From the action tag of a node that shows a nested layout to that layout's file, so that a
    // timeline frame can be matched to the animations inside it.
    std::map<int, std::string> nestedByTag;

    // Walks a first-generation tree from the node down and adds to the sets. Images and buttons
    // refer to frames inside a sheet, while fonts and skeletons refer to files, so the two go into
    // different sets and are checked differently.
    void walk1x(Json* node) {
        const std::string kind = Json_getString(node, "classname", "");
        kinds.insert(kind);
        Json* options = Json_getItem(node, "options");
        if (kind == "ImageView" || kind == "Button") {
            // A node has only some of these members, and the absent ones are skipped. One that is
            // present without a path adds an empty name, which then fails the frame lookup.
            for (const char* key : {"fileNameData", "normalData", "pressedData", "disabledData"}) {
                if (Json* ref = Json_getItem(options, key)) frames.insert(Json_getString(ref, "path", ""));
            }
        }
        if (kind == "LabelBMFont")
            files.insert(Json_getString(Json_getItem(options, "fileNameData"), "path", ""));
        if (const char* font = Json_getString(options, "fontName", nullptr)) files.insert(font);
        if (kind == "TQSpineView") {
            // The property is a string that holds a JSON document of its own, so it is parsed
            // separately. The names are copied into the set before that document is freed at the
            // end of the block.
            JsonDoc property(Json_getString(options, "customProperty", ""));
            EXPECT_NE(property.root, nullptr) << "customProperty of " << Json_getString(options, "name", "");
            const char* json = property.root ? Json_getString(property.root, "JsonFile", nullptr) : nullptr;
            const char* atlas = property.root ? Json_getString(property.root, "AtlasFile", nullptr) : nullptr;
            if (json && atlas) files.insert(json), files.insert(atlas);
        }
        for (Json* child = Json_getItem(node, "children") ? Json_getItem(node, "children")->child : nullptr;
             child; child = child->next)
            walk1x(child);
    }

    // Walks a second-generation tree. It recognises a file reference by its shape, an object
    // member with a "Path", so new kinds of reference are found without naming them here.
    void walk2x(Json* node) {
        const std::string kind = Json_getString(node, "ctype", "");
        kinds.insert(kind);
        const int tag = Json_getInt(node, "ActionTag", 0);
        // 0 is also what a node without a tag gives, so it is not recorded as a tag that timelines
        // can bind to.
        if (tag != 0) actionTags.insert(tag);
        for (Json* item = node->child; item; item = item->next) {
            if (item->type == Json_Object && Json_getItem(item, "Path")) {
                const std::string path = Json_getString(item, "Path", "");
                if (!path.empty()) files.insert(path);
                // Only this kind of node shows another layout; the reference was already added to
                // `files` above.
                if (kind == "ProjectNodeObjectData" && std::string(item->name) == "FileData")
                    nestedByTag[tag] = path;
            }
        }
        if (kind == "TQSpineObjectData") {
            std::string json = Json_getString(Json_getItem(node, "JsonFile"), "Path", "");
            // The node names only its skeleton, which the loop above has collected. The atlas is
            // expected beside it under the same name: "game/skeleton/vimsy.json" needs
            // "game/skeleton/vimsy.atlas".
            files.insert(json.replace(json.find(".json"), 5, ".atlas"));
        }
        for (Json* child = Json_getItem(node, "Children") ? Json_getItem(node, "Children")->child : nullptr;
             child; child = child->next)
            walk2x(child);
    }
};

// The names of the animations a second-generation layout defines, or an empty set when it has no
// list.
std::set<std::string> animationNames(Json* content) {
    std::set<std::string> names;
    for (Json* a = Json_getItem(content, "AnimationList") ? Json_getItem(content, "AnimationList")->child
                                                          : nullptr;
         a; a = a->next)
        names.insert(Json_getString(a, "Name", ""));
    return names;
}

// Walks each layout in game/json with LayoutWalk, then checks what it collected: frames against
// the layout's own sheets, tags against its nodes and files against the pack. The kinds of node
// seen are gathered over all layouts and compared with the two lists at the end.
TEST_F(BuiltPack, LayoutsOfBothGenerationsParseAndReferOnlyToPackFiles) {
    const std::set<std::string> firstGenerationKinds{"ImageView",  "Panel",       "Button",
                                                     "Label",      "TQSpineView", "LabelBMFont",
                                                     "ScrollView", "ListView",    "PageView"};
    const std::set<std::string> secondGenerationKinds{
        "SpriteObjectData",   "TQSpriteObjectData",   "ImageViewObjectData",   "PanelObjectData",
        "LayerObjectData",    "SingleNodeObjectData", "TQSpineObjectData",     "ButtonObjectData",
        "TextObjectData",     "TextBMFontObjectData", "ListViewObjectData",    "ScrollViewObjectData",
        "PageViewObjectData", "ParticleObjectData",   "ProjectNodeObjectData", "GameMapObjectData"};
    std::set<std::string> seen1x, seen2x;
    int screens1x = 0, screens2x = 0;
    for (const auto& entry : fs::directory_iterator(kPack + "game/json")) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = "game/json/" + entry.path().filename().string();
        SCOPED_TRACE(name);
        // Read through the engine so that an enciphered layout is parsed as plain text.
        JsonDoc doc(readThroughEngine(name));
        ASSERT_NE(doc.root, nullptr) << Json_getError();
        LayoutWalk walk;
        // A "widgetTree" at the top marks the first generation; anything else must have the second
        // generation's nested "Content".
        if (Json* tree = Json_getItem(doc.root, "widgetTree")) {
            ++screens1x;
            walk.walk1x(tree);
            seen1x.insert(walk.kinds.begin(), walk.kinds.end());
            const std::vector<std::string> sheets = strings(Json_getItem(doc.root, "textures"));
            const std::vector<std::string> pictures = strings(Json_getItem(doc.root, "texturesPng"));
            // The two lists run in parallel, sheet i with picture i, and the loop indexes both.
            ASSERT_EQ(sheets.size(), pictures.size());
            // Frames of all the layout's sheets together, as a node names a frame without saying
            // which sheet holds it.
            std::set<std::string> frameNames;
            for (size_t i = 0; i < sheets.size(); ++i) {
                EXPECT_TRUE(fs::exists(kPack + folderOf(name) + pictures[i])) << pictures[i];
                engine::ValueMap sheet =
                    engine::FileUtils::getInstance()->getValueMapFromFile(folderOf(name) + sheets[i]);
                for (const auto& frame : sheet["frames"].asValueMap()) frameNames.insert(frame.first);
            }
            for (const std::string& frame : walk.frames)
                EXPECT_TRUE(frameNames.count(frame)) << "frame " << frame;
            Json* actions = Json_getItem(Json_getItem(doc.root, "animation"), "actionlist");
            EXPECT_TRUE(actions && actions->size > 0);
        } else {
            Json* content = Json_getItem(Json_getItem(doc.root, "Content"), "Content");
            ASSERT_NE(Json_getItem(content, "ObjectData"), nullptr);
            ++screens2x;
            walk.walk2x(Json_getItem(content, "ObjectData"));
            seen2x.insert(walk.kinds.begin(), walk.kinds.end());
            // Timelines bind by action tag to nodes of this same file, and range names cover
            // frames the animation has.
            Json* animation = Json_getItem(content, "Animation");
            ASSERT_NE(animation, nullptr);
            const int duration = Json_getInt(animation, "Duration", 0);
            // A screen without animations (the character layout) has no timelines to cover.
            Json* timelines = Json_getItem(animation, "Timelines");
            if (timelines && timelines->size > 0) {
                EXPECT_GE(duration, 1);
            }
            for (Json* t = Json_getItem(animation, "Timelines")->child; t; t = t->next) {
                const int tag = Json_getInt(t, "ActionTag", 0);
                EXPECT_TRUE(walk.actionTags.count(tag)) << "timeline tag " << tag;
                for (Json* f = Json_getItem(t, "Frames")->child; f; f = f->next) {
                    // The last key frame may fall exactly on the duration but not after it.
                    EXPECT_LE(Json_getInt(f, "FrameIndex", 0), duration);
                    // A texture key frame names a picture; an inner action names an animation
                    // of the nested layout its node shows.
                    if (Json* texture = Json_getItem(f, "TextureFile"))
                        walk.files.insert(Json_getString(texture, "Path", ""));
                    if (const char* inner = Json_getString(f, "CurrentAniamtionName", nullptr)) {
                        // Must stop the test on an unknown tag, since the lookup below would
                        // insert an empty path and go on with it.
                        ASSERT_TRUE(walk.nestedByTag.count(tag))
                            << "inner action on a node that is not a nested layout";
                        JsonDoc nested(readThroughEngine(walk.nestedByTag[tag]));
                        ASSERT_NE(nested.root, nullptr);
                        EXPECT_TRUE(
                            animationNames(Json_getItem(Json_getItem(nested.root, "Content"), "Content"))
                                .count(inner));
                    }
                }
            }
            for (Json* a = Json_getItem(content, "AnimationList")->child; a; a = a->next) {
                // With the next line this keeps 0 <= start <= end <= duration for ranges that
                // don't start below zero; a range of a single frame passes.
                EXPECT_LE(Json_getInt(a, "StartIndex", 0), Json_getInt(a, "EndIndex", 0));
                EXPECT_LE(Json_getInt(a, "EndIndex", 0), duration);
            }
        }
        // Runs after both branches because the timeline loop still adds texture files to the set
        // after the walk.
        for (const std::string& file : walk.files)
            EXPECT_TRUE(fs::exists(kPack + file)) << "missing " << file;
    }
    EXPECT_GE(screens1x, 1);
    EXPECT_GE(screens2x, 2);  // a screen and the layout nested in it
    // Asks only that each listed kind appears in at least one layout. Taking the last node of a
    // kind out of the layouts fails here, while a kind that isn't listed passes.
    for (const std::string& kind : firstGenerationKinds) EXPECT_TRUE(seen1x.count(kind)) << kind;
    for (const std::string& kind : secondGenerationKinds) EXPECT_TRUE(seen2x.count(kind)) << kind;
}

TEST_F(BuiltPack, PropertyListsReadAndParticleListsFindTheirTextures) {
    int lists = 0, particles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kPack)) {
        if (entry.path().extension() != ".plist") continue;
        const std::string name = fs::relative(entry.path(), kPack).generic_string();
        SCOPED_TRACE(name);
        ++lists;
        engine::ValueMap map = engine::FileUtils::getInstance()->getValueMapFromFile(name);
        ASSERT_FALSE(map.empty());
        // Other property lists only have to be readable and not empty; the checks below are for
        // particle lists.
        if (name.rfind("particles/", 0) != 0) continue;
        ++particles;
        EXPECT_GT(map["maxParticles"].asInt(), 0);
        EXPECT_GT(map["particleLifespan"].asFloat(), 0.f);
        const std::string texture = map["textureFileName"].asString();
        // The texture name is relative to the folder of the list, not to the root of the pack.
        EXPECT_TRUE(fs::exists(kPack + folderOf(name) + texture)) << texture;
    }
    EXPECT_GE(lists, 3);
    EXPECT_GE(particles, 2);
}

// Loads an atlas and its skeleton as a game object would, then looks up the bones, animations,
// skins, event and slot by name. It needs a graphics context because the atlas page must come with
// its renderer object.
TEST_F(BuiltPack, SkeletonAndAtlasReadWithTheSkeletonRuntime) {
    SKIP_WITHOUT_GL();
    engine::Director::getInstance();
    spAtlas* atlas = spAtlas_createFromFile("game/skeleton/vimsy.atlas", nullptr);
    ASSERT_NE(atlas, nullptr) << spAtlas_getError();
    // The page count is asserted because the next lines index page 0.
    ASSERT_EQ(atlas->pages.size(), 1u);
    EXPECT_EQ(atlas->pages[0]->width, 128);
    EXPECT_EQ(atlas->pages[0]->height, 128);
    EXPECT_NE(atlas->pages[0]->rendererObject, nullptr);

    spSkeletonJson* json = spSkeletonJson_create(atlas);
    spSkeletonData* data = spSkeletonJson_readSkeletonDataFile(json, "game/skeleton/vimsy.json");
    ASSERT_NE(data, nullptr) << json->error;
    EXPECT_EQ(data->bones[0]->name, "root");
    ASSERT_NE(spSkeletonData_findAnimation(data, "aniIdle"), nullptr);
    EXPECT_FLOAT_EQ(spSkeletonData_findAnimation(data, "aniIdle")->duration, 2.f);
    for (const char* name : {"aniHelp", "a", "b", "c"})
        EXPECT_NE(spSkeletonData_findAnimation(data, name), nullptr) << name;
    for (const char* name : {"default", "zw"})
        EXPECT_NE(spSkeletonData_findSkin(data, name), nullptr) << name;
    ASSERT_NE(spSkeletonData_findEvent(data, "step"), nullptr);
    EXPECT_EQ(spSkeletonData_findEvent(data, "step")->stringValue, "left");
    EXPECT_NE(spSkeletonData_findSlot(data, "box"), nullptr);
    // The skeleton data goes first and the atlas last, because attachments in the data refer to
    // regions of the atlas.
    spSkeletonData_dispose(data);
    spSkeletonJson_dispose(json);
    spAtlas_dispose(atlas);
}

// The engine's own readers on the files the layouts hand them.
TEST_F(BuiltPack, TheEngineReadersTakeTheSheetParticlesAndFonts) {
    SKIP_WITHOUT_GL();
    engine::Director::getInstance();
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    ASSERT_TRUE(
        frames->addSpriteFramesWithFile("game/json/demo_1x_sheet.plist", "game/json/demo_1x_sheet.png"));
    // Reads the same sheet as a plain list, so each frame name written there can be asked of the
    // cache.
    engine::ValueMap sheet =
        engine::FileUtils::getInstance()->getValueMapFromFile("game/json/demo_1x_sheet.plist");
    for (const auto& frame : sheet["frames"].asValueMap()) {
        EXPECT_NE(frames->getSpriteFrameByName(frame.first), nullptr) << frame.first;
    }
    ASSERT_NE(frames->getSpriteFrameByName("btn_play_down.png"), nullptr);
    // The frame lies turned in the sheet, so this shows that the reader takes over the rotation
    // flag.
    EXPECT_TRUE(frames->getSpriteFrameByName("btn_play_down.png")->isRotated());
    ASSERT_NE(frames->getSpriteFrameByName("strip_item.png"), nullptr);
    // The original size is the picture's size before its transparent border was trimmed, which may
    // be larger than the area in the sheet.
    EXPECT_EQ(frames->getSpriteFrameByName("strip_item.png")->getOriginalSize().width, 72.f);

    for (const char* list : {"particles/stars.plist", "particles/smoke.plist"}) {
        EXPECT_NE(engine::ParticleSystemQuad::create(list), nullptr) << list;
    }

    engine::Label* score = engine::Label::create();
    ASSERT_NE(score, nullptr);
    EXPECT_TRUE(score->setBitmapFontFilePath("fonts/digits.fnt"));
    score->setString("0123");
    EXPECT_EQ(score->getContentSize().width, 80.f);  // four advances of 20

    engine::Label* title = engine::Label::create();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->setTrueTypeConfig(engine::TrueTypeConfig("fonts/DejaVuSans.ttf", 24.f)));
    // Objects from create() wait in the autorelease pool; clearing it frees the labels and
    // emitters inside this test.
    engine::AutoreleasePool::getInstance()->clear();
}

// Reads each enciphered file three ways: raw from the pack, through the engine with decryption on,
// and through the engine with it off.
TEST_F(BuiltPack, EncipheredFilesAreStoredEncipheredAndReadPlainThroughTheFileLayer) {
    const std::vector<std::string> enciphered = listed("encipher");
    ASSERT_FALSE(enciphered.empty());
    std::map<std::string, std::string> plain;
    for (const std::string& file : enciphered) {
        SCOPED_TRACE(file);
        const std::string stored = readRaw(kPack + file);
        // Leaves at least one byte of content before the marker and keeps the subtraction below
        // from wrapping.
        ASSERT_GT(stored.size(), ResourceCipher::kMarkerSize);
        EXPECT_TRUE(ResourceCipher::endsWithMarker(reinterpret_cast<const unsigned char*>(stored.data()),
                                                   stored.size()));
        plain[file] = readThroughEngine(file);
        // Enciphering keeps the length of the content and adds only the marker at the end.
        EXPECT_EQ(plain[file].size(), stored.size() - ResourceCipher::kMarkerSize);
        // Only copied files have a source of the same name to compare with; generated ones are
        // checked by their format's signature instead.
        if (fs::exists(kSource + file)) {
            EXPECT_EQ(plain[file], readRaw(kSource + file));
        }
        if (endsWith(file, ".png")) {
            // A PNG starts with one non-text byte, so the letters are at positions 1 to 3.
            EXPECT_EQ(plain[file].substr(1, 3), "PNG");
        }
        if (endsWith(file, ".wav")) {
            EXPECT_EQ(plain[file].substr(0, 4), "RIFF");
        }
    }
    // Without the decryptor the same reads give the stored bytes, so the pack really depends on it.
    ASSERT_TRUE(TQDecryptFileUtils::getInstance()->setDecryptEnabled(false, nullptr));
    // `plain` still holds what was read with decryption on, so equal bytes here would mean a file
    // that was never enciphered.
    for (const std::string& file : enciphered) EXPECT_NE(readThroughEngine(file), plain[file]) << file;
}

// Checks the length of each listed sound and then reads header and samples by hand. The offsets
// are those of a WAV file with the plain 44-byte header.
TEST_F(BuiltPack, SoundsAreTonesOfTheirListedLength) {
    for (Json* s = Json_getItem(manifest, "sounds")->child; s; s = s->next) {
        const std::string file = Json_getString(s, "file", "");
        SCOPED_TRACE(file);
        const std::string bytes = readThroughEngine(file);
        ASSERT_GT(bytes.size(), 44u);
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        EXPECT_NEAR(engine::AudioDuration::ofWav(b, bytes.size()), Json_getInt(s, "milliseconds", 0) / 1000.0,
                    0.001);
        // Header numbers are stored low byte first: 1 and 0 give 1 channel. The shift binds
        // tighter than the |, so no brackets are needed.
        EXPECT_EQ(b[22] | b[23] << 8, 1);   // mono
        EXPECT_EQ(b[34] | b[35] << 8, 16);  // bits per sample
        int peak = 0;
        for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
            // The cast to int16_t brings back the sign: bytes 0x00 0xC0 join to 49152, which is
            // the sample -16384 with a peak of 16384. abs works on an int, so even -32768 has a
            // valid result, 32768.
            peak = std::max(peak, std::abs(static_cast<int16_t>(b[i] | b[i + 1] << 8)));
        }
        EXPECT_GT(peak, 8000);   // audible, not silence
        EXPECT_LT(peak, 32767);  // and not clipped
    }
}

TEST_F(BuiltPack, FontsOpenWithTheEngineFontCode) {
    // The face must come from the pack's own font file; the glyph check below shows that it can
    // also draw.
    std::unique_ptr<engine::FontFreeType> face =
        engine::FontFreeType::open("fonts/DejaVuSans.ttf", 0, 24.f, 0);
    ASSERT_NE(face, nullptr);
    engine::FontFreeType::Glyph glyph;
    EXPECT_TRUE(face->renderGlyph(U'V', &glyph));
    EXPECT_GT(glyph.fill.width, 0);

    engine::BMFontConfiguration config;
    std::string error;
    ASSERT_TRUE(config.parse(readThroughEngine("fonts/digits.fnt"), &error)) << error;
    // The characters the font has, so that each digit can be looked up on its own.
    std::set<char32_t> ids;
    for (const auto& c : config.chars) ids.insert(c.id);
    for (char32_t c : std::u32string(U"0123456789")) EXPECT_TRUE(ids.count(c)) << static_cast<int>(c);
    // The label finds the page by the font's own name with ".png".
    EXPECT_EQ(config.pageFiles.at(0), "digits.png");
}

}  // namespace

// Builds the pack twice from the same sources and key and compares the files byte by byte, which
// would show output that depends on time, chance or the order of a folder listing. It works on raw
// bytes only, so it needs neither the manifest nor the decryptor of the fixture.
TEST(BuiltPackTwice, TheSameSourcesGiveTheSameBytes) {
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/mirel_pack_twice_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const std::string key = ResourceKeySetting::defaultKey();
    ASSERT_TRUE(PackBuilder::build(kSource, (root / "a").string(), key));
    ASSERT_TRUE(PackBuilder::build(kSource, (root / "b").string(), key));
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "a")) {
        // The marker file is left out of the comparison, and so are folders.
        if (!entry.is_regular_file() || entry.path().filename() == PackBuilder::kPackMarker) continue;
        const fs::path rel = fs::relative(entry.path(), root / "a");
        ++files;
        EXPECT_EQ(readRaw((root / "a" / rel).string()), readRaw((root / "b" / rel).string())) << rel;
    }
    // Shows that the loop really compared a full pack and not an almost empty folder.
    EXPECT_GT(files, 300u);
    std::error_code ec;
    // With an error code remove_all doesn't throw on a filesystem error, so a failed clean-up
    // doesn't fail the test.
    fs::remove_all(root, ec);
}

// Layouts, skeletons and particle lists are made from compact sources; none is kept ready-made
// among the copied sources.
TEST_F(BuiltPack, NoLayoutSkeletonOrParticleListIsCopiedReadyMade) {
    const std::set<std::string> sourceFolders{"screens", "skeletons", "emitters", "pictures"};
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
        const std::string rel = fs::relative(entry.path(), kSource).generic_string();
        // Skips the compact sources, which are allowed to describe layouts, skeletons and
        // particles.
        if (!entry.is_regular_file() || rel == "manifest.json" ||
            sourceFolders.count(rel.substr(0, rel.find('/'))))
            continue;
        SCOPED_TRACE(rel);
        if (entry.path().extension() == ".json") {
            ++checked;
            rapidjson::Document doc;
            std::string error;
            ASSERT_TRUE(PackJson::parse(readRaw(kSource + rel), &doc, &error)) << error;
            // Each name marks one ready-made format: "widgetTree" a first-generation layout,
            // "Content" a second-generation one and "bones" a skeleton. HasMember needs an object,
            // so the type is tested first and a top-level array passes.
            EXPECT_FALSE(doc.IsObject() &&
                         (doc.HasMember("widgetTree") || doc.HasMember("Content") || doc.HasMember("bones")));
        } else if (entry.path().extension() == ".plist") {
            ++checked;
            const engine::ValueMap map = engine::FileUtils::getInstance()->getValueMapFromFile(kSource + rel);
            // PropertyListsReadAndParticleListsFindTheirTextures reads this key from each particle
            // list, so finding it here gives one away.
            EXPECT_EQ(map.count("maxParticles"), 0u);
        }
    }
    // Without a single .json or .plist among the copied sources the loop would have proved
    // nothing.
    EXPECT_GE(checked, 1);
}
