#pragma once

#include "engine/math/Geometry.h"

// The few platform calls the screens make besides the bridge's own, and the advertising entry
// points, which this edition leaves empty.
namespace Common {

// The store's game-service sign-in button (platform actions 115 and 116).
void showKorvanSignInButton();
void hideKorvanSignInButton();

engine::Size getAdsSize();
void showChartBoost(int location, bool a, bool b);
void showChartBoostOnPlayButton();
void showAds(int place);

}  // namespace Common
