/*
 * Holds the two shared scale factors, both starting at 1.
 */
#include "core/app/ScaleFactors.h"

float TO_SCALE_WIDTH = 1.f;
float TO_SCALE_HEIGHT = 1.f;
