/*
 * Walks the parsed JSON of a layout file and records in a PreloadJsonResourceInfo the files that
 * building it would need. Each generation has a root method that finds the node tree and a node
 * method that calls itself for the children; the second also goes through animation timelines. A
 * skeleton leads on to its atlas file, which is read at once so that its page images join the same
 * list. Nested layouts are recorded by path and not opened. The walk keeps no state of its own
 * between calls.
 */
#include "framework/layout/RZLayerJsonPreloadWalk.h"

#include <cstring>

#include "engine/files/FileUtils.h"
#include "engine/json/Json.h"
#include "framework/layout/PreloadInfo.h"
#include "framework/layout/PreloadJsonResourceInfo.h"
#include "framework/layout/RZLayerJson2x.h"
#include "framework/utils/RZUtils.h"

namespace {

// Node kinds shared by both generations.
enum Kind {
    // These numbers must agree with the ones written out in the tables of nodeKind1x and
    // nodeKind2x. A number that appears in a table but has no name here, such as 4 or 11, is a
    // kind for which the walk lists no file; its children are still visited.
    kNone = 0,
    kLayer = 1,
    kSprite = 2,
    kButton = 3,
    kSkeleton = 5,
    kBMFontLabel = 6,
    kImageView = 10,
    kNestedLayout = 12,
};

// A missing key counts as false, and so does a value of another type, such as the number 1 or the
// text "true".
bool isTrue(Json* object, const char* key) {
    Json* item = Json_getItem(object, key);
    return item && item->type == Json_True;
}

// "<key>": {"Path": ...} of a second-generation item, or "" when absent.
std::string filePath2x(Json* item, const char* key) {
    Json* ref = Json_getItem(item, key);
    // A frame of a sprite sheet is no file of its own; the sheet is read when the layout is built.
    if (RZLayerJson2x::isSheetReference(ref)) return "";
    return ref ? Json_getString(ref, "Path", "") : "";
}

// "<key>": {"path": ...} of a first-generation options object, or "" when absent.
std::string filePath1x(Json* options, const char* key) {
    Json* ref = Json_getItem(options, key);
    return ref ? Json_getString(ref, "path", "") : "";
}

// The slash stays on the result, so a file name can be appended directly: "ui/shop/a.atlas" gives
// "ui/shop/", and "a.atlas" gives an empty folder.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The atlas is read only when the info's own addSkeleton returns true.
void addSkeleton(PreloadJsonResourceInfo* info, const std::string& json, const std::string& atlas) {
    if (info->addSkeleton(json, atlas)) RZLayerJsonPreloadWalk::parseAtlasFile(atlas, info);
}

}  // namespace

std::string RZLayerJsonPreloadWalk::readJsonFileData(const std::string& path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // A missing file, an unreadable one and an empty one all come back as the same empty string,
    // so callers test for emptiness alone.
    if (path.empty() || !files->isFileExist(path)) return std::string();
    engine::Data data = files->getDataFromFile(path);
    if (data.isNull()) return std::string();
    // The size is passed along, so a zero byte inside the data does not cut the text short.
    return std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}

Json* RZLayerJsonPreloadWalk::readJsonFromFile(const std::string& path) {
    std::string text = readJsonFileData(path);
    if (text.empty()) return nullptr;
    return Json_createWithLength(text.data(), static_cast<int>(text.size()));
}

// For the lines "", "a.png", "size: 8,8" the first sets previousEmpty, the second is added as a
// page and clears it, and the third is therefore ignored. A line is looked at once its line feed
// is found. The result is true whatever was read; an unreadable atlas just adds no image.
bool RZLayerJsonPreloadWalk::parseAtlasFile(const std::string& atlasPath, PreloadJsonResourceInfo* info) {
    const std::string text = readJsonFileData(atlasPath);
    const std::string folder = folderOf(atlasPath);
    bool previousEmpty = false;  // the first line never names a page
    size_t start = 0;
    for (size_t lf = text.find('\n'); lf != std::string::npos; start = lf + 1, lf = text.find('\n', start)) {
        size_t end = lf;
        // With carriage returns in the file, a blank line would otherwise hold one character and
        // not count as empty, and page names would end in a stray '\r'.
        if (end > start && text[end - 1] == '\r') --end;
        const bool empty = end == start;
        if (!empty && previousEmpty) info->addImage(folder + text.substr(start, end - start));
        previousEmpty = empty;
    }
    return true;
}

