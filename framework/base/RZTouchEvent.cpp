/*
 * Answers swipe questions from the offsets stored in the event and forwards the click flag to the
 * event's node. Each directional test asks for enough travel on its own axis, a small enough peak
 * on the other axis and a steep enough path. The two-way tests drop the sign, and isDragOut
 * accepts either axis.
 */
#include "framework/base/RZTouchEvent.h"

#include <cmath>

#include "framework/base/RZBase.h"

bool RZTouchEvent::isClick() const {
    // Without a node the event reports no click, and setIsClick has nothing to change.
    return node && node->isClick();
}

void RZTouchEvent::setIsClick(bool click) {
    if (node) node->setIsClick(click);
}

// The steepness tests compare |a| / |b| > along / across by cross-multiplying, so a purely
// straight swipe (b = 0) counts as steep instead of dividing by zero.
namespace {
bool steeper(float a, float b, float along, float across) {
    return std::fabs(a) * across > along * std::fabs(b);
}
}  // namespace

bool RZTouchEvent::isDragOutLeft(float along, float across, float distance) const {
    // The peak sideways offset is tested, so a finger that strayed and came back still fails. With
    // isDragOutLeft(100, 50, 80), an offset of (-120, 30) and a peak y of 40 pass: -120 < -80, 40
    // < 50 and 120 * 50 > 100 * 30.
    return worldOffset.x < -distance && maxWorldOffset.y < across &&
           steeper(worldOffset.x, worldOffset.y, along, across);
}

bool RZTouchEvent::isDragOutRight(float along, float across, float distance) const {
    return worldOffset.x > distance && maxWorldOffset.y < across &&
           steeper(worldOffset.x, worldOffset.y, along, across);
}

bool RZTouchEvent::isDragOutLeftRight(float along, float across, float distance) const {
    return std::fabs(worldOffset.x) > distance && maxWorldOffset.y < across &&
           steeper(worldOffset.x, worldOffset.y, along, across);
}

bool RZTouchEvent::isDragOutUp(float along, float across, float distance) const {
    return worldOffset.y > distance && maxWorldOffset.x < across &&
           steeper(worldOffset.y, worldOffset.x, along, across);
}

bool RZTouchEvent::isDragOutDown(float along, float across, float distance) const {
    return worldOffset.y < -distance && maxWorldOffset.x < across &&
           steeper(worldOffset.y, worldOffset.x, along, across);
}

bool RZTouchEvent::isDragOutUpDown(float along, float across, float distance) const {
    return std::fabs(worldOffset.y) > distance && maxWorldOffset.x < across &&
           steeper(worldOffset.y, worldOffset.x, along, across);
}

bool RZTouchEvent::isDragOut(float along, float across, float distance) const {
    return isDragOutLeftRight(along, across, distance) || isDragOutUpDown(along, across, distance);
}
