/*
 * Keeps a text laid out against a font atlas and draws it as textured quads. Setters mostly record
 * a value and raise a flag for the font, the layout or the quads; updateContent then settles the
 * font, the letter sprites and the layout, in that order. Geometry getters, visiting and drawing
 * call it first, so several changes cost one layout. Drawing rebuilds the quads only when their
 * flag is up, groups them into batches by layer and atlas page, and queues one command for each
 * batch that has a texture.
 */
#include "engine/label/Label.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/label/FontAtlas.h"
#include "engine/label/FontAtlasCache.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Texture2D.h"

namespace engine {

namespace {

// Multiplies two 0 to 255 values as fractions of 255, rounding down: 200 by 128 gives 25600 / 255
// = 100, and 255 leaves the other value unchanged.
uint8_t scaled(unsigned value, unsigned by) {
    return static_cast<uint8_t>(value * by / 255u);
}

// `c` with its alpha multiplied by `opacity`, premultiplied for premultiplied textures.
Color4B vertexColor(Color4B c, uint8_t opacity, bool premultiplied) {
    // Alpha goes first because premultiplying uses the reduced alpha. Red 200 with alpha 128 at
    // opacity 128 becomes alpha 64, then red 200 * 64 / 255 = 50.
    c.a = scaled(c.a, opacity);
    if (premultiplied) {
        c.r = scaled(c.r, c.a);
        c.g = scaled(c.g, c.a);
        c.b = scaled(c.b, c.a);
    }
    return c;
}

}  // namespace

Label::Label() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Label::~Label() {
    // Gives back the reference getLetter took on each sprite.
    for (auto& entry : _letterSprites) entry.second->release();
    releaseAndNull(_atlas);
}

Label* Label::createWithTrueType(const TrueTypeConfig& config, const std::string& text, TextHAlignment hAlign,
                                 int maxLineWidth) {
    auto* label = new Label();
    if (label->init()) {
        label->setTrueTypeConfig(config);
        label->setHorizontalAlignment(hAlign);
        label->setMaxLineWidth(static_cast<float>(maxLineWidth));
        label->setString(text);
        // Opens the font now, so that a missing one shows as a null atlas. The result of
        // setTrueTypeConfig is no test for that: false only means the system font is to be tried,
        // which happens here.
        label->updateContent();
        if (label->_atlas) {
            label->autorelease();
            return label;
        }
    }
    delete label;
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* label = new Label();
    if (label->init()) {
        label->setSystemFontName(fontName);
        label->setSystemFontSize(fontSize);
        label->setDimensions(dimensions.width, dimensions.height);
        label->setAlignment(hAlign, vAlign);
        label->setString(text);
        label->updateContent();
        if (label->_atlas) {
            label->autorelease();
            return label;
        }
    }
    delete label;
    return nullptr;
}

bool Label::init() {
    if (!Node::init()) return false;
    // Letter sprites are children: they follow the label's colour and opacity.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Fonts

void Label::setAtlas(FontAtlas* atlas) {
    // With the same atlas _fontDirty keeps its value, so a reload that is already due still runs.
    if (atlas == _atlas) return;
    setRetained(_atlas, atlas);
    _fontDirty = false;
    markLayoutDirty();
}

bool Label::setTrueTypeConfig(const TrueTypeConfig& config) {
    _ttfConfig = config;
    _outlineSize = std::max(0, config.outlineSize);
    if (FontAtlas* atlas =
            FontAtlasCache::getFontAtlasTTF(config.fontFilePath, config.fontSize, _outlineSize)) {
        _fontKind = FontKind::TRUETYPE;
        setAtlas(atlas);
        return true;
    }
    // Layouts give labels a size without a font file: the system font draws at that size.
    _fontKind = FontKind::SYSTEM;
    // The system font is only opened by the next updateContent, so a family name set before then
    // still counts. The config's size replaces any system font size set earlier.
    _systemFontSize = config.fontSize;
    _fontDirty = true;
    markLayoutDirty();
    return false;
}

void Label::setSystemFontName(const std::string& fontName) {
    if (fontName == _systemFontName) return;
    _systemFontName = fontName;
    // With another kind of font the name is just stored; reloadFont uses it if a TrueType font has
    // to fall back.
    if (_fontKind == FontKind::SYSTEM) _fontDirty = true;
}

void Label::setSystemFontSize(float fontSize) {
    if (fontSize == _systemFontSize) return;
    _systemFontSize = fontSize;
    if (_fontKind == FontKind::SYSTEM) _fontDirty = true;
}

bool Label::setBitmapFontFilePath(const std::string& fntFile, const Vec2& imageOffset) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(fntFile, imageOffset);
    // A failed load returns before any member changes, so the label goes on with its current font.
    if (!atlas) return false;
    _bmFontPath = fntFile;
    _bmImageOffset = imageOffset;
    _fontKind = FontKind::BITMAP;
    setAtlas(atlas);
    return true;
}

void Label::reloadFont() {
    // Cleared before trying, so a font that cannot be opened is not looked up again on every
    // update, only after a setter raises the flag.
    _fontDirty = false;
    FontAtlas* atlas = nullptr;
    if (_fontKind == FontKind::TRUETYPE) {
        atlas = FontAtlasCache::getFontAtlasTTF(_ttfConfig.fontFilePath, _ttfConfig.fontSize, _outlineSize);
        if (!atlas) {
            // The change of kind lasts: later reloads go straight to the system font until a
            // setter chooses another. The test below is a separate if so that this case runs into
            // it.
            _fontKind = FontKind::SYSTEM;
            _systemFontSize = _ttfConfig.fontSize;
        }
    }
    if (_fontKind == FontKind::SYSTEM) {
        atlas = FontAtlasCache::getFontAtlasSystem(_systemFontName, _systemFontSize, _outlineSize);
    }
    // A bitmap atlas is set directly by setBitmapFontFilePath, so there is nothing to reload and
    // the current one stays.
    if (_fontKind == FontKind::BITMAP) return;
    if (!atlas) log("Label: no font for \"%s\"", _text.c_str());
    setRetained(_atlas, atlas);
    markLayoutDirty();
}

// ---------------------------------------------------------------------------------------------------
// Text, colour, layout settings

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    // From here until updateContent runs, _layout.places still belongs to the old text. Code that
    // indexes it by code point must call updateContent first.
    _codePoints = TextLayout::decodeUtf8(text);
    markLayoutDirty();
}

