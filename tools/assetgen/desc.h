// Description files of the game data: which pictures and sounds to make, and with what.
//
// A file is UTF-8 text, one statement per line; a line starting with blanks continues the
// previous statement; `#` starts a comment line.
//
//   folder Skin\Default\ ...                 game-relative folder of the names that follow
//   style NAME key=value ...                 a named set of parameters (may itself use style=)
//   picture NAME WxH FORMAT key=value ...    one picture (FORMAT bgr24, bgr24c, i8 or i8c)
//   sound NAME key=value ...                 one sound file
//   each VAR=a,b,c: STATEMENT                the statement once per value, $VAR replaced
//
// A picture with states=Word:state,... is made once per state (normal, over, down,
// disabled), with {} in its name replaced by the word: Close_{} states=Up:normal,Over:over.
// Values with blanks are written in double quotes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assetgen {

enum class State { Normal, Over, Down, Disabled };
bool ParseState(const std::string& text, State& out);
const char* StateName(State s);

using ParamMap = std::map<std::string, std::string>;

struct PictureEntry {
    std::string name;  // game-relative, backslashes, no extension: Skin\Default\Button\Close_Up
    std::string folder;  // the folder statement in force, e.g. "Skin\Default\"
    int width = 0;
    int height = 0;
    std::string format;  // bgr24, bgr24c, i8 or i8c
    State state = State::Normal;
    ParamMap params;  // styles already applied; the entry's own values win
    std::string where;  // file:line, for messages
};

struct SoundEntry {
    std::string name;  // game-relative, with extension: Data\Sound\Click.wav
    ParamMap params;
    std::string where;
};

struct Description {
    std::vector<PictureEntry> pictures;
    std::vector<SoundEntry> sounds;
    std::vector<std::string> errors;  // "file:line: message"
};

Description ParseDescription(const std::string& text, const std::string& fileName);

// Splits a statement into words; a double-quoted part keeps its blanks (quotes removed).
// False on an unterminated quote.
bool SplitWords(const std::string& line, std::vector<std::string>& words);

// Game-relative name to a path below `root` with forward slashes.
std::string HostPath(const std::string& root, const std::string& gameName);

}  // namespace assetgen
