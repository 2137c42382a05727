/*
 * Turns a 1x layout document into a tree of nodes plus a table of named animations, and plays
 * those animations on the nodes. The path runs from create through initFromJsonFile to
 * initFromJson, which loads the sprite sheets, then reads the node tree, then the animations. That
 * order matters: images are looked up among the loaded frames, and animations find their nodes
 * through the name table that the tree fills. The tree is read by recursion, where readJsonNode
 * applies a node's options and then reads its children through createAndReadJsonNode. Playing runs
 * copies of the stored actions, and the tag of an action is what later finds its running copy on
 * the node.
 */
#include "framework/layout/RZLayerJson1x.h"

#include <cstring>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/label/Label.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "framework/buttons/RZButton.h"
#include "framework/scroll/RZScrollLayer.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"

using engine::Node;

namespace {

// The text is built first and passed as an argument, so a percent sign in a file or node name is
// not taken as part of the format. A line ends like: menu.json: node "title" left out, followed by
// the reason.
void logLeftOut(const std::string& layout, const std::string& node, const std::string& why) {
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "RZLayerJson1x",
                     (layout + ": node \"" + node + "\" left out, " + why).c_str());
}

// Wraps one animation step in the curve its number selects. Numbers 1 to 21 run in threes, In, Out
// and InOut, over seven curves: 4 is QuadIn, 5 QuadOut, 6 QuadInOut. From 22 on that pattern does
// not hold, so go by the cases.
engine::ActionInterval* eased(engine::ActionInterval* action, int tweenType) {
    using engine::EaseCurve;
    switch (tweenType) {
        case 1:
            return engine::EaseCurveAction<EaseCurve::SineIn>::create(action);
        case 2:
            return engine::EaseCurveAction<EaseCurve::SineOut>::create(action);
        case 3:
            return engine::EaseCurveAction<EaseCurve::SineInOut>::create(action);
        case 4:
            return engine::EaseCurveAction<EaseCurve::QuadIn>::create(action);
        case 5:
            return engine::EaseCurveAction<EaseCurve::QuadOut>::create(action);
        case 6:
            return engine::EaseCurveAction<EaseCurve::QuadInOut>::create(action);
        case 7:
            return engine::EaseCurveAction<EaseCurve::CubicIn>::create(action);
        case 8:
            return engine::EaseCurveAction<EaseCurve::CubicOut>::create(action);
        case 9:
            return engine::EaseCurveAction<EaseCurve::CubicInOut>::create(action);
        case 10:
            return engine::EaseCurveAction<EaseCurve::QuartIn>::create(action);
        case 11:
            return engine::EaseCurveAction<EaseCurve::QuartOut>::create(action);
        case 12:
            return engine::EaseCurveAction<EaseCurve::QuartInOut>::create(action);
        case 13:
            return engine::EaseCurveAction<EaseCurve::QuintIn>::create(action);
        case 14:
            return engine::EaseCurveAction<EaseCurve::QuintOut>::create(action);
        case 15:
            return engine::EaseCurveAction<EaseCurve::QuintInOut>::create(action);
        case 16:
            return engine::EaseCurveAction<EaseCurve::ExpoIn>::create(action);
        case 17:
            return engine::EaseCurveAction<EaseCurve::ExpoOut>::create(action);
        case 18:
            return engine::EaseCurveAction<EaseCurve::ExpoInOut>::create(action);
        case 19:
            return engine::EaseCurveAction<EaseCurve::CircIn>::create(action);
        case 20:
            return engine::EaseCurveAction<EaseCurve::CircOut>::create(action);
        case 21:
            return engine::EaseCurveAction<EaseCurve::CircInOut>::create(action);
        case 22:
            return engine::EaseElasticAction<engine::ElasticCurve::In>::create(action);
        case 23:
            return engine::EaseCurveAction<EaseCurve::BackOut>::create(action);
        case 24:
            return engine::EaseCurveAction<EaseCurve::BackInOut>::create(action);
        case 25:
            return engine::EaseCurveAction<EaseCurve::BounceIn>::create(action);
        case 26:
            return engine::EaseCurveAction<EaseCurve::BounceOut>::create(action);
        case 27:
            return engine::EaseCurveAction<EaseCurve::BounceInOut>::create(action);
        // Zero, which is also what a frame without a tween type gives, and numbers outside the
        // table leave the step unchanged.
        default:
            return action;
    }
}

