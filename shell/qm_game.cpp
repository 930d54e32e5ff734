#include "qm_game.h"

#include <cstdlib>
#include <cstring>

#include "qm_bios.h"
#include "qm_card.h"
#include "qm_compositor.h"
#include "qm_context.h"
#include "qm_logic.h"
#include "qm_music.h"
#include "qm_player.h"
#include "qm_registry.h"
#include "qm_skin.h"
#include "qm_sound.h"

void CutAtLastBackslash(char* path) {
    if (!path) return;
    size_t n = std::strlen(path);
    for (size_t i = n; i-- > 1;) {
        if (path[i] == '\\') {
            path[i] = '\0';
            return;
        }
    }
}

void RunIteration(PageRegistry& pages, void (*tick)()) {
    QM_Kernel* page = pages.current();
    if (!page) {
        AppContext().quitRequested = 1;
        return;
    }
    // present goes to the page this pass began with, even when step switched away from it.
    if (page->step()) page->present();
    if (tick) tick();
    MusicPlayer().poll();
    DWORD now = GetTickCount();
    page->storeSeed(now, std::rand());
    Sleep(10);
}

void RunMainLoop(PageRegistry& pages, void (*tick)()) {
    while (AppContext().quitRequested != 1) RunIteration(pages, tick);
    pages.switchTo("BIOS");
}

void ShutdownSave(bool startBookPlayed, bool recordsLoaded) {
    // Records never loaded hold defaults; writing them would replace the player's save.
    if (QM_MemoryCard* card = recordsLoaded ? MemoryCard() : nullptr) {
        saveSettings(card, AppContext().settings);
        SavePlayer(Player());
        SaveLogic(Logic());
    }
    if (startBookPlayed) DeleteFileA(QM_START_BOOK);
}

namespace {
bool settingsSoundOn() { return AppContext().settings.soundOn != 0; }

const QM_KernelBios* gBios = nullptr;
// The clock changes and saves the player; before the records are loaded it has nothing to work on.
void tickLoadedGame() {
    if (gBios && gBios->recordsLoaded) ClockTick();
}
}  // namespace

int RunQuintalis(HINSTANCE instance) {
    QM_AppContext& app = AppContext();
    app.instance = instance;
    DWORD n = GetModuleFileNameA(nullptr, app.executableDir, MAX_PATH);
    if (n >= MAX_PATH) n = MAX_PATH - 1;  // a cut path is still terminated
    app.executableDir[n] = '\0';
    CutAtLastBackslash(app.executableDir);
    SetCurrentDirectoryA(app.executableDir);

    SetSoundSwitch(settingsSoundOn);
    // Constructing the pages loads nothing; the root page's first step does the work.
    PageRegistry& pages = Registry();
    SetPageSeam(&pages);
    SetSkinPageHost(&pages);
    gBios = dynamic_cast<QM_KernelBios*>(pages.findPage("BIOS"));
    RunMainLoop(pages, tickLoadedGame);
    ShutdownSave(gBios && gBios->startBookPlayed, gBios && gBios->recordsLoaded);
    gBios = nullptr;
    TheCompositor().releaseFrame();  // while the drawing objects are still alive
    SetSkinPageHost(nullptr);
    SetPageSeam(nullptr);
    return 0;
}
