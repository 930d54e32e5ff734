// QuilmarImage: converts Windows bitmaps to the game's .qig images.
#include "qm_converter.h"

int main(int argc, char** argv) {
    // The arguments arrive in the ANSI code page, as every path the program handles.
    return RunQuilmarImage(std::vector<std::string>(argv, argv + argc));
}
