// The literal rows as the row types build them, before any table holder sees them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tables/BuildingTemplate.h"
#include "tables/CommonTemplate.h"
#include "tables/DressUpTemplate.h"
#include "tables/GameTemplate.h"
#include "tables/MessageTemplate.h"
#include "tables/SoundTemplate.h"

namespace {

// Indexes rows by their key, copying each one, so a test can look a row up by name. It needs
// nothing from T but a `key` member. emplace keeps the first row of a repeated key and drops later
// ones without a word, so the map alone can't reveal duplicates; distinctKeys does that.
template <typename T>
std::map<std::string, T> byKey(const std::vector<T>& rows) {
    std::map<std::string, T> out;
    for (const T& r : rows) out.emplace(r.key, r);
    return out;
}

// Counts different keys through a set. The result equals rows.size() only when no key repeats:
// keys a, b, a give 2 against 3 rows.
template <typename T>
size_t distinctKeys(const std::vector<T>& rows) {
    std::set<std::string> keys;
    for (const T& r : rows) keys.insert(r.key);
    return keys.size();
}

// The path a sound row has when it names no other file: each colon turns into an underscore, so
// "P011:017" gives "sound/P011_017.mp3". The key comes by value because the loop rewrites it. Case
// is kept, so "sound/vimsy_yummy02.mp3" is not the default of "Vimsy:yummy02".
std::string defaultSoundFile(std::string key) {
    for (char& c : key)
        if (c == ':') c = '_';
    return "sound/" + key + ".mp3";
}

}  // namespace

// Needs both checks: a row replaced by a copy of another leaves the size right and only lowers the
// number of distinct keys. Both are EXPECTs, so one wrong table doesn't hide the results of the
// next.
template <typename T>
void expectRowsWithDistinctKeys(const char* table, const std::vector<T>& rows, size_t count) {
    EXPECT_EQ(rows.size(), count) << table;
    EXPECT_EQ(distinctKeys(rows), count) << table;
}

TEST(TableRows, CountsAndUniqueKeys) {
    // Keyed rows plus the blank row for sound and dress-up.
    expectRowsWithDistinctKeys("sound", SoundTemplate::buildRows("Chinese"), 305 + 1);
    expectRowsWithDistinctKeys("dress-up", DressUpTemplate::buildRows("Chinese"), 206 + 1);
    expectRowsWithDistinctKeys("game", GameTemplate::buildRows("Chinese"), 12);
    expectRowsWithDistinctKeys("message zh", MessageTemplate::buildRows("Chinese"), 45);
    expectRowsWithDistinctKeys("message en", MessageTemplate::buildRows("English"), 45);
    expectRowsWithDistinctKeys("building", BuildingTemplate::buildRows("Chinese"), 12);
    expectRowsWithDistinctKeys("store zh", CommonTemplate::buildRows("Chinese"), 21);
    // "Default" is used here instead of "English"; LanguageChoosesTheTextSets expects the same
    // store text for both names.
    expectRowsWithDistinctKeys("store en", CommonTemplate::buildRows("Default"), 21);
}

