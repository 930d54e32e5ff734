// scenec: compiles a Scenewick project (.prj) into the book and trigger index that the
// tool's compile command writes, for scenes authored as projects and built with the game.
//   scenec PROJECT.prj OUTDIR   ->  OUTDIR\NAME.idx and OUTDIR\NAME.book
#include "qs_compiler.h"
#include "qs_files.h"

#include <windows.h>

#include <string>

namespace {

void printError(const std::string& text) { ConsoleProjectHost("scenec").PrintError(text); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        printError("usage: scenec PROJECT.prj OUTDIR");
        return 2;
    }
    std::string project = argv[1];
    std::string folder = argv[2];

    ConsoleProjectHost host("scenec");
    Project p(host);
    p.Reset();
    if (!p.Load(project.c_str())) return 1;

    // The output takes the project's name: Meet.prj gives Meet.idx and Meet.book.
    std::string base = WithExtension(project.c_str() + FileNameOffset(project.c_str()), "");
    if (base.empty()) {
        printError("no file name in " + project);
        return 1;
    }
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    if (!folder.empty() && GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES &&
        !CreateDirectoryA(folder.c_str(), nullptr)) {
        printError("cannot create the folder " + folder);
        return 1;
    }
    std::string target = folder.empty() ? base : folder + "\\" + base;

    BuildPlayBook compiler(p);
    compiler.setTargetPath(target);
    char path[1024] = {};
    if (compiler.CheckPath(path) || compiler.BuildTicket(path) || compiler.BuildContent(path)) return 1;
    return 0;
}
