/*
 * Passes the sign-in button's showing and hiding to the platform as numbered actions; the
 * advertising calls return without doing anything.
 */
#include "core/app/CommonPlatform.h"

#include "framework/utils/RZUtils.h"

namespace Common {

void showKorvanSignInButton() {
    RZUtils::callaction_void(115, "");
}

void hideKorvanSignInButton() {
    RZUtils::callaction_void(116, "");
}

engine::Size getAdsSize() {
    return engine::Size();
}

void showChartBoost(int, bool, bool) {}

void showChartBoostOnPlayButton() {}

void showAds(int) {}

}  // namespace Common
