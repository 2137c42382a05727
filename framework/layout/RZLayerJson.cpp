/*
 * Builds a layer from a layout file and keeps the name table through which its nodes are found
 * afterwards. Creation parses the document, picks the reader class from its content and lists the
 * path as open while initFromJson runs. That list is shared by the reads on one thread, which is
 * how a nested read notices that it would open a file again. Table entries carry references, so
 * code that changes the table pairs hold with letGo. The playback methods at the end are defaults
 * for layer classes that do not override them.
 */
#include "framework/layout/RZLayerJson.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/files/Data.h"
#include "engine/files/FileUtils.h"
#include "engine/label/Label.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "framework/buttons/RZButton.h"
#include "framework/layout/RZLayerJson1x.h"
#include "framework/layout/RZLayerJson2x.h"
#include "framework/scroll/RZHScrollLayer.h"
#include "framework/scroll/RZVScrollLayer.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/skeleton/RZSkeletonDataCache.h"
#include "framework/sprites/RZSprite.h"
#include "framework/sprites/RZSpriteImageView.h"

namespace {

// The layouts being read on this thread, outermost first (full paths).
thread_local std::vector<std::string> t_openFiles;

// Different names that resolve to one file compare equal in this form; a name that cannot be
// resolved stands for itself.
std::string fullPathOf(const std::string& path) {
    std::string full = engine::FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

// The climb starts at the node itself, so a node counts as inside itself; getSubNodeIn rules that
// case out separately.
bool isInside(engine::Node* node, engine::Node* ancestor) {
    for (engine::Node* n = node; n; n = n->getParent()) {
        if (n == ancestor) return true;
    }
    return false;
}

}  // namespace

RZLayerJson* RZLayerJson::create(const std::string& path) {
    const JsonDocument document(readJsonFromFile(path));
    if (!document) return nullptr;
    RZLayerJson* layer = nullptr;
    // Whatever is not recognised as the first generation goes to the second reader, and the result
    // of its initFromJson then decides whether a layer comes back.
    if (isJson1x(document.get())) {
        layer = new RZLayerJson1x();
    } else {
        layer = new RZLayerJson2x();
    }
    // The file itself counts as open, so a nested item naming it is refused.
    const bool guarded = beginReadingFile(path);
    const bool ok = guarded && layer->initFromJson(document.get(), path);
    // Only a successful begin is undone. After a refusal the path in the list belongs to an outer
    // read that is still running, and removing it would let the next nested read recurse.
    if (guarded) endReadingFile(path);
    if (!ok) {
        // The layer is not in the autorelease pool yet, so it can be deleted directly.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

std::string RZLayerJson::readJsonFileData(const std::string& path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(path);
    if (full.empty()) return std::string();
    engine::Data data = files->getDataFromFile(full);
    if (data.isNull()) return std::string();
    // Built from pointer and size, so zero bytes in the data are kept and no terminator is needed.
    return std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}

Json* RZLayerJson::readJsonFromFile(const std::string& path) {
    const std::string bytes = readJsonFileData(path);
    // An empty file and an unreadable one look the same here, and both are logged as unreadable.
    if (bytes.empty()) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "readJsonFromFile",
                         ("cannot read " + path).c_str());
        return nullptr;
    }
    Json* document = Json_createWithLength(bytes.data(), static_cast<int>(bytes.size()));
    if (!document) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "readJsonFromFile",
                         ("cannot parse " + path + ": " + Json_getError()).c_str());
    }
    return document;
}

void RZLayerJson::disposeJson(Json* document) {
    Json_dispose(document);
}

bool RZLayerJson::isJson1x(Json* document) {
    // Only the presence of the key counts; the type and content of its item are not looked at.
    return Json_getItem(document, "widgetTree") != nullptr;
}

Json* RZLayerJson::Json_getItemAt(Json* item, int index) {
    if (!item || index < 0) return nullptr;
    Json* child = item->child;
    // Children form a linked list, so index 2 costs two steps from the first child. Walk the
    // siblings directly when visiting a long list, as a loop over indices starts again from the
    // front each time.
    for (int i = 0; child && i < index; ++i) child = child->next;
    return child;
}

bool RZLayerJson::Json_getBool(Json* item, const char* key, bool defaultValue) {
    Json* value = Json_getItem(item, key);
    // The default covers only a missing key: with a default of true, a present number 1 still
    // reads as false.
    if (!value) return defaultValue;
    return value->type == Json_True;
}

