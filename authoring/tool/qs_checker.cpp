/*
 * Checks scene books, index files and projects and collects the problems found as text with a
 * position. CheckPath chooses the check by extension; a project is compiled in memory and its book
 * and index pass through the same checks as files. A book is read twice over: a walk through the
 * bytes finds what would play and whether it is well formed, then the arguments of the played
 * statements are compared with the game folder and its tables. Finish must come after all other
 * checks, because it looks for the checked books that nothing leads to. Positions are statement
 * numbers in books and string numbers in indexes.
 */
#include "qs_checker.h"

#include "qs_compiler.h"
#include "qs_files.h"
#include "qs_project.h"

#include <qm_fbl.h>
#include <qm_file.h>
#include <qm_logic.h>
#include <qm_scene_commands.h>

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr char kStart[] = "START";
constexpr size_t kSceneFieldMax = 49;  // branch captions and targets, book paths of the scene page
constexpr size_t kSpeakerNameMax = 11;
// The number of conditions, then the six conditions.
constexpr int kIndexStrings = 7;
constexpr size_t kIndexStringMax = 256;  // terminator included

bool EndsWith(const std::string& s, const char* tail) {
    size_t n = strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if ((s[s.size() - n + i] | 0x20) != (tail[i] | 0x20)) return false;
    return true;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Zero bytes are kept, which index files need. On failure the output stays unchanged.
bool ReadFileBytes(const std::string& path, std::string& out) {
    std::vector<uint8_t> bytes;
    if (!QM_File::readAll(path.c_str(), bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

std::string FileName(const std::string& path) { return path.substr(FileNameOffset(path.c_str())); }

// Keeps the trailing separator, so a file name can be appended directly.
std::string Folder(const std::string& path) {
    size_t at = FileNameOffset(path.c_str());
    return path.substr(0, at);
}

// The names of a folder's entries that match `pattern`, in the system's order.
std::vector<std::string> List(const std::string& folder, const char* pattern) {
    std::vector<std::string> out;
    // An empty folder means the current directory.
    std::string glob = folder.empty() ? pattern : folder + "\\" + pattern;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(glob.c_str(), &fd);
    // Also the result when nothing matches, so a missing folder and an empty one both give an
    // empty list.
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        fd.cFileName[sizeof fd.cFileName - 1] = 0;
        out.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return out;
}

// Each letter stands for one argument, 'i' for an integer and the rest for quoted text: "is" gives
// 整数, "文字".
std::string KindsText(const char* kinds) {
    std::string out;
    for (const char* k = kinds; *k; ++k) {
        if (!out.empty()) out += ", ";
        out += *k == 'i' ? "整数" : "\"文字\"";
    }
    return out.empty() ? "没有参数" : out;
}

// Control bytes of a name shown as escapes, so one problem stays one line.
std::string Printable(const std::string& s) {
    std::string out;
    // Bytes from 0x80 up pass unchanged, which keeps Chinese names readable; the cast stops a
    // signed char from looking like a control byte. The byte 0x01 becomes \x01.
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if ((unsigned char)c < 0x20) out += "\\x" + std::string(1, "0123456789abcdef"[(c >> 4) & 15]) + "0123456789abcdef"[c & 15];
        else out += c;
    }
    return out;
}

std::string Join(const std::string& folder, const std::string& name) {
    // Follows the style of the given folder: "a/b" is joined with "/", while "a\b" and a plain "a"
    // get "\".
    bool slashes = folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos;
    return folder + (slashes ? "/" : "\\") + name;
}

// Line breaks and tabs are not blanks here, so they make a statement malformed when they stand
// between arguments.
bool IsBlank(char c) { return c == ' ' || c == ','; }

// Whether the arguments of a statement were written as the table has them: nothing but
// blanks and commas between them, integers of digits only, and a ";" right after the last.
// `from` is the reader position after the command name.
bool WellFormed(const FblReader& r, const QM_SceneCommand& c, const QM_SceneArgs& a, uint32_t from) {
    const char* d = r.data.get();
    const uint32_t n = r.length;
    uint32_t p = from;
    // Tells whether the terminator consumed so far was the ";" of the statement. A command name
    // directly followed by ";" has no arguments.
    bool ended = from > 0 && d[from - 1] == ';';
    for (int i = 0; i < a.count; ++i) {
        if (ended) return false;  // the statement ended before this argument
        // The reader's position after argument i, its terminator included.
        uint32_t end = a.end[i];
        while (p < end && IsBlank(d[p])) ++p;
        if (c.args[i] == 'i') {
            uint32_t q = p;
            // A sign is allowed, but at least one digit must follow it. For "12;" the digits stop
            // at 2 and end is 3, so it passes; for "12a;" they stop at 2 with end at 4, so it
            // fails.
            if (q < end && (d[q] == '-' || d[q] == '+')) ++q;
            uint32_t digits = q;
            while (q < end && d[q] >= '0' && d[q] <= '9') ++q;
            if (q == digits) return false;
            // The word ends at its terminator, which the reader consumed.
            if (q + 1 != end) return false;
            ended = d[q] == ';';
        } else if (d[p] != '"') {
            return false;  // the reader skipped text before the opening quote
        }
        p = end;
    }
    // The last integer already took the ";" with it. After a quoted text, or an integer ended by a
    // blank, the ";" is still to come, so "12 ;" is accepted below.
    if (ended) return true;
    while (p < n && IsBlank(d[p])) ++p;
    return p < n && d[p] == ';';
}

// A statement that passed the first pass, kept with its number for the checks of the second.
struct BookStatement {
    int number = 0;
    const QM_SceneCommand* command = nullptr;
    QM_SceneArgs args;
};

}  // namespace

std::string CheckProblem::Text() const {
    // Gives, for example, "a.book:3: warning: ..." with the step name at the end when there is
    // one.
    std::string out = file + ":" + std::to_string(line) + ": ";
    if (warning) out += "warning: ";
    out += message;
    if (!step.empty()) out += "（步骤 " + step + "）";
    return out;
}

SceneChecker::SceneChecker(std::string gameDir) : game_(std::move(gameDir)) {
    while (game_.size() > 1 && (game_.back() == '\\' || game_.back() == '/')) game_.pop_back();
}

std::string SceneChecker::gamePath(const std::string& relative) const {
    // Without a game folder, paths are relative to the current directory.
    return game_.empty() ? relative : game_ + "\\" + relative;
}

bool SceneChecker::exists(const std::string& relative) const {
    DWORD a = GetFileAttributesA(gamePath(relative).c_str());
    // A folder of that name does not count as the file.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

void SceneChecker::add(const std::string& file, int line, bool warning, const std::string& message,
                       const std::vector<std::string>* steps) {
    CheckProblem p;
    p.file = file;
    p.line = line;
    p.warning = warning;
    p.message = message;
    // Statement n belongs to entry n - 1. Books read from disk have no steps, and a number past
    // the end gets none.
    if (steps && line >= 1 && (size_t)line <= steps->size()) p.step = (*steps)[(size_t)line - 1];
    problems_.push_back(p);
}

bool SceneChecker::hasErrors() const {
    // Warnings alone leave this false.
    return std::any_of(problems_.begin(), problems_.end(), [](const CheckProblem& p) { return !p.warning; });
}

void SceneChecker::CheckBook(const std::string& shown, const std::string& bookFileName, const std::string& bytes,
                             const std::vector<std::string>& steps) {
    // Only problems added from here on are sorted, so those of earlier files keep their place. The
    // stable sort keeps the order of discovery within one statement.
    size_t first = problems_.size();
    checkBook(shown, bookFileName, bytes, steps);
    // In the book's order, whichever pass found them.
    std::stable_sort(problems_.begin() + (ptrdiff_t)first, problems_.end(),
                     [](const CheckProblem& a, const CheckProblem& b) { return a.line < b.line; });
}

void SceneChecker::checkBook(const std::string& shown, const std::string& bookFileName, const std::string& bytes,
                             const std::vector<std::string>& steps) {
    // Recorded before any check, so Finish also considers books that fail below.
    checkedBooks_.push_back({shown, bookFileName});
    auto problem = [&](int line, const std::string& message) { add(shown, line, false, message, &steps); };

    FblReader r;
    r.openBytes(bytes.data(), (uint32_t)bytes.size());
    // Where the game starts: the first "&START" anywhere, found as the player finds it.
    uint32_t startAt = 0;
    // The position after the label is compared with each label met in the walk, so the walk goes
    // live at the same place as the player even if &START occurs twice.
    bool hasStart = r.seekLabel(kStart);
    if (hasStart) startAt = r.pos;

    const char* d = r.data.get();
    const uint32_t n = r.length;
    uint32_t p = 0;
    int number = 0;
    // live holds between &START and #End, started from &START on. reportedDead limits the report
    // to one per stretch of statements that never play.
    bool live = false, started = false, reportedDead = false;
    int liveStatements = 0;
    std::vector<BookStatement> played;
    while (p < n) {
        char c = d[p];
        // Comments are skipped whole, so a "#" or "&" inside them is not taken for a statement or
        // label.
        if (c == '/' && p + 1 < n && d[p + 1] == '/') {
            while (p < n && d[p] != '\r' && d[p] != '\n') ++p;
            continue;
        }
        if (c == '&') {
            r.pos = p + 1;
            char name[FBL_BUFFER_SIZE];
            uint32_t q = p + 1, k = 0;
            while (q < n && d[q] != ' ' && d[q] != ';') {
                // A name too long for the buffer is cut, but the scan goes on so that the position
                // stays right.
                if (k < sizeof name - 1) name[k++] = d[q];
                ++q;
            }
            name[k] = 0;
            uint32_t after = q < n ? q + 1 : q;
            if (!started && hasStart && after == startAt) {
                live = started = true;
            } else if (!live) {
                // The label is placed at the statement that follows it.
                problem(number + 1, "标签 &" + std::string(name) + " 前面已经结束（#End），没有任何地方会从这里播放");
                reportedDead = true;
            }
            p = after;
            continue;
        }
        if (c != '#') {
            ++p;
            continue;
        }
        // Counts each statement met, including #End, unknown commands and ones that never play;
        // otherwise the numbers would not line up with the step list.
        ++number;
        r.pos = p;
        // An error left by the previous statement would otherwise be read as this one's.
        r.error = FBL_OK;
        const char* name = r.nextCommand(nullptr);
        // The reader gives null both for #End and for a broken statement; the name in its buffer
        // tells them apart. An #End cut off by the end of the file still counts as one.
        bool isEnd = !name && std::strcmp(r.commandBuffer, "End") == 0 &&
                     (r.error == FBL_OK || r.error == FBL_EOF_IN_COMMAND);
        if (!name && !isEnd) {
            if (live) problem(number, "语句在文件末尾中断");
            break;
        }
        if (isEnd) {
            // Only an #End that stops playing opens a new stretch to report; a second one in a row
            // changes nothing.
            if (live) {
                live = false;
                reportedDead = false;
            }
            p = r.pos;
            continue;
        }
        if (!live) {
            if (!reportedDead) {
                problem(number, started ? "#End 之后的语句不会播放" : "&START 之前的语句不会播放");
                reportedDead = true;
            }
            // Read past its arguments as the player would have.
            if (const QM_SceneCommand* cmd = QM_FindSceneCommand(name)) {
                // Without this, a "#" or "&" inside a quoted text would be taken for a new
                // statement.
                QM_SceneArgs skipped;
                QM_ReadSceneArgs(r, *cmd, skipped);
            }
            // Moves at least one byte on, whatever the reader did, so the loop cannot stand still.
            p = std::max(r.pos, p + 1);
            continue;
        }
        ++liveStatements;
        std::string commandName = name;
        const QM_SceneCommand* cmd = QM_FindSceneCommand(name);
        // The argument kinds of an unknown command are not known, so the walk goes on right behind
        // its name.
        if (!cmd) {
            problem(number, "未知命令 #" + Printable(commandName) + "（场景播放器会跳过它）");
            p = std::max(r.pos, p + 1);
            continue;
        }
        // Remembered before the arguments are read, because WellFormed goes over the same bytes
        // again.
        uint32_t from = r.pos;
        BookStatement st;
        st.number = number;
        st.command = cmd;
        bool read = QM_ReadSceneArgs(r, *cmd, st.args);
        // The reader is more lenient than the written form: it may skip stray text and still
        // succeed, which WellFormed turns into a problem.
        if (!read || !WellFormed(r, *cmd, st.args, from)) {
            problem(number, "#" + commandName + " 的参数不对：应为 " + KindsText(cmd->args));
        } else {
            // Only statements with complete arguments get here, so the second pass can use them
            // without asking again.
            played.push_back(st);
        }
        p = std::max(r.pos, p + 1);
    }
    // Comes after the walk, so malformed order is reported as well. Nothing was collected in
    // played, since only the start label makes the walk live.
    if (!hasStart) {
        problem(1, "没有标签 &START：游戏从 &START 开始播放，这本剧本什么也不会播放");
        return;
    }

    LogicState known;
    BuildDefaultCollection(known);
    for (const BookStatement& st : played) {
        const QM_SceneArgs& a = st.args;
        const int line = st.number;
        // Numbers and texts are indexed by argument position: a place in the first argument is
        // number[0], a name in the second is text[1].
        const std::string& s0 = a.text[0];
        switch (st.command->id) {
        case QM_CMD_SET_GROUND:
            // An empty name needs no file.
            if (!s0.empty() && !exists(std::string("Data\\Game\\Ground\\") + s0))
                problem(line, "背景 " + Quoted(s0) + " 不在 Data\\Game\\Ground\\ 中");
            break;
        case QM_CMD_SET_CG:
            if (!s0.empty() && !exists(std::string("Data\\Game\\CG\\") + s0))
                problem(line, "CG " + Quoted(s0) + " 不在 Data\\Game\\CG\\ 中");
            break;
        case QM_CMD_SET_BGM:
            // NONE is accepted as well as the empty name for music and sound, but not for
            // backgrounds and CGs.
            if (!s0.empty() && s0 != "NONE" && !exists(std::string("Data\\Game\\BGM\\") + s0))
                problem(line, "音乐 " + Quoted(s0) + " 不在 Data\\Game\\BGM\\ 中");
            break;
        case QM_CMD_SET_SE:
            if (!s0.empty() && s0 != "NONE" && !exists(std::string("Data\\Game\\SE\\") + s0))
                problem(line, "音效 " + Quoted(s0) + " 不在 Data\\Game\\SE\\ 中");
            break;
        case QM_CMD_SET_ROLE: {
            const std::string& role = a.text[1];
            if (a.number[0] < 0 || a.number[0] > 2)
                problem(line, "角色位置 " + std::to_string(a.number[0]) + " 不是 0、1、2");
            // "无" is how the compiler empties a place.
            if (role.empty() || role == "无") break;
            // A role is a folder, which exists() would reject, so its attributes are read directly
            // before Role.fbl is looked for inside it.
            DWORD attr = GetFileAttributesA(gamePath("Data\\Game\\Role\\" + role).c_str());
            if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY))
                problem(line, "角色 " + Quoted(role) + " 不在 Data\\Game\\Role\\ 中");
            else if (!exists("Data\\Game\\Role\\" + role + "\\Role.fbl"))
                problem(line, "角色 " + Quoted(role) + " 的文件夹里没有 Role.fbl");
            break;
        }
        case QM_CMD_SHOW_ROLE:
        case QM_CMD_HIDE_ROLE:
            if (a.number[0] < 0 || a.number[0] > 2)
                problem(line, "角色位置 " + std::to_string(a.number[0]) + " 不是 0、1、2");
            break;
        case QM_CMD_ROLE_SAID: {
            // Unlike the commands that show or hide a role, speech also accepts -1.
            if (a.number[0] < -1 || a.number[0] > 2)
                problem(line, "说话者位置 " + std::to_string(a.number[0]) + " 不是 -1、0、1、2");
            const std::string& text = a.text[1];
            // Clamped before the cast, so a huge text cannot turn into a negative length. Only a
            // text within the limit is tested for a split last character.
            const int32_t length = (int32_t)std::min<size_t>(text.size(), 0x7FFFFFFF);
            if (length > QM_SPOKEN_TEXT_MAX)
                problem(line, "台词有 " + std::to_string(length) + " 字节，对话框只显示 " +
                                  std::to_string(QM_SpokenBytesShown(text.c_str(), length)) + " 字节（最多 92）");
            else if (QM_EndsInsideCharacter(text.c_str(), length))
                problem(line, "台词在一个汉字的中间结束");
            break;
        }
        case QM_CMD_SET_SPEAKER_NAME:
            // Counted in bytes, not characters.
            if (s0.size() > kSpeakerNameMax)
                problem(line, "说话者名字有 " + std::to_string(s0.size()) + " 字节，对话框只显示 11 字节");
            break;
        case QM_CMD_SET_BRANCH: {
            const std::string& caption = a.text[1];
            const std::string& target = a.text[2];
            if (a.number[0] < 0 || a.number[0] > 2)
                problem(line, "分支编号 " + std::to_string(a.number[0]) + " 不是 0、1、2");
            if (caption.empty() && target.empty()) break;  // the compiler's filler for no choice
            // Without a target there is nothing more to look up. A missing caption is reported
            // too, but the target is still checked.
            if (target.empty()) {
                problem(line, "分支 " + Quoted(caption) + " 没有目标");
                break;
            }
            if (caption.empty()) problem(line, "分支目标 " + Quoted(target) + " 没有分支文字");
            if (caption.size() > kSceneFieldMax)
                problem(line, "分支文字有 " + std::to_string(caption.size()) + " 字节，按钮只显示 49 字节");
            std::string book = std::string(kBooksFolder) + target + ".book";
            // The limit covers the whole path, so folder and extension use up part of it and the
            // target name itself must be shorter.
            if (book.size() > kSceneFieldMax) {
                problem(line, "分支目标 " + Quoted(target) + " 太长：场景播放器只接受 49 字节的剧本路径 " + book);
                break;
            }
            std::string targetBytes;
            if (!ReadFileBytes(gamePath(book), targetBytes)) {
                // A writer often gives the file name; the player adds the extension itself.
                bool named = EndsWith(target, ".book");
                problem(line, "分支目标 " + Quoted(target) + " 没有剧本 " + book + (named ? "（目标只写剧本名，不带 .book）" : ""));
                break;
            }
            FblReader t;
            t.openBytes(targetBytes.data(), (uint32_t)targetBytes.size());
            // A branch enters its book at &START, so an existing file without that label leads
            // nowhere.
            if (!t.seekLabel(kStart)) problem(line, "分支目标 " + book + " 没有标签 &START");
            break;
        }
        case QM_CMD_ADD_BOARD:
            if (a.number[0] < 0 || a.number[0] > 9)
                problem(line, "动画编号 " + std::to_string(a.number[0]) + " 不是 0 到 9");
            // The third and fourth arguments are picture paths relative to the game folder; each
            // missing one gets its own problem.
            for (int k : {2, 3})
                if (!exists(a.text[k])) problem(line, "动画图片 " + Quoted(a.text[k]) + " 不在游戏文件夹中");
            break;
        case QM_CMD_REMOVE_BOARD:
            if (a.number[0] < 0 || a.number[0] > 9)
                problem(line, "动画编号 " + std::to_string(a.number[0]) + " 不是 0 到 9");
            break;
        case QM_CMD_ACCEPT_REWARD: {
            // The length is tested first, so the second character can be read.
            if (s0.size() < 2 || s0[0] != '#' || (s0[1] != 'C' && s0[1] != 'L' && s0[1] != 'U')) {
                problem(line, "奖励 " + Quoted(s0) + " 不起作用：奖励以 #C、#L 或 #U 开头");
                break;
            }
            // For #U the rest of the text must be the exact name of a row in the default
            // collection. The other two kinds are checked by prefix only.
            if (s0[1] == 'U') {
                std::string row = s0.substr(2);
                bool found = false;
                for (const QM_CollectionRow& r2 : known.collection) found |= row == r2.name;
                if (!found) problem(line, "奖励 " + Quoted(s0) + "：收藏里没有 " + Quoted(row));
            }
            break;
        }
        default:
            break;
        }
    }
    // Unknown and malformed statements count as live here, so this does not repeat a problem
    // reported for them.
    if (liveStatements == 0) problem(1, "从 &START 起没有任何会播放的语句");
}

void SceneChecker::CheckIndex(const std::string& shown, const std::string& idxFileName, const std::string& bytes,
                              const std::string* bookBytes, bool bookExists) {
    // The line of an index problem is the number of the string, from 1 to 7.
    auto problem = [&](int line, const std::string& message) { add(shown, line, false, message); };
    std::string strings[kIndexStrings];
    size_t pos = 0;
    for (int i = 0; i < kIndexStrings; ++i) {
        size_t zero = bytes.find('\0', pos);
        // The limit includes the terminator: 255 bytes pass, 256 do not. After a failure the later
        // strings cannot be located, so the check ends; the last string needs its terminator too.
        if (zero == std::string::npos || zero - pos >= kIndexStringMax) {
            problem(i + 1, zero == std::string::npos ? "索引在第 " + std::to_string(i + 1) + " 个字符串处就结束了，游戏会跳过它"
                                                     : "第 " + std::to_string(i + 1) +
                                                           " 个字符串超过 255 字节，游戏会跳过这个索引");
            return;
        }
        strings[i] = bytes.substr(pos, zero - pos);
        pos = zero + 1;
    }
    if (std::strtol(strings[0].c_str(), nullptr, 10) != 6)
        problem(1, "索引应有 6 个条件，这里写的是 " + Quoted(strings[0]) + "，游戏会跳过它");

    const std::string& time = strings[1];
    if (std::none_of(kTimeConditions, kTimeConditions + kTimeConditionCount, [&](const char* t) { return time == t; }))
        problem(2, "时段 " + Quoted(time) + " 不是游戏认识的时段（无限制、随机、时段A(0~6) … 时段D(19~24)）");
    LogicState known;
    BuildDefaultCollection(known);
    const std::string& place = strings[2];
    bool placeKnown = place == "无限制";
    // Entry 0 of the place table is left out; the names are counted from 1, as in the character
    // table below.
    for (int i = 1; i <= kPlaceCount; ++i) placeKnown |= place == kPlaces[i].name;
    // A phone answer's entry names the person called where a place would stand.
    for (const QM_CollectionRow& row : known.collection)
        placeKnown |= row.kind == kCollectActor && place == row.name;
    if (!placeKnown) problem(3, "地点 " + Quoted(place) + " 不是游戏里的地点，也不是能打电话的人物");
    const std::string& actor = strings[3];
    bool actorKnown = actor == "无";
    for (int i = 1; i <= kCharacterCount; ++i) actorKnown |= actor == kCharacterNames[i];
    if (!actorKnown) problem(4, "人物 " + Quoted(actor) + " 不是游戏里的人物（无、孟小桃、Emily、夏蓝、王豆妈）");
    const std::string& title = strings[5];
    bool titleKnown = title == "无";
    // Only rows of the impression kind serve as titles, so a name from another part of the
    // collection is refused.
    for (const QM_CollectionRow& row : known.collection)
        titleKnown |= row.kind == kCollectImpression && title == row.name;
    if (!titleKnown) problem(6, "称号 " + Quoted(title) + " 不是游戏里的称号");
    const std::string& flag = strings[6];
    if (flag != kOnceOnly && flag != kRepeatable)
        problem(7, "次数 " + Quoted(flag) + " 应为 仅执行一次 或 无次数限制");

    // Swaps the last three characters: "a01.idx" becomes "a01.book".
    std::string book = idxFileName.size() >= 3 ? idxFileName.substr(0, idxFileName.size() - 3) + "book" : idxFileName;
    // The limit includes the extension. The check stops here because the rest concerns a book that
    // would not be played.
    if (book.size() > (size_t)kBookNameMax) {
        problem(1, "剧本名 " + book + " 有 " + std::to_string(book.size()) +
                       " 字节，超过 33：场景播放器接不下，游戏会跳过这个索引");
        return;
    }
    if (!bookExists) {
        problem(1, "索引的剧本 " + book + " 不存在");
        return;
    }
    if (flag == kOnceOnly && bookBytes) {
        // The mark must be a reward the scene actually reaches.
        std::string mark = "#L" + book;
        bool marked = false;
        FblReader r;
        r.openBytes(bookBytes->data(), (uint32_t)bookBytes->size());
        const char* label = kStart;
        // The label is passed once to jump to &START; null then continues from there until the
        // reader gives no further command. A reward behind #End is therefore not found.
        while (const char* name = r.nextCommand(label)) {
            label = nullptr;
            const QM_SceneCommand* cmd = QM_FindSceneCommand(name);
            if (!cmd) continue;
            QM_SceneArgs a;
            if (!QM_ReadSceneArgs(r, *cmd, a)) continue;
            marked |= cmd->id == QM_CMD_ACCEPT_REWARD && a.text[0] == mark;
        }
        if (!marked) problem(7, "仅执行一次的剧情缺少奖励 " + Quoted(mark) + "，会一次又一次地触发");
    }
    if (flag != kOnceOnly)
        add(shown, 7, true, "可重复的剧情：播放后条件依然成立，在同一地点会接连再次出现");
}

// The result tells whether the file could be read, not whether it is free of problems; for those
// see hasErrors.
bool SceneChecker::CheckBookFile(const std::string& path) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        add(path, 1, false, "无法读取剧本文件");
        return false;
    }
    CheckBook(path, FileName(path), bytes);
    return true;
}

