/*
 * Shows a picture by loading it into a nine-slice sprite under the protected node, while the view
 * carries the size, colour and opacity. Each init path calls init(), which installs an empty
 * nine-slice, then loads into it and ends in loadTextureAfter(), which records the name and
 * settles the size. Later pictures go through loadNow(), which fills a fresh nine-slice and swaps
 * it in on success. refreshNineSlice() fits the picture to the view, so it has to follow a change
 * of size, picture or slicing mode. _spriteLoaded tells loadSpriteTexture() and clone() whether a
 * load is still due.
 */
#include "framework/sprites/RZSpriteImageView.h"

#include "engine/sprites/NineSliceSprite.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Image.h"

using engine::NineSliceSprite;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

bool initNineSlice(NineSliceSprite* nineSlice, const std::string& file, const Rect* rect,
                   bool premultiplied) {
    // The premultiply switch is static, so it affects image loads elsewhere too. It goes back on
    // before the result is returned, which covers a failed load as well. With `premultiplied` true
    // it is not touched, and the load relies on it being on already.
    if (!premultiplied) engine::Image::setPremultiplyAlphaOff();
    const bool ok = rect ? nineSlice->initWithFile(file, *rect) : nineSlice->initWithFile(file);
    if (!premultiplied) engine::Image::setPremultiplyAlphaOn();
    return ok;
}

// A frame of a sprite sheet already in the frame cache.
bool initNineSliceWithFrame(NineSliceSprite* nineSlice, const std::string& frameName) {
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frameName);
    return picture && nineSlice->initWithSprite(picture);
}

}  // namespace

// Gives up only the view's own reference. The pointer is still null if init() failed before
// installing a nine-slice.
RZSpriteImageView::~RZSpriteImageView() {
    if (_nineSlice) _nineSlice->release();
}

RZSpriteImageView* RZSpriteImageView::create(const std::string& file, bool premultiplied) {
    auto* view = new RZSpriteImageView();
    if (view->initWithFile(file, premultiplied)) {
        view->autorelease();
        return view;
    }
    // Not autoreleased yet at this point, so a failed view has to be deleted directly.
    delete view;
    return nullptr;
}

bool RZSpriteImageView::init() {
    if (!engine::Sprite::init()) return false;
    installNineSlice(newNineSlice());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Colour and opacity cascade, so a tint or fade set on the view reaches the picture. The anchor at
// (0, 0) makes a change of size or scale extend from the corner instead of the centre.
NineSliceSprite* RZSpriteImageView::newNineSlice() const {
    NineSliceSprite* nineSlice = NineSliceSprite::create();
    nineSlice->setAnchorPoint(Vec2(0.f, 0.f));
    nineSlice->setScale9Enabled(_scale9Enabled);
    nineSlice->setCapInsets(_capInsets);
    nineSlice->setCascadeColorEnabled(true);
    nineSlice->setCascadeOpacityEnabled(true);
    return nineSlice;
}

// The view's own retain is what lets _nineSlice be used apart from the node tree. Pass a different
// object from the current one, as the old one is released before the new one is retained.
void RZSpriteImageView::installNineSlice(NineSliceSprite* nineSlice) {
    if (_nineSlice) {
        _nineSlice->removeFromParent();
        _nineSlice->release();
    }
    _nineSlice = nineSlice;
    _nineSlice->retain();
    getProtectedNode()->addChild(_nineSlice);
}

// Sliced, the picture takes the view's size at scale 1, so only the parts between the insets
// stretch. Plain, it keeps its original size and is scaled: a 100 x 100 picture in a 200 x 50 view
// gets scales 2 and 0.5. The null check matters because setContentSize() can be called before
// init() has installed a nine-slice.
void RZSpriteImageView::refreshNineSlice() {
    if (!_nineSlice) return;
    if (_scale9Enabled) {
        _nineSlice->setScale(1.f);
        _nineSlice->setContentSize(_contentSize);
        return;
    }
    const Size original = _nineSlice->getOriginalSize();
    _nineSlice->setContentSize(original);
    // An empty picture keeps its previous scale, as its size cannot be divided by.
    if (original.width != 0.f && original.height != 0.f) {
        _nineSlice->setScaleX(_contentSize.width / original.width);
        _nineSlice->setScaleY(_contentSize.height / original.height);
    }
}

void RZSpriteImageView::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    if (_nineSlice) _nineSlice->setCapInsets(capInsets);
}

void RZSpriteImageView::setScale9Enabled(bool enabled) {
    _scale9Enabled = enabled;
    if (_nineSlice) _nineSlice->setScale9Enabled(enabled);
    refreshNineSlice();
}

void RZSpriteImageView::setContentSize(const Size& size) {
    // With keeping on and 100 x 40 already kept, a call with 120 x 60 leaves both the kept size
    // and the view at 100 x 40. With keeping off, 120 x 60 replaces both.
    if (!_keepContentSize || _keptContentSize.equals(Size::ZERO)) _keptContentSize = size;
    // A kept size is put back as well, so a view that showed the placeholder in between returns
    // to its size when its picture is loaded again.
    engine::Sprite::setContentSize(_keptContentSize);
    refreshNineSlice();
}

void RZSpriteImageView::setBlendFunc(const engine::BlendFunc& blend) {
    if (_nineSlice) _nineSlice->setBlendFunc(blend);
}

void RZSpriteImageView::setGrayEnabled(bool on, bool recursive) {
    if (_nineSlice) _nineSlice->setState(on ? NineSliceSprite::State::GRAY : NineSliceSprite::State::NORMAL);
    RZSprite::setGrayEnabled(on, recursive);
}