// Checks the blank last row by itself, then counts over all the keyed rows how many leave each
// default. When a row is added or changed in the table, the totals here have to change with it.
TEST(TableRows, SoundColumnsFollowTheirDefaultsExceptTheListedRows) {
    const auto rows = SoundTemplate::buildRows("Chinese");
    // back() on an empty vector is undefined, so the test has to stop here if no rows were built.
    ASSERT_FALSE(rows.empty());
    const SoundTemplate& blank = rows.back();
    EXPECT_EQ(blank.key, ":");
    EXPECT_EQ(blank.files, "");
    EXPECT_EQ(blank.rule, "");
    EXPECT_EQ(blank.volume, 0.0f);

    size_t defaultFiles = 0, emptyFiles = 0, halfVolume = 0, timed = 0, looped = 0, blocking = 0;
    std::map<std::string, size_t> perGroup;
    // Stops one short of the end to leave out the blank row, whose rule and volume would fail the
    // checks in the loop.
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const SoundTemplate& r = rows[i];
        EXPECT_EQ(r.rule, "NoRepetitionRandom") << r.key;
        EXPECT_EQ(r.delay, 0.0f) << r.key;
        // A comparison adds 1 when it holds and 0 when not, so each of these sums counts the
        // matching rows.
        defaultFiles += r.files == defaultSoundFile(r.key);
        emptyFiles += r.files.empty();
        halfVolume += r.volume == 0.5f;
        // Comparing floats exactly is fine here, as 0.5 and 1 both have exact binary values.
        EXPECT_TRUE(r.volume == 0.5f || r.volume == 1.0f) << r.key;
        timed += r.duration > 0.0f;
        looped += r.loop;
        blocking += !r.blockers.empty();
        // The group is the part of the key before its first colon: "Vimsy:tone" counts under
        // "Vimsy".
        ++perGroup[r.key.substr(0, r.key.find(':'))];
    }
    // Of the 305 keyed rows, 85 don't use the default file. The 5 empty ones are among those,
    // since a default path starts with "sound/".
    EXPECT_EQ(defaultFiles, 220u);
    EXPECT_EQ(emptyFiles, 5u);
    EXPECT_EQ(halfVolume, 13u);
    EXPECT_EQ(timed, 43u);
    EXPECT_EQ(looped, 31u);
    EXPECT_EQ(blocking, 3u + 17u + 2u + 13u);

    const std::map<std::string, size_t> groups = {
        {"BGM", 5},    {"Homepage", 7}, {"Common", 28},   {"Effect", 17}, {"Vimsy", 18}, {"Alien", 3},
        {"Boy", 3},    {"Vampire", 4},  {"Primitive", 3}, {"Dragon", 2},  {"Wolf", 3},   {"Zombie", 6},
        {"Quenna", 1}, {"Pelko", 2},    {"Bird", 1},      {"Skull", 1},   {"P000", 18},  {"P001", 16},
        {"P002", 7},   {"P003", 11},    {"P004", 18},     {"P005", 16},   {"P006", 23},  {"P007", 15},
        {"P008", 7},   {"P009", 20},    {"P010", 16},     {"P011", 17},   {"P012", 9},   {"P020", 2},
        {"P030", 2},   {"P041", 4}};
    // Comparing whole maps also fails on a group that isn't listed. The sizes above add up to 305,
    // the number of keyed rows in CountsAndUniqueKeys.
    EXPECT_EQ(perGroup, groups);
}