float RZLayerJson::Json_getFloatRound2(Json* item, const char* key, float defaultValue) {
    const float value = Json_getFloat(item, key, defaultValue);
    // Beyond this the value has no hundredths left in float, and the cast would overflow.
    if (!(std::fabs(value) < 1.0e7f)) return value;
    // 1.239 becomes 123.9, then 123, then 1.23, and -1.239 becomes -1.23. NaN fails the comparison
    // above and is returned before it could reach the integer cast.
    return static_cast<float>(static_cast<long long>(value * 100.f)) / 100.f;
}

namespace {

// True when the item is absent or not a number (read the usual way), or a number within range.
bool numberWithin(Json* value, const char* key, double low, double high, const std::string& what) {
    // Absent and non-number items pass because the callers deal with them: null gives the default,
    // and another type yields the number field its item holds.
    if (!value || value->type != Json_Number) return true;
    const double v = value->valueFloat;
    // NaN fails both comparisons, so it takes the logged path to the default.
    if (v >= low && v <= high) return true;
    engine::logPrint(engine::LogPriority::Debug, "RZUtils",
                     "%s: %s \"%s\" %g is outside %g..%g; the default is used", "RZLayerJson", what.c_str(),
                     key, v, low, high);
    return false;
}

}  // namespace

int RZLayerJson::Json_getIntInRange(Json* item, const char* key, int defaultValue, double low, double high,
                                    const std::string& what) {
    Json* value = Json_getItem(item, key);
    // The caller's limits are narrowed to what an int can hold. With a high limit of 1e12, a file
    // value of 3e9 is still refused, because the limit becomes 2147483647.
    if (!numberWithin(value, key, std::max(low, -2147483648.0), std::min(high, 2147483647.0), what))
        return defaultValue;
    return value ? value->valueInt : defaultValue;
}

float RZLayerJson::Json_getFloatInRange(Json* item, const char* key, float defaultValue, double low,
                                        double high, const std::string& what) {
    Json* value = Json_getItem(item, key);
    if (!numberWithin(value, key, low, high, what)) return defaultValue;
    return value ? value->valueFloat : defaultValue;
}

std::string RZLayerJson::readingChainTo(const std::string& path) {
    const std::string full = fullPathOf(path);
    // With a and b open, asking for a gives "a -> b -> a", while asking for c gives an empty
    // string. Callers therefore use emptiness as the test for "not being read".
    if (std::find(t_openFiles.begin(), t_openFiles.end(), full) == t_openFiles.end()) return std::string();
    std::string chain;
    for (const std::string& open : t_openFiles) chain += open + " -> ";
    return chain + full;
}

bool RZLayerJson::beginReadingFile(const std::string& path) {
    const std::string chain = readingChainTo(path);
    if (!chain.empty()) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "RZLayerJson",
                         ("layout nests itself, not read again: " + chain).c_str());
        return false;
    }
    // A path that is already open was refused above, so the list holds each path at most once.
    t_openFiles.push_back(fullPathOf(path));
    return true;
}

void RZLayerJson::endReadingFile(const std::string& path) {
    const std::string full = fullPathOf(path);
    // Searched from the back because the file opened last is normally the first to finish. A path
    // that is not in the list changes nothing.
    auto it = std::find(t_openFiles.rbegin(), t_openFiles.rend(), full);
    // The base of a reverse iterator lies one past its element, hence the extra step. With a and b
    // open and b found, it.base() is the end, and std::next(it).base() is b.
    if (it != t_openFiles.rend()) t_openFiles.erase(std::next(it).base());
}

bool RZLayerJson::requireFile(const std::string& file, const char* what, const std::string& nodeName) const {
    // An empty name counts as missing without a file lookup.
    if (!file.empty() && engine::FileUtils::getInstance()->isFileExist(file)) return true;
    engine::logPrint(
        engine::LogPriority::Debug, "RZUtils", "%s: %s", "RZLayerJson",
        (_jsonFileName + ": node \"" + nodeName + "\" left out, missing " + what + " \"" + file + "\"")
            .c_str());
    return false;
}

