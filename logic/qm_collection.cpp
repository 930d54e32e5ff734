/*
 * Builds the album's starting rows and unlocks title rows as the player's activity counts reach
 * set values. BuildDefaultCollection copies the default table into a LogicState with each row
 * locked. TitleCheck compares the counts with the rule table and passes a match to AwardTitle,
 * which searches the collection and requests a scene for a newly unlocked title. The two tables
 * are joined only by the title text, so a rule's title must equal a row's name byte for byte.
 */
#include <cstring>

#include "qm_logic.h"

namespace {

// The name is the key by which rows are found, both by AwardTitle and by a reward such as
// "#UCG02". The text is a description for impressions, but an image path for items and actors.
struct DefaultRow {
    uint32_t kind;
    const char* name;
    const char* text;
};

// What a new game can earn, in album order.
const DefaultRow kDefaultRows[kDefaultCollectionRows] = {
    {kCollectImpression, "路人甲", "史上最易入手的头衔,打酱油之必备马甲"},
    {kCollectImpression, "投资爱好者", "盯着K线喝完第九杯咖啡,你开始觉得红红绿绿也挺好看。"},
    {kCollectImpression, "股票高手", "涨停跌停都面不改色,连雾铃港口的海鸥都来找你打听行情。"},
    {kCollectImpression, "大佬", "一句话能让商业街安静三秒,出门记得给钟楼的鸽子留点零钱。"},
    {kCollectImpression, "白面书生", "握笔的手还白白净净,颜料却已经在袖口悄悄安了家。"},
    {kCollectImpression, "准艺术家", "画板不离身,雾铃的晨雾第一次在你笔下有了颜色。"},
    {kCollectImpression, "精神富有者", "钱包也许瘪瘪的,心里却装着整片海和一整座钟楼。"},
    {kCollectImpression, "大师", "你一落笔,港口的老钟都忍不住多响了一声。"},
    {kCollectImpression, "干干净净", "头发理了,脸也洗了,清清爽爽的你今天值得被多看一眼。"},
    {kCollectImpression, "洁癖", "每根头发都待在它该待的位置,灰尘见了你都要绕道走。"},
    {kCollectImpression, "闲不住", "一天不出门就浑身发痒,雾铃的每条小巷都认得你的脚步声。"},
    {kCollectImpression, "野营爱好者", "一顶帐篷,满天星星,海风就是你的晚安曲。"},
    {kCollectImpression, "见多识广", "从灯塔到集市都走了个遍,镇上的新鲜事你总是头一个知道。"},
    {kCollectImpression, "经济适用男", "第一份工钱到手,踏实肯干的样子很受楼下阿姨们欢迎。"},
    {kCollectImpression, "工作狂", "一天连轴转了五班,连港口的钟楼都劝你歇一歇。"},
    {kCollectImpression, "百事通", "新闻、八卦、潮汐表,问你准没错。"},
    {kCollectImpression, "优秀职员", "资料理得井井有条,老板悄悄在你的名字旁画了颗小星星。"},
    {kCollectImpression, "商业精英", "西装笔挺,消息灵通,谈判桌上你就是那声最准时的钟响。"},
    {kCollectImpression, "小资情调", "一杯拿铁配一本闲书,窗外的雾都被你坐出了诗意。"},
    {kCollectImpression, "游戏高手", "手柄一握天下我有,深夜的通关音效比港口的钟声还响亮。"},
    {kCollectImpression, "花花公子", "玩得转、嘴又甜,走在街上总有人回头——可别玩过了头。"},
    {kCollectImpression, "爱美青年", "镜子前多站了五分钟,衣柜里又多了三件新衬衫。"},
    {kCollectImpression, "风度翩翩", "衣着得体、举止从容,连海风吹过都像在为你配乐。"},
    {kCollectImpression, "奶油小生", "白净、精致、香喷喷,小桃甜点橱窗里的蛋糕都要让你三分。"},
    {kCollectImpression, "身强力壮", "一口气跑到灯塔脸不红气不喘,扛袋大米上楼也不在话下。"},
    {kCollectImpression, "筋肉男", "一身结实的肌肉闪闪发亮,连王豆妈都忍不住捏了一把。"},
    {kCollectImpression, "早睡早起精神好", "晨雾还没散,你已经神清气爽地听完了第一声钟响。"},
    {kCollectImpression, "颓废青年", "被子是最好的朋友,枕头是最懂你的知己。"},
    {kCollectImpression, "猪一样的人生", "吃了睡、睡了吃,钟楼报时都吵不醒你——倒也挺幸福。"},
    {kCollectImpression, "美少女猎手", "雾铃的姑娘们都听说过你的大名,至于是好是坏……自己体会。"},
    {kCollectImpression, "天才怪叔叔", "脑袋里装满奇思妙想,就是常被小朋友指着喊“怪叔叔”。"},
    {kCollectImpression, "豆妈的梦中情人", "王豆妈一提起你就脸红,这份厚爱请务必收好。"},
    {kCollectImpression, "妄想改造人", "总觉得身体里藏着一台机器,今天也在认真等待变身的那一刻。"},
    {kCollectImpression, "女王的仆从", "端茶倒水随叫随到,女王一个眼神你就心领神会。"},
    {kCollectImpression, "少女救赎者", "在她最难过的时候,是你陪她走完了那段起雾的路。"},
    {kCollectImpression, "风流倜傥", "谈笑间潇洒自如,走过码头时连海鸥都停下来看你。"},
    {kCollectImpression, "妇女之友", "买菜、聊天、帮忙搬东西,镇上的阿姨们都把你当自家孩子。"},
    {kCollectImpression, "火星人", "行为成谜、脑回路清奇,大家一致认定你来自遥远的火星。"},
    {kCollectItem, "CG01", "Data\\Game\\CG\\CG01.qig"},
    {kCollectItem, "CG02", "Data\\Game\\CG\\CG02.qig"},
    {kCollectItem, "CG03", "Data\\Game\\CG\\CG03.qig"},
    {kCollectItem, "CG04", "Data\\Game\\CG\\CG04.qig"},
    {kCollectActor, "孟小桃", "Data\\Game\\Ui\\Collection\\Actor_Mengxiaotao.qig"},
    {kCollectActor, "夏蓝", "Data\\Game\\Ui\\Collection\\Actor_Xialan.qig"},
    {kCollectActor, "Emily", "Data\\Game\\Ui\\Collection\\Actor_Emily.qig"},
    {kCollectActor, "王豆妈", "Data\\Game\\Ui\\Collection\\Actor_Wangdouma.qig"},
    {kCollectActor, "小魔女", "Data\\Game\\Ui\\Collection\\Actor_Witch.qig"},
};

// The count is an exact value, not a lower limit.
struct TitleRule {
    int count;
    const char* title;
};
// Rules left out of an initializer are zero-filled, and TitleCheck skips a count of 0. Without
// that, a player who had done nothing would match an empty rule with a null title.
struct KindRules {
    TitleRule rules[4];  // unused rules have count 0
};

// Activity kinds 1..10 in order; a rule fires while the count equals its value.
const KindRules kTitleRules[kActivityKinds] = {
    {{{9, "投资爱好者"}, {19, "股票高手"}, {47, "大佬"}}},
    {{{5, "百事通"}, {11, "优秀职员"}, {23, "商业精英"}}},
    {{{5, "白面书生"}, {11, "准艺术家"}, {23, "精神富有者"}, {63, "大师"}}},
    {{{11, "小资情调"}, {23, "游戏高手"}, {47, "花花公子"}}},
    {{{1, "干干净净"}, {47, "洁癖"}}},
    {{{11, "爱美青年"}, {23, "风度翩翩"}, {47, "奶油小生"}}},
    {{{11, "闲不住"}, {23, "野营爱好者"}, {47, "见多识广"}}},
    {{{23, "身强力壮"}, {47, "筋肉男"}}},
    {{{1, "经济适用男"}, {5, "工作狂"}}},
    {{{1, "早睡早起精神好"}, {3, "颓废青年"}, {5, "猪一样的人生"}}},
};

// Zeroes the rest of the field, since rows are saved to the card as raw bytes, and keeps a
// terminator by copying at most 255 bytes.
void copyField(char (&dst)[256], const char* src) {
    std::memset(dst, 0, sizeof dst);
    std::strncpy(dst, src, sizeof dst - 1);
}

}  // namespace

