// Scenewick projects (.prj): any file loaded, compiled to a book and index, saved, and the
// saved project loaded again and saved to the same bytes.
#include "qs_compiler.h"
#include "qs_files.h"
#include "qs_project.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"

namespace {

// Answers both file dialogs with false and drops messages, so a run never waits for a person. The
// items compared at the end come from the base host.
struct QuietHost : MemoryProjectHost {
    bool ChooseOpenFile(DWORD, const char*, char*) override { return false; }
    bool ChooseSaveFile(DWORD, const char*, char*) override { return false; }
    void ShowMessage(const char*, const char*) override {}
};

std::string contents(const char* hostPath) {
    std::ifstream f(qm_fuzz::workFolder() + "/" + hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        qm_fuzz::workFolder();
        CreateDirectoryA("out", nullptr);
        return true;
    }();
    (void)ready;
    qm_fuzz::putFile("in.prj", data, size);
    QuietHost host;
    Project p(host);
    p.Reset();
    if (!p.Load("in.prj")) return 0;

    BuildPlayBook compiler(p);
    compiler.setTargetPath("out\\Book");
    char path[1024] = {};
    // The build goes ahead only when CheckPath returns zero; both build steps then take the same
    // path buffer.
    if (!compiler.CheckPath(path)) {
        compiler.BuildTicket(path);
        compiler.BuildContent(path);
    }

    QM_FUZZ_CHECK(p.Save("a.prj"));
    // The second project gets a host of its own, so the items compared below come from a.prj
    // alone. The saves are compared with each other and not with in.prj, since a file can load
    // without being laid out as Save writes it.
    QuietHost host2;
    Project q(host2);
    q.Reset();
    QM_FUZZ_CHECK(q.Load("a.prj"));
    QM_FUZZ_CHECK(q.Save("b.prj"));
    QM_FUZZ_CHECK(contents("a.prj") == contents("b.prj"));
    QM_FUZZ_CHECK(host.items == host2.items);
    return 0;
}