void RZLayerJson::alignListToTop(engine::Node* node) {
    auto* list = dynamic_cast<RZScrollLayer*>(node);
    if (!list || list->isHScrollbox() || list->getChildrenCount() == 0) return;
    engine::Node* first = list->getChildren().front();
    // The upper edge of the first entry in list coordinates. At y 380 with height 100 and anchor
    // 0.5 the edge is at 430; in a list 400 high the excess is 30, and each entry moves down by
    // 30.
    const float top =
        first->getPositionY() + first->getContentSize().height * (1.f - first->getAnchorPoint().y);
    const float excess = top - list->getContentSize().height;
    // A first entry at or below the top edge stays put, so entries are never moved up. A NaN
    // excess also ends here.
    if (!(excess > 0.f)) return;
    for (engine::Node* child : list->getChildren()) {
        child->setPositionY(child->getPositionY() - excess);
        // Called after the move, so that the position it saves is the shifted one.
        if (RZBase* base = RZBase::convertToRZBase(child)) base->saveCurrentPosition();
    }
}

RZLayerJson::~RZLayerJson() {
    // A node listed under two names was retained twice, so releasing once per entry balances out.
    for (const SubNode& entry : _subNodes) letGo(entry.node);
}

// The document is not read at this level; this step only clears what an earlier load left, so it
// has to run before new nodes are added.
bool RZLayerJson::initFromJson(Json*, const std::string& path) {
    _jsonFileName = path;
    removeAllChildrenWithCleanup(true);
    std::vector<SubNode> old;
    // The table is emptied before the references go, so code that runs while a node is being
    // destroyed cannot find it by name.
    old.swap(_subNodes);
    for (const SubNode& entry : old) letGo(entry.node);
    return true;
}

void RZLayerJson::hold(engine::Node* node) {
    // The condition must stay the same as in letGo, otherwise references would leak or be released
    // without having been taken.
    if (node && node != this) node->retain();
}

void RZLayerJson::letGo(engine::Node* node) {
    if (node && node != this) node->release();
}

// ---- Named nodes ---------------------------------------------------------------------------------

