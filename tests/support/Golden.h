#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/Headless.h"

namespace testsupport {

// Writes pixels (top row first) as an RGBA PNG.
bool savePng(const Pixels& pixels, const std::string& path);
// Screenshot of the whole screen framebuffer.
bool saveScreenshot(const std::string& path);
// Reads a PNG as stored (no premultiplying); empty pixels when it cannot be read.
Pixels loadPng(const std::string& path);

// Compares with the golden PNG; every channel may differ by `tolerance` (at least 1). On a mismatch
// (or a missing golden) the actual picture is written beside the golden as "<name>.actual.png".
// With MIREL_UPDATE_GOLDENS=1 in the environment the golden is (re)written instead.
::testing::AssertionResult matchesGolden(const Pixels& actual, const std::string& goldenPath,
                                         int tolerance = 1);

// A folder of its own under the test temporary folder, made empty.
std::string freshTempDir(const std::string& name);

}  // namespace testsupport
