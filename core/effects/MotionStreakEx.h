#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/misc/MotionStreak.h"
#include "engine/node/Node.h"

namespace p004 {

// A node that follows another node and leaves a fading ribbon behind it. Each start makes a new
// ribbon (a child of this node); a ribbon whose points have all faded removes itself.
class MotionStreakEx : public engine::Node {
public:
    // The ribbon: the engine's motion streak that takes itself away once it has faded out.
    class MotionStreakCustom : public engine::MotionStreak {
    public:
        static MotionStreakCustom* create(float fade, float minSeg, float stroke,
                                          const engine::Color3B& color, const std::string& texture);
        void update(float dt) override;
        // The streak that made it; told when the ribbon goes.
        void setOwner(MotionStreakEx* owner) { _owner = owner; }
        // Every point's fade state to 0.
        void clearPointStates();

    protected:
        MotionStreakCustom() = default;
        MotionStreakEx* _owner = nullptr;
    };

    // Null when the node cannot be made.
    static MotionStreakEx* createStreak(float fade, float minSeg, float stroke, const engine::Color3B& color,
                                        const std::string& texture);
    ~MotionStreakEx() override;

    virtual bool init(float fade, float minSeg, float stroke, const engine::Color3B& color,
                      const std::string& texture);
    // Not retained.
    virtual void followNode(engine::Node* node);
    // Kept for the owner; not used in drawing.
    virtual void setParticle(const std::string& file, float value);
    // A new ribbon, following from now on.
    virtual void start();
    // Stops following and takes the current ribbon away at once.
    virtual void end();
    void update(float dt) override;

    MotionStreakCustom* getRibbon() const { return _ribbon; }
    const std::string& getParticleFile() const { return _particleFile; }
    float getParticleValue() const { return _particleValue; }

protected:
    MotionStreakEx() = default;
    friend class MotionStreakCustom;
    void ribbonGone(MotionStreakCustom* ribbon);

    MotionStreakCustom* _ribbon = nullptr;
    engine::Node* _followed = nullptr;
    std::string _particleFile;
    float _particleValue = 0.f;
    float _fade = 0.f, _minSeg = 0.f, _stroke = 0.f;
    engine::Color3B _color;
    std::string _texture;
};

}  // namespace p004
