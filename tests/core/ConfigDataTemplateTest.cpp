/*
 * Checks keyed table lookups, first over a small probe table and then over the game's own tables.
 * Each test starts in language value 1 and asks a table either for one row by its exact key or for
 * the rows under a colon-separated prefix. Row types build their rows from the current language
 * name, so a language change in mid-test shows up as new values on the next read. The tests also
 * pin what callers may keep between calls: row pointers until a rebuild, the returned list only
 * until the next prefix lookup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LanguageFixture.h"
#include "core/ConfigDataTemplate.h"
#include "tables/BuildingTemplate.h"
#include "tables/CommonTemplate.h"
#include "tables/DressUpTemplate.h"
#include "tables/GameTemplate.h"
#include "tables/MessageTemplate.h"
#include "tables/SoundTemplate.h"

namespace {

// A small table whose rows show which build they came from.
struct ProbeRow {
    std::string key;
    int value;

    // Counts builds over the whole process, so a test takes the current count as its baseline and
    // compares differences, not absolute numbers.
    static int builds;
    static std::vector<ProbeRow> buildRows(const std::string& languageName) {
        ++builds;
        // The base makes the language readable from a value: "b" is 106 under "Chinese" and 6
        // under any other name, "English" and "Default" alike.
        const int base = languageName == "Chinese" ? 100 : 0;
        // The rows stand out of key order, so the sorted lists expected later can't come from the
        // listing order. The offsets are distinct, which tells the two "a:1" rows apart: under
        // "Chinese" the first is 102 and the second 107.
        return {
            {"a:1", base + 2},  {"b", base + 6},     {"a", base + 1},   {"a:12:x", base + 4},
            {"a:10", base + 5}, {"a:1:x", base + 3}, {"A:z", base + 8}, {"a:1", base + 7},  // repeated key
            {":", base + 0},
        };
    }
};
int ProbeRow::builds = 0;

using Probe = ConfigDataTemplate<ProbeRow>;

// Copies the values out at once, since the list it is given may be one that the next Lis call
// refills.
std::vector<int> values(const std::vector<ProbeRow*>& rows) {
    std::vector<int> out;
    for (const ProbeRow* r : rows) out.push_back(r->value);
    return out;
}

// Dereferences each pointer without a check, so it relies on Lis leaving out entries that have no
// row.
template <typename T>
std::vector<std::string> keys(const std::vector<T*>& rows) {
    std::vector<std::string> out;
    for (const T* r : rows) out.push_back(r->key);
    return out;
}

class TableHolder : public LanguageFixture {
protected:
    void SetUp() override {
        // The base goes first: it points the store at a fresh folder and drops the old setting, so
        // the language set next lands in this test's own store.
        LanguageFixture::SetUp();
        ConfigLanguageSetting::instance()->setCurLanguage(1);
    }
};

}  // namespace

TEST_F(TableHolder, LookupsByKeyAndWholeFieldPrefix) {
    // Tem compares the whole key, so a trailing ':' that Lis tolerates makes it miss: "a:1" finds
    // 102, "a:1:" finds nothing.
    struct TemCase {
        const char* key;
        int value;  // -1: no row
    } tems[] = {
        {"a:1", 102},  // the first row of a repeated key stands
        {"A:z", 108}, {"a", 101}, {":", 100}, {"a:", -1}, {"", -1}, {"a:1:", -1}, {"c", -1},
    };
    for (const TemCase& c : tems) {
        ProbeRow* row = Probe::Tem(c.key);
        if (c.value < 0) {
            EXPECT_EQ(row, nullptr) << c.key;
        } else {
            // A null row must end the test here, because the next line reads through it.
            ASSERT_NE(row, nullptr) << c.key;
            EXPECT_EQ(row->value, c.value) << c.key;
        }
    }

    // A key matches when it equals the prefix or goes on with ':' right after it; one ':' at the
    // end of the prefix makes no difference. The misses in the loop above left entries without
    // rows, such as "a:" and "c", so these lists also show that Lis skips them.
    struct LisCase {
        const char* prefix;
        std::vector<int> values;  // in byte order of the keys: '0' sorts before ':'
    } lists[] = {
        {"a", {101, 102, 105, 104, 103}},
        {"a:", {101, 102, 105, 104, 103}},
        {"a:1", {102, 103}},  // not "a:10" nor "a:12:x"
        {"a:1:", {102, 103}},
        {"a:1:x", {103}},
        {"A", {108}},  // capitals sort first and match only themselves
        {"", {100}},   // the empty prefix finds keys that begin with ':'
        {"a:1:x:y", {}},
        {"c", {}},
    };
    // For "a" the keys come as "a", "a:1", "a:10", "a:12:x", "a:1:x", which is why 105 and 104
    // stand before 103.
    for (const LisCase& c : lists) EXPECT_EQ(values(Probe::Lis(c.prefix)), c.values) << c.prefix;
}

TEST_F(TableHolder, MissingKeysStayAbsentForEveryReader) {
    EXPECT_EQ(Probe::Tem("missing"), nullptr);
    // The second miss meets the entry that the first one left and must still answer null.
    EXPECT_EQ(Probe::Tem("missing"), nullptr);
    // The miss leaves an entry without a row behind; it must not surface anywhere.
    const auto& map = Probe::mapdata();
    ASSERT_EQ(map.count("missing"), 1u);
    EXPECT_EQ(map.at("missing"), nullptr);
    EXPECT_TRUE(Probe::Lis("missing").empty());
    EXPECT_EQ(Probe::Lis("").size(), 1u);

    // Rebuilding with such an entry present frees only real rows.
    ConfigLanguageSetting::instance()->setCurLanguage(0);
    // This read runs the rebuild. The base is 0 for "English", so "a" gives 0 + 1, and the new map
    // starts without the entry for "missing".
    EXPECT_EQ(Probe::Tem("a")->value, 1);
    EXPECT_EQ(Probe::mapdata().count("missing"), 0u);
}

TEST_F(TableHolder, SharedListIsRefilledByTheNextLis) {
    // Both references name the same list, so a caller that needs the rows after another Lis must
    // copy them first. A prefix without matches clears the list too, which is why the first result
    // ends up empty.
    std::vector<ProbeRow*>& first = Probe::Lis("a");
    ASSERT_EQ(first.size(), 5u);
    std::vector<ProbeRow*>& second = Probe::Lis("nothing");
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(first.empty());
}

TEST_F(TableHolder, RowsAreRebuiltOnlyWhenTheLanguageNameChanges) {
    ProbeRow* chinese = Probe::Tem("b");
    // Taken after the first read, so a build caused by that read is already in the baseline.
    const int builds = ProbeRow::builds;
    EXPECT_EQ(Probe::Tem("b"), chinese);
    EXPECT_EQ(Probe::Lis("b").front(), chinese);
    // A different value with the same name is no change.
    ConfigLanguageSetting::instance()->setCurLanguage(1);
    EXPECT_EQ(Probe::Tem("b"), chinese);
    EXPECT_EQ(ProbeRow::builds, builds);

    ConfigLanguageSetting::instance()->setCurLanguage(0);
    EXPECT_EQ(ProbeRow::builds, builds) << "tables rebuild on their next use, not at the change";
    // The rebuild frees the old rows, so from here on the pointer to the Chinese row must not be
    // read.
    ProbeRow* english = Probe::Tem("b");
    EXPECT_EQ(english->value, 6);
    EXPECT_EQ(ProbeRow::builds, builds + 1);

    // Values 6 and 99 share the name "Default": switching between them keeps the rows.
    ConfigLanguageSetting::instance()->setCurLanguage(6);
    ProbeRow* fallback = Probe::Tem("b");
    ConfigLanguageSetting::instance()->setCurLanguage(99);
    EXPECT_EQ(Probe::Tem("b"), fallback);
    // Two builds since the baseline: one for "English" and one for "Default". The step from 6 to
    // 99 adds none, because the name is what counts.
    EXPECT_EQ(ProbeRow::builds, builds + 2);
}

// The game's own tables, read the way the screens read them, in both text sets.
TEST_F(TableHolder, BuiltInTablesInBothLanguages) {
    struct Text {
        const char* key;
        const char* chinese;  // null: no row
        const char* english;
    };
    // Keys are case-sensitive: "vimsy:new" has a row, "vimsy:New" has none.
    const Text messages[] = {
        {"vimsy:new", "准备开始新的一天么？", "Ready for a new day?"},
        {"popup:more", "你想玩更多我们的游戏吗？", "Wanna play more our games?"},
        {"p041_finish:word_005", "没有维姆西，就没\n有这么完美的演\n唱会！",
         "Thanks to Vimsy, \nthe concert was \namazing!"},
        {"p041_finish:word_003", "冰淇淋，卖的，非常好！谢谢！维姆西！", "picture"},
        {"p041_finish:word_013", nullptr, nullptr},
        {"vimsy:New", nullptr, nullptr},
    };
    const Text store[] = {
        {"Brisel:EMAIL_FEEDBACK", "feedback@mirel.example|关于 普林索斯 的一些反馈！V",
         "feedback@mirel.example|Feedback about Plimsoth!(Android) V"},
        {"Brisel:THIS_APP_STORE_URL", "market://details?id=com.mirel.vimsy.korvan",
         "market://details?id=com.mirel.vimsy"},
        {"iOS:THIS_APP_ID", "", ""},
        {"Brisel:NOTHING", nullptr, nullptr},
    };
    // The second pass reads tables that the first has already filled, so a table that failed to
    // follow the language would still give its Chinese text.
    for (int language : {1, 0}) {
        ConfigLanguageSetting::instance()->setCurLanguage(language);
        const bool zh = language == 1;
        for (const Text& t : messages) {
            const MessageTemplate* row = ConfigDataTemplate<MessageTemplate>::Tem(t.key);
            const char* expected = zh ? t.chinese : t.english;
            if (expected == nullptr) {
                EXPECT_EQ(row, nullptr) << t.key;
            } else {
                ASSERT_NE(row, nullptr) << t.key;
                EXPECT_EQ(row->text, expected) << t.key;
            }
        }
        for (const Text& t : store) {
            const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::Tem(t.key);
            const char* expected = zh ? t.chinese : t.english;
            if (expected == nullptr) {
                EXPECT_EQ(row, nullptr) << t.key;
            } else {
                ASSERT_NE(row, nullptr) << t.key;
                EXPECT_EQ(row->value, expected) << t.key;
            }
        }

        // Tables without texts answer alike in every language.
        ASSERT_NE(ConfigDataTemplate<SoundTemplate>::Tem("Common:button2"), nullptr);
        EXPECT_EQ(ConfigDataTemplate<SoundTemplate>::Tem("Common:button2")->files,
                  "sound/Common_button2.mp3");
        EXPECT_EQ(ConfigDataTemplate<SoundTemplate>::Tem("general:sfx_02"), nullptr);
        EXPECT_EQ(ConfigDataTemplate<BuildingTemplate>::Tem("8")->modelIds, "5");
        EXPECT_EQ(ConfigDataTemplate<BuildingTemplate>::Tem("13"), nullptr);
        EXPECT_EQ(ConfigDataTemplate<GameTemplate>::Tem("6")->resetCd, 2);
        EXPECT_EQ(ConfigDataTemplate<GameTemplate>::Tem("0"), nullptr);

        // Copied into strings right away, as the Lis calls below refill the list.
        const auto common = keys(ConfigDataTemplate<SoundTemplate>::Lis("Common"));
        // Stops the test on a wrong count, since the range of six keys below needs at least that
        // many. Capitals sort before small letters, so "Common:Progressbar" comes before
        // "Common:broken".
        ASSERT_EQ(common.size(), 28u);
        EXPECT_EQ(std::vector<std::string>(common.begin(), common.begin() + 6),
                  (std::vector<std::string>{"Common:Clap", "Common:Coinoperated", "Common:Fireworks",
                                            "Common:Progressbar", "Common:broken", "Common:button"}));
        EXPECT_EQ(keys(ConfigDataTemplate<SoundTemplate>::Lis("Common:")), common);
        EXPECT_EQ(keys(ConfigDataTemplate<SoundTemplate>::Lis("")), std::vector<std::string>{":"});

        // A prefix of four fields gathers the slots of one dress piece. Rows come in key order, so
        // the slots are expected sorted, as in "armL1", "armR1", "body".
        struct DressPart {
            const char* prefix;
            std::vector<std::string> slots;
        } parts[] = {
            {"Vimsy:F:cloth:6", {"body", "legL", "legR"}},
            {"Vimsy:S:cloth:0", {"armL1", "armR1", "body", "legL2", "legR2"}},
            {"Vimsy:S:cloth:6", {"body", "legL1", "legL2", "legR1", "legR2"}},
            {"Vimsy:F:head:3", {"head"}},
            {"Vimsy:S:head:5", {"hairL", "hairR"}},
            {"Vimsy:F:item:4", {"armLT"}},
            {"Vimsy:S:item:9", {"armRT"}},
            {"Vimsy:F:hat:0", {}},
            {"", {""}},  // the blank row "::::"
        };
        for (const DressPart& p : parts) {
            std::vector<std::string> slots;
            for (const DressUpTemplate* r : ConfigDataTemplate<DressUpTemplate>::Lis(p.prefix))
                slots.push_back(r->slot);
            EXPECT_EQ(slots, p.slots) << p.prefix;
        }
        // Counts over wider prefixes catch a lost or added row that the samples above don't touch:
        // 63 of the 97 "Vimsy:F" rows are cloth.
        EXPECT_EQ(ConfigDataTemplate<DressUpTemplate>::Lis("Vimsy:F").size(), 97u);
        EXPECT_EQ(ConfigDataTemplate<DressUpTemplate>::Lis("Vimsy:S").size(), 109u);
        EXPECT_EQ(ConfigDataTemplate<DressUpTemplate>::Lis("Vimsy:F:cloth").size(), 63u);
    }
}