void Label::setTextColor(const Color4B& color) {
    _textColor = color;
    _quadsDirty = true;
}

void Label::setDimensions(float width, float height) {
    _layoutOptions.dimensions = Size(std::max(0.f, width), std::max(0.f, height));
    markLayoutDirty();
}

void Label::setMaxLineWidth(float maxLineWidth) {
    _layoutOptions.maxLineWidth = std::max(0.f, maxLineWidth);
    markLayoutDirty();
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    _layoutOptions.breakWithoutSpaces = breakWithoutSpace;
    markLayoutDirty();
}

void Label::setHorizontalAlignment(TextHAlignment hAlign) {
    _layoutOptions.hAlign = hAlign;
    markLayoutDirty();
}

void Label::setVerticalAlignment(TextVAlignment vAlign) {
    _layoutOptions.vAlign = vAlign;
    markLayoutDirty();
}

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign) {
    setHorizontalAlignment(hAlign);
    setVerticalAlignment(vAlign);
}

float Label::getLineHeight() const {
    // Layout is put off until someone reads a result, so even const getters may have to do it.
    const_cast<Label*>(this)->updateContent();
    return _atlas ? _atlas->getLineHeight() : 0.f;
}

int Label::getStringNumLines() const {
    const_cast<Label*>(this)->updateContent();
    return static_cast<int>(_layout.lineWidths.size());
}

