/*
 * Builds a node tree from the parsed JSON of a layout and plays the key-frame timeline stored
 * beside it. initFromJsonFile parses the file and initFromJson walks the tree depth-first: each
 * child goes through createAndReadJsonNode, the reader of its kind and readJsonNodeOptionsGeneral
 * before its parent adds it. A reader that returns null drops that node with its children, while
 * the siblings still load. The timeline is held in _timeline as a template; the playing methods
 * run clones of it under one shared action tag, by which stopAllAnimation finds them.
 */
#include "framework/layout/RZLayerJson2x.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/label/Label.h"
#include "engine/layers/LayerColor.h"
#include "engine/layers/LayerGradient.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/sprites/NineSliceSprite.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "framework/buttons/RZButton.h"
#include "framework/layout/RZActionTimeline.h"
#include "framework/scroll/RZScrollLayer.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/sprites/RZSpriteImageView.h"
#include "framework/utils/RZUtils.h"

using engine::Node;

namespace {

// Tag of a layer's background in its protected node.
constexpr int kBackgroundTag = 32020;

// With layout "a.json", node "icon" and why "no frame", the line reads: RZLayerJson2x: a.json:
// node "icon" left out, no frame. loadSheetFrame also calls this for a background picture or a
// button look, and in those cases the node itself stays.
void logLeftOut(const std::string& layout, const std::string& node, const std::string& why) {
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "RZLayerJson2x",
                     (layout + ": node \"" + node + "\" left out, " + why).c_str());
}

// Shorthand for positions, sizes, scales, anchors and rotations. Cap insets, shadow offsets and
// label font sizes are read with Json_getFloat instead.
float round2(Json* item, const char* key, float defaultValue) {
    return RZLayerJson::Json_getFloatRound2(item, key, defaultValue);
}

// Keeps the low eight bits, so a value out of range wraps instead of being clamped: 256 becomes 0,
// 300 becomes 44 and -1 becomes 255.
uint8_t lowByte(int value) {
    return static_cast<uint8_t>(value & 0xFF);
}

// The kinds built as an RZScrollLayer. Their entries are laid out by the parent's loop in
// readJsonNode, after the container's own children are in place.
bool isContainer(int kind) {
    return kind == kJsonNodeScrollView || kind == kJsonNodeListView || kind == kJsonNodePageView;
}

}  // namespace

// ---- Value shapes ----------------------------------------------------------------------------------

engine::Vec2 RZLayerJson2x::parseJsonPosition(Json* item) {
    return engine::Vec2(round2(item, "X", 0.f), round2(item, "Y", 0.f));
}

// The flag tells whether the size object exists, not whether both axes are given: an object with
// only X = 100 reports true and yields 100 by 0. Callers use it to keep the size a node already
// has instead of shrinking it to 0 by 0.
engine::Size RZLayerJson2x::parseJsonSize(Json* item, bool* present) {
    if (present) *present = item != nullptr;
    return engine::Size(round2(item, "X", 0.f), round2(item, "Y", 0.f));
}

// A missing axis counts as 1, so a node without a scale keeps its natural size. The gradient's
// "ColorVector" is read through here too and gets the same defaults.
engine::Vec2 RZLayerJson2x::parseJsonScale(Json* item) {
    return engine::Vec2(round2(item, "ScaleX", 1.f), round2(item, "ScaleY", 1.f));
}

// Anchors use the same key names as scales but default to 0, which is why parseJsonScale cannot
// stand in here: a missing anchor would move from the bottom left corner to the top right one.
engine::Vec2 RZLayerJson2x::parseJsonAnchorPoint(Json* item) {
    return engine::Vec2(round2(item, "ScaleX", 0.f), round2(item, "ScaleY", 0.f));
}

// A missing channel counts as 255, so a missing colour is white, the tint that leaves a node's own
// colours unchanged.
engine::Color3B RZLayerJson2x::parseJsonColor(Json* item) {
    return engine::Color3B(lowByte(Json_getInt(item, "R", 255)), lowByte(Json_getInt(item, "G", 255)),
                           lowByte(Json_getInt(item, "B", 255)));
}

// The default pair suits premultiplied alpha: the source is added as it is and the background is
// kept by one minus the source alpha, so a pixel of alpha 0.25 keeps 75% of what is behind it.
engine::BlendFunc RZLayerJson2x::parseJsonBlendFunc(Json* item) {
    engine::BlendFunc blend;
    blend.src = static_cast<unsigned>(Json_getInt(item, "Src", static_cast<int>(engine::blend::ONE)));
    blend.dst =
        static_cast<unsigned>(Json_getInt(item, "Dst", static_cast<int>(engine::blend::ONE_MINUS_SRC_ALPHA)));
    return blend;
}

// For a sheet reference this is the name of a frame, not a file, so test isSheetReference before
// handing the result to requireFile. Readers take an empty result to mean that no file was chosen.
std::string RZLayerJson2x::parseJsonFilePath(Json* item) {
    return Json_getString(item, "Path", "");
}

// Any other type, or none at all, makes "Path" a plain file path.
bool RZLayerJson2x::isSheetReference(Json* item) {
    const char* type = Json_getString(item, "Type", "");
    return std::strcmp(type, "MarkedSubImage") == 0 || std::strcmp(type, "PlistSubImage") == 0;
}

