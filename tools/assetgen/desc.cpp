/*
 * Turns description text into lists of picture and sound entries. ParseDescription joins continued
 * lines into statements and hands them one at a time to a Parser, whose folder and styles carry
 * over to later statements, so order matters: a style must stand before the entry that uses it. An
 * each statement expands its body and sends the results back through the same path. A bad
 * statement adds a message with file and line, and parsing goes on, so a result can hold both
 * entries and errors.
 */
#include "desc.h"

#include <cstdlib>
#include <set>

namespace assetgen {

// The match is exact and case-sensitive. When it fails, `out` keeps its old value.
bool ParseState(const std::string& text, State& out) {
    static const std::pair<const char*, State> names[] = {
        {"normal", State::Normal}, {"over", State::Over}, {"down", State::Down}, {"disabled", State::Disabled}};
    for (const auto& [name, state] : names)
        if (text == name) {
            out = state;
            return true;
        }
    return false;
}

const char* StateName(State s) {
    switch (s) {
        case State::Normal: return "normal";
        case State::Over: return "over";
        case State::Down: return "down";
        case State::Disabled: return "disabled";
    }
    return "?";
}

// Quotes may open and close inside a word: text="Open door" becomes the one word text=Open door,
// and "" gives an empty word. A quote character itself cannot be part of a value. On false,
// `words` holds the words before the unterminated one.
bool SplitWords(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // Without this, blanks at the end of the line would add an empty word.
        if (i >= line.size()) break;
        std::string word;
        bool quoted = false;
        while (i < line.size()) {
            char c = line[i];
            if (c == '"') {
                quoted = !quoted;
                ++i;
                continue;
            }
            if (!quoted && (c == ' ' || c == '\t')) break;
            word += c;
            ++i;
        }
        if (quoted) return false;
        words.push_back(word);
    }
    return true;
}

// An empty root adds no slash, so the path stays relative. Root "out" and name Skin\Up give
// out/Skin/Up.
std::string HostPath(const std::string& root, const std::string& gameName) {
    std::string out = root;
    if (!out.empty() && out.back() != '/') out += '/';
    for (char c : gameName) out += c == '\\' ? '/' : c;
    return out;
}

namespace {

struct Parser {
    std::string file;
    Description out;
    std::string folder;
    // Parameters as written, with style= still unresolved. A later style of the same name replaces
    // the earlier one.
    std::map<std::string, ParamMap> styles;
    // First line of the current statement, set by ParseDescription; messages about continuation
    // lines name it too.
    int line = 0;

    std::string where() const { return file + ":" + std::to_string(line); }
    void error(const std::string& text) { out.errors.push_back(where() + ": " + text); }

    // key=value words into `params`, styles expanded first so the entry's values win.
    bool readParams(const std::vector<std::string>& words, size_t from, ParamMap& params) {
        // Collected apart because style= may stand anywhere among the words, yet has to be applied
        // before the other keys. A key given twice keeps its last value.
        ParamMap own;
        for (size_t i = from; i < words.size(); ++i) {
            size_t eq = words[i].find('=');
            if (eq == std::string::npos || eq == 0) {
                error("expected key=value, found \"" + words[i] + "\"");
                return false;
            }
            own[words[i].substr(0, eq)] = words[i].substr(eq + 1);
        }
        params.clear();
        if (auto it = own.find("style"); it != own.end()) {
            if (!applyStyles(it->second, params, 0)) return false;
            own.erase(it);
        }
        for (auto& [k, v] : own) params[k] = v;
        return true;
    }