// ---------------------------------------------------------------------------------------------------
// Effects

void Label::enableOutline(const Color4B& color, int outlineSize) {
    _outlineColor = color;
    const int size = std::max(0, outlineSize);
    // Stored in the config too, so getTrueTypeConfig reports the outline in use.
    _ttfConfig.outlineSize = size;
    // The outline is part of the atlas, so a new size needs another atlas, while a new colour
    // needs only new quads.
    if (size != _outlineSize) {
        _outlineSize = size;
        // Bitmap fonts have no outline; their atlas stays.
        if (_fontKind != FontKind::BITMAP) _fontDirty = true;
    }
    _quadsDirty = true;
}

void Label::enableShadow(const Color4B& color, const Size& offset, int /*blurRadius*/) {
    _shadowEnabled = true;
    _shadowColor = color;
    _shadowOffset = offset;
    _quadsDirty = true;
}

void Label::disableEffect() {
    _shadowEnabled = false;
    enableOutline(_outlineColor, 0);
}

// ---------------------------------------------------------------------------------------------------
// Layout and letters

void Label::updateContent() {
    // Stops recursion: a geometry getter reached during the work below comes back here and must
    // return at once.
    if (_updating) return;
    _updating = true;
    // The order matters: reloadFont marks the layout dirty, so it precedes the layout test, and
    // removed letters are forgotten before the remaining sprites are placed.
    if (_fontDirty) reloadFont();
    forgetRemovedLetters();
    if (_layoutDirty) {
        _layoutDirty = false;
        _quadsDirty = true;
        if (_atlas) {
            _layout = TextLayout::layout(_codePoints, *_atlas, _layoutOptions);
        } else {
            _layout = TextLayout::Result();
            // One default place per code point keeps indexing valid without a font.
            _layout.places.assign(_codePoints.size(), TextLayout::Place());
            _layout.contentSize = _layoutOptions.dimensions;
        }
        Node::setContentSize(_layout.contentSize);
        for (auto& entry : _letterSprites) placeLetterSprite(entry.first, entry.second);
    }
    _updating = false;
}

void Label::placeLetterSprite(int index, Sprite* sprite) {
    const FontLetter* letter = nullptr;
    // The text may have become shorter than the sprite's index. Such a sprite is hidden but kept,
    // and shows again when its index gets a drawable letter.
    if (_atlas && index < static_cast<int>(_codePoints.size()) &&
        _layout.places[static_cast<size_t>(index)].onLine)
        letter = _atlas->getLetter(_codePoints[static_cast<size_t>(index)]);
    Texture2D* texture = letter && letter->drawable ? _atlas->getPageTexture(letter->page) : nullptr;
    sprite->setVisible(texture != nullptr);
    if (!texture) return;
    const TextLayout::Place& place = _layout.places[static_cast<size_t>(index)];
    sprite->setTexture(texture);
    sprite->setTextureRect(letter->rect);
    // The position is the middle of the letter's rectangle, with y upwards. With penX 10, offsetX
    // 1 and width 8, x is 15; with lineTop 40, offsetY 3 and height 12, y is 31.
    sprite->setPosition(place.penX + letter->offsetX + letter->rect.size.width / 2.f,
                        place.lineTop - letter->offsetY - letter->rect.size.height / 2.f);
}