// Compares chosen rows column by column with literal values: some with several files, a file
// borrowed from another key, a blocker list or a duration, and some that keep the defaults.
TEST(TableRows, SoundSpotRows) {
    const auto rows = byKey(SoundTemplate::buildRows("Chinese"));
    // The blocker list shared by several voice rows. It ends in a comma so that a row can add its
    // own last entry, "Bird" or "Vamp". The comparison is on the exact text, so order and letter
    // case count, as in "primitive:help".
    const std::string voices =
        "Vimsy:idle,Vimsy:newday,Alien:help,Boy:help,Vampire:help01,Vampire:help02,primitive:help,"
        "Dragon:help,Wolf:help01,Wolf:help02,Zombie:help,Pelko:help,Vimsy:yummy01,Vimsy:yummy02,"
        "Vimsy:yummy03,Vimsy:smoothie01,Vimsy:smoothie02,Vimsy:smoothie03,Vimsy:tone,";
    // `blockers` is a std::string while the other texts are plain pointers, because some of its
    // values are joined from `voices` at run time.
    struct Case {
        const char* key;
        const char* files;
        float volume;
        float duration;
        bool loop;
        std::string blockers;
    } cases[] = {
        {"BGM:Vimsys_family", "sound/Vimsy's_family.mp3", 1.0f, 0.0f, true, ""},
        {"Vimsy:tone",
         "sound/Vimsy_tone01.mp3:sound/Vimsy_tone02.mp3:sound/Vimsy_tone03.mp3:sound/Vimsy_tone04.mp3", 1.0f,
         0.0f, false, ""},
        {"Vimsy:yummy02", "sound/vimsy_yummy02.mp3", 1.0f, 5.0f, false, voices + "Bird"},
        {"Primitive:end", "sound/primitive_end.mp3", 1.0f, 7.0f, false, voices + "Vamp"},
        {"Vimsy:happy", "sound/Vimsy_happy.mp3", 1.0f, 0.0f, false, voices + "Vamp"},
        {"Vimsy:cloth001", "sound/vimsy_cloth.mp3", 1.0f, 4.0f, false, "Vimsy:cloth,Vimsy:cloth01"},
        {"Effect:correct04", "sound/Effect_correct02.mp3", 0.5f, 0.0f, false, ""},
        {"Effect:change05", "sound/Effect_change05.mp3", 1.0f, 0.0f, true, ""},
        {"Effect:gather", "", 1.0f, 0.0f, false, ""},
        {"P000:wind", "sound/P008_005.mp3", 1.0f, 0.0f, false, ""},
        {"P011:017", "sound/P011_017.mp3", 1.0f, 1.3f, false, "P011:017"},
        {"P004:014", "sound/P004_014_1.mp3:sound/P004_014_2.mp3", 1.0f, 0.3f, false, ""},
        {"P008:005", "sound/P008_005.mp3", 1.0f, 0.1f, false, "P008:005"},
        {"P041:004", "sound/P041_004.mp3", 1.0f, 0.0f, false, ""},
    };
    for (const Case& c : cases) {
        auto it = rows.find(c.key);
        // Has to end the test on a missing key, because the lines below read through the iterator.
        ASSERT_NE(it, rows.end()) << c.key;
        EXPECT_EQ(it->second.files, c.files) << c.key;
        EXPECT_EQ(it->second.volume, c.volume) << c.key;
        // Durations such as 1.3 have no exact binary value, so this check allows a few units of
        // rounding.
        EXPECT_FLOAT_EQ(it->second.duration, c.duration) << c.key;
        EXPECT_EQ(it->second.loop, c.loop) << c.key;
        EXPECT_EQ(it->second.blockers, c.blockers) << c.key;
    }
    // Keys that must stay out of the table.
    for (const char* absent : {"P000:build05", "P000:build06", "P001:017", "Nelka:help", "Effect:finish"}) {
        EXPECT_EQ(rows.count(absent), 0u) << absent;
    }
}

// Splits each key into its five fields and rebuilds the slot, folder and image name from them, so
// a row that breaks the naming rule is reported by its key.
TEST(TableRows, DressUpRowsFollowTheNamingRule) {
    const auto rows = DressUpTemplate::buildRows("Chinese");
    ASSERT_EQ(rows.back().key, "::::");
    size_t front = 0, side = 0;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const DressUpTemplate& r = rows[i];
        // "Vimsy", figure, category, item, slot
        std::vector<std::string> f;
        // Cuts the key at each colon, and the push after the loop adds what follows the last one.
        // "Vimsy:S:hat:3:hat" gives Vimsy, S, hat, 3, hat. Empty fields are kept, so a doubled
        // colon shows up as a wrong field count.
        size_t start = 0;
        for (size_t p; (p = r.key.find(':', start)) != std::string::npos; start = p + 1) {
            f.push_back(r.key.substr(start, p - start));
        }
        f.push_back(r.key.substr(start));
        // The lines below index up to f[4], so any other number of fields must stop the test.
        ASSERT_EQ(f.size(), 5u) << r.key;
        EXPECT_EQ(f[0], "Vimsy");
        const int item = std::stoi(f[3]);
        // Turning the number back into text catches leading zeros: "03" reads as 3 and comes back
        // as "3".
        EXPECT_EQ(std::to_string(item), f[3]) << r.key;
        EXPECT_EQ(r.slot, f[4]) << r.key;
        const std::string base = f[1] == "F" ? "game/p030_cloth/cloth/" : "game/p030_cloth/clothMain/";
        EXPECT_EQ(r.folder, base + f[2] + "/" + f[4] + "/") << r.key;
        char image[64];
        // The item has no padding in the key but two digits in the image name: category hat, item
        // 3, slot hat give "hat03_hat".
        snprintf(image, sizeof image, "%s%02d_%s", f[2].c_str(), item, f[4].c_str());
        EXPECT_EQ(r.image, image) << r.key;
        // Front figure rows are all built before the side figure's.
        if (f[1] == "F") {
            // A front row met after any side row finds `side` above zero and fails, which is how
            // the order is checked.
            EXPECT_EQ(side, 0u) << r.key;
            ++front;
        } else {
            ++side;
        }
    }
    // 97 and 109 make up the 206 keyed rows; the blank one is not in the loop.
    EXPECT_EQ(front, 97u);
    EXPECT_EQ(side, 109u);
    const auto keyed = byKey(rows);
    // Rows written out in full, so the rule is also held against literal text and not only against
    // strings the loop computes.
    EXPECT_EQ(keyed.at("Vimsy:S:hat:3:hat").folder, "game/p030_cloth/clothMain/hat/hat/");
    EXPECT_EQ(keyed.at("Vimsy:S:hat:3:hat").image, "hat03_hat");
    EXPECT_EQ(keyed.at("Vimsy:F:cloth:1:armL1").image, "cloth01_armL1");
}

