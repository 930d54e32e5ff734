// A book played by the scene page: any bytes as the book, its text typed out and clicked on until
// it ends or a cap is reached, branches chosen, then the page left. After a line "--role--" the
// input goes on as the Role.fbl of role "Fuzz", after "--skin--" as the skin's Index.fbl (the
// window then opens anew with it).
#include <cstdlib>

#include "fuzz_game.h"

namespace {

const char kSkin[] = "#SizeWindow 480,272;\n#ClientPos 0,0;\n";

// Never destroyed: the scene page's event node lives in a list of its own that goes first at exit.
PageRegistry* g_registry = nullptr;

QM_KernelCinema* cinema() { return static_cast<QM_KernelCinema*>(g_registry->findPage("Cinema")); }

void setUp() {
    qm_fuzz::startGame(kSkin);
    qm_fuzz::writeImage("Data\\Game\\Ui\\Act\\Dialog.qig", 400, 60, 100, 100, 100);
    qm_fuzz::writeImage("Data\\Game\\Ui\\Act\\DialogMask.qig", 400, 60, 128, 128, 128);
    qm_fuzz::writeImage("Data\\Game\\Ui\\Act\\PageNote.qig", 14, 14, 7, 8, 9);
    qm_fuzz::writeImage("Data\\Game\\Ui\\Act\\BranchButton_Up.qig", 188, 32, 11, 12, 13);
    qm_fuzz::writeImage("Data\\Game\\Ui\\Act\\BranchButton_Over.qig", 188, 32, 20, 20, 20);
    qm_fuzz::writeImage("Data\\Game\\Ground\\G.qig", 480, 272, 10, 20, 30);
    qm_fuzz::writeImage("Data\\Game\\CG\\C.qig", 480, 272, 40, 50, 60);
    qm_fuzz::writeImage("Data\\Game\\Role\\Girl\\S.qig", 40, 60, 70, 80, 90);
    qm_fuzz::writeImage("Data\\Game\\Role\\Girl\\E.qig", 10, 4, 1, 2, 3);
    qm_fuzz::writeImage("Data\\Game\\Role\\Girl\\M.qig", 6, 3, 4, 5, 6);
    qm_fuzz::writeText("Data\\Game\\Role\\Girl\\Role.fbl",
                       "#StdImage \"S.qig\";\n#EyeImage \"E.qig\";\n#EyePos 5, 10;\n#MouthImage \"M.qig\";\n"
                       "#MouthPos 8,30;\n#Name \"ab\";\n#End;\n");
    qm_fuzz::writeImage("Data\\Game\\Role\\Fuzz\\S.qig", 40, 60, 70, 80, 90);
    qm_fuzz::writeImage("Data\\Game\\Role\\Fuzz\\E.qig", 10, 4, 1, 2, 3);
    qm_fuzz::writeImage("Data\\Game\\Role\\Fuzz\\M.qig", 6, 3, 4, 5, 6);
    qm_fuzz::writeText("Data\\Game\\Books\\Next.book", "&START;#FblRoleSaid -1, \"next\";#End");
    Logic() = LogicState{};
    SetPlayerDefaults(Player());
    std::vector<std::unique_ptr<QM_Kernel>> pages;
    pages.push_back(std::make_unique<qm_fuzz::PlainPage>("BIOS"));
    pages.push_back(std::make_unique<QM_KernelCinema>());
    pages.push_back(std::make_unique<qm_fuzz::PlainPage>("PunchBoard"));
    pages.push_back(std::make_unique<qm_fuzz::PlainPage>("Map"));
    g_registry = new PageRegistry(std::move(pages));
    SetPageSeam(g_registry);
    SetSkinPageHost(g_registry);
    if (!qm_fuzz::openWindow()) abort();
    atexit([] {
        g_registry->switchTo("BIOS");
        qm_fuzz::closeWindow();
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    std::string book(reinterpret_cast<const char*>(data), size), role, skin;
    const size_t skinAt = book.find("\n--skin--\n");
    if (skinAt != std::string::npos) {
        skin = book.substr(skinAt + 10);
        book.resize(skinAt);
    }
    const size_t roleAt = book.find("\n--role--\n");
    if (roleAt != std::string::npos) {
        role = book.substr(roleAt + 10);
        book.resize(roleAt);
    }
    qm_fuzz::writeText("Data\\Game\\Books\\F.book", book);
    qm_fuzz::writeText("Data\\Game\\Role\\Fuzz\\Role.fbl", role);
    if (!skin.empty()) {
        qm_fuzz::closeWindow();
        qm_fuzz::startGame(skin);
        std::string answers;
        for (int i = 0; i < 64; ++i) answers += "button 1\n";
        qw_headless::setScript(answers);
        if (!qm_fuzz::openWindow()) {
            qw_headless::setScript("");
            qm_fuzz::startGame(kSkin);
            if (!qm_fuzz::openWindow()) abort();
            return 0;
        }
        qw_headless::setScript("");
    }
    cinema()->setSceneBook("Data\\Game\\Books\\F.book", "START");
    g_registry->switchTo("Cinema");
    for (int round = 0; round < 20 && std::strcmp(g_registry->currentName(), "Cinema") == 0; ++round) {
        for (int i = 0; i < 30; ++i) cinema()->step();
        // The dialog box, then where branch buttons stand.
        qm_fuzz::click(200, 100 + (round % 3) * 40);
    }
    g_registry->switchTo("BIOS");
    if (!skin.empty()) {
        qm_fuzz::closeWindow();
        qm_fuzz::startGame(kSkin);
        if (!qm_fuzz::openWindow()) abort();
    }
    return 0;
}