int RZLayerJson::getSubNodeIndexByKey(const std::string& name) const {
    // With repeated names the entry added first wins. An index stays right only until an earlier
    // entry is removed, which shifts the later ones down.
    for (size_t i = 0; i < _subNodes.size(); ++i) {
        if (_subNodes[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

engine::Node* RZLayerJson::findSubNode(const std::string& name) const {
    const int index = getSubNodeIndexByKey(name);
    return index < 0 ? nullptr : _subNodes[static_cast<size_t>(index)].node;
}

engine::Node* RZLayerJson::getSubNode(const std::string& name) const {
    engine::Node* node = findSubNode(name);
    // An entry that exists but holds a null node is logged like a missing name.
    if (!node) logMissingName(name);
    return node;
}

void RZLayerJson::logMissingName(const std::string& name) const {
    engine::logPrint(engine::LogPriority::Error, "RZLayerJson", "\"%s\" has no node \"%s\"",
                     _jsonFileName.c_str(), name.c_str());
}

engine::Node* RZLayerJson::getSubNodeByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    return _subNodes[static_cast<size_t>(index)].node;
}

const char* RZLayerJson::getSubKeyByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    // The pointer belongs to the table's string. Removing the entry ends it, and adding entries
    // may move it, so copy the name to keep it longer.
    return _subNodes[static_cast<size_t>(index)].name.c_str();
}

const char* RZLayerJson::getSubKeyByNode(engine::Node* node) const {
    for (const SubNode& entry : _subNodes) {
        // A node listed under several names gives the first of them.
        if (entry.node == node) return entry.name.c_str();
    }
    return nullptr;
}

engine::Node* RZLayerJson::getSubNodeIn(engine::Node* parent, const std::string& name) const {
    if (!parent) return nullptr;
    for (const SubNode& entry : _subNodes) {
        // Membership follows the present parent links: a branch taken off the screen can still be
        // searched from its own top, but a node detached from that branch no longer matches.
        if (entry.name == name && entry.node != parent && isInside(entry.node, parent)) return entry.node;
    }
    // The inner quotes close and reopen those that logMissingName puts around the name, so the
    // line ends in: has no node "icon" under "row".
    logMissingName(name + "\" under \"" + parent->getName());
    return nullptr;
}

// This and the typed getters below return null both for a missing name and for a node of another
// class; only the missing name is logged.
RZSprite* RZLayerJson::getSubSprite(const std::string& name) const {
    return dynamic_cast<RZSprite*>(getSubNode(name));
}
RZSpriteImageView* RZLayerJson::getSubImageView(const std::string& name) const {
    return dynamic_cast<RZSpriteImageView*>(getSubNode(name));
}
RZLayer* RZLayerJson::getSubLayer(const std::string& name) const {
    return dynamic_cast<RZLayer*>(getSubNode(name));
}
RZButton* RZLayerJson::getSubButton(const std::string& name) const {
    return dynamic_cast<RZButton*>(getSubNode(name));
}
engine::Label* RZLayerJson::getSubLabel(const std::string& name) const {
    return dynamic_cast<engine::Label*>(getSubNode(name));
}
RZSkeletonAnimation* RZLayerJson::getSubSkeleton(const std::string& name) const {
    return dynamic_cast<RZSkeletonAnimation*>(getSubNode(name));
}
RZScrollLayer* RZLayerJson::getSubScrollLayer(const std::string& name) const {
    return dynamic_cast<RZScrollLayer*>(getSubNode(name));
}
engine::ParticleSystemQuad* RZLayerJson::getSubParticle(const std::string& name) const {
    return dynamic_cast<engine::ParticleSystemQuad*>(getSubNode(name));
}
RZLayerJson* RZLayerJson::getSubLayerJson(const std::string& name) const {
    return dynamic_cast<RZLayerJson*>(getSubNode(name));
}
RZBase* RZLayerJson::getSubBase(const std::string& name) const {
    return RZBase::convertToRZBase(getSubNode(name));
}

void RZLayerJson::adoptRootNode(engine::Node* root) {
    // A root that is this layer or already has a parent needs no adoption, so a repeated call does
    // nothing.
    if (!root || root == this || root->getParent()) return;
    engine::logPrint(
        engine::LogPriority::Debug, "RZUtils", "%s: %s", "RZLayerJson",
        (_jsonFileName + ": root node \"" + root->getName() + "\" is not a layer; added as a child").c_str());
    addChild(root);
}

void RZLayerJson::addSubNode(const std::string& name, engine::Node* node) {
    // No check for an existing name: a repeated one is stored behind the first and is reached by
    // index or through getSubNodeIn. The node is not added to the tree here.
    hold(node);
    _subNodes.push_back({name, node});
}

void RZLayerJson::setSubNode(const std::string& name, engine::Node* node) {
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) {
        addSubNode(name, node);
        return;
    }
    engine::Node*& held = _subNodes[static_cast<size_t>(index)].node;
    // Taken before the old reference is dropped: if both are the same node and the table holds its
    // last reference, the other order would destroy it. Only the table changes; neither node moves
    // in the tree.
    hold(node);
    letGo(held);
    held = node;
}

void RZLayerJson::removeSubNode(const std::string& name, bool cleanup) {
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) return;
    engine::Node* node = _subNodes[static_cast<size_t>(index)].node;
    // Only the first entry of that name goes; a later one with the same name becomes the new
    // match.
    _subNodes.erase(_subNodes.begin() + index);
    if (node) node->removeFromParentAndCleanup(cleanup);
    // Released last, so the table's reference keeps the node alive while it is taken from its
    // parent.
    letGo(node);
}

void RZLayerJson::replaceSubNode(const std::string& name, engine::Node* node, bool copyProperties) {
    const int index = getSubNodeIndexByKey(name);
    if (index < 0 || !node) return;
    engine::Node* old = _subNodes[static_cast<size_t>(index)].node;
    // Going on with the same node would end with it removed from its own parent.
    if (old == node) return;
    if (old) {
        // The name is carried over even without copyProperties. Anchor point, size and visibility
        // are not among the copied properties, and the old node's children stay with it.
        node->setName(old->getName());
        if (copyProperties) {
            node->setPosition(old->getPosition());
            node->setScale(old->getScaleX(), old->getScaleY());
            node->setRotation(old->getRotation());
            node->setOpacity(old->getOpacity());
            node->setColor(old->getColor());
        }
        if (engine::Node* parent = old->getParent()) {
            // The new node takes over the old one's parent, draw order and tag. If the old node
            // was off the tree, the new one stays off it too.
            parent->addChild(node, old->getLocalZOrder(), old->getTag());
        }
        old->removeFromParentAndCleanup(true);
    }
    hold(node);
    _subNodes[static_cast<size_t>(index)].node = node;
    // The old node may be destroyed here, so nothing may read from it afterwards.
    letGo(old);
}

