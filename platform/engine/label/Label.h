#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/label/TextLayout.h"
#include "engine/math/Color.h"
#include "engine/node/Node.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

class FontAtlas;
class Sprite;

// A TrueType font file (read through FileUtils::getDataFromFile), its size in pixels and the width
// of its outline (0: none).
struct TrueTypeConfig {
    std::string fontFilePath;
    float fontSize = 12.f;
    int outlineSize = 0;

    TrueTypeConfig() = default;
    TrueTypeConfig(const std::string& filePath, float size = 12.f, int outline = 0)
        : fontFilePath(filePath), fontSize(size), outlineSize(outline) {}
};

// Text drawn from a font atlas: a TrueType file, a system font found by family name, or a bitmap
// font (.fnt). A TrueType config whose file is empty or unusable draws with the system font at the
// config's size instead.
//
// The text is laid out in lines (see TextLayout): wrapped at the maximum line width or the
// dimensions' width, aligned inside the dimensions, and the content size is the laid-out block.
// Letters the font lacks draw nothing; CJK letters missing from a TrueType or system font come from
// the system's CJK font.
//
// Drawing: one quad per letter (and per outline and shadow copy) in one command per atlas page, so
// a label costs one batch on a single page. getLetter(i) turns letter i into a sprite child on the
// same page texture (colour and opacity settable, drawn in place of the label's own quad); the
// label's colour and opacity cascade to those sprites. Removing the label's children removes them.
//
// Colours: the text colour times the node's displayed colour and opacity; the outline and shadow
// colours times the displayed opacity.
class Label : public Node {
public:
    ENGINE_CREATE_FUNC(Label)
    // Null when not even the system font can be opened.
    static Label* createWithTrueType(const TrueTypeConfig& config, const std::string& text,
                                     TextHAlignment hAlign = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlign = TextHAlignment::LEFT,
                                       TextVAlignment vAlign = TextVAlignment::TOP);

    ~Label() override;
    bool init() override;

    // Fonts. True when the font itself could be used (false: the system font stands in, or for a
    // bitmap font nothing changed).
    virtual bool setTrueTypeConfig(const TrueTypeConfig& config);
    // As last set, even when the system font stands in for it.
    const TrueTypeConfig& getTrueTypeConfig() const { return _ttfConfig; }
    // Used while the label draws with the system font; kept for later otherwise.
    virtual void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return _systemFontName; }
    virtual void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return _systemFontSize; }
    // Letter rectangles move by `imageOffset` inside the page images.
    virtual bool setBitmapFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBitmapFontFilePath() const { return _bmFontPath; }

    // Text, UTF-8.
    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return _text; }
    // Code points in the string: the range of getLetter's index.
    int getStringLength() const { return static_cast<int>(_codePoints.size()); }

    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }

    // Layout.
    virtual void setDimensions(float width, float height);
    Size getDimensions() const { return _layoutOptions.dimensions; }
    virtual void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _layoutOptions.maxLineWidth; }
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);
    bool isLineBreakWithoutSpace() const { return _layoutOptions.breakWithoutSpaces; }
    virtual void setHorizontalAlignment(TextHAlignment hAlign);
    TextHAlignment getHorizontalAlignment() const { return _layoutOptions.hAlign; }
    virtual void setVerticalAlignment(TextVAlignment vAlign);
    TextVAlignment getVerticalAlignment() const { return _layoutOptions.vAlign; }
    virtual void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
    float getLineHeight() const;
    int getStringNumLines() const;

    // Effects. The outline needs a FreeType font (TrueType or system); a size of 0 or less takes it
    // away. The shadow is a copy of the letters (with their outline) moved by `offset`; it has no
    // blur.
    virtual void enableOutline(const Color4B& color, int outlineSize = -1);
    virtual void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2.f, -2.f),
                              int blurRadius = 0);
    virtual void disableEffect();
    const Color4B& getOutlineColor() const { return _outlineColor; }
    int getOutlineSize() const { return _outlineSize; }
    bool isShadowEnabled() const { return _shadowEnabled; }

    // The sprite of the letter at code-point `index`, made on first use; null for spaces, line feeds,
    // letters the font lacks and indexes out of range. When the text or layout changes, letter
    // sprites move to their index's new letter and show, or hide when it has none.
    virtual Sprite* getLetter(int index);

    // The font the label draws with now (null when none could be opened).
    FontAtlas* getFontAtlas() const { return _atlas; }

    // Geometry reads see the layout of the latest settings.
    const Size& getContentSize() const override;
    void setContentSize(const Size& size) override;
    Rect getBoundingBox() const override;
    const Mat4& getNodeToParentTransform() const override;
    const Vec2& getAnchorPointInPoints() const override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;

protected:
    Label();
    void updateColor() override;

private:
    enum class FontKind { SYSTEM, TRUETYPE, BITMAP };

    void setAtlas(FontAtlas* atlas);
    void reloadFont();
    void markLayoutDirty() { _layoutDirty = true; }
    // Lays the text out again when something changed since the last time.
    void updateContent();
    void placeLetterSprite(int index, Sprite* sprite);
    // Drops letter sprites the label no longer holds as children.
    void forgetRemovedLetters();
    void buildQuads();

    FontKind _fontKind = FontKind::SYSTEM;
    TrueTypeConfig _ttfConfig;
    std::string _systemFontName;
    float _systemFontSize = 12.f;
    std::string _bmFontPath;
    Vec2 _bmImageOffset;
    int _outlineSize = 0;
    FontAtlas* _atlas = nullptr;  // retained

    std::string _text;
    std::u32string _codePoints;
    Color4B _textColor = Color4B::WHITE;
    Color4B _outlineColor = Color4B::WHITE;
    bool _shadowEnabled = false;
    Color4B _shadowColor = Color4B::BLACK;
    Size _shadowOffset;

    TextLayout::Options _layoutOptions;
    TextLayout::Result _layout;
    bool _fontDirty = true;
    bool _layoutDirty = true;
    bool _quadsDirty = true;
    bool _updating = false;

    std::map<int, Sprite*> _letterSprites;  // retained; index -> sprite

    struct Batch {
        size_t page;
        size_t first;
        size_t count;
    };
    std::vector<V3F_C4B_T2F_Quad> _quads;
    std::vector<Batch> _batches;
    std::vector<QuadCommand> _commands;
};

}  // namespace engine