// Discards the collection it is given, unlocked rows included. LoadLogic therefore calls it only
// when the card's collection record cannot be read.
void BuildDefaultCollection(LogicState& s) {
    s.collection.clear();
    s.collection.reserve(kDefaultCollectionRows);
    // The table's size is fixed by kDefaultCollectionRows. A constant larger than the rows written
    // out would leave null names here, which strncpy cannot take, so the two must change together.
    for (const DefaultRow& d : kDefaultRows) {
        QM_CollectionRow row{};
        row.locked = 1;
        // AwardTitle and ApplyReward clear only the lock; this flag stays set when a row is
        // unlocked.
        row.isNew = 1;
        row.kind = d.kind;
        copyField(row.name, d.name);
        copyField(row.text, d.text);
        s.collection.push_back(row);
    }
}

void TitleCheck(LogicState& s) {
    const PlayerRecord& p = Player();
    for (int k = 0; k < kActivityKinds; ++k) {
        for (const TitleRule& r : kTitleRules[k].rules) {
            // With the first activity kind at 9 this awards 投资爱好者; at 10 nothing matches until 19.
            // A count that jumps past a value between two calls misses that title. Calling again
            // while the count stands still is harmless, as AwardTitle requests a scene only for a
            // locked row.
            if (r.count > 0 && p.activityCount[k] == r.count) {
                AwardTitle(s, r.title);
                // The counts within one kind all differ, so no second rule could match.
                break;
            }
        }
    }
}

// Returns true when the title has a row, whether or not it was already unlocked, and false for a
// null or unknown name.
bool AwardTitle(LogicState& s, const char* name) {
    if (!name) return false;
    for (QM_CollectionRow& row : s.collection) {
        // The kind is tested too, so an actor or item that shares the name is not unlocked as a
        // title.
        if (row.kind != kCollectImpression || std::strcmp(row.name, name) != 0) continue;
        if (row.locked) {
            // Unlocking before the request means a repeated award finds the row open and does not
            // ask for the scene again.
            row.locked = 0;
            RequestScene("InternalBook_NewImpression", row.name);
        }
        return true;
    }
    return false;
}
