// What every fuzz target shares: a private working folder, and files written into it through
// the host (the programs read them back through their own Win32 calls).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace qm_fuzz {

// Makes a fresh folder under /tmp the current one, once per process; returns its host path.
inline const std::string& workFolder() {
    static const std::string dir = [] {
        char name[] = "/tmp/qm_fuzz_XXXXXX";
        if (!mkdtemp(name)) abort();
        if (chdir(name) != 0) abort();
        return std::string(name);
    }();
    return dir;
}

// Writes bytes to a file relative to the working folder (a host path with '/').
inline void putFile(const char* relative, const uint8_t* data, size_t size) {
    std::string path = workFolder() + "/" + relative;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size && fwrite(data, 1, size, f) != size) abort();
    fclose(f);
}

// A fault the sanitizers cannot see: a round trip that changed the data.
#define QM_FUZZ_CHECK(cond)                                                          \
    do {                                                                             \
        if (!(cond)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            abort();                                                                 \
        }                                                                            \
    } while (0)

}  // namespace qm_fuzz
