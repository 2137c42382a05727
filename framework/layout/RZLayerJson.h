#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "framework/layers/RZLayer.h"

namespace engine {
class Label;
class ParticleSystemQuad;
}  // namespace engine

class RZActionTimeline;
class RZBase;
class RZButton;
class RZScrollLayer;
class RZSkeletonAnimation;
class RZSprite;
class RZSpriteImageView;

// The node kinds of both layout generations.
enum JsonNodeType {
    kJsonNodeNone = 0,
    kJsonNodeLayer = 1,
    kJsonNodeSprite = 2,
    kJsonNodeButton = 3,
    kJsonNodeLabel = 4,
    kJsonNodeSkeleton = 5,
    kJsonNodeBMFont = 6,
    kJsonNodeScrollView = 7,
    kJsonNodeListView = 8,
    kJsonNodePageView = 9,
    kJsonNodeImageView = 10,
    kJsonNodeParticle = 11,
    kJsonNodeLayerJson = 12,
    kJsonNodeTMXTiledMap = 13,
};

// A screen built from a studio layout file. The file is read through the engine's data read (so
// enciphered files are deciphered), its items become framework and engine nodes, and every named
// node goes into a table that screen code searches by name (first match in document order, depth
// first; the layer itself is never in it). Two generations of the format exist: `create` looks at
// the document and makes the matching layer.
//
// Nested layout files are refused when they would open a file that is already being read further
// up (directly or through other layouts), so a layout that includes itself cannot recurse forever.
//
// The table holds a reference to every node it names. Screens take named nodes out of the tree
// (through the table or by themselves) and may still look them up, or look up their children, by
// name; those nodes stay alive, off the screen, until the layout goes or their entry is removed or
// replaced.
class RZLayerJson : public RZLayer {
public:
    using TimelineCallback = std::function<void(RZActionTimeline*)>;

    // The layer of the file's generation, or null (one log line) when the file cannot be read or
    // parsed.
    static RZLayerJson* create(const std::string& path);

    // ---- Reading
    // Null when the file cannot be read or parsed (one log line). Free with disposeJson.
    static Json* readJsonFromFile(const std::string& path);
    // The file's bytes through the engine's data read; empty for an unreadable file.
    static std::string readJsonFileData(const std::string& path);
    static void disposeJson(Json* document);
    static bool isJson1x(Json* document);

    // ---- Reader helpers
    // The index-th child (from 0), null when there are fewer.
    static Json* Json_getItemAt(Json* item, int index);
    // True only for the boolean-true type; false for any other present item.
    static bool Json_getBool(Json* item, const char* key, bool defaultValue);
    // The value cut to two decimals: x 100, truncated toward zero, / 100, in float.
    static float Json_getFloatRound2(Json* item, const char* key, float defaultValue);
    // A number of the file checked against its range before it is used: absent gives the default
    // quietly; a number outside low..high (or not finite) gives the default with one log line that
    // names `what` and the key. Other item types read as Json_getInt / Json_getFloat read them.
    static int Json_getIntInRange(Json* item, const char* key, int defaultValue, double low, double high,
                                  const std::string& what);
    static float Json_getFloatInRange(Json* item, const char* key, float defaultValue, double low,
                                      double high, const std::string& what);

    const std::string& getJsonFileName() const { return _jsonFileName; }

