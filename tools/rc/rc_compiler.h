// Resource compiler for the .rc subset the programs use: dialogs, icons and raw custom
// resources, with a small preprocessor for resource.h style headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

// A type or a name: an integer id, or an upper-cased string as Windows' compiler stores it.
struct ResId {
    bool isString = false;
    unsigned id = 0;
    std::string name;
};

struct Resource {
    ResId type;
    ResId name;
    std::vector<uint8_t> data;
};

struct Output {
    std::vector<Resource> resources;
    std::vector<std::string> dependencies;  // every file read, for the build's dependency scan
};

// Compiles `rcPath`; relative file names are looked up beside the file that names them,
// then in `includeDirs`. On failure returns false and sets `error` to "file:line: message".
bool compile(const std::string& rcPath, const std::vector<std::string>& includeDirs, Output& out,
             std::string& error);

// C++ source that registers the resources with the platform layer at start-up.
std::string emitCpp(const Output& out);

}  // namespace rc
