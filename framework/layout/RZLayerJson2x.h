#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "framework/layout/RZLayerJson.h"

// A layout of the second studio generation ("Content"."Content": the node tree "ObjectData" and
// the timeline "Animation" with its named ranges "AnimationList"). Numbers of positions, sizes,
// scales, anchors, rotations and skews are cut to two decimals on reading. Children get the local
// z-orders 10, 20, 30... in the order they are added. The layout's timeline is kept as a template
// on frame 0; every play runs a clone of it.
class RZLayerJson2x : public RZLayerJson {
public:
    // Forces this generation; null (one log line) when the file cannot be read or parsed.
    static RZLayerJson2x* create(const std::string& path);
    // An empty layer, for a nested layout read later with initFromJsonFile.
    static RZLayerJson2x* createEmpty();

    RZLayerJson2x() = default;
    ~RZLayerJson2x() override;

    static int getJsonNodeType(const char* ctype);

    engine::Node* createJsonNodeByType(const std::string& name, int type, const std::string& file,
                                       const std::string& atlas, bool horizontal) override;
    RZActionTimeline* playAllAnimation(bool stopOthers, bool loop, engine::Node* target,
                                       const TimelineCallback& callback) override;
    RZActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop, engine::Node* target,
                                    const TimelineCallback& callback) override;
    RZActionTimeline* playAnimationOnly(const char* name, bool stopOthers, bool loop, engine::Node* target,
                                        const TimelineCallback& callback) override;
    RZActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                              engine::Node* target,
                                              const TimelineCallback& callback) override;
    RZActionTimeline* playAnimationRelative(engine::Node* target, const char* name, bool stopOthers,
                                            bool loop, const TimelineCallback& callback) override;
    void stopAllAnimation() override;
    float getAnimationDuration(const char* name) override;
    RZActionTimeline* getActionTimeline() override { return _timeline; }
    bool initFromJson(Json* document, const std::string& path) override;

    virtual RZActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                                      engine::Node* target, const TimelineCallback& callback,
                                                      bool removeOutsideFrames);
    virtual void readJsonNodeOptionsGeneral(Json* item, engine::Node* node, int kind);
    virtual engine::Node* readJsonNodeOptionsLayer(Json* item, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsSprite(Json* item, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsImageView(Json* item, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsButton(Json* item, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsParticle(Json* item, const std::string& name);
    virtual engine::Node* readJsonNodeOptionsSpine(Json* item, const std::string& name);
    virtual engine::Node* readJsonNodeOptionsLabel(Json* item, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsBMFont(Json* item, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsScrollLayer(Json* item, const std::string& name, int kind);
    virtual engine::Node* readJsonNodeOptionsTMXTiledMap(Json* item, const std::string& name);
    virtual engine::Node* readJsonNodeOptionsLayerJson(Json* item, engine::Node* node);
    // False (one log line) when the file cannot be read or is already being read further up.
    virtual bool initFromJsonFile(const std::string& path);

    // ---- Value shapes of the format
    static engine::Vec2 parseJsonPosition(Json* item);
    // `present` (may be null) tells whether the item exists.
    static engine::Size parseJsonSize(Json* item, bool* present);
    static engine::Vec2 parseJsonScale(Json* item);
    static engine::Vec2 parseJsonAnchorPoint(Json* item);
    static engine::Color3B parseJsonColor(Json* item);
    static engine::BlendFunc parseJsonBlendFunc(Json* item);
    // The "Path" of a file reference; empty when absent.
    static std::string parseJsonFilePath(Json* item);
    // A picture reference of Type "MarkedSubImage" or "PlistSubImage": "Path" is a frame of the
    // sprite sheet "Plist" rather than a file. Type "Normal" (and no Type) is a file.
    static bool isSheetReference(Json* item);

protected:
    engine::Node* createAndReadJsonNode(Json* item);
    engine::Node* readJsonNode(Json* item, engine::Node* node);
    engine::Node* readJsonNodeOptions(Json* item, engine::Node* node, int* kind);
    // Starts a clone: stops others, binds, runs and calls back; null without a template.
    RZActionTimeline* startClone(bool stopOthers, engine::Node* target, const TimelineCallback& callback,
                                 const char* onlyName, bool removeOutsideFrames);

private:
    // The sprite shows the picture a file reference names (a file, or a frame of a sheet); false,
    // with one log line, when it cannot.
    bool loadImage(RZSprite* sprite, Json* fileData, const std::string& nodeName);
    // Reads the sheet of a sheet reference unless its frame is already known; false, with one log
    // line, when the sheet or the frame is missing.
    bool loadSheetFrame(Json* fileData, const std::string& nodeName);

    RZActionTimeline* _timeline = nullptr;
};
