// The compiler: turns the project into the trigger index (.idx) and the book (.book)
// through which the game plays the scene.
#pragma once

#include "qs_project.h"

#include <string>

extern const char kBookFilter[];  // file chooser filter for the target book

// Speaker position of a step ("无", "左", "中", "右") as the role slot that speaks
// (-1 for nobody); `previous` for any other text.
int SpeakerNumber(const char* position, int previous);

// The bytes of the trigger index and of the book the compiler writes for the project; the
// book marks a once-only scene as played under `bookFileName` (its name without a folder).
std::string ComposeIndex(Project& project);
std::string ComposeBook(Project& project, const std::string& bookFileName);

class BuildPlayBook {
public:
    explicit BuildPlayBook(Project& project) : project_(project) {}

    // Puts the target book path into a 1024-byte buffer, asking for it the first time;
    // 1 when the writer cancels, else 0.
    int CheckPath(char* path);
    // The trigger index, written to the path with ".idx"; 1 (after a message box) on failure.
    int BuildTicket(const char* path);
    // The book, written to the path with ".book"; 1 (after a message box) on failure.
    int BuildContent(const char* path);
    // CheckPath, BuildTicket and BuildContent on one path; 1 when a step stopped, else 0.
    int Run();

    const std::string& targetPath() const { return target_; }
    void setTargetPath(const std::string& path) { target_ = path.substr(0, 1023); }

private:
    Project& project_;
    std::string target_;  // kept for the whole run of the tool, whatever project is loaded
};