bool SceneChecker::CheckIndexFile(const std::string& path) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        add(path, 1, false, "无法读取索引文件");
        return false;
    }
    std::string name = FileName(path);
    // The book is looked for beside the index, not in the game folder, so a pair can be checked
    // before it is installed.
    std::string book = Folder(path) + (name.size() >= 3 ? name.substr(0, name.size() - 3) + "book" : name);
    std::string bookBytes;
    bool bookExists = ReadFileBytes(book, bookBytes);
    CheckIndex(path, name, bytes, bookExists ? &bookBytes : nullptr, bookExists);
    return true;
}

bool SceneChecker::CheckProjectFile(const std::string& path) {
    // The project is compiled in memory as the command-line compiler would compile it: the
    // book takes the project's name.
    struct QuietHost : ConsoleProjectHost {
        // Load explains a failure through the host's message. Kept here, the text becomes part of
        // the problem instead of being shown on its own.
        std::string* message;
        explicit QuietHost(std::string* m) : ConsoleProjectHost("scenec"), message(m) {}
        void ShowMessage(const char* text, const char*) override { *message = text ? text : ""; }
    };
    std::string failure;
    QuietHost quiet(&failure);
    Vac vac;
    Project p(quiet, vac);
    p.Reset();
    if (!p.Load(path.c_str())) {
        add(path, 1, false, "无法读取剧本项目：" + failure);
        return false;
    }
    std::string book = WithExtension(FileName(path).c_str(), ".book");
    std::vector<std::string> steps;
    // Each item compiles to kStatementsPerStep statements, so its name is repeated that often;
    // this lets add() find the step from the statement number.
    for (const std::string& item : quiet.items)
        for (int k = 0; k < kStatementsPerStep; ++k) steps.push_back(item);
    std::string bookBytes = ComposeBook(p, book);
    CheckBook(path, book, bookBytes, steps);
    std::string idx = WithExtension(book.c_str(), ".idx");
    // Problems of the index carry the project's path as well. The book was just composed, so it
    // counts as existing even if no file was ever written.
    CheckIndex(path, idx, ComposeIndex(p), &bookBytes, true);
    return true;
}

