// The four books built into the game, composed in memory for a section label.
#include <cstring>
#include <string>

#include "qm_cinema.h"

namespace {

// The text goes in unescaped, so it must not hold a double quote itself.
std::string str(const char* s) { return std::string("\"") + s + "\""; }

// Empty args drop the space as well: "FblShowRole" with "2" gives #FblShowRole 2; while a bare
// command gives just its name between # and the semicolon.
std::string stmt(const char* command, const std::string& args = "") {
    return std::string("#") + command + (args.empty() ? "" : " " + args) + ";";
}

// Slot -1 is for a line whose speaker has no figure: the page stores the number but moves no mouth
// for it.
std::string said(int slot, const char* text) { return stmt("FblRoleSaid", std::to_string(slot) + ", " + str(text)); }

}  // namespace

// Returns false for a path that is none of the four names, and prepareBook then opens the path as
// a file. The text begins with & and the label, so that running the book from that same label
// finds its start.
bool ComposeBuiltInBook(const char* bookPath, const char* label, bool female, char* out, size_t size) {
    if (!bookPath || !out || size == 0) return false;
    if (!label) label = "";
    std::string book = std::string("&") + label + ";";
    if (std::strcmp(bookPath, QM_BOOK_NEW_IMPRESSION) == 0) {
        std::string speech = std::string("喂喂~~据说你最近将会开启人生的另一种体验哦。到收藏页看看，应该会是") + label + "吧。";
        book += stmt("FblSetGround", str("Park_01_Day.qig"));
        book += stmt("FblSetSpeekerName", str("???"));
        book += stmt("FblSetRole", "2, " + str("Witch"));
        book += stmt("FblShowRole", "2");
        book += said(2, speech.c_str());
    } else if (std::strcmp(bookPath, QM_BOOK_BLACKOUT) == 0) {
        book += stmt("FblSetGround", str("Dizziness_01.qig"));
        book += stmt("FblSetSpeekerName", str("神秘少女"));
        book += said(-1, "有人昏倒了!快，快进行人工呼吸!~~~呼呼~~~嗯~~~~嗯~~~~~哦哦~~~啊~啊~~~~");
        book += stmt("FblSetGround", str("Park_01_Day.qig"));
        book += stmt("FblSetSpeekerName", str("%(Player)"));
        book += said(-1, "呜呜~~我这是在哪?脸上好像有什么东西粘粘的...");
        book += stmt("FblSetSpeekerName", str("王豆妈"));
        book += stmt("FblSetRole", "2, " + str("Wangdouma"));
        book += female ? said(2, "放心，就算你体力耗尽了老娘我也没那种倾向。我感兴趣的只有哔----而已")
                       : said(2, "爽~~嘿嘿。现在的年轻人啊就是不注意身体。你体力耗尽,要不是老娘我及时赶到你就挂了。");
        book += stmt("FblSetSpeekerName", str("%(Player)"));
        book += said(-1, "啊啊啊啊啊----你该不会KISS了吧.....我的初吻啊......");
    } else if (std::strcmp(bookPath, QM_BOOK_PHONE_SHUTDOWN) == 0) {
        book += stmt("FblSetGround", str("Phone.qig"));
        book += stmt("FblSetSpeekerName", str("服务台"));
        book += said(-1, "您好，您所拨打的电话已关机。");
    } else if (std::strcmp(bookPath, QM_BOOK_INVALID_NUMBER) == 0) {
        book += stmt("FblSetGround", str("Phone.qig"));
        book += stmt("FblSetSpeekerName", str("服务台"));
        book += said(-1, "您好，您所拨打的号码是空号。");
    } else {
        return false;
    }
    // The closing zero needs room too: 100 bytes of text need a size of at least 101. A longer
    // text is refused whole and out stays untouched.
    if (book.size() >= size) return false;
    std::memcpy(out, book.c_str(), book.size() + 1);
    return true;
}