RZBase* RZLayerJson::setSubNodeOnClick(const std::string& name, const RZBase::TouchCallback& callback,
                                       int effect, int touchPriority, bool swallow) {
    RZBase* base = getSubBase(name);
    // A missing name, or a node that does not convert to RZBase, gives null with nothing set, so
    // check the result before using it.
    if (!base) return nullptr;
    base->setOnClick(callback);
    if (effect == 0) {
        base->noClickMoveEffect();
    } else if (effect == 1) {
        base->defaultClickMoveEffect();
    }
    base->setTouchSwallowsTouches(swallow);
    base->setTouchPriority(touchPriority);
    return base;
}

// ---- Building --------------------------------------------------------------------------------------

engine::Node* RZLayerJson::createJsonNodeByType(const std::string& name, int type, const std::string& file,
                                                const std::string& atlas, bool horizontal) {
    // The file and atlas matter only to skeletons, and the horizontal flag only to the scrolling
    // kinds.
    switch (type) {
        case kJsonNodeLayer:
            return RZLayer::create();
        case kJsonNodeSprite:
            return RZSprite::create();
        case kJsonNodeButton:
            return RZButton::create();
        // Both kinds give the same empty label; the font is not chosen here.
        case kJsonNodeLabel:
        case kJsonNodeBMFont:
            return engine::Label::create();
        case kJsonNodeSkeleton: {
            // The first missing file ends the check, so one log line appears even when both are
            // absent.
            if (!requireFile(file, "skeleton", name) || !requireFile(atlas, "atlas", name)) return nullptr;
            // Cached data is tried first; without it the skeleton is built from the two files at
            // scale 1. Both routes record the file names on the node.
            if (RZSkeletonData* data = RZSkeletonDataCache::getInstance()->getSkeletonData(file)) {
                RZSkeletonAnimation* skeleton = RZSkeletonAnimation::createWithData(data);
                if (skeleton) {
                    skeleton->setSkeletonDataFile(file);
                    skeleton->setAtlasFile(atlas);
                }
                return skeleton;
            }
            RZSkeletonAnimation* skeleton = RZSkeletonAnimation::createWithFile(file, atlas, 1.f);
            // The cache logs the file that makes no skeleton; the item is then left out.
            if (skeleton) {
                skeleton->setSkeletonDataFile(file);
                skeleton->setAtlasFile(atlas);
            }
            return skeleton;
        }
        // All three kinds share the two scroll classes, and the direction alone picks between
        // them, for page views as well.
        case kJsonNodeScrollView:
        case kJsonNodeListView:
        case kJsonNodePageView: {
            // create() deletes a layer whose set-up fails.
            RZScrollLayer* scroll = horizontal ? static_cast<RZScrollLayer*>(RZHScrollLayer::create())
                                               : static_cast<RZScrollLayer*>(RZVScrollLayer::create());
            if (!scroll) {
                engine::logPrint(
                    engine::LogPriority::Debug, "RZUtils", "%s: %s", "RZLayerJson",
                    (_jsonFileName + ": node \"" + name + "\" left out, scroll layer not set up").c_str());
            }
            return scroll;
        }
        // Image views, particles, nested layouts and tile maps also end here, so a caller must
        // expect null for them unless an override makes them.
        default:
            return nullptr;
    }
}

void RZLayerJson::readJsonNodeCompleted(const std::string&, engine::Node*) {}

// Null means that nothing was started. The callback is not called either, so a caller must not
// wait for it; the next two methods behave the same way.
RZActionTimeline* RZLayerJson::playAnimationOnly(const char*, bool, bool, engine::Node*,
                                                 const TimelineCallback&) {
    return nullptr;
}
RZActionTimeline* RZLayerJson::playAnimationFramesOnly(const char*, bool, bool, engine::Node*,
                                                       const TimelineCallback&) {
    return nullptr;
}
RZActionTimeline* RZLayerJson::playAnimationRelative(engine::Node*, const char*, bool, bool,
                                                     const TimelineCallback&) {
    return nullptr;
}
// RZInnerActionFrame::onEnter stops at this null, so a nested layout that keeps the default is
// left untouched by the outer timeline's key frame.
RZActionTimeline* RZLayerJson::getActionTimeline() {
    return nullptr;
}