bool SceneChecker::CheckPath(const std::string& path) {
    DWORD attr = GetFileAttributesA(path.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES) {
        add(path, 1, false, "找不到这个文件或文件夹");
        return false;
    }
    if (attr & FILE_ATTRIBUTE_DIRECTORY) {
        std::string folder = path;
        while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
        // Subfolders are not entered, as List leaves directories out. The results of the single
        // files are dropped: a folder counts as checked even if some could not be read.
        for (const char* pattern : {"*.book", "*.idx", "*.prj"})
            for (const std::string& name : List(folder, pattern)) CheckPath(Join(folder, name));
        return true;
    }
    // The case of the extension does not matter.
    if (EndsWith(path, ".book")) return CheckBookFile(path);
    if (EndsWith(path, ".idx")) return CheckIndexFile(path);
    if (EndsWith(path, ".prj")) return CheckProjectFile(path);
    add(path, 1, false, "不是 .book、.idx 或 .prj 文件");
    return false;
}

// Meant to run once, after the last file; a second call would add its warnings again.
void SceneChecker::Finish() {
    // What the game can reach: every place's own book, the start book, every book an index
    // names and every branch target of the books folder.
    std::set<std::string> reached;
    // File names on Windows ignore case, so names are compared in lower case. Only ASCII letters
    // change; the bytes of Chinese names stay intact.
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        return s;
    };
    for (int i = 1; i <= kPlaceCount; ++i) reached.insert(lower(std::string(kPlaces[i].id) + ".book"));
    reached.insert("start.book");
    std::string books = gamePath("Data\\Game\\Books");
    for (const std::string& idx : List(books, "*.idx")) reached.insert(lower(idx.substr(0, idx.size() - 3) + "book"));
    // Reads every book of the game folder, not just the checked ones, since any of them may branch
    // to a checked book. One that cannot be read adds no targets.
    for (const std::string& name : List(books, "*.book")) {
        std::string bytes;
        if (!ReadFileBytes(books + "\\" + name, bytes)) continue;
        FblReader r;
        r.openBytes(bytes.data(), (uint32_t)bytes.size());
        const char* label = kStart;
        // Follows the book from &START to where playing ends, so a branch behind #End does not
        // make its target reachable. Whether the branching book is itself reachable is not asked.
        while (const char* command = r.nextCommand(label)) {
            label = nullptr;
            const QM_SceneCommand* cmd = QM_FindSceneCommand(command);
            QM_SceneArgs a;
            if (cmd && QM_ReadSceneArgs(r, *cmd, a) && cmd->id == QM_CMD_SET_BRANCH && !a.text[2].empty())
                reached.insert(lower(a.text[2] + ".book"));
        }
    }
    // Books compiled from a project are shown under the project's path and are left out by the
    // extension test.
    for (const CheckedBook& b : checkedBooks_)
        if (EndsWith(b.shown, ".book") && !reached.count(lower(b.name)))
            add(b.shown, 1, true, "没有索引、分支或地点会播放这本剧本");
}
