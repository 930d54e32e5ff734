// qw_rc INPUT.rc -o OUTPUT.cpp [-I DIR]... [--depfile FILE]
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "rc_compiler.h"

namespace {

std::string escapeDep(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == ' ' || c == '#' || c == '$') o.push_back(c == '$' ? '$' : '\\');
        o.push_back(c);
    }
    return o;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing before the test brings out errors still held in the buffer; a failed open gives
    // false as well.
    return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output, depfile;
    std::vector<std::string> includes;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option without its value matches none of the branches, since the input file may not
        // start with '-', and ends as an unknown argument.
        if (a == "-o" && i + 1 < argc) output = argv[++i];
        else if (a == "-I" && i + 1 < argc) includes.push_back(argv[++i]);
        else if (a.rfind("-I", 0) == 0 && a.size() > 2) includes.push_back(a.substr(2));
        else if (a == "--depfile" && i + 1 < argc) depfile = argv[++i];
        else if (input.empty() && !a.empty() && a[0] != '-') input = a;
        else {
            std::fprintf(stderr, "qw_rc: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (input.empty() || output.empty()) {
        std::fprintf(stderr, "usage: qw_rc INPUT.rc -o OUTPUT.cpp [-I DIR]... [--depfile FILE]\n");
        return 2;
    }
    rc::Output out;
    std::string error;
    if (!rc::compile(input, includes, out, error)) {
        std::fprintf(stderr, "%s: error\n", error.c_str());
        return 1;
    }
    if (!writeFile(output, rc::emitCpp(out))) {
        std::fprintf(stderr, "qw_rc: cannot write %s\n", output.c_str());
        return 1;
    }
    // Written after the output, so a failed compile leaves no new dependency list. The list
    // includes the input file itself, which the compiler records along with the headers and data
    // files it reads.
    if (!depfile.empty()) {
        std::string d = escapeDep(output) + ":";
        for (const std::string& dep : out.dependencies) d += " " + escapeDep(dep);
        d += "\n";
        std::ofstream f(depfile, std::ios::binary | std::ios::trunc);
        f << d;
        if (!f.flush()) {
            std::fprintf(stderr, "qw_rc: cannot write %s\n", depfile.c_str());
            return 1;
        }
    }
    return 0;
}
