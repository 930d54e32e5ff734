// QuilmarImage: converts Windows bitmaps to the game's .qig images.
#include "qm_converter.h"

#include <windows.h>

int main(int argc, char** argv) {
    // The command line in the ANSI code page, split as the C runtime does on Windows.
    std::vector<std::string> args = SplitCommandLine(GetCommandLineA());
    if (args.empty())
        for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    return RunQuilmarImage(args);
}