    // Applies a comma-separated list from left to right, so later styles override earlier ones.
    // Within one style the inner styles go first: if a has x=1 and b has style=a x=2, then style=b
    // yields x=2. An empty item, as after a trailing comma, is looked up like any other name.
    bool applyStyles(const std::string& list, ParamMap& params, int depth) {
        // Ends the recursion when a style refers to itself, directly or through others. Depths 0
        // to 8 pass, so nine nested levels are allowed.
        if (depth > 8) {
            error("styles nest too deeply");
            return false;
        }
        size_t start = 0;
        while (start <= list.size()) {
            size_t comma = list.find(',', start);
            std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            auto it = styles.find(name);
            if (it == styles.end()) {
                error("unknown style \"" + name + "\"");
                return false;
            }
            // Work on a copy: erasing the style key from the stored style would lose the reference
            // for later entries.
            ParamMap copy = it->second;
            if (auto inner = copy.find("style"); inner != copy.end()) {
                std::string innerList = inner->second;
                copy.erase(inner);
                if (!applyStyles(innerList, params, depth + 1)) return false;
            }
            for (auto& [k, v] : copy) params[k] = v;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return true;
    }

    // "64x32" gives 64 and 32. Both halves must be numbers to their last character and lie in 1 to
    // 4096, which also rejects the extreme values strtol returns on overflow. `w` and `h` change
    // only on success.
    static bool parseSize(const std::string& text, int& w, int& h) {
        size_t x = text.find('x');
        if (x == std::string::npos) return false;
        char* end = nullptr;
        std::string ws = text.substr(0, x), hs = text.substr(x + 1);
        long a = std::strtol(ws.c_str(), &end, 10);
        if (ws.empty() || *end) return false;
        long b = std::strtol(hs.c_str(), &end, 10);
        if (hs.empty() || *end) return false;
        if (a <= 0 || b <= 0 || a > 4096 || b > 4096) return false;
        w = (int)a;
        h = (int)b;
        return true;
    }

    void statement(const std::string& text) {
        // This has to come before the split into words: the body passes through here again and
        // still needs the quotes that SplitWords removes.
        if (text.rfind("each ", 0) == 0) {
            eachStatement(text);
            return;
        }
        std::vector<std::string> words;
        if (!SplitWords(text, words)) {
            error("unterminated quote");
            return;
        }
        if (words.empty()) return;
        const std::string& cmd = words[0];
        if (cmd == "folder") {
            if (words.size() != 2) return error("folder takes one path");
            folder = words[1];
            // Names are appended directly, so the folder must end in a backslash. An empty path in
            // quotes switches back to no folder.
            if (!folder.empty() && folder.back() != '\\') folder += '\\';
        } else if (cmd == "style") {
            if (words.size() < 2) return error("style needs a name");
            ParamMap params;
            // Styles keep their own style= reference; it is resolved where they are used.
            for (size_t i = 2; i < words.size(); ++i) {
                size_t eq = words[i].find('=');
                if (eq == std::string::npos || eq == 0) return error("expected key=value, found \"" + words[i] + "\"");
                params[words[i].substr(0, eq)] = words[i].substr(eq + 1);
            }
            styles[words[1]] = params;
        } else if (cmd == "picture") {
            pictureStatement(words);
        } else if (cmd == "sound") {
            if (words.size() < 2) return error("sound needs a name");
            SoundEntry s;
            s.name = folder + words[1];
            s.where = where();
            if (!readParams(words, 2, s.params)) return;
            out.sounds.push_back(s);
        } else {
            error("unknown statement \"" + cmd + "\"");
        }
    }

    // Builds one base entry with all that the states share, then adds either that entry or one
    // copy per states= item. Nothing is added until size, format and parameters have passed.
    void pictureStatement(const std::vector<std::string>& words) {
        if (words.size() < 4) return error("picture needs a name, a size WxH and a format");
        PictureEntry base;
        base.where = where();
        base.folder = folder;
        if (!parseSize(words[2], base.width, base.height)) return error("bad size \"" + words[2] + "\"");
        static const std::set<std::string> formats = {"bgr24", "bgr24c", "i8", "i8c"};
        base.format = words[3];
        if (!formats.count(base.format)) return error("unknown format \"" + base.format + "\"");
        if (!readParams(words, 4, base.params)) return;

        std::string name = words[1];
        auto statesIt = base.params.find("states");
        if (statesIt == base.params.end()) {
            if (name.find("{}") != std::string::npos) return error("{} in a name needs states=");
            if (auto st = base.params.find("state"); st != base.params.end()) {
                if (!ParseState(st->second, base.state)) return error("unknown state \"" + st->second + "\"");
                // The state now lives in its own field, so it is taken out of the parameters.
                base.params.erase(st);
            }
            base.name = folder + name;
            out.pictures.push_back(base);
            return;
        }
        std::string list = statesIt->second;
        base.params.erase(statesIt);
        size_t brace = name.find("{}");
        if (brace == std::string::npos) return error("states= needs {} in the name");
        size_t start = 0;
        // `<=` lets an empty list or a trailing comma produce an empty item, which is reported as
        // an error and not skipped.
        while (start <= list.size()) {
            size_t comma = list.find(',', start);
            std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            size_t colon = item.find(':');
            PictureEntry e = base;
            if (colon == std::string::npos || !ParseState(item.substr(colon + 1), e.state))
                return error("states= takes Word:state items, found \"" + item + "\"");
            std::string n = name;
            n.replace(brace, 2, item.substr(0, colon));
            e.name = folder + n;
            out.pictures.push_back(e);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }

    // each VAR=a,b,c: STATEMENT
    void eachStatement(const std::string& text) {
        // The first colon followed by a blank ends the value list, and the first = must come
        // before it. For "each N=1,2: sound a$N.wav", eq is 6 and colon 10, giving the variable
        // $N, the values 1,2 and the statements sound a1.wav and sound a2.wav.
        size_t colon = text.find(": ");
        size_t eq = text.find('=');
        if (colon == std::string::npos || eq == std::string::npos || eq > colon)
            return error("each takes VAR=a,b,c: statement");
        std::string var = "$" + text.substr(5, eq - 5);
        std::string values = text.substr(eq + 1, colon - eq - 1);
        std::string body = text.substr(colon + 2);
        if (var.size() < 2 || var.find(' ') != std::string::npos) return error("bad variable in each");
        size_t start = 0;
        while (start <= values.size()) {
            size_t comma = values.find(',', start);
            std::string v = values.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            std::string expanded = body;
            // The search resumes behind the inserted value, so a value containing the variable
            // cannot loop forever. This is plain text replacement: $N also matches the start of
            // $NAME.
            for (size_t at = expanded.find(var); at != std::string::npos; at = expanded.find(var, at + v.size()))
                expanded.replace(at, var.size(), v);
            // The body may be another each statement, which then runs for every outer value.
            statement(expanded);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
};

}  // namespace

// A statement is complete only when the next one begins, so it waits in `pending` until then,
// together with the number of its first line.
Description ParseDescription(const std::string& text, const std::string& fileName) {
    Parser p;
    p.file = fileName;
    std::string pending;
    int pendingLine = 0;
    int lineNo = 0;
    auto flush = [&] {
        if (!pending.empty()) {
            p.line = pendingLine;
            p.statement(pending);
        }
        pending.clear();
    };
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++lineNo;
        size_t first = line.find_first_not_of(" \t");
        // Indentation continues a statement only while one is pending; an indented line before the
        // first statement starts one.
        bool continued = first != 0 && first != std::string::npos;
        if (first == std::string::npos || line[first] == '#') {
            // Blank lines and comments neither start nor end a statement.
        } else if (continued && !pending.empty()) {
            pending += ' ';
            pending += line.substr(first);
        } else {
            flush();
            pending = line.substr(first);
            pendingLine = lineNo;
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    // No following line ends the last statement, so it is handed over here.
    flush();
    // A member is not moved implicitly on return; without std::move both lists would be copied.
    return std::move(p.out);
}

}  // namespace assetgen