// A parent's anchor in its own space: where file positions of its children are measured from.
engine::Vec2 anchorOffset(const Node* parent) {
    // Without a parent there is nothing to shift by, so positions stay as the file has them.
    if (!parent) return engine::Vec2(0.f, 0.f);
    const engine::Size& size = parent->getContentSize();
    const engine::Vec2& anchor = parent->getAnchorPoint();
    // A parent of 200 x 100 with anchor (0.5, 0.5) gives (100, 50), so a child the file puts at
    // (-30, 10) ends up at (70, 60).
    return engine::Vec2(size.width * anchor.x, size.height * anchor.y);
}

// Wraps instead of clamping: 255 stays 255, 256 becomes 0, 300 becomes 44 and -1 becomes 255.
uint8_t lowByte(int value) {
    return static_cast<uint8_t>(value & 0xFF);
}

// Each missing channel reads as 255, so options without any colour give white, which leaves a
// texture's own colours as they are.
engine::Color3B colorOf(Json* options, const char* r, const char* g, const char* b) {
    return engine::Color3B(lowByte(Json_getInt(options, r, 255)), lowByte(Json_getInt(options, g, 255)),
                           lowByte(Json_getInt(options, b, 255)));
}

// An empty path counts as absent, so callers need one null test to tell "no image named" from
// "image named but not loadable".
const char* pathOf(Json* options, const char* key) {
    const char* path = Json_getString(Json_getItem(options, key), "path", nullptr);
    return path && *path ? path : nullptr;
}

// Goes by the text after the last dot, ignoring ASCII case: "Title.TTF" is a font file, while
// "Arial" has no dot and is taken as a family name.
bool isFontFile(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == "ttf" || ext == "otf" || ext == "ttc";
}

}  // namespace

