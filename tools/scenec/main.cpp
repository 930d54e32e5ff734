// scenec: compiles a Scenewick project (.prj) into the book and trigger index that the
// tool's compile command writes, for scenes authored as projects and built with the game.
//   scenec PROJECT.prj OUTDIR   ->  OUTDIR\NAME.idx and OUTDIR\NAME.book
//   scenec --check [--game DIR] PATH...
//       checks books, indexes, projects or folders of them as the game in DIR (default: the
//       current one) reads them: one "file:line: message" per problem, exit 1 on any error.
#include "qs_checker.h"
#include "qs_compiler.h"
#include "qs_files.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

void printError(const std::string& text) { ConsoleProjectHost("scenec").PrintError(text); }

void printLine(const std::string& text) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == INVALID_HANDLE_VALUE || !out) return;
    std::string line = text + "\n";
    DWORD put = 0;
    WriteFile(out, line.c_str(), (DWORD)line.size(), &put, nullptr);
}

int check(int argc, char** argv) {
    std::string game;
    std::vector<std::string> paths;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--game" && i + 1 < argc)
            game = argv[++i];
        else
            paths.push_back(a);
    }
    if (paths.empty()) {
        printError("usage: scenec --check [--game DIR] PATH...");
        return 2;
    }
    SceneChecker checker(game);
    for (const std::string& p : paths) checker.CheckPath(p);
    checker.Finish();
    for (const CheckProblem& p : checker.problems()) printLine(p.Text());
    return checker.hasErrors() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--check") return check(argc, argv);
    if (argc != 3) {
        printError("usage: scenec PROJECT.prj OUTDIR");
        printError("       scenec --check [--game DIR] PATH...");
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
