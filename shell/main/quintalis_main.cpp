// Quintalis: the game's entry point.
#include <windows.h>

#include <memory>

#include "qm_bios.h"
#include "qm_cinema.h"
#include "qm_compositor.h"
#include "qm_game.h"
#include "qm_hitmap.h"
#include "qm_music.h"
#include "qm_pages.h"
#include "qm_registry.h"
#include "qm_skin.h"

namespace {

// Made before the entry point runs and released in reverse order at exit: the compositor,
// COM with the music player, then the skin window's lists and the hit map.
struct GameSingletons {
    GameSingletons() {
        TheCompositor();
        MusicPlayer();
        TheSkinWindow();
        TheHitMap();
    }
} g_singletons;

template <class Page>
std::unique_ptr<QM_Kernel> makePage() {
    return std::make_unique<Page>();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Creation order is the registry's order; the first is current.
    RegisterPageFactory(makePage<QM_KernelBios>);
    RegisterPageFactory(makePage<QM_KernelCalender>);
    RegisterPageFactory(makePage<QM_KernelActive>);
    RegisterPageFactory(makePage<QM_KernelMap>);
    RegisterPageFactory(makePage<QM_KernelPhone>);
    RegisterPageFactory(makePage<QM_KernelCinema>);
    RegisterPageFactory(makePage<QM_KernelMinimize>);
    RegisterPageFactory(makePage<QM_KernelAlbum>);
    RegisterPageFactory(makePage<QM_PunchBoard>);
    return RunQuintalis(instance);
}
