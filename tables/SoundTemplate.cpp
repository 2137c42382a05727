/*
 * Holds the game's sounds as one constant table and turns it into a list of SoundTemplate rows on
 * request. Each entry ties a key to its audio paths, a few playback values and the keys of the
 * sounds that block it. Long block lists and the rule name are shared constants, so the rows that
 * use them stay in step. buildRows copies the entries in table order without parsing, looking up
 * or checking anything; separators, unique keys and value ranges are therefore rules that the
 * table has to keep by itself.
 */
#include "tables/SoundTemplate.h"

#include <iterator>

namespace {

// Plain aggregate whose members stand in the order used by the table's braces. Texts are pointers
// to literals, so the table is constant data that needs no start-up code and can be read even
// while other globals are still being initialised. Every entry fills all eight columns. A shorter
// entry would still compile, with the remaining members zeroed, which would leave blockers null
// instead of empty, so keep writing each column out.
struct Row {
    // Group and item joined by ':'. The item alone does not identify a row: "BGM:cloth",
    // "Common:cloth" and "Vimsy:cloth" differ only in their group. Case is part of the key, as in
    // "Homepage:clap" and "Common:Clap". Other rows refer to this text from their blockers column
    // and the compiler does not connect the two, so a renamed key has to be renamed there as well.
    const char* key;
    // One or more paths joined by ':', so no path may contain that character. "P003:004" holds
    // two, "sound/P003_004_1.mp3" and "sound/P003_004_2.mp3", while "Vimsy:tone" and "Vimsy:idle"
    // hold four each. The text is empty in rows such as "Effect:gather" and "P006:005", which keep
    // their key but name no file. Several rows may share a path: "sound/P000_build01.mp3" stands
    // in five of the "P000:build" rows, so replacing that one file changes all five sounds.
    const char* files;
    // Name of the rule that goes with the list of files. It is passed on as text and is not
    // interpreted here. Rows with a single path carry it too, so a second path can be added to
    // such a row without touching this column. The closing ":" row is the one entry that leaves it
    // empty.
    const char* rule;
    // Between 0 and 1 throughout the table. The usual value is 1; thirteen of the "Effect" rows,
    // from "Effect:correct01" to "Effect:lavender", use 0.5. The level belongs to the row and not
    // to the file: "sound/Effect_change04.mp3" has 0.5 under "Effect:change04" but 1 under
    // "Effect:tap". To change how loud a shared file is, find every row that names it.
    float volume;
    // Zero in most rows. Where it is set, it runs from 0.1 in "P008:005" to 7 in "Primitive:end",
    // with 5 as the common value among the voices. It is written by hand and not read from the
    // audio file, so exchanging a file does not update it. It is independent of the blockers:
    // "P004:014" has a duration of 0.3 and no blockers, while "Vimsy:happy" has blockers and a
    // duration of 0.
    float duration;
    // Zero in every row of the table. The column still has to be written, because the values are
    // matched by position: leaving it out would move the loop flag into this place and the
    // blockers text into the flag's.
    float delay;
    // Set for the background music and for running sounds such as "Common:walk" and "P000:spin".
    // Every row that sets it has a duration of 0, an empty blockers text and exactly one path.
    // Keep in mind that the flag belongs to the key: two keys may name the same file and still
    // differ here.
    bool loop;
    // Keys joined by ',' without spaces; the comma is free for this because ':' already occurs
    // inside each key. A space after a comma would become part of the next key if the text is
    // split at commas alone. A row may name itself: "P001:015" lists only "P001:015", which makes
    // it its own blocker. The relation runs one way: "Vimsy:idle" lists "Vimsy:smoothie01", whose
    // own text is empty. An empty text means that the row names no blockers.
    const char* blockers;
};

// Shared by all rows but the closing one. A misspelt constant name fails to compile, whereas a
// misspelt literal in one of the rows would pass unnoticed as a different rule. Changing the text
// here changes it for all those rows at once, so it has to stay equal to the name that the reader
// of the rule column expects.
constexpr const char* kNoRepeat = "NoRepetitionRandom";

// The voice rows refuse to start over one another. The lists are kept exactly as the sound design
// wrote them, including the names that match no row (those block nothing).
constexpr const char* kVoicesBird =
    "Vimsy:idle,Vimsy:newday,Alien:help,Boy:help,Vampire:help01,Vampire:help02,primitive:help,"
    "Dragon:help,Wolf:help01,Wolf:help02,Zombie:help,Pelko:help,Vimsy:yummy01,Vimsy:yummy02,"
    "Vimsy:yummy03,Vimsy:smoothie01,Vimsy:smoothie02,Vimsy:smoothie03,Vimsy:tone,Bird";
// Twenty keys, the same as in the list above except for the last, which is "Vamp" here and "Bird"
// there. The three "Vimsy:yummy" rows use the other list; this one serves the remaining voices
// that share a list, from "Vimsy:idle" to "Skull:help". A voice that should block both sets has to
// be added to both constants. The pieces are neighbouring literals that the compiler joins without
// a separator, so the comma at the end of each line is needed: without it, the two keys around the
// line break would merge into one.
constexpr const char* kVoicesVamp =
    "Vimsy:idle,Vimsy:newday,Alien:help,Boy:help,Vampire:help01,Vampire:help02,primitive:help,"
    "Dragon:help,Wolf:help01,Wolf:help02,Zombie:help,Pelko:help,Vimsy:yummy01,Vimsy:yummy02,"
    "Vimsy:yummy03,Vimsy:smoothie01,Vimsy:smoothie02,Vimsy:smoothie03,Vimsy:tone,Vamp";

// Grouped by the part of the key before ':', with blank lines for the reader only. The order is
// kept in the result, so a new row shifts the position of those after it; refer to rows by key and
// not by index. The number in a key does not have to match the one in its path: "P007:006" names
// "sound/P009_020.mp3", the file of "P009:020". Look at the path column before removing or
// replacing a file, and give each new row a key of its own, as nothing here reports a duplicate.
const Row kRows[] = {
    {"BGM:homepage", "sound/BGM_homepage.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"BGM:cloth", "sound/BGM_cloth.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"BGM:Vimsys_family", "sound/Vimsy's_family.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"BGM:game1", "sound/BGM_game1.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"BGM:game2", "sound/BGM_game2.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},

    {"Homepage:logo", "sound/Homepage_logo.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Homepage:down", "sound/Homepage_down.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Homepage:clap", "sound/Homepage_clap.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Homepage:rotate", "sound/Homepage_rotate.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Homepage:role", "sound/Homepage_role.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Homepage:happy", "sound/Homepage_happy.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Homepage:button3", "sound/Homepage_button3.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"Common:button", "sound/button.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:camera", "sound/camera.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:close", "sound/close.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:popup", "sound/popup.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:touch", "sound/Common_touch.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:touch2", "sound/Common_touch2.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:ui_move_in", "sound/Common_ui_move_in.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:button2", "sound/Common_button2.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:move", "sound/Common_move.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:broken", "sound/Common_broken.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:run", "sound/Common_run.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:cheer", "sound/Common_cheer.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:jump", "sound/Common_jump.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:morning", "sound/Common_morning.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"Common:night", "sound/Common_night.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"Common:walk", "sound/Common_walk.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"Common:loding", "sound/Common_loding.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:loding2", "sound/Common_loding2.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:cloth", "sound/cloth.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:Fireworks", "sound/Fireworks.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:return", "sound/Common_return.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:error", "sound/Common_error.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:Clap", "sound/Common_Clap.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:whale", "sound/Common_whale.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:fly", "sound/Common_fly.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:Coinoperated", "sound/Common_Coinoperated.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Common:Progressbar", "sound/Common_Progressbar.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"Common:star", "sound/Common_star.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"Effect:correct01", "sound/Effect_correct01.mp3", kNoRepeat, 0.5f, 0.0f, 0.0f, false, ""},
    {"Effect:correct02", "sound/Effect_correct02.mp3", kNoRepeat, 0.5f, 0.0f, 0.0f, false, ""},
    {"Effect:correct03", "sound/Effect_correct02.mp3", kNoRepeat, 0.5f, 0.0f, 0.0f, false, ""},
    {"Effect:correct04", "sound/Effect_correct02.mp3", kNoRepeat, 0.5f, 0.0f, 0.0f, false, ""},
    {"Effect:correct05", "sound/Effect_correct05.mp3", kNoRepeat, 0.5f, 0.0f, 0.0f, false, ""},
    {"Effect:correct06", "sound/Effect_correct05.mp3", kNoRepeat, 0.5f, 0.0f, 0.0f, false, ""},
    {"Effect:step01", "sound/Effect_correct01.mp3", kNoRepeat, 0.5f, 0.0f, 0.0f, false, ""},
    {"Effect:change01", "sound/Effect_correct02.mp3", kNoRepeat, 0.5f, 0.0f, 0.0f, false, ""},
    {"Effect:change02", "sound/Effect_correct02.mp3", kNoRepeat, 0.5f, 0.0f, 0.0f, false, ""},
    {"Effect:change03", "sound/Effect_change03.mp3", kNoRepeat, 0.5f, 0.0f, 0.0f, false, ""},
    {"Effect:change04", "sound/Effect_change04.mp3", kNoRepeat, 0.5f, 0.0f, 0.0f, false, ""},
    {"Effect:end01", "sound/Effect_bling.mp3", kNoRepeat, 0.5f, 0.0f, 0.0f, false, ""},
    {"Effect:lavender", "sound/Effect_lavender.mp3", kNoRepeat, 0.5f, 0.0f, 0.0f, false, ""},
    {"Effect:broken", "sound/Effect_broken.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Effect:gather", "", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Effect:tap", "sound/Effect_change04.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Effect:change05", "sound/Effect_change05.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},

    {"Vimsy:tone", "sound/Vimsy_tone01.mp3:sound/Vimsy_tone02.mp3:sound/Vimsy_tone03.mp3:sound/Vimsy_tone04.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Vimsy:yummy01", "sound/vimsy_yummy01.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesBird},
    {"Vimsy:yummy02", "sound/vimsy_yummy02.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesBird},
    {"Vimsy:yummy03", "sound/vimsy_yummy03.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesBird},
    {"Vimsy:smoothie01", "sound/vimsy_smoothie01.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, ""},
    {"Vimsy:smoothie02", "sound/vimsy_smoothie02.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, ""},
    {"Vimsy:smoothie03", "sound/vimsy_smoothie03.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, ""},
    {"Vimsy:lick", "sound/lick.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, ""},
    {"Vimsy:finish", "sound/vimsy_finish01.mp3:sound/vimsy_finish02.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Vimsy:idle", "sound/vimsy_idle01.mp3:sound/vimsy_idle02.mp3:sound/vimsy_idle03.mp3:sound/vimsy_idle04.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},
    {"Vimsy:cloth", "sound/vimsy_cloth01.mp3:sound/vimsy_cloth02.mp3", kNoRepeat, 1.0f, 4.0f, 0.0f, false, "Vimsy:cloth,Vimsy:cloth01"},
    {"Vimsy:newday", "sound/vimsy_newday01.mp3:sound/vimsy_newday02.mp3:sound/vimsy_newday03.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},
    {"Vimsy:homepage", "sound/vimsy_homepage.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Vimsy:happy", "sound/Vimsy_happy.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, kVoicesVamp},
    {"Vimsy:special", "", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Vimsy:end", "sound/vimsy_end.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Vimsy:end01", "sound/Vimsy_end01.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Vimsy:cloth001", "sound/vimsy_cloth.mp3", kNoRepeat, 1.0f, 4.0f, 0.0f, false, "Vimsy:cloth,Vimsy:cloth01"},

    {"Alien:end01", "sound/alien_end01.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Alien:end02", "sound/alien_end02.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Alien:help", "sound/alien_help.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},

    {"Boy:help", "sound/brother_help.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},
    {"Boy:end", "sound/brother_end.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Boy:help01", "sound/brother02_help.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},

    {"Vampire:smoothie01", "sound/vampire_smoothie.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, ""},
    {"Vampire:end", "sound/vampire_end.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Vampire:help01", "sound/vampire_help01.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},
    {"Vampire:help", "sound/vampire_help02.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},

    {"Primitive:smoothie02", "sound/primitive_smoothie.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Primitive:end", "sound/primitive_end.mp3", kNoRepeat, 1.0f, 7.0f, 0.0f, false, kVoicesVamp},
    {"Primitive:help", "sound/primitive_help.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},

    {"Dragon:smoothie03", "sound/dragon_smoothie.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, ""},
    {"Dragon:help", "sound/dragon_help.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},

    {"Wolf:end", "sound/werewolf_end.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Wolf:help01", "sound/werewolf_help01.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},
    {"Wolf:help", "sound/werewolf_help02.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},

    {"Zombie:drink", "sound/Zombie_drink.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Zombie:thank", "sound/zombie_thank.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Zombie:happy", "sound/zombie_happy.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Zombie:end01", "sound/zombie_end01.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Zombie:end02", "sound/zombie_end02.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Zombie:help", "sound/zombie_help.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},

    {"Quenna:end", "sound/quenna_end.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"Pelko:end", "sound/pelko_end.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"Pelko:help", "sound/pelko_help.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},

    {"Bird:help", "sound/bird_help.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},

    {"Skull:help", "sound/skull_help.mp3", kNoRepeat, 1.0f, 5.0f, 0.0f, false, kVoicesVamp},

    {"P000:suck", "sound/P000_suck.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:build01", "sound/P000_build01.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:build02", "sound/P000_build01.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:build03", "sound/P000_build02.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:build04", "sound/P000_build01.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:build07", "sound/P000_build03.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:build08", "sound/P000_build03.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:build09", "sound/P000_build02.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:build10", "sound/P000_build01.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:build11", "sound/P000_build01.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:build12", "sound/P000_build04.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:build13", "sound/P000_build05.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:cut", "sound/P000_cut.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:spin", "sound/P000_spin.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P000:wind", "sound/P008_005.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:firework", "sound/P000_firework.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:Open", "sound/P000_Open.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P000:close", "sound/P000_close.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"P001:001", "sound/P001_001.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P001:002", "sound/P001_002.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P001:003", "sound/P001_003.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P001:004", "sound/P001_004.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P001:005", "sound/P001_005.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P001:006", "sound/P001_006.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P001:007", "sound/P001_007.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P001:008", "sound/P001_008.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P001:009", "sound/P001_009.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P001:010", "sound/P001_010.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P001:011", "sound/P001_011.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P001:012", "sound/P001_012.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P001:013", "sound/P001_013.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P001:014", "sound/P001_014.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P001:015", "sound/P001_015.mp3", kNoRepeat, 1.0f, 0.6f, 0.0f, false, "P001:015"},
    {"P001:016", "sound/P001_016.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"P002:001", "sound/P002_001.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P002:002", "sound/P002_002.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P002:003", "sound/P002_003.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P002:004", "sound/P002_004.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P002:005", "sound/P002_005.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P002:006", "sound/P002_006.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P002:007", "sound/P002_007.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"P003:001", "sound/P003_001.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P003:002", "sound/P003_002.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P003:003", "sound/P003_003.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P003:004", "sound/P003_004_1.mp3:sound/P003_004_2.mp3", kNoRepeat, 1.0f, 0.6f, 0.0f, false, "P003:004"},
    {"P003:005", "sound/P003_005.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P003:006", "sound/P003_006.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P003:007", "sound/P003_007.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P003:008", "sound/P003_008.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P003:009", "sound/P003_009.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P003:010", "sound/P003_010.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P003:011", "sound/P003_011.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},

    {"P004:001", "sound/P004_001.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:002", "sound/P004_002.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:003", "sound/P004_003.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:004", "sound/P004_004.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:005", "sound/P004_005.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:006", "sound/P004_006.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:007", "sound/P004_007.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:008", "sound/P004_008.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:009", "sound/P004_009.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:010", "sound/P004_010.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:011", "sound/P004_011.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:012", "sound/P004_012.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:013", "sound/P004_013.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:014", "sound/P004_014_1.mp3:sound/P004_014_2.mp3", kNoRepeat, 1.0f, 0.3f, 0.0f, false, ""},
    {"P004:015", "sound/P004_015.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:016", "sound/P004_016.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:017", "sound/P004_017.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P004:018", "sound/P004_018.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"P005:001", "sound/P005_001.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P005:002", "sound/P005_002.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P005:003", "sound/P005_003.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P005:004", "sound/P005_004.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P005:005", "sound/P005_005.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P005:006", "sound/P005_006.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P005:007", "sound/P005_007.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P005:008", "sound/P005_008.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P005:009", "sound/P005_009.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P005:010", "sound/P005_010.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P005:011", "sound/P005_011.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P005:012", "sound/P005_012.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P005:013", "sound/P005_013.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P005:014", "sound/P005_014.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P005:015", "sound/P005_015.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P005:016", "sound/P005_016.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"P006:001", "sound/P006_001.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:002", "sound/P006_002.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:003", "sound/P004_001.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:004", "sound/P006_004.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P006:005", "", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:006", "sound/P006_006.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P006:007", "sound/P006_007.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:008", "sound/P006_008.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:009", "sound/P006_009.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:010", "sound/P006_010.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:011", "sound/P006_011.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P006:012", "sound/P006_012.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:013", "sound/P006_013.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:014", "sound/P006_014.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:015", "sound/P006_015.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:016", "sound/P006_016.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:017", "sound/P006_017.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:018", "sound/P006_018.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:019", "sound/P006_019.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:020", "sound/P006_020.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:021", "sound/P006_021.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:022", "sound/P006_022.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P006:023", "sound/P006_023.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"P007:001", "sound/P007_001_1.mp3:sound/P007_001_2.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P007:002", "sound/P007_002.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P007:003", "sound/P007_003.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P007:004", "sound/P007_004.mp3", kNoRepeat, 1.0f, 0.8f, 0.0f, false, "P007:004"},
    {"P007:005", "sound/P007_005.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P007:006", "sound/P009_020.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P007:007", "sound/P007_007.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P007:008", "sound/P007_008.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P007:009", "sound/P007_009.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P007:010", "sound/P005_008.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P007:011", "sound/P000_suck.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P007:012", "sound/P009_018.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P007:013", "sound/P007_013.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P007:014", "sound/P007_014.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P007:015", "sound/P007_015.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"P008:001", "sound/P008_001.mp3", kNoRepeat, 1.0f, 0.5f, 0.0f, false, "P008:001"},
    {"P008:002", "sound/P008_002.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P008:003", "sound/P008_003.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P008:004", "sound/P008_004.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P008:005", "sound/P008_005.mp3", kNoRepeat, 1.0f, 0.1f, 0.0f, false, "P008:005"},
    {"P008:006", "sound/P008_006.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P008:007", "sound/P008_007.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"P009:001", "sound/P009_001.mp3", kNoRepeat, 1.0f, 0.8f, 0.0f, false, ""},
    {"P009:002", "sound/P009_002.mp3", kNoRepeat, 1.0f, 1.0f, 0.0f, false, "P009:002"},
    {"P009:003", "sound/P009_003.mp3", kNoRepeat, 1.0f, 0.8f, 0.0f, false, ""},
    {"P009:004", "sound/P009_004.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P009:005", "sound/P009_005.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P009:006", "sound/P009_006.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P009:007", "sound/P009_007.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P009:008", "sound/P009_008.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P009:009", "sound/P009_009.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P009:010", "sound/P009_010.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P009:011", "sound/P009_011.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P009:012", "sound/P009_012.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P009:013", "sound/P009_013.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P009:014", "sound/P009_014.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P009:015", "sound/P009_015.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P009:016", "sound/P009_016.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P009:017", "sound/P009_017.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P009:018", "sound/P009_018.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P009:019", "sound/P009_019.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P009:020", "sound/P009_020.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"P010:001", "sound/P010_001.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P010:002", "sound/P010_002.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P010:003", "sound/P010_003.mp3", kNoRepeat, 1.0f, 1.0f, 0.0f, false, "P010:003"},
    {"P010:004", "sound/P010_004.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P010:005", "sound/P010_005.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P010:006", "sound/P010_006.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P010:007", "sound/P010_007.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P010:008", "sound/P010_008.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P010:009", "sound/P010_009.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P010:010", "sound/P010_010.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P010:011", "sound/P010_011.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P010:012", "sound/P010_012.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P010:013", "sound/P010_013.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P010:014", "sound/P010_014.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P010:015", "sound/P010_015.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P010:016", "sound/P010_016.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"P011:001", "sound/P011_001.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P011:002", "sound/P011_002_1.mp3:sound/P011_002_2.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P011:003", "sound/P011_003.mp3", kNoRepeat, 1.0f, 1.0f, 0.0f, false, "P011:003"},
    {"P011:004", "sound/P011_004.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P011:005", "sound/P011_005_1.mp3:sound/P011_005_2.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P011:006", "sound/P011_006.mp3", kNoRepeat, 1.0f, 0.3f, 0.0f, false, "P011:006"},
    {"P011:007", "sound/P011_007.mp3", kNoRepeat, 1.0f, 0.5f, 0.0f, false, "P011:007"},
    {"P011:008", "sound/P011_008.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P011:009", "sound/P011_009.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P011:010", "sound/P011_010.mp3", kNoRepeat, 1.0f, 0.5f, 0.0f, false, "P011:010"},
    {"P011:011", "sound/P011_011.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P011:012", "sound/P011_012.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P011:013", "sound/P011_013.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P011:014", "", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P011:015", "", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P011:016", "sound/P011_016.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P011:017", "sound/P011_017.mp3", kNoRepeat, 1.0f, 1.3f, 0.0f, false, "P011:017"},

    {"P012:001", "sound/P012_001_1.mp3:sound/P012_001_2.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P012:002", "sound/P012_002.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P012:003", "sound/P012_003.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P012:004", "sound/P012_004.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P012:005", "sound/P012_005.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P012:006", "sound/P012_006.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P012:007", "sound/P012_007.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P012:008", "sound/P012_008.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, true, ""},
    {"P012:009", "sound/P012_009.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"P020:001", "sound/P020_001.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P020:002", "sound/P020_002.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"P030:001", "sound/P030_001.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P030:002", "sound/P030_002.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    {"P041:001", "sound/P041_001.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P041:002", "sound/P041_002.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},
    {"P041:003", "sound/P041_003.mp3", kNoRepeat, 1.0f, 1.0f, 0.0f, false, "P041:003"},
    {"P041:004", "sound/P041_004.mp3", kNoRepeat, 1.0f, 0.0f, 0.0f, false, ""},

    // Built last; nothing plays it.
    {":", "", "", 0.0f, 0.0f, 0.0f, false, ""},
};

}  // namespace

// Ignores the language name, which is why the parameter has no name in code: every language gets
// the same keys and the same files. Each call walks the whole table and builds a new list, with no
// cache behind it, so a caller that needs the rows often does better to keep the result. The call
// takes no other input and has no failure result; only running out of memory, or an exception from
// copying a row, could end it early.
std::vector<SoundTemplate> SoundTemplate::buildRows(const std::string& /*languageName*/) {
    // Local to the call, so it starts empty each time and repeated calls never append to an
    // earlier result. Two callers get separate lists, and a change made to one of them reaches
    // neither the other list nor the constant table.
    std::vector<SoundTemplate> rows;
    // std::size takes the count from the array's type at compile time, so rows added to the table
    // are included without a number to maintain. The count covers the closing ":" row as well.
    // Reserving sets aside the space but creates no elements; the list is still empty afterwards
    // and push_back fills it from the front. Without this line the result would be the same, at
    // the price of several reallocations that move the rows already built.
    rows.reserve(std::size(kRows));
    // Takes each entry by reference, as it is only read. No row is skipped: those with an empty
    // files text and the closing ":" row are passed on as well, so the result has exactly as many
    // rows as the table and the same order. Code that goes through the result must therefore be
    // ready for rows that name no file.
    for (const Row& r : kRows) {
        // The values are matched to SoundTemplate by position, so this order has to follow that
        // type. Neighbouring columns of one type are the risk: swapping files with rule, or volume
        // with duration, would still compile and mix up the data in every row. For "P001:015" the
        // values are its key, "sound/P001_015.mp3", the shared rule name, 1, 0.6, 0, false and
        // "P001:015". Joined texts go through whole; splitting files at ':' and blockers at ',' is
        // left to whoever reads the row.
        rows.push_back({r.key, r.files, r.rule, r.volume, r.duration, r.delay, r.loop, r.blockers});
    }
    // Returning the local by name lets the list be handed over or moved, so the rows are not
    // copied one by one. The caller owns the result outright, and it stays valid however often
    // buildRows is called again.
    return rows;
}