// ---------------------------------------------------------------------------------------------------
// Pictures

bool RZSpriteImageView::initWithFile(const std::string& file, bool premultiplied) {
    if (!init()) return false;
    if (!initNineSlice(_nineSlice, file, nullptr, premultiplied)) return false;
    return loadTextureAfter(file);
}

bool RZSpriteImageView::initWithFile(const std::string& file, const Rect& rect, bool premultiplied) {
    if (!init()) return false;
    if (!initNineSlice(_nineSlice, file, &rect, premultiplied)) return false;
    return loadTextureAfter(file);
}

bool RZSpriteImageView::initWithSpriteFrameName(const std::string& name) {
    if (!init()) return false;
    if (!initNineSliceWithFrame(_nineSlice, name)) return false;
    _fromSpriteFrame = true;
    return loadTextureAfter(name);
}

// Expects the nine-slice to hold the new picture already. `file` may be _spriteFileName itself, as
// loadNow() passes it; the self-assignment leaves it unchanged.
bool RZSpriteImageView::loadTextureAfter(const std::string& file) {
    _spriteLoaded = true;
    _spriteFileName = file;
    if (_keepContentSize && !_keptContentSize.equals(Size::ZERO)) {
        setContentSize(_keptContentSize);
    } else {
        // The picture's size, not remembered as a kept size.
        engine::Sprite::setContentSize(_nineSlice->getContentSize());
        refreshNineSlice();
    }
    // The picture's own tint is reset to neutral, leaving colour and opacity to the view.
    _nineSlice->setColor(engine::Color3B::WHITE);
    _nineSlice->setOpacity(255);
    return true;
}

// The view never loads in the background, so there is no hold to let go.
void RZSpriteImageView::asyncLoadCallback(engine::Texture2D*, bool) {}

void RZSpriteImageView::loadSpriteTexture(bool) {
    if (_spriteLoaded) return;
    loadNow(true);
}

void RZSpriteImageView::loadSpriteTexture(const std::string& file, bool, bool premultiplied) {
    _spriteFileName = file;
    _spriteLoaded = false;
    loadNow(premultiplied);
}

// Loads into a spare nine-slice so that a failure cannot disturb the one on screen.
void RZSpriteImageView::loadNow(bool premultiplied) {
    nextLoadRequest();
    NineSliceSprite* fresh = newNineSlice();
    // A file that cannot be loaded leaves the picture shown as it was. A view made from a frame of
    // a sheet takes its other looks from frames too.
    const bool loaded = _fromSpriteFrame ? initNineSliceWithFrame(fresh, _spriteFileName)
                                         : initNineSlice(fresh, _spriteFileName, nullptr, premultiplied);
    if (loaded) {
        installNineSlice(fresh);
        loadTextureAfter(_spriteFileName);
    }
    // Set after a failure too, so loadSpriteTexture(bool) does not try the same name again until
    // loadLazySpriteTexture() clears the flag or another file is requested.
    _spriteLoaded = true;
}

void RZSpriteImageView::loadLazySpriteTexture() {
    if (_nineSlice) {
        _nineSlice->initWithFile(kPlaceholderFile);
        // The base setter is called directly so that the placeholder's size does not overwrite the
        // kept size.
        engine::Sprite::setContentSize(_nineSlice->getContentSize());
        refreshNineSlice();
    }
    _spriteLoaded = false;
}

// Picks how to build the copy from what this view holds: nothing, a loaded frame, a loaded file,
// or a name whose load is still due. In the last case the copy shows the placeholder and takes the
// name, so its own loadSpriteTexture(bool) can finish the job.
RZBase* RZSpriteImageView::clone(bool withEvents, bool withPlainNodes) {
    RZSpriteImageView* copy = nullptr;
    if (_spriteFileName.empty()) {
        copy = create();
        if (copy) copy->_keptContentSize = _keptContentSize;
    } else if (_spriteLoaded && _fromSpriteFrame) {
        copy = new RZSpriteImageView();
        if (copy->initWithSpriteFrameName(_spriteFileName)) {
            copy->autorelease();
            if (!_keptContentSize.equals(Size::ZERO)) copy->setContentSize(_keptContentSize);
        } else {
            delete copy;
            copy = nullptr;
        }
    } else if (_spriteLoaded) {
        copy = create(_spriteFileName, true);
        // A view never sized has no kept size; the copy then keeps the picture's size, as the
        // original does, instead of shrinking to nothing.
        if (copy && !_keptContentSize.equals(Size::ZERO)) copy->setContentSize(_keptContentSize);
    } else {
        copy = create();
        if (copy) {
            copy->_spriteFileName = _spriteFileName;
            copy->_keptContentSize = _keptContentSize;
            copy->loadLazySpriteTexture();
        }
    }
    if (!copy) return nullptr;
    RZBase::copyProperties(this, copy, withEvents);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    if (_nineSlice) copy->setBlendFunc(_nineSlice->getBlendFunc());
    // Comes after the sizing above: while keeping is off, setContentSize() accepts whatever size
    // it is given.
    copy->keepContentSize(_keepContentSize);
    copy->setCapInsets(_capInsets);
    copy->setScale9Enabled(_scale9Enabled);
    // The protected node holds the picture, which the copy has made for itself.
    RZBase::cloneSubNodes(this, copy, withEvents, withPlainNodes);
    return copy;
}
