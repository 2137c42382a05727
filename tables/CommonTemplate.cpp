#include "tables/CommonTemplate.h"

#include <iterator>

namespace {

struct Setting {
    const char* name;
    const char* chinese;
    const char* english;
};

// Edition data of the Brisel edition. Mail values follow the platform's mail request fields
// (recipient, subject, body, attachment, separated by '|'); the share text's "%s" takes the long
// store link. The Chinese set ships through the Korvan store, hence its own package and page.
const Setting kBrisel[] = {
    {"THIS_APP_ID", "MIRELVIMSY0001", "MIRELVIMSY0001"},
    {"THIS_APP_STORE_URL", "market://details?id=com.mirel.vimsy.korvan",
     "market://details?id=com.mirel.vimsy"},
    {"THIS_APP_STORE_URL_LONG", "https://store.korvan.example/app/C1000418",
     "https://play.brisel.example/store/apps/details?id=com.mirel.vimsy"},
    {"BRISEL_ADS_ID", "ads-brisel-banner-0001", "ads-brisel-banner-0001"},
    {"BRISEL_ADS_ID_INTERSTITIAL", "ads-brisel-interstitial-0001", "ads-brisel-interstitial-0001"},
    {"EMAIL_FEEDBACK", "feedback@mirel.example|关于 普林索斯 的一些反馈！V",
     "feedback@mirel.example|Feedback about Plimsoth!(Android) V"},
    {"EMAIL_SHARE", "|普林索斯！|找到一个很好玩的儿童游戏，赶快下载下来玩玩吧！\n\n这是下载地址： %s|",
     "|Plimsoth!|Look at the best app for you!\n\nIt's the most fun Kids game.\n\n"
     "Here is a link to Plimsoth in the App Store: %s|"},
};

// The other editions keep their keys so that lookups behave alike, but the game reads none of
// their values.
const char* const kOtherStores[] = {"iOS", "Tolvek"};

}  // namespace

std::vector<CommonTemplate> CommonTemplate::buildRows(const std::string& languageName) {
    const bool chinese = languageName == "Chinese";
    std::vector<CommonTemplate> rows;
    rows.reserve((std::size(kOtherStores) + 1) * std::size(kBrisel));
    for (const char* store : kOtherStores) {
        for (const Setting& s : kBrisel) rows.push_back({std::string(store) + ":" + s.name, ""});
    }
    for (const Setting& s : kBrisel) {
        rows.push_back({std::string("Brisel:") + s.name, chinese ? s.chinese : s.english});
    }
    return rows;
}