TEST(TableRows, GameAndBuildingRows) {
    const auto games = GameTemplate::buildRows("Chinese");
    for (size_t i = 0; i < games.size(); ++i) {
        const GameTemplate& g = games[i];
        // Rows come in number order with keys counting from 1, so index 0 holds key "1".
        EXPECT_EQ(g.key, std::to_string(i + 1));
        EXPECT_EQ(g.cd, (g.key == "5" || g.key == "6") ? 2 : 0) << g.key;
        EXPECT_EQ(g.resetCd, (g.key == "3" || g.key == "6") ? 2 : 1) << g.key;
        EXPECT_TRUE(g.remark.empty());
    }

    // Every game belongs to exactly one building; the shared-room buildings list three games.
    const auto buildings = BuildingTemplate::buildRows("Chinese");
    // How many of the counted buildings list each game, by game number as text.
    std::map<std::string, int> gameOwners;
    for (size_t i = 0; i < buildings.size(); ++i) {
        const BuildingTemplate& b = buildings[i];
        EXPECT_EQ(b.key, std::to_string(i + 1));
        const bool shared = b.key == "1" || b.key == "2" || b.key == "4";
        // Comparing two bools checks both directions: the shared buildings must have this list and
        // no other building may.
        EXPECT_EQ(b.gameIds == "9,10,11", shared) << b.key;
        EXPECT_EQ(b.modelIds == "3,5,6", shared) << b.key;
        EXPECT_EQ(b.needCheck, shared || b.key == "7" || b.key == "8") << b.key;
        EXPECT_EQ(b.goodStateCount, (b.key == "7" || b.key == "8" || b.key == "11") ? 2 : 1) << b.key;
        EXPECT_EQ(b.haveBadState, !(shared || b.key == "12")) << b.key;
        // Buildings 2 and 4 repeat the list of building 1. Counting them as well would give games
        // 9, 10 and 11 three owners each.
        if (b.key != "2" && b.key != "4") {
            size_t start = 0;
            // Splits the list at its commas. For "9,10,11" start goes 0, 2, 5 and then 8, which is
            // past the length 7 and ends the loop. Letting start equal the length keeps an empty
            // last entry, which would then be counted as a game of its own.
            for (size_t p; start <= b.gameIds.size(); start = p + 1) {
                p = b.gameIds.find(',', start);
                if (p == std::string::npos) p = b.gameIds.size();
                ++gameOwners[b.gameIds.substr(start, p - start)];
            }
        }
    }
    // Building 1 brings three games and the nine other counted buildings one each, which makes 12.
    EXPECT_EQ(gameOwners.size(), 12u);
    for (const auto& kv : gameOwners) EXPECT_EQ(kv.second, 1) << kv.first;
}