int RZLayerJsonPreloadWalk::nodeKind1x(const char* className) {
    static const struct {
        const char* name;
        int kind;
    } kKinds[] = {{"Panel", 1},       {"ImageView", 2},  {"Button", 3},   {"Label", 4},   {"TQSpineView", 5},
                  {"LabelBMFont", 6}, {"ScrollView", 7}, {"ListView", 8}, {"PageView", 9}};
    // A node without a class name arrives here as null, which strcmp must not be given.
    if (!className) return kNone;
    for (const auto& k : kKinds) {
        if (std::strcmp(k.name, className) == 0) return k.kind;
    }
    return kNone;
}

// Several type names share a number when the walk treats them alike: panels, layers and single
// nodes are all 1. Image views have 10 instead of the sprites' 2, which keeps them out of the
// editor-only test in parseJsonPreloadNode2x.
int RZLayerJsonPreloadWalk::nodeKind2x(const char* ctype) {
    static const struct {
        const char* name;
        int kind;
    } kKinds[] = {{"SpriteObjectData", 2},     {"TQSpriteObjectData", 2},  {"ImageViewObjectData", 10},
                  {"PanelObjectData", 1},      {"LayerObjectData", 1},     {"SingleNodeObjectData", 1},
                  {"TQSpineObjectData", 5},    {"ButtonObjectData", 3},    {"TextObjectData", 4},
                  {"TextBMFontObjectData", 6}, {"ListViewObjectData", 8},  {"ScrollViewObjectData", 7},
                  {"PageViewObjectData", 9},   {"ParticleObjectData", 11}, {"ProjectNodeObjectData", 12},
                  {"GameMapObjectData", 13}};
    if (!ctype) return kNone;
    for (const auto& k : kKinds) {
        if (std::strcmp(k.name, ctype) == 0) return k.kind;
    }
    return kNone;
}

void RZLayerJsonPreloadWalk::parseJsonPreloadRoot1x(PreloadJsonResourceInfo* info, Json* root) {
    Json* sheets = Json_getItem(root, "textures");
    Json* sheetImages = Json_getItem(root, "texturesPng");
    bool sheetMode = false;
    // Sheet mode needs both arrays, not empty and of equal length. Two sheets with two images
    // switch it on; two sheets with one image leave it off, and the nodes' own image paths are
    // listed instead.
    if (sheets && sheetImages && sheets->size == sheetImages->size && sheetImages->size > 0) {
        const std::string folder = folderOf(info->request->path);
        // Sheet images are named relative to the layout file: "a0.png" in "ui/a.json" becomes
        // "ui/a0.png".
        for (Json* image = sheetImages->child; image; image = image->next) {
            if (image->type == Json_String) info->addImage(folder + image->valueString);
        }
        sheetMode = true;
    }
    if (Json* tree = Json_getItem(root, "widgetTree")) parseJsonPreloadNode1x(info, tree, sheetMode);
}

// Visits the node first and then its children, handing sheetMode down unchanged. A node of unknown
// kind or without options lists nothing itself, yet its children are still walked.
void RZLayerJsonPreloadWalk::parseJsonPreloadNode1x(PreloadJsonResourceInfo* info, Json* item,
                                                    bool sheetMode) {
    const int kind = nodeKind1x(Json_getString(item, "classname", nullptr));
    Json* options = Json_getItem(item, "options");
    if (options) {
        if (!sheetMode) {
            if (kind == kSprite) {
                info->addImage(filePath1x(options, "fileNameData"));
            } else if (kind == kBMFontLabel) {
                std::string font = filePath1x(options, "fileNameData");
                if (!font.empty()) {
                    // The font file is not opened; its picture is expected beside it under the
                    // same name, so "fonts/a.fnt" lists "fonts/a.png".
                    RZUtils::replace(font, ".fnt", ".png");
                    info->addImage(font);
                }
            } else if (kind == kButton) {
                for (const char* key : {"normalData", "pressedData", "disabledData"}) {
                    std::string path = filePath1x(options, key);
                    if (!path.empty()) info->addImage(path);
                }
            }
        }
        if (kind == kSkeleton) {
            // The skeleton's files sit in a JSON text of their own.
            const char* text = Json_getString(options, "customProperty", nullptr);
            if (const JsonDocument property{text ? Json_create(text) : nullptr}) {
                // Both names belong to the parsed property text, so they are used inside this
                // block; addSkeleton receives them as strings of their own.
                const char* json = Json_getString(property.get(), "JsonFile", nullptr);
                const char* atlas = Json_getString(property.get(), "AtlasFile", nullptr);
                if (json && atlas) addSkeleton(info, json, atlas);
            }
        }
    }
    if (Json* children = Json_getItem(item, "children")) {
        for (Json* child = children->child; child; child = child->next)
            parseJsonPreloadNode1x(info, child, sheetMode);
    }
}

