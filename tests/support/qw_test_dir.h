// A fresh folder of its own for one test: ctest runs every test as its own process, many at
// once, so names built from clocks, seeds or counters collide.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace qw_test {

inline std::filesystem::path uniqueDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace qw_test
