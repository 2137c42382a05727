#pragma once

#include <string>

#include "engine/math/Color.h"
#include "framework/sprites/RZSpriteImageView.h"

namespace engine {
class Label;
}

// The framework's image button: an image view that plays a click sound, may bounce when clicked,
// may idle with a looping scale or hop, may squash while pressed and spring back when released, and
// may carry a title label.
//
// Every animation scales about the scale the button had when it came on stage (saved then), so
// animations never drift however often they are cut short. A bounce that is still running swallows
// further clicks: no sound, no on-click callback. A press-type button never moves when dragged.
class RZButton : public RZSpriteImageView {
public:
    enum ClickAniType { kClickAniNone = 0, kClickAniScale = 1, kClickAniPress = 2 };
    enum NormalAniType {
        kNormalAniNone = 0,
        kNormalAniPulse = 1,
        kNormalAniBreathe = 2,
        kNormalAniWobble = 3
    };

    // Action tags of the animations.
    static constexpr int kTagClickBounce = 6387;
    static constexpr int kTagIdle = 6388;
    static constexpr int kTagJump = 6389;
    static constexpr int kTagPress = 6390;
    static constexpr int kTagRelease = 6391;

    // Defaults for buttons made afterwards.
    static ClickAniType s_defaultClickAniType;
    static NormalAniType s_defaultNormalAniType;
    static std::string s_defaultClickSoundName;
    static void setDefaultClickAniType(ClickAniType type) { s_defaultClickAniType = type; }
    static void setDefaultNormalAniType(NormalAniType type) { s_defaultNormalAniType = type; }
    static void setDefaultClickSoundName(const std::string& name) { s_defaultClickSoundName = name; }

    // Null when the image cannot be loaded.
    static RZButton* create(const std::string& file);
    // An empty button, for images given later.
    ENGINE_CREATE_FUNC(RZButton)

    ~RZButton() override;

    RZButton* setClickAniType(ClickAniType type);
    virtual ClickAniType getClickAniType() const { return _clickAniType; }
    RZButton* setNormalAniType(NormalAniType type);
    virtual NormalAniType getNormalAniType() const { return _normalAniType; }
    virtual const std::string& getClickSoundName() const { return _clickSoundName; }
    virtual void setClickSoundName(const std::string& name) { _clickSoundName = name; }
    bool isPressed() const { return _pressed; }

    void playNormalAni();
    void playJumpAni();
    // False, changing nothing, while a bounce runs.
    bool playClickAniScale();

    // ---- Title
    // Shown only while the text is not empty; null counts as empty.
    void setTitle(const char* text);
    // Only when no label exists yet: a label from a TrueType file or a system font, at the middle.
    void setTitle(const char* text, const std::string& fontFile, float size, const engine::Color3B& color);
    void setTitleSystemFont(const char* text, const std::string& fontName, float size,
                            const engine::Color3B& color);
    void setTitleFont(const std::string& fontFile);
    void setTitleColor(const engine::Color3B& color);
    void setTitleFontSize(float size);
    engine::Label* getTitleControl() const { return _titleLabel; }

    // ---- Engine node and touch hooks
    void onEnterTransitionDidFinish() override;
    void doEventClick(engine::Node* node, RZTouchEvent* event) override;
    bool doEventTouchAble(engine::Node* node, RZTouchEvent* event) override;
    bool doEventWillMoveTo(engine::Node* node, RZTouchEvent* event) override;
    void doEventTouchEnded(engine::Node* node, RZTouchEvent* event) override;

protected:
    RZButton();

private:
    // The plain label made on first use by the font and colour setters.
    engine::Label* titleLabel();
    void addTitleLabel(engine::Label* label);
    void runPressSquash();
    void runReleaseSpring();

    engine::Label* _titleLabel = nullptr;  // a child of the protected node
    ClickAniType _clickAniType;
    NormalAniType _normalAniType;
    std::string _clickSoundName;
    bool _pressed = false;
};