// The tree sits two levels down, under "Content" inside "Content". Nodes and timelines are looked
// up separately, so a layout lacking one still has the other listed.
void RZLayerJsonPreloadWalk::parseJsonPreloadRoot2x(PreloadJsonResourceInfo* info, Json* root) {
    Json* content = Json_getItem(Json_getItem(root, "Content"), "Content");
    if (!content) return;
    if (Json* tree = Json_getItem(content, "ObjectData")) parseJsonPreloadNode2x(info, tree);
    if (Json* timelines = Json_getItem(Json_getItem(content, "Animation"), "Timelines")) {
        parseJsonPreloadNodeAnimations2x(info, timelines);
    }
}

// The early return for editor-only and layout-only sprites and skeletons drops their children as
// well. The flags are not looked at for other kinds.
void RZLayerJsonPreloadWalk::parseJsonPreloadNode2x(PreloadJsonResourceInfo* info, Json* item) {
    const int kind = nodeKind2x(Json_getString(item, "ctype", nullptr));
    // What the layout never builds needs nothing loaded.
    if ((kind == kSprite || kind == kSkeleton) && (isTrue(item, "EditorOnly") || isTrue(item, "LayoutOnly")))
        return;
    switch (kind) {
        case kLayer:
        case kSprite:
        case kImageView: {
            std::string path = filePath2x(item, "FileData");
            if (!path.empty()) info->addImage(path);
            break;
        }
        case kButton:
            for (const char* key : {"NormalFileData", "PressedFileData", "DisabledFileData"}) {
                std::string path = filePath2x(item, key);
                if (!path.empty()) info->addImage(path);
            }
            break;
        case kSkeleton: {
            std::string json = filePath2x(item, "JsonFile");
            // This generation names only the JSON file, and the atlas path is derived from it:
            // "hero/a.json" goes with "hero/a.atlas".
            if (!json.empty()) addSkeleton(info, json, RZUtils::replace(json.c_str(), ".json", ".atlas"));
            break;
        }
        case kBMFontLabel: {
            std::string font = filePath2x(item, "LabelBMFontFile_CNB");
            if (!font.empty()) {
                RZUtils::replace(font, ".fnt", ".png");
                info->addImage(font);
            }
            break;
        }
        case kNestedLayout: {
            std::string path = filePath2x(item, "FileData");
            // Recording the path without reading the file keeps this recursion within one layout,
            // even when layouts refer to each other.
            if (!path.empty()) info->addLayout(path);
            break;
        }
        default:
            break;
    }
    if (Json* children = Json_getItem(item, "Children")) {
        for (Json* child = children->child; child; child = child->next) parseJsonPreloadNode2x(info, child);
    }
}

void RZLayerJsonPreloadWalk::parseJsonPreloadNodeAnimations2x(PreloadJsonResourceInfo* info,
                                                              Json* timelines) {
    for (Json* timeline = timelines->child; timeline; timeline = timeline->next) {
        const char* property = Json_getString(timeline, "Property", "");
        // Frames of a "FileData" timeline carry a "TextureFile", a picture that may appear on no
        // node of the tree and would then be left out of the list.
        if (std::strcmp(property, "FileData") != 0) continue;
        Json* frames = Json_getItem(timeline, "Frames");
        for (Json* frame = frames ? frames->child : nullptr; frame; frame = frame->next) {
            std::string path = filePath2x(frame, "TextureFile");
            if (!path.empty()) info->addImage(path);
        }
    }
}
