#pragma once

#include <map>
#include <memory>
#include <string>

#include "framework/layout/RZJsonAnimation.h"
#include "framework/layout/RZLayerJson.h"

namespace engine {
class Action;
struct Size;
}  // namespace engine

class RZButton;

// A layout of the first studio generation (top-level "widgetTree"). Its animations are per-node
// action sequences, played by name.
class RZLayerJson1x : public RZLayerJson {
public:
    // Forces this generation; null (one log line) when the file cannot be read or parsed.
    static RZLayerJson1x* create(const std::string& path);

    RZLayerJson1x() = default;
    ~RZLayerJson1x() override;

    engine::Node* createJsonNodeByType(const std::string& name, int type, const std::string& file,
                                       const std::string& atlas, bool horizontal) override;
    // The first generation has no timelines: these return null; target and callback are unused.
    RZActionTimeline* playAllAnimation(bool stopOthers, bool loop, engine::Node* target,
                                       const TimelineCallback& callback) override;
    RZActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop, engine::Node* target,
                                    const TimelineCallback& callback) override;
    void stopAllAnimation() override;
    float getAnimationDuration(const char* name) override;
    bool initFromJson(Json* document, const std::string& path) override;

    virtual void stopAnimation(const char* name);
    virtual bool isAnimationLoop(const char* name);
    virtual bool isAnimationPlaying(const char* name);
    virtual bool initFromJsonFile(const std::string& path);

    bool isUsesSpriteSheets() const { return _usesSpriteSheets; }
    const std::map<std::string, std::unique_ptr<RZJsonAnimation>>& getAnimations() const {
        return _animations;
    }

protected:
    engine::Node* createAndReadJsonNode(Json* item);
    engine::Node* readJsonNode(Json* item, engine::Node* node);
    // The node the options describe (made here for skeletons), null when the item is left out.
    engine::Node* readJsonNodeOptions(Json* item, Json* options, engine::Node* node, int* kind);
    // One reader per node kind: the node to go on with (the one given, or one made here), null when
    // the item is left out.
    engine::Node* readJsonNodeOptionsSprite(Json* options, engine::Node* node, int kind);
    bool readJsonNodeOptionsButton(Json* options, RZButton* button, const std::string& name);
    engine::Node* readJsonNodeOptionsLayer(Json* options, engine::Node* node);
    engine::Node* readJsonNodeOptionsScrollLayer(Json* options, int kind);
    engine::Node* readJsonNodeOptionsLabel(Json* options, engine::Node* node);
    engine::Node* readJsonNodeOptionsSkeleton(Json* options);
    engine::Node* readJsonNodeOptionsBMFont(Json* options, engine::Node* node);
    void readJsonAnimation(Json* item);
    engine::Action* readJsonNodeAnimation(engine::Node* node, Json* item, bool loop, float unitTime,
                                          float* latestTime);
    engine::Action* readJsonNodeAnimationFrame(engine::Node* node, Json* frame, float duration);
    static int kindOfClass(const char* className);

private:
    // Text boxes and font sizes beyond this are no layout's; frame ids beyond a day at 60 frames a
    // second neither.
    static constexpr double kMaxTextSide = 100000.;
    static constexpr float kMaxFrameId = 60.f * 60.f * 60.f * 24.f;

    static engine::Size sizeOf(Json* options);
    float fontSizeOf(Json* options, const std::string& name) const;
    std::string layoutAndNode(const std::string& name) const;
    const RZJsonAnimation* findAnimation(const char* name) const;
    bool loadImage(RZSprite* sprite, const std::string& path, const std::string& nodeName);

    bool _usesSpriteSheets = false;
    std::map<std::string, std::unique_ptr<RZJsonAnimation>> _animations;
};