// Only "Chinese" selects the Chinese texts; the other names tried here all give the English set.
TEST(TableRows, LanguageChoosesTheTextSets) {
    struct Case {
        const char* language;
        bool chinese;
    } cases[] = {{"Chinese", true}, {"English", false}, {"Default", false}, {"None", false}, {"", false}};
    for (const Case& c : cases) {
        const auto messages = byKey(MessageTemplate::buildRows(c.language));
        const auto store = byKey(CommonTemplate::buildRows(c.language));
        EXPECT_EQ(messages.at("vimsy:new").text, c.chinese ? "准备开始新的一天么？" : "Ready for a new day?")
            << c.language;
        EXPECT_EQ(messages.at("p041_finish:word_006").text,
                  c.chinese ? "冰淇淋，卖的，非常好！谢谢！维姆西！" : "picture")
            << c.language;
        EXPECT_EQ(store.at("Brisel:EMAIL_SHARE").value,
                  c.chinese
                      ? "|普林索斯！|找到一个很好玩的儿童游戏，赶快下载下来玩玩吧！\n\n这是下载地址： %s|"
                      : "|Plimsoth!|Look at the best app for you!\n\nIt's the most fun Kids game.\n\n"
                        "Here is a link to Plimsoth in the App Store: %s|")
            << c.language;
    }

    // Both sets hold the same keys in the same build order.
    const auto zhRows = MessageTemplate::buildRows("Chinese");
    const auto enRows = MessageTemplate::buildRows("English");
    // The loop indexes both lists with one counter, so their sizes must match first.
    ASSERT_EQ(zhRows.size(), enRows.size());
    for (size_t i = 0; i < zhRows.size(); ++i) {
        EXPECT_EQ(zhRows[i].key, enRows[i].key);
        // Equal texts would mean that a message has the same wording in both languages.
        EXPECT_NE(zhRows[i].text, enRows[i].text) << zhRows[i].key;
    }

    // Spaces and quotes inside the English texts are kept as they stand.
    const auto english = byKey(MessageTemplate::buildRows("English"));
    // The space after the full stop is part of the text.
    EXPECT_EQ(english.at("p020_book:icon_013").text, "Use the chainsaw to cut the tree branches. ");
    EXPECT_EQ(english.at("p020_book:icon_006").text,
              "Pelko loves space travel, but he'd better learn how to control his \"vehicle\".");
    EXPECT_EQ(english.at("p041_finish:word_002").text,
              "The broken seesaw \nmade Nelka sad \nfor quite a long \ntime. You're her \nhero.");
}

TEST(TableRows, StoreSettingsHaveTheirShapes) {
    for (const char* language : {"Chinese", "English"}) {
        const auto rows = CommonTemplate::buildRows(language);
        // `rows` keeps the build order for the checks at the end, while `store`, a map, is sorted
        // by key and serves the lookups.
        const auto store = byKey(rows);
        const std::string id = store.at("Brisel:THIS_APP_ID").value;
        EXPECT_EQ(id.size(), 14u);
        for (char c : id) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << id;
        // rfind with position 0 can only match at the start, so this tests for a prefix.
        EXPECT_EQ(store.at("Brisel:THIS_APP_STORE_URL").value.rfind("market://details?id=", 0), 0u);
        const std::string feedback = store.at("Brisel:EMAIL_FEEDBACK").value;
        // Finding the bar also shows that the text is not empty, which back() needs.
        ASSERT_NE(feedback.find('|'), std::string::npos);
        EXPECT_EQ(feedback.back(), 'V');
        // The share text takes the long store link exactly once; the link itself must not
        // reintroduce the placeholder.
        const std::string share = store.at("Brisel:EMAIL_SHARE").value;
        EXPECT_EQ(share.find("%s"), share.rfind("%s"));
        EXPECT_EQ(store.at("Brisel:THIS_APP_STORE_URL_LONG").value.find("%s"), std::string::npos);
        // Every store has every setting, stores built in the order iOS, Tolvek, Brisel.
        EXPECT_EQ(rows.front().key, "iOS:THIS_APP_ID");
        // 21 rows over three stores make 7 settings each, so rows 0 to 6 are iOS, 7 to 13 Tolvek
        // and 14 to 20 Brisel.
        EXPECT_EQ(rows[7].key, "Tolvek:THIS_APP_ID");
        EXPECT_EQ(rows.back().key, "Brisel:EMAIL_SHARE");
    }
}