Sprite* Label::getLetter(int index) {
    updateContent();
    if (!_atlas || index < 0 || index >= static_cast<int>(_codePoints.size())) return nullptr;
    if (!_layout.places[static_cast<size_t>(index)].onLine) return nullptr;
    const FontLetter* letter = _atlas->getLetter(_codePoints[static_cast<size_t>(index)]);
    if (!letter || !letter->drawable) return nullptr;
    auto found = _letterSprites.find(index);
    // Looked up only after the checks above, so a hidden sprite whose index has no letter now is
    // not returned.
    if (found != _letterSprites.end()) return found->second;
    Texture2D* texture = _atlas->getPageTexture(letter->page);
    if (!texture) return nullptr;
    Sprite* sprite = Sprite::createWithTexture(texture, letter->rect);
    if (!sprite) return nullptr;
    // Copied once, at creation; a later setTextColor changes the label's own quads and not this
    // sprite.
    sprite->setColor(Color3B(_textColor.r, _textColor.g, _textColor.b));
    sprite->setOpacity(_textColor.a);
    placeLetterSprite(index, sprite);
    addChild(sprite);
    // The label's own reference keeps the pointer valid after the child is removed elsewhere, so
    // forgetRemovedLetters can still ask for its parent.
    sprite->retain();
    _letterSprites[index] = sprite;
    _quadsDirty = true;
    return sprite;
}

