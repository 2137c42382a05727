/*
 * Keeps the game's texts in two languages side by side and returns them as a list in one of the
 * two. The language name is tested once per call, and that single answer picks the column for
 * every row, so a list never mixes languages. Rows come out in table order, each with its key
 * unchanged, so code that looks texts up by key works the same in both languages. The table itself
 * is constant, and a change of language takes a new call.
 */
#include "tables/MessageTemplate.h"

#include <iterator>

namespace {

// One text in both languages. The pointers refer to string literals, which live as long as the
// program, so the table owns no memory.
struct Row {
    // Same key for both languages. Rows of one group need not be neighbours: "vimsy:return" opens
    // the table and "vimsy:new" closes it.
    const char* key;
    // Line breaks are part of the text and are placed separately for each language, so the two
    // columns need not have the same number of lines.
    const char* chinese;
    // Must not be null, and neither may the Chinese text: buildRows makes a std::string from
    // whichever is chosen, and building one from a null pointer is undefined behaviour.
    const char* english;
};

// Trailing spaces and the spaces before line breaks belong to the texts: the finish screen lays
// them out as they stand.
const Row kRows[] = {
    {"vimsy:return", "确定退出游戏么？", "Are you sure you\nwant to leave?"},
    {"p020_book:icon_001", "爱打篮球的哥哥", "My brother is a basketball hardcore fan."},
    {"p020_book:icon_002", "其实我很喜欢和小表姐玩跷跷板",
     "My cousin and I love playing on the seesaw together."},
    {"p020_book:icon_003", "小镇里漂亮的桥是由我设计的！好看吗",
     "I designed the bridge of the town. Do you like it?"},
    {"p020_book:icon_004", "我爱吃冰淇淋，但是妈妈总是不给买。",
     "Mom doesn't buy me ice cream, but I love it."},
    {"p020_book:icon_005", "会魔法的昆娜是大家的偶像", "We admire Quenna for her magic!"},
    {"p020_book:icon_006", "佩尔可的兴趣就是星际旅行。但是他总是不会停“车”。",
     "Pelko loves space travel, but he'd better learn how to control his \"vehicle\"."},
    {"p020_book:icon_007", "妈妈的奶昔做的是最棒的！爸爸经常这么说",
     "Dad said mom always made the best smoothie."},
    {"p020_book:icon_008", "风车里藏满了薰衣草，僵尸叔叔很喜欢用他们泡澡",
     "There're lots of lavenders in the windmill. My uncle loves bathing in lavender flowers."},
    {"p020_book:icon_009", "每年，妈妈的毛衣都有新的类型发布，这次是海底世界",
     "Mom makes us sweaters every year. This year we got underwater elements inspired sweaters."},
    {"p020_book:icon_010", "僵尸叔叔喜欢躲在冰箱里喝冰镇可乐，希望他别再睡着了。",
     "My uncle loves drinking freezing soda in the fridge. I hope he won't fall asleep in the fringe any "
     "more."},
    {"p020_book:icon_011", "爱大扫除，我也很爱美。",
     "I love to look pretty. I also love the room to be cozy and clean."},
    {"p020_book:icon_012", "这个魔法的时钟是爷爷送给爸爸的。他一直都很爱惜",
     "Grandpa gave dad this magic clock. Dad adores it."},
    {"p020_book:icon_013", "电锯是用来锯木头的，但是只限树枝。",
     "Use the chainsaw to cut the tree branches. "},
    {"p020_book:icon_014", "晚上我曾到冰箱里偷吃的，那是一个伟大的冒险",
     "No one knows I used to grab a bite in the fridge at night. "},
    {"p020_book:icon_015", "我喜欢在沙发上缠着妈妈讲故事",
     "I love asking mom to hold me and read me stories on sofa."},
    {"p020_book:icon_016", "基普莎是我最喜欢的鱼，但是她脾气不太好。",
     "Kipsa is my favorite fish, but she has a bad personality."},
    {"p020_book:icon_017", "昆娜说，我最喜欢和它们玩猫捉老鼠的游戏。",
     "Quenna said she loves playing cat and mouse with them."},
    {"p020_book:icon_018", "哥哥送我的生日礼物，是不是很好看！",
     "See, my birthday gift from my brother. Nice, huh?"},
    {"p020_book:icon_019", "野人小表哥说这是画的房子，但这明明就是万圣节的面具",
     "They said it looks like a house. What do you say?"},
    {"p020_book:icon_020", "我的梦想是可以吃超大号冰淇淋，上面撒满可可球！",
     "I want a super huge ice cream cone with lots of chocolate sprinkles on top of it."},
    {"p020_book:icon_021", "大表哥去年海外夏令营带来的冰箱贴，他们称这个为柳树",
     "My elder cousin got this willow fridge magnet at his summer camp last year."},
    {"p020_book:icon_022", "薰衣草花束是真好看，每次我去看叔叔他都会送我。",
     "Every time I visit my uncle, he gives me a bunch of lavender. It's so beautiful."},
    {"p020_book:icon_023", "佩尔可用胶泥做的飞碟，真是好看。", "Pelko made it with plaster. It's so cool."},
    {"p020_book:icon_024", "每周末爸爸都会带着我们出海去钓鱼", "We go fishing with dad every weekend."},
    {"p020_book:icon_025", "哥哥用这个篮在家带着我玩漂流游戏。",
     "My brother and I are always drifting on the basket."},
    {"p020_book:icon_026", "哥哥的袜子总是落单，谁叫他不好好收拾。",
     "My brother never tidies his room. That makes sense why he can't find his socks. "},
    {"p020_book:icon_027", "漂亮的仙女棒，用它变出许多漂亮的衣服是每个小女生的梦想",
     "Lovely magic wand! Can you make me some beautiful clothes?"},
    {"p020_book:icon_028", "这瓶香水是僵尸叔叔多年的心血", "This perfume is the result of years' efforts."},
    {"p020_book:icon_029", "小表姐心爱玩具箱的钥匙，这是我们友谊的象征。",
     "This is the key to my cousin's toy box. We're so close that we share our toys."},
    {"p020_book:icon_030", "爸爸说这是男生的魔杖，可以让不好的变成好的。",
     "Dad said this wand is for boys. It transmutes bad things into good."},
    {"p041_finish:word_001",
     "非常感谢你，维姆\n西！能快乐的玩\n球是我每天最开\n心的事情！希望\n你也能爱上篮球！",
     "Thank you Vimsy! You \nknow nothing makes \nme happier than \nplaying basketball. \nHope you'll get to "
     "\nenjoy all the fun of \nplaying basketball \none day. "},
    {"p041_finish:word_002", "当跷跷板坏的时\n候，奈尔卡伤心了\n好久！它说你是\n她心中的英雄！",
     "The broken seesaw \nmade Nelka sad \nfor quite a long \ntime. You're her \nhero."},
    {"p041_finish:word_003", "冰淇淋，卖的，非常好！谢谢！维姆西！", "picture"},
    {"p041_finish:word_004", "冰淇淋，卖的，\n非常好！谢谢！\n维姆西！",
     "The ice creams \nwere selling \nvery quickly. \nThank you, Vimsy! "},
    {"p041_finish:word_005", "没有维姆西，就没\n有这么完美的演\n唱会！",
     "Thanks to Vimsy, \nthe concert was \namazing!"},
    {"p041_finish:word_006", "冰淇淋，卖的，非常好！谢谢！维姆西！", "picture"},
    {"p041_finish:word_007", "小店重新开张真\n的很开心！客人\n们也很开心！谢\n谢维姆西的帮助！",
     "The customers \nand I are happy \nto see the shop \nopen again. \nThank you, honey!"},
    {"p041_finish:word_008",
     "伴着薰衣草的微\n风，缓缓旋转的\n风车，满眼的色\n彩，再加上可爱\n的维姆西，这才是\n完美的景色！",
     "Windmill is spinning \nin the wind with the \nscent of lavender \nwafting in a gentle \nbreeze. "
     "Everything \nis so perfect."},
    {"p041_finish:word_009", "维姆西真是越来越\n能干了呢！客厅\n又变的这么漂亮\n了。",
     "Wow, look at the \nliving room. \nVimsy, you did a \ngreat job."},
    {"p041_finish:word_010", "这个惊喜真是太\n棒了！维姆西鬼精\n灵！真的太感谢\n你了。",
     "That's quite a \nsurprise! You \nare so sweet. \nThank you!"},
    {"p041_finish:word_011", "要好好的收拾自\n己的房间哦！这\n样爸爸妈妈才会\n更开心！",
     "The room is \nclean and tidy. \nMom must be \nproud of me."},
    {"p041_finish:word_012",
     "这么大的仓库，\n没想到维姆西这么\n快就整理的这般\n整齐，真不知用\n了什么魔法！谢\n谢我的宝贝！",
     "Vimsy, you \nfinished tidying \nthe warehouse in \nsuch a short time. \nThat's magic! \nThank you, "
     "love!"},
    {"popup:more", "你想玩更多我们的游戏吗？", "Wanna play more our games?"},
    {"vimsy:new", "准备开始新的一天么？", "Ready for a new day?"},
};

}  // namespace

// Builds a new list on each call and keeps no copy, so the caller may change or drop the result
// without touching the table.
std::vector<MessageTemplate> MessageTemplate::buildRows(const std::string& languageName) {
    // An exact, case-sensitive match: "Chinese" selects the Chinese column, while "chinese" or an
    // empty name selects the English one.
    const bool chinese = languageName == "Chinese";
    std::vector<MessageTemplate> rows;
    // The row count is known beforehand, so one allocation is enough and no string is moved while
    // the list grows.
    rows.reserve(std::size(kRows));
    // The condition picks a pointer before the std::string is made, so only the chosen text is
    // copied. For "popup:more" and any name but "Chinese", the row is that key with "Wanna play
    // more our games?".
    for (const Row& r : kRows) rows.push_back({r.key, chinese ? r.chinese : r.english});
    return rows;
}
