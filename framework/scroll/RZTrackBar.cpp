/*
 * Draws a row of dots in which one marker sprite stands in for the selected dot. File names,
 * scale, spacing and count feed the rebuild, which discards the children and lays the row out
 * anew; selecting then moves the marker and toggles visibility. Each dot's tag is its index, so
 * dots are looked up by tag and no list is kept.
 */
#include "framework/scroll/RZTrackBar.h"

#include "engine/base/Log.h"
#include "framework/sprites/RZSprite.h"

using engine::Node;
using engine::Vec2;

bool RZTrackBar::init() {
    if (!RZLayer::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    return true;
}

void RZTrackBar::setSpriteFile(const std::string& dotFile, const std::string& markerFile, float scale,
                               float spacing) {
    _dotFile = dotFile;
    _markerFile = markerFile;
    _scale = scale;
    _spacing = spacing;
    rebuild();
}

// A count of zero or less is ignored and the existing row stays.
void RZTrackBar::setCount(int count) {
    if (count <= 0) return;
    _count = count;
    rebuild();
    // The rebuilt row shows every dot, so no old selection survives it. A new row opens on its
    // second dot; a single-dot row has none and shows no marker.
    _selectedIndex = -1;
    setSelectIndex(1);
}

void RZTrackBar::rebuild() {
    removeAllChildrenWithCleanup(true);
    // The marker was among the children just removed, so the pointer must not outlive them, even
    // on the early return below.
    _marker = nullptr;
    if (_count <= 0 || _dotFile.empty()) return;
    _marker = RZSprite::create(_markerFile, false);
    float markerWidth = 0.f, markerHeight = 0.f;
    if (_marker) {
        _marker->setScale(_scale);
        _marker->setAnchorPoint(Vec2::ZERO);
        _marker->setVisible(false);
        addChild(_marker, 1, kMarkerTag);
        markerWidth = _marker->getContentSize().width * _scale;
        markerHeight = _marker->getContentSize().height * _scale;
    } else {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "RZTrackBar", _markerFile.c_str());
    }
    // The marker's scaled width sets the dot pitch: with width 10, spacing 4 and 3 dots, the row
    // is 38 wide and dots start at 0, 14 and 28.
    setContentSize(engine::Size(
        markerWidth * static_cast<float>(_count) + static_cast<float>(_count - 1) * _spacing, markerHeight));
    for (int i = 0; i < _count; ++i) {
        RZSprite* dot = RZSprite::create(_dotFile, false);
        if (!dot) {
            engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "RZTrackBar", _dotFile.c_str());
            break;
        }
        dot->setScale(_scale);
        dot->setAnchorPoint(Vec2::ZERO);
        dot->setPosition(static_cast<float>(i) * (markerWidth + _spacing), 0.f);
        addChild(dot, 0, i);
    }
}

void RZTrackBar::setSelectIndex(int index) {
    if (index < 0 || index >= _count) return;
    // Tag -1 is the marker, not a dot.
    if (_selectedIndex >= 0)
        if (Node* old = getChildByTag(_selectedIndex)) old->setVisible(true);
    // The old dot is shown before the new one is hidden, so selecting the same index again still
    // ends with that dot hidden.
    Node* dot = getChildByTag(index);
    if (_marker && dot) {
        _marker->setPosition(dot->getPosition());
        _marker->setVisible(true);
    }
    _selectedIndex = index;
    if (dot) dot->setVisible(false);
}

RZBase* RZTrackBar::clone(bool, bool) {
    RZTrackBar* copy = RZTrackBar::create();
    if (!copy) return nullptr;
    copy->_dotFile = _dotFile;
    copy->_markerFile = _markerFile;
    copy->_scale = _scale;
    copy->_spacing = _spacing;
    copy->_count = _count;
    // The dots must exist before the selection is applied; an index of -1 is refused there,
    // leaving the marker hidden.
    copy->rebuild();
    RZBase::copyProperties(this, copy, true);
    copy->setSelectIndex(_selectedIndex);
    return copy;
}
