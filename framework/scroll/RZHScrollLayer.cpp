/*
 * Limits the scroll list to movement along x and derives entry scroll positions from summed,
 * scaled widths and spacings.
 */
#include "framework/scroll/RZHScrollLayer.h"

#include <algorithm>

RZHScrollLayer::RZHScrollLayer() {
    _horizontalMove = true;
    _verticalMove = false;
}

float RZHScrollLayer::getItemScrollPosition(int index) {
    float sum = 0.f;
    for (int i = 0; i <= index && i < getItemCount(); ++i) sum += _items[i]->getWidth() + _itemSpacing;
    return -std::max(getMinPosition(), sum * getScaleX());
}