// Makes sure that the frame can be found by name in the shared frame cache, reading its sheet if
// needed. The lookup goes by frame name alone, so names have to be unique across sheets: a frame
// of the same name cached from another sheet ends the search at once.
bool RZLayerJson2x::loadSheetFrame(Json* item, const std::string& nodeName) {
    const std::string frame = parseJsonFilePath(item);
    const std::string sheet = Json_getString(item, "Plist", "");
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // Sheets are read once: a frame already in the cache needs nothing more.
    if (frames->getSpriteFrameByName(frame)) return true;
    if (sheet.empty()) {
        logLeftOut(_jsonFileName, nodeName, "frame \"" + frame + "\" names no sheet");
        return false;
    }
    if (!requireFile(sheet, "sprite sheet", nodeName)) return false;
    // The frame cache says why a sheet gives no frames.
    if (!frames->addSpriteFramesWithFile(sheet)) return false;
    // Reading the sheet does not prove that it holds this frame, hence the second lookup.
    if (frames->getSpriteFrameByName(frame)) return true;
    logLeftOut(_jsonFileName, nodeName, "no frame \"" + frame + "\" in \"" + sheet + "\"");
    return false;
}

// ---- Creation --------------------------------------------------------------------------------------

RZLayerJson2x* RZLayerJson2x::create(const std::string& path) {
    // The layer joins the autorelease pool only after a successful read. Until then this function
    // is its sole owner and can delete it; deleting it after autorelease would leave the pool with
    // a dangling pointer.
    auto* layer = new RZLayerJson2x();
    if (!layer->initFromJsonFile(path)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Gives a layer with no document read into it. createJsonNodeByType uses it for nested layouts,
// whose file is read later by readJsonNodeOptionsLayerJson.
RZLayerJson2x* RZLayerJson2x::createEmpty() {
    auto* layer = new RZLayerJson2x();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Gives back the reference that initFromJson retained.
RZLayerJson2x::~RZLayerJson2x() {
    engine::releaseAndNull(_timeline);
}

// The begin and end calls bracket the whole read, nested layouts included, so that readingChainTo
// can tell which files are still open. Once beginReadingFile has succeeded, every way out has to
// pass endReadingFile, so add no early return in between.
bool RZLayerJson2x::initFromJsonFile(const std::string& path) {
    if (!beginReadingFile(path)) return false;
    const JsonDocument document(readJsonFromFile(path));
    // A failed parse stops here, before initFromJson touches the layer. The document is freed when
    // this function returns, so no reader may keep a Json pointer for later.
    const bool ok = document && initFromJson(document.get(), path);
    endReadingFile(path);
    return ok;
}

// The comparison is exact and case-sensitive. Several class names may share one kind; an unknown
// name gives kJsonNodeNone, and createAndReadJsonNode then skips the node with its children.
int RZLayerJson2x::getJsonNodeType(const char* ctype) {
    static const struct {
        const char* name;
        int kind;
    } kKinds[] = {
        {"SpriteObjectData", kJsonNodeSprite},
        {"TQSpriteObjectData", kJsonNodeSprite},
        {"ImageViewObjectData", kJsonNodeImageView},
        {"PanelObjectData", kJsonNodeLayer},
        {"LayerObjectData", kJsonNodeLayer},
        {"SingleNodeObjectData", kJsonNodeLayer},
        {"TQSpineObjectData", kJsonNodeSkeleton},
        {"ButtonObjectData", kJsonNodeButton},
        {"TextObjectData", kJsonNodeLabel},
        {"TextBMFontObjectData", kJsonNodeBMFont},
        {"ListViewObjectData", kJsonNodeListView},
        {"ScrollViewObjectData", kJsonNodeScrollView},
        {"PageViewObjectData", kJsonNodePageView},
        {"ParticleObjectData", kJsonNodeParticle},
        {"ProjectNodeObjectData", kJsonNodeLayerJson},
        {"GameMapObjectData", kJsonNodeTMXTiledMap},
    };
    // strcmp must not be given null, and callers pass null when "ctype" is missing.
    if (!ctype) return kJsonNodeNone;
    for (const auto& k : kKinds) {
        if (std::strcmp(ctype, k.name) == 0) return k.kind;
    }
    return kJsonNodeNone;
}

// Handles the kinds that are particular to this generation and leaves the rest to the base class.
// Null means the node cannot be built; for particles and tile maps the reason has been logged by
// then.
Node* RZLayerJson2x::createJsonNodeByType(const std::string& name, int type, const std::string& file,
                                          const std::string& atlas, bool horizontal) {
    Node* node = nullptr;
    switch (type) {
        case kJsonNodeImageView:
            node = RZSpriteImageView::create();
            break;
        case kJsonNodeParticle:
            if (!requireFile(file, "particle file", name)) return nullptr;
            node = engine::ParticleSystemQuad::create(file);
            if (!node) logLeftOut(_jsonFileName, name, "no particle system from \"" + file + "\"");
            break;
        // Only the shell is made here; its content comes from the nested file once the options are
        // read.
        case kJsonNodeLayerJson:
            node = createEmpty();
            break;
        case kJsonNodeTMXTiledMap:
            logLeftOut(_jsonFileName, name, "tile maps are not built");
            return nullptr;
        default:
            node = RZLayerJson::createJsonNodeByType(name, type, file, atlas, horizontal);
            break;
    }
    // With cascading on, tint and opacity reach the children too, so fading a panel fades
    // everything inside it.
    if (node) {
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

// The old timeline goes first, so a read that fails leaves no timeline behind that belongs to an
// earlier tree.
bool RZLayerJson2x::initFromJson(Json* document, const std::string& path) {
    engine::releaseAndNull(_timeline);
    if (!init() || !RZLayerJson::initFromJson(document, path)) return false;
    // The outer "Content" wraps an inner one, and the inner one holds both the node tree and the
    // data the timeline is made from.
    Json* content = Json_getItem(Json_getItem(document, "Content"), "Content");
    // The top item is read into this layer itself instead of a new node, which is why
    // readJsonNodeOptions compares its result with this before registering a sub node.
    adoptRootNode(readJsonNode(Json_getItem(content, "ObjectData"), this));
    // The tree has to be complete by now, since gotoFrame below applies the first frame to its
    // nodes. A layout without a timeline still loads; the playing methods then return null.
    _timeline = RZActionTimeline::createActionTimeline(content);
    if (_timeline) {
        _timeline->setTag(RZActionTimeline::kActionTag);
        // This reference keeps the template alive for as long as the layer may clone it. It is
        // given back by the destructor or by the next initFromJson.
        _timeline->retain();
        // Every animated node shows its first key frame before anything plays.
        _timeline->gotoFrame(this, 0);
    }
    return true;
}

// Makes and reads one child with its whole subtree. The kinds in the first group can be created
// before their options are known; null means the parent goes on without this child.
Node* RZLayerJson2x::createAndReadJsonNode(Json* item) {
    const int kind = getJsonNodeType(Json_getString(item, "ctype", nullptr));
    if (kind == kJsonNodeNone) return nullptr;
    const std::string name = Json_getString(item, "Name", "");
    Node* node = nullptr;
    switch (kind) {
        case kJsonNodeLayer:
        case kJsonNodeSprite:
        case kJsonNodeButton:
        case kJsonNodeLabel:
        case kJsonNodeBMFont:
        case kJsonNodeImageView:
        case kJsonNodeLayerJson:
            node = createJsonNodeByType(name, kind, "", "", false);
            if (!node) return nullptr;
            break;
        // Skeletons, containers, particles and tile maps pass on a null node: their creation needs
        // a file or a scroll direction from the options, so their readers make the node.
        default:
            break;
    }
    Node* result = readJsonNode(item, node);
    // Runs when the node's own children are attached but the node is not yet in its parent. The
    // root does not come through here, because initFromJson calls readJsonNode directly.
    if (result) readJsonNodeCompleted(name, result);
    return result;
}

// Options come before children because a reader may swap the node: a sprite marked "LayoutOnly"
// becomes a plain node, and the children have to be added to that one.
Node* RZLayerJson2x::readJsonNode(Json* item, Node* node) {
    if (!item) return nullptr;
    int kind = kJsonNodeNone;
    node = readJsonNodeOptions(item, node, &kind);
    if (!node) return nullptr;
    Json* children = Json_getItem(item, "Children");
    int added = 0;
    for (Json* childItem = children ? children->child : nullptr; childItem; childItem = childItem->next) {
        Node* child = createAndReadJsonNode(childItem);
        if (!child) continue;
        // Counts only the children that were kept. If the second of three is left out, the others
        // get z orders 10 and 20; file order stays drawing order, and the steps of ten leave room
        // to slip other nodes in between.
        ++added;
        node->addChild(child, added * 10);
        // Saved only now, when the child has its options, its own children and its parent.
        if (RZBase* base = RZBase::convertToRZBase(child)) base->saveCurrentProperties();
        // Entries are measured from where the list's children ended up, so only now.
        auto* scroll = dynamic_cast<RZScrollLayer*>(child);
        if (scroll && isContainer(getJsonNodeType(Json_getString(childItem, "ctype", nullptr))))
            scroll->initWithSubNodes(scroll->isClipAreaEnabled());
    }
    // Happens before this list's own parent calls initWithSubNodes on it, so the entries are
    // measured at their aligned places.
    if (kind == kJsonNodeListView) alignListToTop(node);
    return node;
}

// Sends the item to the reader of its kind, then applies what all kinds share. The result may
// differ from the node passed in, so callers have to go on with the returned one.
Node* RZLayerJson2x::readJsonNodeOptions(Json* item, Node* node, int* kindOut) {
    const int kind = getJsonNodeType(Json_getString(item, "ctype", nullptr));
    *kindOut = kind;
    // A kind outside this range hands the node back untouched. For a root of unknown class this
    // means that its options are skipped but its children are still read.
    if (kind < kJsonNodeLayer || kind > kJsonNodeTMXTiledMap) return node;
    const std::string name = Json_getString(item, "Name", "");
    Node* result = nullptr;
    switch (kind) {
        case kJsonNodeLayer:
            result = readJsonNodeOptionsLayer(item, node);
            break;
        case kJsonNodeSprite:
            result = readJsonNodeOptionsSprite(item, node);
            break;
        case kJsonNodeButton:
            result = readJsonNodeOptionsButton(item, node);
            break;
        case kJsonNodeLabel:
            result = readJsonNodeOptionsLabel(item, node);
            break;
        case kJsonNodeSkeleton:
            result = readJsonNodeOptionsSpine(item, name);
            break;
        case kJsonNodeBMFont:
            result = readJsonNodeOptionsBMFont(item, node);
            break;
        case kJsonNodeScrollView:
        case kJsonNodeListView:
        case kJsonNodePageView:
            result = readJsonNodeOptionsScrollLayer(item, name, kind);
            break;
        case kJsonNodeImageView:
            result = readJsonNodeOptionsImageView(item, node);
            break;
        case kJsonNodeParticle:
            result = readJsonNodeOptionsParticle(item, name);
            break;
        case kJsonNodeLayerJson:
            result = readJsonNodeOptionsLayerJson(item, node);
            break;
        case kJsonNodeTMXTiledMap:
            result = readJsonNodeOptionsTMXTiledMap(item, name);
            break;
        default:
            break;
    }
    if (!result) return nullptr;
    result->setName(name);
    // Follows the kind's reader because the touch rectangle is taken from the content size that
    // the reader has set.
    readJsonNodeOptionsGeneral(item, result, kind);
    if (result != this) addSubNode(name, result);
    return result;
}

// Applies placement, tint, visibility and touch settings, whatever the kind. For a nested layout
// these values replace the ones its own root item has set just before.
void RZLayerJson2x::readJsonNodeOptionsGeneral(Json* item, Node* node, int kind) {
    node->setTag(Json_getInt(item, "Tag", -1));
    const engine::Vec2 anchor = parseJsonAnchorPoint(Json_getItem(item, "AnchorPoint"));
    node->setAnchorPoint(anchor);
    // With the flag off, the position places the anchor instead of the bottom left corner: an
    // unscaled 200 by 100 layer at (300, 300) with anchor (0.5, 0.5) starts at (200, 250). For
    // anchor (0, 0) both readings give the same place, so the flag is left alone.
    if (kind == kJsonNodeLayer && (anchor.x != 0.f || anchor.y != 0.f))
        node->setIgnoreAnchorPointForPosition(false);
    node->setPosition(parseJsonPosition(Json_getItem(item, "Position")));
    const engine::Vec2 scale = parseJsonScale(Json_getItem(item, "Scale"));
    node->setScale(scale.x, scale.y);
    node->setRotation(round2(item, "Rotation", 0.f));
    const float skewX = round2(item, "RotationSkewX", 0.f);
    const float skewY = round2(item, "RotationSkewY", 0.f);
    node->setRotationSkewX(skewX);
    // Skews less than 0.25 apart count as one plain rotation and both take the X value: 30 and
    // 30.2 become 30 and 30, while 30 and 30.25 stay as they are.
    const float difference = skewX - skewY;
    node->setRotationSkewY(difference > -0.25f && difference < 0.25f ? skewX : skewY);
    // The label reader has already used "CColor" as the text colour; setting it here as well would
    // tint the text twice. Bitmap font labels are a kind of their own and do get their colour
    // here.
    if (kind != kJsonNodeLabel) node->setColor(parseJsonColor(Json_getItem(item, "CColor")));
    node->setVisible(Json_getBool(item, "VisibleForFrame", true));
    node->setOpacity(lowByte(Json_getInt(item, "Alpha", 255)));
    const int actionTag = Json_getInt(item, "ActionTag", 0);
    RZBase* base = RZBase::convertToRZBase(node);
    // Nodes that are not an RZBase carry the action tag in their user data. It is a number packed
    // into the pointer, not an address: do not dereference it, and do not store other user data on
    // such nodes.
    if (base) {
        base->setUserString(Json_getString(item, "UserData", ""));
        base->setAnimationActionTag(actionTag);
    } else {
        node->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(actionTag)));
    }
    // The key's presence alone makes the node clickable; its value is not read here. The touch
    // area is the full content rectangle, so the size has to be final by now.
    if (base && Json_getItem(item, "CallBackName")) {
        base->setTouchSwallowsTouches(true);
        base->setClickAble(true);
        base->noClickMoveEffect();
        const engine::Size& size = node->getContentSize();
        base->setCustomizeTouchRect(engine::Rect(0.f, 0.f, size.width, size.height), true);
    }
}

// Gives the sprite its picture from a sheet frame or a file. On false the sprite and button
// readers drop the whole node.
bool RZLayerJson2x::loadImage(RZSprite* sprite, Json* fileData, const std::string& nodeName) {
    const std::string path = parseJsonFilePath(fileData);
    if (isSheetReference(fileData))
        return loadSheetFrame(fileData, nodeName) && sprite->initWithSpriteFrameName(path);
    if (!requireFile(path, "image", nodeName)) return false;
    if (sprite->initWithFile(path, true)) return true;
    logLeftOut(_jsonFileName, nodeName, "cannot load image \"" + path + "\"");
    return false;
}

// Serves plain layers and, through readJsonNodeOptionsScrollLayer, containers as well. A missing
// background picture does not drop the layer.
Node* RZLayerJson2x::readJsonNodeOptionsLayer(Json* item, Node* node) {
    auto* layer = dynamic_cast<RZLayer*>(node);
    if (!layer) return node;
    bool hasSize = false;
    const engine::Size size = parseJsonSize(Json_getItem(item, "Size"), &hasSize);
    if (hasSize) layer->setContentSize(size);
    // Read after the size has been set, since the clip area and the backgrounds below are all
    // measured from it.
    const engine::Size& own = layer->getContentSize();
    if (Json_getBool(item, "ClipAble", false))
        layer->setClipArea(engine::Rect(0.f, 0.f, own.width, own.height), false);

    // 1 gives a plain colour and 2 a gradient; any other value gives no colour background. The one
    // alpha value serves the plain colour and both ends of the gradient.
    const int combo = Json_getInt(item, "ComboBoxIndex", 0);
    const uint8_t alpha = lowByte(Json_getInt(item, "BackColorAlpha", 255));
    Node* background = nullptr;
    if (combo == 1) {
        background = engine::LayerColor::create(
            engine::Color4B(parseJsonColor(Json_getItem(item, "SingleColor")), alpha), own.width, own.height);
    } else if (combo == 2) {
        background = engine::LayerGradient::create(
            engine::Color4B(parseJsonColor(Json_getItem(item, "FirstColor")), alpha),
            engine::Color4B(parseJsonColor(Json_getItem(item, "EndColor")), alpha),
            parseJsonScale(Json_getItem(item, "ColorVector")));
        // The gradient is created without a size, unlike the plain colour above, so it gets the
        // layer's size here.
        if (background) background->setContentSize(own);
    }
    if (background) {
        // A centred anchor at half the size covers the layer exactly: for 200 by 100 the centre
        // sits at (100, 50). The ignore flag has to be off, or the background would start at that
        // point instead.
        background->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        background->setIgnoreAnchorPointForPosition(false);
        background->setPosition(own.width / 2.f, own.height / 2.f);
        // Backgrounds go into the protected node, apart from the children and their z orders. The
        // picture further down uses the same z order and is added later, so it is drawn over the
        // colour.
        layer->getProtectedNode()->addChild(background, 0, kBackgroundTag);
    }

    Json* fileData = Json_getItem(item, "FileData");
    const std::string image = parseJsonFilePath(fileData);
    if (!image.empty()) {
        Node* picture = nullptr;
        if (isSheetReference(fileData)) {
            if (loadSheetFrame(fileData, Json_getString(item, "Name", "")))
                picture = engine::Sprite::createWithSpriteFrameName(image);
        } else if (!requireFile(image, "background image", Json_getString(item, "Name", ""))) {
            // The layer stays; only its picture is missing.
        } else if (Json_getBool(item, "Scale9Enable", false)) {
            // The nine-slice is stretched to the layer's size, whereas the plain sprite in the
            // other branch keeps the size of its image and is only centred.
            engine::NineSliceSprite* slice = engine::NineSliceSprite::create(image);
            if (slice) {
                slice->setContentSize(own);
                slice->setCapInsets(engine::Rect(
                    Json_getFloat(item, "Scale9OriginX", 0.f), Json_getFloat(item, "Scale9OriginY", 0.f),
                    Json_getFloat(item, "Scale9Width", 0.f), Json_getFloat(item, "Scale9Height", 0.f)));
            }
            picture = slice;
        } else {
            picture = engine::Sprite::create(image);
        }
        if (picture) {
            picture->setPosition(own.width / 2.f, own.height / 2.f);
            layer->getProtectedNode()->addChild(picture, 0, kBackgroundTag);
        }
    }
    return layer;
}

// "EditorOnly" drops the node and its children. "LayoutOnly" puts a plain node in its place, which
// draws nothing but still holds position and children.
Node* RZLayerJson2x::readJsonNodeOptionsSprite(Json* item, Node* node) {
    if (Json_getBool(item, "EditorOnly", false)) return nullptr;
    if (Json_getBool(item, "LayoutOnly", false)) return Node::create();
    auto* sprite = dynamic_cast<RZSprite*>(node);
    if (!sprite) return node;
    Json* fileData = Json_getItem(item, "FileData");
    // An empty path is no failure: the sprite stays without a picture. Buttons depend on this, as
    // they pass through here before taking their image from "NormalFileData".
    if (!parseJsonFilePath(fileData).empty() &&
        !loadImage(sprite, fileData, Json_getString(item, "Name", "")))
        return nullptr;
    sprite->setFlippedX(Json_getBool(item, "FlipX", false));
    sprite->setFlippedY(Json_getBool(item, "FlipY", false));
    sprite->setBlendFunc(parseJsonBlendFunc(Json_getItem(item, "BlendFunc")));
    return sprite;
}

// Builds on the sprite reader, as the button reader builds on this one. Each step casts the result
// and returns early when it is another type, so a null or a "LayoutOnly" node passes through the
// chain unchanged.
Node* RZLayerJson2x::readJsonNodeOptionsImageView(Json* item, Node* node) {
    node = readJsonNodeOptionsSprite(item, node);
    auto* view = dynamic_cast<RZSpriteImageView*>(node);
    if (!view) return node;
    bool hasSize = false;
    const engine::Size size = parseJsonSize(Json_getItem(item, "Size"), &hasSize);
    // Loading an image gives a sprite the size of that image, so the layout's size has to be set
    // afterwards.
    if (hasSize) view->setContentSize(size);
    if (Json_getBool(item, "Scale9Enable", false)) {
        view->setCapInsets(
            engine::Rect(Json_getFloat(item, "Scale9OriginX", 0.f), Json_getFloat(item, "Scale9OriginY", 0.f),
                         Json_getFloat(item, "Scale9Width", 0.f), Json_getFloat(item, "Scale9Height", 0.f)));
        view->setScale9Enabled(true);
    }
    return view;
}

// A missing normal image or font file drops the button; a missing disabled or pressed frame costs
// only that look.
Node* RZLayerJson2x::readJsonNodeOptionsButton(Json* item, Node* node) {
    node = readJsonNodeOptionsImageView(item, node);
    auto* button = dynamic_cast<RZButton*>(node);
    if (!button) return node;
    const std::string name = Json_getString(item, "Name", "");
    Json* normalData = Json_getItem(item, "NormalFileData");
    const std::string normal = parseJsonFilePath(normalData);
    if (!normal.empty()) {
        if (!loadImage(button, normalData, name)) return nullptr;
        button->setNormalFileName(normal);
    }
    // Frames of the other looks are swapped in by name later: their sheets are read now.
    Json* disabledData = Json_getItem(item, "DisabledFileData");
    const std::string disabled = parseJsonFilePath(disabledData);
    // Only a sheet reference that cannot be loaded keeps the name from being set.
    if (!disabled.empty() && (!isSheetReference(disabledData) || loadSheetFrame(disabledData, name)))
        button->setDisabledFileName(disabled);
    Json* pressedData = Json_getItem(item, "PressedFileData");
    const std::string pressed = parseJsonFilePath(pressedData);
    if (!pressed.empty() && isSheetReference(pressedData) && !loadSheetFrame(pressedData, name)) {
        // The press look is missing; the button keeps its normal one.
    } else if (!pressed.empty()) {
        button->setSelectedFileName(pressed);
        // A pressed picture that differs from the normal one is feedback enough, so the move
        // effect is switched off. It stays on when both looks are the same or when there is no
        // normal image.
        if (!normal.empty() && pressed != normal) button->noClickMoveEffect();
    }
    const char* text = Json_getString(item, "ButtonText", "");
    const std::string font = parseJsonFilePath(Json_getItem(item, "FontResource"));
    const engine::Color3B color = parseJsonColor(Json_getItem(item, "TextColor"));
    const float size = static_cast<float>(Json_getInt(item, "FontSize", 14));
    if (!font.empty()) {
        if (!requireFile(font, "font", name)) return nullptr;
        button->setTitle(text, font, size, color);
    } else {
        // Without a font file the title is set by text alone, and size and colour have to follow
        // in calls of their own.
        button->setTitle(text);
        button->setTitleFontSize(size);
        button->setTitleColor(color);
    }
    // Comes last, so that a button that starts disabled already has its disabled look and its
    // title.
    button->setEnabled(Json_getBool(item, "DisplayState", true), true);
    return button;
}

Node* RZLayerJson2x::readJsonNodeOptionsLabel(Json* item, Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (!label) return node;
    const std::string name = Json_getString(item, "Name", "");
    bool hasSize = false;
    const engine::Size size = parseJsonSize(Json_getItem(item, "Size"), &hasSize);
    // Without custom dimensions the label takes its size from the text, so a "Size" on its own is
    // not applied.
    if (Json_getBool(item, "IsCustomSize", false) && hasSize) label->setDimensions(size.width, size.height);

    // The default is expressed by leaving the key out: no value means left, "HT_Center" means
    // centre and any other value means right. The vertical setting below works the same way with
    // top, "VT_Center" and bottom.
    const char* h = Json_getString(item, "HorizontalAlignmentType", nullptr);
    label->setHorizontalAlignment(!h                                 ? engine::TextHAlignment::LEFT
                                  : std::strcmp(h, "HT_Center") == 0 ? engine::TextHAlignment::CENTER
                                                                     : engine::TextHAlignment::RIGHT);
    const char* v = Json_getString(item, "VerticalAlignmentType", nullptr);
    label->setVerticalAlignment(!v                                 ? engine::TextVAlignment::TOP
                                : std::strcmp(v, "VT_Center") == 0 ? engine::TextVAlignment::CENTER
                                                                   : engine::TextVAlignment::BOTTOM);

    const float fontSize = Json_getFloat(item, "FontSize", 14.f);
    const std::string font = parseJsonFilePath(Json_getItem(item, "FontResource"));
    if (!font.empty()) {
        if (!requireFile(font, "font", name)) return nullptr;
        // The label's current configuration is copied, changed and set again, so the fields not
        // named here keep their values.
        engine::TrueTypeConfig config = label->getTrueTypeConfig();
        config.fontFilePath = font;
        config.fontSize = fontSize;
        label->setTrueTypeConfig(config);
        // The outline is read only together with a font file; with the system font the setting has
        // no effect. The shadow below applies in both cases.
        if (Json_getBool(item, "OutlineEnabled", false)) {
            label->enableOutline(engine::Color4B(parseJsonColor(Json_getItem(item, "OutlineColor")), 255),
                                 Json_getInt(item, "OutlineSize", 1));
        }
    } else {
        label->setSystemFontSize(fontSize);
    }
    if (Json_getBool(item, "ShadowEnabled", false)) {
        label->enableShadow(engine::Color4B(parseJsonColor(Json_getItem(item, "ShadowColor")), 255),
                            engine::Size(Json_getFloat(item, "ShadowOffsetX", 2.f),
                                         Json_getFloat(item, "ShadowOffsetY", -2.f)),
                            0);
    }
    // Alpha is fixed at 255 because the item's "Alpha" is applied to the whole node later, as its
    // opacity.
    label->setTextColor(engine::Color4B(parseJsonColor(Json_getItem(item, "CColor")), 255));
    // A missing key leaves the label's text as it is, while an empty string clears it.
    if (const char* text = Json_getString(item, "LabelText", nullptr)) label->setString(text);
    return label;
}

// Without a font entry the label is kept and still gets its text; a font that is named but missing
// drops the node.
Node* RZLayerJson2x::readJsonNodeOptionsBMFont(Json* item, Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (!label) return node;
    const std::string font = parseJsonFilePath(Json_getItem(item, "LabelBMFontFile_CNB"));
    if (!font.empty()) {
        if (!requireFile(font, "bitmap font", Json_getString(item, "Name", ""))) return nullptr;
        label->setBitmapFontFilePath(font, engine::Vec2(0.f, 0.f));
    }
    if (const char* text = Json_getString(item, "LabelText", nullptr)) label->setString(text);
    return label;
}

// Makes the skeleton itself, since creation needs both file names. "EditorOnly" and "LayoutOnly"
// work as they do for sprites.
Node* RZLayerJson2x::readJsonNodeOptionsSpine(Json* item, const std::string& name) {
    if (Json_getBool(item, "EditorOnly", false)) return nullptr;
    if (Json_getBool(item, "LayoutOnly", false)) return Node::create();
    const std::string json = parseJsonFilePath(Json_getItem(item, "JsonFile"));
    std::string atlas = json;
    // The atlas is expected beside the skeleton under the same name: "hero/hero.json" leads to
    // "hero/hero.atlas".
    RZUtils::replace(atlas, ".json", ".atlas");
    auto* skeleton =
        dynamic_cast<RZSkeletonAnimation*>(createJsonNodeByType(name, kJsonNodeSkeleton, json, atlas, false));
    if (!skeleton) return nullptr;
    const char* skin = Json_getString(item, "Skin", "");
    if (*skin) skeleton->setSkin(skin);
    const char* animation = Json_getString(item, "Animation", "");
    // Playing and looping are both on by default, so a skeleton that names an animation starts by
    // itself unless "AutoPlay" is false.
    if (Json_getBool(item, "AutoPlay", true) && *animation) {
        skeleton->playAnimation(animation, Json_getBool(item, "Loop", true), 0);
    }
    return skeleton;
}

Node* RZLayerJson2x::readJsonNodeOptionsScrollLayer(Json* item, const std::string& name, int kind) {
    // Scroll views keep their direction under another key than lists and page views. Anything but
    // "Vertical", a missing key included, scrolls horizontally.
    const char* direction =
        Json_getString(item, kind == kJsonNodeScrollView ? "ScrollDirectionType" : "DirectionType", "");
    const bool horizontal = std::strcmp(direction, "Vertical") != 0;
    auto* scroll = isContainer(kind)
                       ? dynamic_cast<RZScrollLayer*>(createJsonNodeByType(name, kind, "", "", horizontal))
                       : nullptr;
    if (!scroll) return nullptr;
    // Size, clipping and background are read as for a plain layer. The entries are not there yet;
    // readJsonNode adds them after this returns.
    readJsonNodeOptionsLayer(item, scroll);
    // A background stays put in the window while the entries scroll under it.
    if (scroll->hasProtectedNode()) scroll->lockLayerJsonBackground();
    scroll->setPageMode(kind == kJsonNodePageView);
    return scroll;
}

// The layout's blend function replaces the one from the particle file, even when the item has no
// "BlendFunc" and the defaults of parseJsonBlendFunc apply.
Node* RZLayerJson2x::readJsonNodeOptionsParticle(Json* item, const std::string& name) {
    Node* node = createJsonNodeByType(name, kJsonNodeParticle,
                                      parseJsonFilePath(Json_getItem(item, "FileData")), "", false);
    auto* particle = dynamic_cast<engine::ParticleSystemQuad*>(node);
    if (!particle) return nullptr;
    particle->setBlendFunc(parseJsonBlendFunc(Json_getItem(item, "BlendFunc")));
    return particle;
}

// createJsonNodeByType logs the node and returns null for this kind, so a map is left out together
// with its children.
Node* RZLayerJson2x::readJsonNodeOptionsTMXTiledMap(Json* item, const std::string& name) {
    return createJsonNodeByType(name, kJsonNodeTMXTiledMap, parseJsonFilePath(Json_getItem(item, "FileData")),
                                "", false);
}

// Reads the nested file into the layer made beforehand, which thereby gets its own tree and its
// own timeline. Any failure leaves out only this node; the outer layout goes on loading.
Node* RZLayerJson2x::readJsonNodeOptionsLayerJson(Json* item, Node* node) {
    auto* nested = dynamic_cast<RZLayerJson2x*>(node);
    if (!nested) return nullptr;
    const std::string name = Json_getString(item, "Name", "");
    const std::string file = parseJsonFilePath(Json_getItem(item, "FileData"));
    // A missing file and a loop are told here, in the one line that names the node, so the read
    // below does not add a second line about the same node.
    if (!requireFile(file, "nested layout", name)) return nullptr;
    // Not empty when the file is already being read further up, for example when a.json nests
    // b.json and b.json nests a.json. Going on would recurse without end.
    const std::string loop = readingChainTo(file);
    if (!loop.empty()) {
        logLeftOut(_jsonFileName, name, "layout nests itself: " + loop);
        return nullptr;
    }
    if (!nested->initFromJsonFile(file)) {
        logLeftOut(_jsonFileName, name, "nested layout \"" + file + "\" not read");
        return nullptr;
    }
    return nested;
}

// ---- Playing ---------------------------------------------------------------------------------------

RZActionTimeline* RZLayerJson2x::startClone(bool stopOthers, Node* target, const TimelineCallback& callback,
                                            const char* onlyName, bool removeOutsideFrames) {
    // The common start of the playing methods except playAnimationRelative. It returns a clone
    // that is already running but has not been told which frames to play; the caller has to do
    // that next.
    if (!_timeline) return nullptr;
    // Reaches the clones that run on this layer. One started on another target is that node's
    // action, so stopAllAnimation does not find it.
    if (stopOthers) {
        stopAllAnimation();
        _timeline->stopAllNodeAction(this);
    }
    RZActionTimeline* clone = _timeline->clone();
    if (!clone) return nullptr;
    clone->setTag(RZActionTimeline::kActionTag);
    // Trims the clone only; the template keeps all its timelines for later calls.
    if (onlyName) clone->removeOtherAnimationTimeline(onlyName, removeOutsideFrames);
    if (target) {
        clone->setAnimationTarget(target);
        target->runAction(clone);
    } else {
        runAction(clone);
    }
    // Called before the caller starts playback, so anything the callback sets on the clone is in
    // place by then.
    if (callback) callback(clone);
    return clone;
}

// An empty or null name plays the whole timeline. An unknown name is logged, but the clone is
// still started and returned, so a non-null result does not prove that the animation exists.
RZActionTimeline* RZLayerJson2x::playAnimation(const char* name, bool stopOthers, bool loop, Node* target,
                                               const TimelineCallback& callback) {
    if (!_timeline) return nullptr;
    if (!name || !*name) return playAllAnimation(stopOthers, loop, target, callback);
    if (!_timeline->isAnimationInfoExists(name))
        engine::logPrint(engine::LogPriority::Error, "RZLayerJson", "\"%s\" has no timeline \"%s\"",
                         getJsonFileName().c_str(), name);
    RZActionTimeline* clone = startClone(stopOthers, target, callback, nullptr, false);
    if (clone) clone->play(name, loop);
    return clone;
}

RZActionTimeline* RZLayerJson2x::playAllAnimation(bool stopOthers, bool loop, Node* target,
                                                  const TimelineCallback& callback) {
    RZActionTimeline* clone = startClone(stopOthers, target, callback, nullptr, false);
    if (clone) clone->gotoFrameAndPlay(0, loop);
    return clone;
}

// Differs from playAnimationFramesOnly only in the flag it passes on for frames outside the named
// animation.
RZActionTimeline* RZLayerJson2x::playAnimationOnly(const char* name, bool stopOthers, bool loop, Node* target,
                                                   const TimelineCallback& callback) {
    return playAnimationFramesOnly(name, stopOthers, loop, target, callback, false);
}

RZActionTimeline* RZLayerJson2x::playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                                         Node* target, const TimelineCallback& callback) {
    return playAnimationFramesOnly(name, stopOthers, loop, target, callback, true);
}

// Unlike playAnimation, the clone is reduced to the named animation before it runs. Without a name
// nothing is removed and the whole timeline plays from frame 0.
RZActionTimeline* RZLayerJson2x::playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                                         Node* target, const TimelineCallback& callback,
                                                         bool removeOutsideFrames) {
    const bool named = name && *name;
    // _timeline is tested here as well because startClone, which turns away layouts without one,
    // runs only afterwards.
    if (named && _timeline && !_timeline->isAnimationInfoExists(name))
        engine::logPrint(engine::LogPriority::Error, "RZLayerJson", "\"%s\" has no timeline \"%s\"",
                         getJsonFileName().c_str(), name);
    RZActionTimeline* clone =
        startClone(stopOthers, target, callback, named ? name : nullptr, removeOutsideFrames);
    if (!clone) return nullptr;
    if (named) {
        clone->play(name, loop);
    } else {
        clone->gotoFrameAndPlay(0, loop);
    }
    return clone;
}

// Needs a target and does not fall back to this layer. Here stopOthers ends every action on the
// target, not just timelines, and leaves this layer's own clones running.
RZActionTimeline* RZLayerJson2x::playAnimationRelative(Node* target, const char* name, bool stopOthers,
                                                       bool loop, const TimelineCallback& callback) {
    if (!_timeline || !target) return nullptr;
    if (stopOthers) target->stopAllActions();
    RZActionTimeline* clone = _timeline->clone();
    if (!clone) return nullptr;
    clone->setTag(RZActionTimeline::kActionTag);
    const bool named = name && *name;
    if (named) clone->removeOtherAnimationTimeline(name, true);
    // Both calls come before runAction, so the clone has its target and its relative positions
    // before it first steps.
    clone->setAnimationTarget(target);
    clone->setPositionFrameRelative(target);
    target->runAction(clone);
    if (callback) callback(clone);
    if (named) {
        clone->play(name, loop);
    } else {
        clone->gotoFrameAndPlay(0, loop);
    }
    return clone;
}

// Only actions with the timeline tag end, so other actions on this layer keep running.
void RZLayerJson2x::stopAllAnimation() {
    stopAllActionsByTag(RZActionTimeline::kActionTag);
}

// Without a timeline the duration is 0, the same answer an animation of no length would give.
float RZLayerJson2x::getAnimationDuration(const char* name) {
    return _timeline ? _timeline->getAnimationDuration(name) : 0.f;
}
