// Texts of the game data are written in UTF-8 and shipped in the game's code page (GBK).
#pragma once

#include <string>

namespace assetgen {

// UTF-8 (a leading byte-order mark is dropped) to GBK. False with a message naming the line
// of the first character GBK cannot hold, or of bytes that are not UTF-8.
bool Utf8ToGbk(const std::string& utf8, std::string& gbk, std::string& error);

}  // namespace assetgen