// The layer comes back autoreleased, so the caller has to add it to a parent or retain it to keep
// it. A failed read deletes the half-built layer and gives null.
RZLayerJson1x* RZLayerJson1x::create(const std::string& path) {
    auto* layer = new RZLayerJson1x();
    if (!layer->initFromJsonFile(path)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

RZLayerJson1x::~RZLayerJson1x() = default;

bool RZLayerJson1x::initFromJsonFile(const std::string& path) {
    const JsonDocument document(readJsonFromFile(path));
    if (!document) return false;
    // The file stays marked as being read while its tree is built, which is when nested layouts
    // could open it again.
    const bool guarded = beginReadingFile(path);
    const bool ok = guarded && initFromJson(document.get(), path);
    // Only a mark made here is taken back. When beginReadingFile refused, the mark belongs to the
    // reading further up, and ending it would let the file be opened again inside itself.
    if (guarded) endReadingFile(path);
    return ok;
}

// Matches the class name exactly, case included. Note that ImageView becomes a plain sprite node,
// not kJsonNodeImageView. An unknown or missing class gives kJsonNodeNone, for which
// createAndReadJsonNode skips the item along with its children.
int RZLayerJson1x::kindOfClass(const char* className) {
    static const struct {
        const char* name;
        int kind;
    } kKinds[] = {
        {"ImageView", kJsonNodeSprite},      {"Panel", kJsonNodeLayer},
        {"Button", kJsonNodeButton},         {"Label", kJsonNodeLabel},
        {"TQSpineView", kJsonNodeSkeleton},  {"LabelBMFont", kJsonNodeBMFont},
        {"ScrollView", kJsonNodeScrollView}, {"ListView", kJsonNodeListView},
        {"PageView", kJsonNodePageView},
    };
    if (!className) return kJsonNodeNone;
    for (const auto& k : kKinds) {
        if (std::strcmp(className, k.name) == 0) return k.kind;
    }
    return kJsonNodeNone;
}

// Every node this reader makes passes through here, so tinting or fading a parent, as the FadeTo
// steps of animations do, carries on to its children. The layer itself is not made here and keeps
// its own settings.
engine::Node* RZLayerJson1x::createJsonNodeByType(const std::string& name, int type, const std::string& file,
                                                  const std::string& atlas, bool horizontal) {
    Node* node = RZLayerJson::createJsonNodeByType(name, type, file, atlas, horizontal);
    if (node) {
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

bool RZLayerJson1x::initFromJson(Json* document, const std::string& path) {
    // The records point at nodes of the previous tree, which the base call below takes down, so
    // they are dropped first.
    _animations.clear();
    _usesSpriteSheets = false;
    if (!init() || !RZLayerJson::initFromJson(document, path)) return false;

    Json* sheets = Json_getItem(document, "textures");
    Json* sheetImages = Json_getItem(document, "texturesPng");
    // Sheets and images are paired by index, so the two lists count only when they have the same
    // non-zero length. Otherwise the layout is read as one that names separate image files.
    if (sheets && sheetImages && sheets->size == sheetImages->size && sheets->size > 0) {
        // Applies to the whole layout: from here loadImage treats each image path as a frame name
        // and does not fall back to a file.
        _usesSpriteSheets = true;
        // Sheet names are relative to the folder of the layout file.
        const std::string folder = RZUtils::getFilePath(path);
        for (int i = 0; i < sheets->size; ++i) {
            Json* sheet = Json_getItemAt(sheets, i);
            Json* image = Json_getItemAt(sheetImages, i);
            // A broken pair is skipped without switching the layout back to separate files; nodes
            // that need its frames are then left out by loadImage.
            if (!sheet || !image || !sheet->valueString || !image->valueString) continue;
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folder + sheet->valueString,
                                                                             folder + image->valueString);
        }
    }

    // Passing this layer as the node lets a Panel root set up the layer itself. Scroll and
    // skeleton roots ignore it and make a node of their own, which adoptRootNode then joins to the
    // layer.
    adoptRootNode(readJsonNode(Json_getItem(document, "widgetTree"), this));

    // Comes after the tree, because readJsonAnimation looks up its targets with getSubNode.
    Json* list = Json_getItem(Json_getItem(document, "animation"), "actionlist");
    for (Json* item = list ? list->child : nullptr; item; item = item->next) readJsonAnimation(item);
    return true;
}

Node* RZLayerJson1x::createAndReadJsonNode(Json* item) {
    const int kind = kindOfClass(Json_getString(item, "classname", nullptr));
    if (kind == kJsonNodeNone) return nullptr;
    Json* options = Json_getItem(item, "options");
    const std::string name = Json_getString(options, "name", "");
    Node* node = nullptr;
    // These kinds need values from the options, such as the scroll direction or the skeleton's
    // files, before they can be made. They go on as null and readJsonNodeOptions creates them.
    if (kind != kJsonNodeSkeleton && kind != kJsonNodeScrollView && kind != kJsonNodeListView &&
        kind != kJsonNodePageView) {
        node = createJsonNodeByType(name, kind, "", "", false);
        if (!node) return nullptr;
    }
    Node* result = readJsonNode(item, node);
    // Runs once the node's children are built but before the node is added to its parent. The node
    // is null when it was left out, for example for a missing image, so an override has to check.
    readJsonNodeCompleted(name, result);
    return result;
}

Node* RZLayerJson1x::readJsonNode(Json* item, Node* node) {
    if (!item) return nullptr;
    int kind = kJsonNodeNone;
    // The result replaces the node passed in: it can be a newly made scroll layer or skeleton, or
    // null when the item is left out, and then its children are not read either.
    node = readJsonNodeOptions(item, Json_getItem(item, "options"), node, &kind);
    if (!node) return nullptr;
    Json* children = Json_getItem(item, "children");
    for (Json* childItem = children ? children->child : nullptr; childItem; childItem = childItem->next) {
        // The child comes back with its whole subtree built, but with its position still as the
        // file has it.
        Node* child = createAndReadJsonNode(childItem);
        if (!child) continue;
        node->addChild(child, child->getLocalZOrder());
        const engine::Vec2 offset = anchorOffset(node);
        // The file measures from the parent's anchor, the engine from the parent's lower left
        // corner, so the offset is added once the parent is known.
        child->setPosition(child->getPositionX() + offset.x, child->getPositionY() + offset.y);
        // readJsonNodeOptions saved the position before the shift; without saving again, restoring
        // it would put the node back at the unshifted place.
        if (RZBase* base = RZBase::convertToRZBase(child)) base->saveCurrentPosition();
        // Entries are measured from where the list's children ended up, so only now.
        if (auto* scroll = dynamic_cast<RZScrollLayer*>(child))
            scroll->initWithSubNodes(scroll->isClipAreaEnabled());
    }
    // Needs the children at their final positions, so it follows the loop. For a nested list it
    // still precedes initWithSubNodes, which the parent's loop calls after this returns.
    if (kind == kJsonNodeListView) alignListToTop(node);
    return node;
}

// Has two exclusive ways: a frame from the loaded sheets, or a file on disk. Each failure leaves a
// log line and gives false, upon which the callers leave the node out.
bool RZLayerJson1x::loadImage(RZSprite* sprite, const std::string& path, const std::string& nodeName) {
    if (_usesSpriteSheets) {
        // The cache is asked first, so the sprite is only set up from a frame that exists.
        if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(path) &&
            sprite->initWithSpriteFrameName(path)) {
            return true;
        }
        logLeftOut(_jsonFileName, nodeName, "no sprite frame \"" + path + "\"");
        return false;
    }
    if (!requireFile(path, "image", nodeName)) return false;
    if (sprite->initWithFile(path, true)) return true;
    logLeftOut(_jsonFileName, nodeName, "cannot load image \"" + path + "\"");
    return false;
}

// Lets the kind's own reader create or fill the node, then applies the properties all kinds share.
// The kind is handed back through kindOut before any return, since readJsonNode needs it to spot
// list views.
Node* RZLayerJson1x::readJsonNodeOptions(Json* item, Json* options, Node* node, int* kindOut) {
    const int kind = kindOfClass(Json_getString(item, "classname", nullptr));
    *kindOut = kind;
    const std::string name = Json_getString(options, "name", "");
    switch (kind) {
        case kJsonNodeSprite:
        case kJsonNodeButton:
            node = readJsonNodeOptionsSprite(options, node, kind);
            break;
        case kJsonNodeLayer:
            node = readJsonNodeOptionsLayer(options, node);
            break;
        case kJsonNodeScrollView:
        case kJsonNodeListView:
        case kJsonNodePageView:
            node = readJsonNodeOptionsScrollLayer(options, kind);
            break;
        case kJsonNodeLabel:
            node = readJsonNodeOptionsLabel(options, node);
            break;
        case kJsonNodeSkeleton:
            node = readJsonNodeOptionsSkeleton(options);
            break;
        case kJsonNodeBMFont:
            node = readJsonNodeOptionsBMFont(options, node);
            break;
        // Leaves the node as passed, so a root of unknown class still applies the common
        // properties to the layer itself.
        default:
            break;
    }
    if (!node) return nullptr;

    const bool ignoreSize = Json_getBool(options, "ignoreSize", true);
    node->setLocalZOrder(Json_getInt(options, "ZOrder", 0));
    // Still relative to the parent's anchor; readJsonNode adds the offset after adding the node to
    // its parent.
    node->setPosition(Json_getFloat(options, "x", 0.f), Json_getFloat(options, "y", 0.f));
    node->setScale(Json_getFloat(options, "scaleX", 1.f), Json_getFloat(options, "scaleY", 1.f));
    node->setAnchorPoint(engine::Vec2(Json_getFloat(options, "anchorPointX", 0.5f),
                                      Json_getFloat(options, "anchorPointY", 0.5f)));
    node->setRotation(Json_getFloat(options, "rotation", 0.f));
    node->setTag(Json_getInt(options, "tag", 0));
    node->setVisible(Json_getBool(options, "visible", true));
    // With ignoreSize off, a skeleton takes the file's size as its touch area; its content size is
    // not set here.
    if (kind == kJsonNodeSkeleton && !ignoreSize) {
        if (auto* skeleton = dynamic_cast<RZSkeletonAnimation*>(node))
            skeleton->setTouchAbleSize(sizeOf(options));
    }
    // Follows all the setters above, so the saved properties are those of the file and not the
    // node's defaults.
    if (RZBase* base = RZBase::convertToRZBase(node)) base->saveCurrentProperties();
    // The layer stays out of its own table and keeps its name. Other nodes are entered before
    // their children are read, which gives the table its document order and so decides which of
    // several equal names is found first.
    if (node != this) {
        addSubNode(name, node);
        node->setName(name);
    }
    return node;
}

engine::Size RZLayerJson1x::sizeOf(Json* options) {
    return engine::Size(Json_getFloat(options, "width", 0.f), Json_getFloat(options, "height", 0.f));
}

Node* RZLayerJson1x::readJsonNodeOptionsSprite(Json* options, Node* node, int kind) {
    auto* sprite = dynamic_cast<RZSprite*>(node);
    // A node that is no sprite, such as the layer itself when the root has this class, goes back
    // untouched.
    if (!sprite) return node;
    const std::string name = Json_getString(options, "name", "");
    if (kind == kJsonNodeSprite) {
        // Naming no image is allowed and leaves an empty sprite in the tree; naming one that fails
        // to load drops the node.
        if (const char* path = pathOf(options, "fileNameData")) {
            if (!loadImage(sprite, path, name)) return nullptr;
        }
    } else if (!readJsonNodeOptionsButton(options, static_cast<RZButton*>(sprite), name)) {
        return nullptr;
    }
    sprite->setColor(colorOf(options, "colorR", "colorG", "colorB"));
    sprite->setOpacity(lowByte(Json_getInt(options, "opacity", 255)));
    sprite->setFlippedX(Json_getBool(options, "flipX", false));
    sprite->setFlippedY(Json_getBool(options, "flipY", false));
    // Comes after the image is loaded, so the file's size is the one that stays.
    if (!Json_getBool(options, "ignoreSize", true)) sprite->setContentSize(sizeOf(options));
    return sprite;
}

// Only the normal image decides whether the button is kept. The pressed and disabled names are
// handed over without a check here.
bool RZLayerJson1x::readJsonNodeOptionsButton(Json* options, RZButton* button, const std::string& name) {
    if (const char* normal = pathOf(options, "normalData")) {
        button->setNormalFileName(normal);
        if (!loadImage(button, normal, name)) return false;
    }
    if (const char* pressed = pathOf(options, "pressedData")) {
        button->setSelectedFileName(pressed);
        // Called only for buttons with a pressed image of their own; the others keep the button's
        // usual press effect.
        button->noClickMoveEffect();
    }
    if (const char* disabled = pathOf(options, "disabledData")) button->setDisabledFileName(disabled);
    const char* text = Json_getString(options, "text", nullptr);
    const char* font = Json_getString(options, "fontName", nullptr);
    // A title needs both its text and its font; with either one missing the button gets none.
    if (text && font) {
        button->setTitle(text, font, fontSizeOf(options, name),
                         colorOf(options, "textColorR", "textColorG", "textColorB"));
    }
    return true;
}

Node* RZLayerJson1x::readJsonNodeOptionsLayer(Json* options, Node* node) {
    if (!node) return nullptr;
    const engine::Size size = sizeOf(options);
    node->setContentSize(size);
    if (auto* layer = dynamic_cast<RZLayer*>(node)) {
        // The clip window is the layer's full size, starting at its lower left corner.
        if (Json_getBool(options, "clipAble", false))
            layer->setClipArea(engine::Rect(0.f, 0.f, size.width, size.height), false);
    }
    return node;
}

Node* RZLayerJson1x::readJsonNodeOptionsScrollLayer(Json* options, int kind) {
    const std::string name = Json_getString(options, "name", "");
    // Only direction 1 makes a list that is not horizontal; a missing direction reads as 2 and
    // gives a horizontal one.
    auto* scroll = dynamic_cast<RZScrollLayer*>(
        createJsonNodeByType(name, kind, "", "", Json_getInt(options, "direction", 2) != 1));
    if (!scroll) return nullptr;
    scroll->setContentSize(sizeOf(options));
    // Only switches clipping on: the list clips to its window once its entries are built.
    if (Json_getBool(options, "editorClipAble", false))
        scroll->setClipArea(engine::Rect(0.f, 0.f, 0.f, 0.f), false);
    // The three scrolling classes share this reader, and paging is what sets PageView apart here.
    scroll->setPageMode(kind == kJsonNodePageView);
    return scroll;
}

// Shared by button titles and labels, so both have the same limits: a missing size or one outside
// 0 to kMaxTextSide gives 20.
float RZLayerJson1x::fontSizeOf(Json* options, const std::string& name) const {
    return Json_getFloatInRange(options, "fontSize", 20.f, 0., kMaxTextSide, layoutAndNode(name));
}

// Relies on the file name recorded by the base initFromJson, so it is of use only after that call.
std::string RZLayerJson1x::layoutAndNode(const std::string& name) const {
    return _jsonFileName + ": node \"" + name + "\"";
}

Node* RZLayerJson1x::readJsonNodeOptionsLabel(Json* options, Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (!label) return node;
    const std::string name = Json_getString(options, "name", "");
    const std::string where = layoutAndNode(name);
    // The studio kept whole pixels; the numbers are checked before they are cut to whole ones.
    const float areaWidth = Json_getFloatInRange(options, "areaWidth", 0.f, 0., kMaxTextSide, where);
    const float areaHeight = Json_getFloatInRange(options, "areaHeight", 0.f, 0., kMaxTextSide, where);
    // Both sides are needed: a width of 200 with a height of 0 leaves the label without fixed
    // dimensions.
    if (areaWidth != 0.f && areaHeight != 0.f) {
        // Cut toward zero, so 120.7 becomes 120.
        label->setDimensions(static_cast<float>(static_cast<int>(areaWidth)),
                             static_cast<float>(static_cast<int>(areaHeight)));
    }
    label->setTextColor(engine::Color4B(colorOf(options, "colorR", "colorG", "colorB"), 255));
    label->setOpacity(lowByte(Json_getInt(options, "opacity", 255)));
    // A copy: the size and font set on it reach the label only through setTrueTypeConfig at the
    // end.
    engine::TrueTypeConfig config = label->getTrueTypeConfig();
    config.fontSize = static_cast<float>(static_cast<int>(fontSizeOf(options, name)));
    if (const char* font = Json_getString(options, "fontName", nullptr)) {
        // A name that is a font file must exist; a family name is left to the system font.
        if (isFontFile(font) && !requireFile(font, "font", name)) return nullptr;
        config.fontFilePath = font;
    }
    // The range is checked before the cast, and a number outside 0 to 2 falls back to 1, as a
    // missing one does.
    label->setHorizontalAlignment(
        static_cast<engine::TextHAlignment>(Json_getIntInRange(options, "hAlignment", 1, 0, 2, where)));
    label->setVerticalAlignment(
        static_cast<engine::TextVAlignment>(Json_getIntInRange(options, "vAlignment", 1, 0, 2, where)));
    if (const char* text = Json_getString(options, "text", nullptr)) label->setString(text);
    label->setTrueTypeConfig(config);
    return label;
}

Node* RZLayerJson1x::readJsonNodeOptionsSkeleton(Json* options) {
    const std::string name = Json_getString(options, "name", "");
    Json* property = nullptr;
    // The skeleton's settings are a JSON document stored as text inside this one. It is parsed
    // separately, so each way out of this method has to dispose of it.
    if (const char* text = Json_getString(options, "customProperty", nullptr)) property = Json_create(text);
    const char* jsonFile = Json_getString(property, "JsonFile", nullptr);
    const char* atlasFile = Json_getString(property, "AtlasFile", nullptr);
    // Both files are required; without either the node is left out, and no log line is written
    // here.
    if (!jsonFile || !atlasFile) {
        Json_dispose(property);
        return nullptr;
    }
    Node* node = createJsonNodeByType(name, kJsonNodeSkeleton, jsonFile, atlasFile, false);
    if (auto* skeleton = dynamic_cast<RZSkeletonAnimation*>(node)) {
        if (const char* skin = Json_getString(property, "Skin", nullptr)) skeleton->setSkin(skin);
        if (const char* animation = Json_getString(property, "Animation", nullptr)) {
            skeleton->playAnimation(animation, Json_getBool(property, "AniLoop", false), 0);
        }
    }
    // Disposed of last, because the file, skin and animation names were read from it.
    Json_dispose(property);
    return node;
}

Node* RZLayerJson1x::readJsonNodeOptionsBMFont(Json* options, Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (!label) return node;
    const std::string name = Json_getString(options, "name", "");
    label->setColor(colorOf(options, "colorR", "colorG", "colorB"));
    label->setOpacity(lowByte(Json_getInt(options, "opacity", 255)));
    // The font is set before the text. A node that names no font is kept as it was created, while
    // a named font that does not exist drops the node.
    if (const char* font = pathOf(options, "fileNameData")) {
        if (!requireFile(font, "bitmap font", name)) return nullptr;
        label->setBitmapFontFilePath(font, engine::Vec2(0.f, 0.f));
    }
    if (const char* text = Json_getString(options, "text", nullptr)) label->setString(text);
    if (!Json_getBool(options, "ignoreSize", true)) label->setContentSize(sizeOf(options));
    return label;
}

void RZLayerJson1x::readJsonAnimation(Json* item) {
    const char* name = Json_getString(item, "name", nullptr);
    if (!name) return;
    const bool loop = Json_getBool(item, "loop", false);
    // The time one frame number stands for; 0.1 puts frame 10 at 1.0.
    const float unitTime = Json_getFloat(item, "unittime", 0.1f);
    Json* nodeList = Json_getItem(item, "actionnodelist");
    if (!nodeList || nodeList->size == 0) return;

    auto animation = std::make_unique<RZJsonAnimation>();
    float latest = 0.f;
    for (Json* entry = nodeList->child; entry; entry = entry->next) {
        const char* nodeName = Json_getString(entry, "name", nullptr);
        // Finds the first node of that name, so with repeated names only that one is animated. A
        // missing name costs an error line and its entry, not the whole animation.
        Node* node = nodeName ? getSubNode(nodeName) : nullptr;
        if (!node) continue;
        if (engine::Action* action = readJsonNodeAnimation(node, entry, loop, unitTime, &latest)) {
            animation->add(node, action);
        }
    }
    // The latest end among the nodes, not a sum: nodes ending at 1.0 and 2.5 give 2.5. The record
    // is stored even when no entry gave an action, and playing it then starts nothing.
    animation->duration = latest;
    animation->loop = loop;
    // A later animation of the same name replaces the earlier one (which is freed with its actions).
    _animations[name] = std::move(animation);
}

// Chains one step per frame into a sequence for a single node. Each step leads from the previous
// frame to its own. Null means the node has no usable frames and takes no part in the animation.
engine::Action* RZLayerJson1x::readJsonNodeAnimation(Node* node, Json* item, bool loop, float unitTime,
                                                     float* latestTime) {
    Json* frames = Json_getItem(item, "actionframelist");
    if (!frames || frames->size == 0) return nullptr;
    std::vector<engine::FiniteTimeAction*> steps;
    long long previous = 0;
    long long last = 0;
    for (Json* frame = frames->child; frame; frame = frame->next) {
        Json* id = Json_getItem(frame, "frameid");
        // Written as a negated range so that NaN, which fails both comparisons, is left out as
        // well.
        if (id && id->type == Json_Number && !(id->valueFloat >= 0.f && id->valueFloat <= kMaxFrameId)) {
            engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s: frame %g left out",
                             "RZLayerJson1x", layoutAndNode(node->getName()).c_str(),
                             static_cast<double>(id->valueFloat));
            // Skips without touching the previous id, so the next kept frame spans the whole gap
            // since the last kept one.
            continue;
        }
        // In 64 bits: ids come in any order, and their difference is what each step lasts.
        const long long frameId = Json_getInt(frame, "frameid", 0);
        // With a unit time of 0.1, frames 0, 10 and 25 give steps of 0, 1.0 and 1.5. A first frame
        // at 0 therefore sets the starting pose at once, and one at 5 is reached over 0.5.
        const float duration = static_cast<float>(frameId - previous) * unitTime;
        previous = frameId;
        last = frameId;
        if (engine::Action* step = readJsonNodeAnimationFrame(node, frame, duration)) {
            // The cast holds because readJsonNodeAnimationFrame returns what eased gives, which is
            // an interval action.
            steps.push_back(static_cast<engine::FiniteTimeAction*>(step));
        }
    }
    if (steps.empty()) return nullptr;
    engine::ActionInterval* sequence = engine::Sequence::create(steps);
    if (!sequence) return nullptr;
    engine::Action* action = sequence;
    // Each node repeats at the length of its own sequence, not at the duration of the whole
    // animation.
    if (loop) action = engine::RepeatForever::create(sequence);
    if (!action) return nullptr;
    const float lastTime = static_cast<float>(last) * unitTime;
    // Shared by all nodes of one animation and only ever raised, so it ends as the latest of their
    // last frames.
    if (lastTime > *latestTime) *latestTime = lastTime;
    // This tag, 0 when the file has none, is how playing and stopping find the running copy on the
    // node, so it has to survive any change to how the action is built.
    action->setTag(Json_getInt(item, "ActionTag", 0));
    return action;
}

engine::Action* RZLayerJson1x::readJsonNodeAnimationFrame(Node* node, Json* frame, float duration) {
    // Frames use the same origin as node positions, the parent's anchor. The offset is fixed at
    // reading time, so a parent resized later does not move the targets.
    const engine::Vec2 offset = anchorOffset(node->getParent());
    const engine::Vec2 position(Json_getFloat(frame, "positionx", 0.f) + offset.x,
                                Json_getFloat(frame, "positiony", 0.f) + offset.y);
    // All four properties run together over the step. A key the frame lacks is not left alone but
    // goes to its default: the parent's anchor point, no rotation, scale 1 and full opacity.
    engine::Spawn* spawn =
        engine::Spawn::create(engine::MoveTo::create(duration, position),
                              engine::RotateTo::create(duration, Json_getFloat(frame, "rotation", 0.f)),
                              engine::ScaleTo::create(duration, Json_getFloat(frame, "scalex", 1.f),
                                                      Json_getFloat(frame, "scaley", 1.f)),
                              engine::FadeTo::create(duration, lowByte(Json_getInt(frame, "opacity", 255))));
    if (!spawn) return nullptr;
    // The curve belongs to the frame being reached, so it shapes the way into that frame and not
    // out of it.
    return eased(spawn, Json_getInt(frame, "tweenType", 0));
}

// ---- Playing ---------------------------------------------------------------------------------------

const RZJsonAnimation* RZLayerJson1x::findAnimation(const char* name) const {
    // Guards the map lookup, which cannot take a null name.
    if (!name) return nullptr;
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second.get();
}

// Starts the stored action of each node in the animation. Looping was settled when the file was
// read, so the loop argument changes nothing; the target and callback are not used either. The
// result is null even on success, so it cannot tell whether something was started.
RZActionTimeline* RZLayerJson1x::playAnimation(const char* name, bool stopOthers, bool, Node*,
                                               const TimelineCallback&) {
    const RZJsonAnimation* animation = findAnimation(name);
    if (!animation) {
        engine::logPrint(engine::LogPriority::Error, "RZLayerJson", "\"%s\" has no timeline \"%s\"",
                         getJsonFileName().c_str(), name ? name : "");
        return nullptr;
    }
    // The two lists are parallel: the action at an index belongs to the node at the same index.
    for (size_t i = 0; i < animation->nodes.size(); ++i) {
        Node* node = animation->nodes[i];
        engine::Action* action = animation->actions[i];
        if (stopOthers) {
            // Stops everything running on this node, actions started by other code included. Nodes
            // outside this animation are not touched.
            node->stopAllActions();
        } else {
            // Takes off an earlier run with the same tag, so playing again restarts the animation
            // instead of running it twice at once.
            node->stopActionByTag(action->getTag());
        }
        // A copy runs, so the record's own action is never in use twice.
        if (engine::Action* copy = action->clone()) {
            // The copy has to carry the tag, or stopAnimation and isAnimationPlaying would not
            // find it.
            copy->setTag(action->getTag());
            node->runAction(copy);
        }
    }
    return nullptr;
}

RZActionTimeline* RZLayerJson1x::playAllAnimation(bool stopOthers, bool, Node*, const TimelineCallback&) {
    // The loop value passed here has no effect in playAnimation, so an animation read as
    // non-looping still runs once.
    for (const auto& entry : _animations)
        playAnimation(entry.first.c_str(), stopOthers, true, nullptr, nullptr);
    return nullptr;
}

// Goes by tag because what runs is a copy, not the stored action. The nodes stay in the pose they
// had reached. An unknown name is ignored without a log line, unlike in playAnimation.
void RZLayerJson1x::stopAnimation(const char* name) {
    const RZJsonAnimation* animation = findAnimation(name);
    if (!animation) return;
    for (size_t i = 0; i < animation->nodes.size(); ++i) {
        animation->nodes[i]->stopActionByTag(animation->actions[i]->getTag());
    }
}

// Covers only the animations of this layout; actions that other code runs on the same nodes go on
// unless they share a tag.
void RZLayerJson1x::stopAllAnimation() {
    for (const auto& entry : _animations) stopAnimation(entry.first.c_str());
}

// Tells what the file says, not whether the animation is running; an unknown name gives false.
bool RZLayerJson1x::isAnimationLoop(const char* name) {
    const RZJsonAnimation* animation = findAnimation(name);
    return animation && animation->loop;
}

bool RZLayerJson1x::isAnimationPlaying(const char* name) {
    const RZJsonAnimation* animation = findAnimation(name);
    if (!animation) return false;
    for (size_t i = 0; i < animation->nodes.size(); ++i) {
        if (animation->nodes[i]->getActionByTag(animation->actions[i]->getTag())) return true;
    }
    return false;
}

// The length of a single pass, also for a looping animation; an unknown name gives 0.
float RZLayerJson1x::getAnimationDuration(const char* name) {
    const RZJsonAnimation* animation = findAnimation(name);
    return animation ? animation->duration : 0.f;
}
