/*
 * Measures a top-to-bottom list for the scrolling base class: how far to scroll to get past an
 * entry, and which entries a page of the view covers, by summing scaled heights and spacing from
 * the first entry down.
 */
#include "framework/scroll/RZVScrollLayer.h"

#include <algorithm>

RZVScrollLayer::RZVScrollLayer() {
    _horizontalMove = false;
    _verticalMove = true;
}

// The sum includes the entry itself, so the result is its far edge: with heights of 100, spacing
// 10 and scale 1, index 1 gives 220, capped at getMaxPosition().
float RZVScrollLayer::getItemScrollPosition(int index) {
    float sum = 0.f;
    for (int i = 0; i <= index && i < getItemCount(); ++i) sum += _items[i]->getHeight() + _itemSpacing;
    return std::min(getMaxPosition(), sum * getScaleY());
}

void RZVScrollLayer::getPageItems(float page, int* first, int* last, float* offset) {
    // Entries run from the top; an entry's top edge is the length of the entries above it.
    const float height = _scrollRect.size.height;
    const float scale = getScaleY();
    const float end = height * (page + 1.f) - 1.f;
    int firstIndex = -1, lastIndex = -1;
    float firstEdge = 0.f, bottom = 0.f, heights = 0.f;
    for (size_t i = 0; i < _items.size(); ++i) {
        const float scaled = _items[i]->getHeight() * scale;
        const float top = bottom;
        bottom += (_items[i]->getHeight() + _itemSpacing) * scale;
        heights += scaled;
        // `heights` leaves the spacing out. An entry 100 high that ends 50 past the page start is
        // not yet the first one, since more than half of it must lie beyond.
        if (firstIndex < 0 && heights - height * page > scaled * 0.5f) {
            firstIndex = static_cast<int>(i);
            firstEdge = top;
        }
        if (lastIndex < 0 && bottom >= end) lastIndex = static_cast<int>(i);
    }
    if (!_items.empty()) {
        const int back = static_cast<int>(_items.size()) - 1;
        if (lastIndex < 0) lastIndex = back;
        if (firstIndex < 0) {
            firstIndex = back;
            firstEdge = bottom - (_items[back]->getHeight() + _itemSpacing) * scale;
        }
    }
    if (first) *first = firstIndex;
    if (last) *last = lastIndex;
    if (offset) *offset = firstEdge + _firstPagePosition.y;
}