void Label::forgetRemovedLetters() {
    for (auto it = _letterSprites.begin(); it != _letterSprites.end();) {
        if (it->second->getParent() != this) {
            it->second->release();
            it = _letterSprites.erase(it);
            // With its sprite gone, the letter needs its own quad again.
            _quadsDirty = true;
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Geometry

const Size& Label::getContentSize() const {
    const_cast<Label*>(this)->updateContent();
    return _contentSize;
}

void Label::setContentSize(const Size& size) {
    // Any layout that is due runs first, or it would overwrite this size at the next read. A later
    // change of text or layout still replaces it.
    updateContent();
    Node::setContentSize(size);
}

Rect Label::getBoundingBox() const {
    const_cast<Label*>(this)->updateContent();
    return Node::getBoundingBox();
}

const Mat4& Label::getNodeToParentTransform() const {
    const_cast<Label*>(this)->updateContent();
    return Node::getNodeToParentTransform();
}

const Vec2& Label::getAnchorPointInPoints() const {
    const_cast<Label*>(this)->updateContent();
    return Node::getAnchorPointInPoints();
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void Label::updateColor() {
    // buildQuads writes the displayed colour and opacity into the vertices, so a change needs new
    // quads but no new layout.
    _quadsDirty = true;
}

void Label::buildQuads() {
    _quads.clear();
    _batches.clear();
    if (!_atlas) return;
    const size_t pages = _atlas->getPageCount();
    std::vector<Texture2D*> textures(pages);
    for (size_t p = 0; p < pages; ++p) textures[p] = _atlas->getPageTexture(p);

    const Color4B fill(scaled(_textColor.r, _displayedColor.r), scaled(_textColor.g, _displayedColor.g),
                       scaled(_textColor.b, _displayedColor.b), _textColor.a);
    // The atlas is asked because _outlineSize can be above 0 with a bitmap font, whose atlas
    // enableOutline leaves alone.
    const bool outlined = _atlas->getOutlineSize() > 0;

    enum Layer { SHADOW, OUTLINE, FILL };
    // Turns a rectangle in texture pixels into a quad: x 32, width 16 on a 256 wide page gives u
    // from 0.125 to 0.1875. v grows downwards while y grows upwards, so the top corners take v0.
    auto emit = [&](const Rect& rect, float x, float top, const Color4B& color, const Texture2D* texture) {
        const float w = static_cast<float>(texture->getPixelsWide());
        const float h = static_cast<float>(texture->getPixelsHigh());
        const float u0 = rect.origin.x / w, u1 = rect.getMaxX() / w;
        const float v0 = rect.origin.y / h, v1 = rect.getMaxY() / h;
        const float bottom = top - rect.size.height, right = x + rect.size.width;
        V3F_C4B_T2F_Quad q;
        q.tl = {{x, top, 0.f}, color, {u0, v0}};
        q.bl = {{x, bottom, 0.f}, color, {u0, v1}};
        q.tr = {{right, top, 0.f}, color, {u1, v0}};
        q.br = {{right, bottom, 0.f}, color, {u1, v1}};
        _quads.push_back(q);
    };

    // Layers are the outer loop so that all shadows come before all outlines and these before all
    // fills; a letter's outline then cannot cover its neighbour's fill.
    for (int layer = SHADOW; layer <= FILL; ++layer) {
        if (layer == SHADOW && !_shadowEnabled) continue;
        if (layer == OUTLINE && !outlined) continue;
        const Color4B base = layer == SHADOW ? _shadowColor : layer == OUTLINE ? _outlineColor : fill;
        const float dx = layer == SHADOW ? _shadowOffset.width : 0.f;
        const float dy = layer == SHADOW ? _shadowOffset.height : 0.f;
        for (size_t p = 0; p < pages; ++p) {
            const Texture2D* texture = textures[p];
            if (!texture) continue;
            const Color4B color = vertexColor(base, _displayedOpacity, texture->hasPremultipliedAlpha());
            const size_t first = _quads.size();
            for (size_t i = 0; i < _codePoints.size(); ++i) {
                const TextLayout::Place& place = _layout.places[i];
                if (!place.onLine) continue;
                const FontLetter* letter = _atlas->getLetter(_codePoints[i]);
                if (!letter || letter->page != p) continue;
                const float x = place.penX + dx, top = place.lineTop + dy;
                // The shadow takes both the outline shape and the letter itself; the outline layer
                // takes only the shape.
                if (layer != FILL && letter->outlined)
                    emit(letter->outlineRect, x + letter->outlineOffsetX, top - letter->outlineOffsetY, color,
                         texture);
                if (!letter->drawable) continue;
                if (layer == OUTLINE) continue;
                // A letter shown by its own sprite is not drawn twice.
                if (layer == FILL && _letterSprites.count(static_cast<int>(i))) continue;
                emit(letter->rect, x + letter->offsetX, top - letter->offsetY, color, texture);
            }
            // Batches hold indexes because _quads may move as it grows. Five visible letters on
            // page 0 with a shadow, no outline and no letter sprites give {0, 0, 5} and {0, 5, 5}.
            // A page with nothing in this layer gets no batch.
            if (_quads.size() > first) _batches.push_back({p, first, _quads.size() - first});
        }
    }
}

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // Done before the node's own visit, so letter sprites are in place when the children are
    // visited. A hidden label returns above and puts the work off.
    updateContent();
    Node::visit(renderer, parentTransform, parentFlags);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (!renderer) return;
    updateContent();
    if (!_atlas || _codePoints.empty()) return;
    if (_quadsDirty) {
        _quadsDirty = false;
        buildQuads();
    } else {
        // Letters other labels added to a shared page reach the texture before it is drawn.
        for (const Batch& b : _batches) _atlas->getPageTexture(b.page);
    }
    if (_batches.empty()) return;
    // Only a default: a program state set from outside is kept.
    if (!getProgramState()) {
        setProgramState(ProgramState::getOrCreate(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    }
    // Grown before the loop because the renderer is given pointers to the elements; resizing
    // between addCommand calls could move commands already queued. It does not shrink when there
    // are fewer batches.
    if (_commands.size() < _batches.size()) _commands.resize(_batches.size());
    for (size_t k = 0; k < _batches.size(); ++k) {
        const Batch& b = _batches[k];
        Texture2D* texture = _atlas->getPageTexture(b.page);
        if (!texture) continue;
        // Must follow the same texture flag as vertexColor, or colours would be multiplied by
        // alpha twice or not at all.
        const BlendFunc blend = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                                 : BlendFunc::ALPHA_NON_PREMULTIPLIED;
        _commands[k].init(_globalZOrder, texture->getName(), getProgramState(), blend, &_quads[b.first],
                          b.count, transform);
        renderer->addCommand(&_commands[k]);
    }
}

}  // namespace engine
