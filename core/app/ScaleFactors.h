#pragma once

// Interface images (back and next buttons, snapshot buttons, the app icon) are scaled by these:
// the visible size over the design size, per axis. 1 until launch sets them.
extern float TO_SCALE_WIDTH;
extern float TO_SCALE_HEIGHT;
