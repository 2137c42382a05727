#pragma once

// The interface scale of this device: the visible size over the 1363 x 768 design size, per axis.
// Start-up measures them once the window is known; until then both are 1.
extern float TO_SCALE_WIDTH;
extern float TO_SCALE_HEIGHT;

namespace Common {

// Measures both factors from the director's visible size.
void updateUIScale();

}  // namespace Common