    // ---- The named-node table
    int getSubNodeIndexByKey(const std::string& name) const;
    // A name the layout lacks is one error line naming the file and the name: the game expects its
    // resources to have what it looks up (the typed getters and getSubNodeIn too). findSubNode asks
    // quietly, for names that may be missing.
    engine::Node* getSubNode(const std::string& name) const;
    engine::Node* findSubNode(const std::string& name) const;
    int getSubNodeCount() const { return static_cast<int>(_subNodes.size()); }
    engine::Node* getSubNodeByIndex(int index) const;
    // Null for an index out of range.
    const char* getSubKeyByIndex(int index) const;
    const char* getSubKeyByNode(engine::Node* node) const;
    RZSprite* getSubSprite(const std::string& name) const;
    RZSpriteImageView* getSubImageView(const std::string& name) const;
    RZLayer* getSubLayer(const std::string& name) const;
    RZButton* getSubButton(const std::string& name) const;
    engine::Label* getSubLabel(const std::string& name) const;
    RZSkeletonAnimation* getSubSkeleton(const std::string& name) const;
    RZScrollLayer* getSubScrollLayer(const std::string& name) const;
    engine::ParticleSystemQuad* getSubParticle(const std::string& name) const;
    RZLayerJson* getSubLayerJson(const std::string& name) const;
    RZBase* getSubBase(const std::string& name) const;
    // The first match inside the subtree of `parent` (a node of this layout), for names that repeat
    // across branches; null when `parent` is null or holds no such name.
    engine::Node* getSubNodeIn(engine::Node* parent, const std::string& name) const;

    void logMissingName(const std::string& name) const;

    void addSubNode(const std::string& name, engine::Node* node);
    void setSubNode(const std::string& name, engine::Node* node);
    void removeSubNode(const std::string& name, bool cleanup);
    void replaceSubNode(const std::string& name, engine::Node* node, bool copyProperties);
    // effect 0 switches the press look off, 1 on, anything else leaves it.
    RZBase* setSubNodeOnClick(const std::string& name, const RZBase::TouchCallback& callback, int effect,
                              int touchPriority, bool swallow);

    // ---- Building and animations
    virtual engine::Node* createJsonNodeByType(const std::string& name, int type, const std::string& file,
                                               const std::string& atlas, bool horizontal);
    virtual void readJsonNodeCompleted(const std::string& name, engine::Node* node);
    virtual RZActionTimeline* playAllAnimation(bool stopOthers, bool loop, engine::Node* target,
                                               const TimelineCallback& callback) = 0;
    virtual RZActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop,
                                            engine::Node* target, const TimelineCallback& callback) = 0;
    virtual RZActionTimeline* playAnimationOnly(const char* name, bool stopOthers, bool loop,
                                                engine::Node* target, const TimelineCallback& callback);
    virtual RZActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                                      engine::Node* target, const TimelineCallback& callback);
    virtual RZActionTimeline* playAnimationRelative(engine::Node* target, const char* name, bool stopOthers,
                                                    bool loop, const TimelineCallback& callback);
    virtual void stopAllAnimation() = 0;
    virtual float getAnimationDuration(const char* name) = 0;
    virtual RZActionTimeline* getActionTimeline();
    // Records the file name, removes every child and empties the table.
    virtual bool initFromJson(Json* document, const std::string& path);

    ~RZLayerJson() override;

protected:
    RZLayerJson() = default;

    // Guards a nested read of `path`: false (one log line) when that file is already being read on
    // this thread. A true result must be paired with endReadingFile.
    static bool beginReadingFile(const std::string& path);
    static void endReadingFile(const std::string& path);
    // When `path` is already being read on this thread: the files open from the outermost to it,
    // joined by " -> " and ending with `path` again; else empty. Says nothing in the log.
    static std::string readingChainTo(const std::string& path);
    // The file a node names exists (else one log line naming the layout and the node).
    bool requireFile(const std::string& file, const char* what, const std::string& nodeName) const;
    // The editor lets a vertical list's first entry stick out above the list; the entries are moved
    // down together so the first one starts at the list's top. Horizontal lists and other nodes are
    // left as they are.
    static void alignListToTop(engine::Node* list);
    // The file's root item describes the layout layer itself. A root of a kind that makes a node of
    // its own (a skeleton, a scroll list, a particle system) would belong to nobody while the name
    // table points at it and at its children, so it joins the layout as a child instead.
    void adoptRootNode(engine::Node* root);

    std::string _jsonFileName;

private:
    // The table's reference; none on the layer itself, which would then never be freed.
    void hold(engine::Node* node);
    void letGo(engine::Node* node);

    struct SubNode {
        std::string name;
        engine::Node* node;
    };
    std::vector<SubNode> _subNodes;
};
