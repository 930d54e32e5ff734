/*
 * Plays one looping piece of background music through a DirectShow filter graph. playMusic stops
 * the running piece, builds the path, replaces the graph and runs it; poll then drains the graph's
 * events from the main loop. The two share playing_, which is set once Run has succeeded, so
 * stopping or polling an idle player does nothing.
 */
#include "qm_music.h"

#include <cstring>

#include "qm_context.h"

namespace {

template <class T>
void releaseInterface(T*& p) {
    // Clearing the pointer makes a second release harmless, as when playMusic releases and the
    // destructor does so later.
    if (p) p->Release();
    p = nullptr;
}

// COM for the game thread, from before the player exists until after it is gone.
struct ComSession {
    HRESULT hr;
    ComSession() : hr(CoInitialize(nullptr)) {}
    ~ComSession() {
        // S_FALSE, for a thread already initialised, counts as success and needs its matching
        // CoUninitialize; a failed call must not be balanced.
        if (SUCCEEDED(hr)) CoUninitialize();
    }
};

bool soundOn() { return AppContext().settings.soundOn != 0; }

}  // namespace

QM_MusicPlayer::QM_MusicPlayer() { build(); }

QM_MusicPlayer::~QM_MusicPlayer() { release(); }

// Expects the pointers to be null or released, since it overwrites them without releasing. After a
// failure the interfaces already obtained stay held until release().
bool QM_MusicPlayer::build() {
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                (void**)&graph))) {
        graph = nullptr;
        return false;
    }
    if (FAILED(graph->QueryInterface(IID_IMediaControl, (void**)&control))) {
        control = nullptr;
        return false;
    }
    if (FAILED(graph->QueryInterface(IID_IMediaEvent, (void**)&event))) {
        event = nullptr;
        return false;
    }
    if (FAILED(graph->QueryInterface(IID_IMediaSeeking, (void**)&seeking))) {
        seeking = nullptr;
        return false;
    }
    if (FAILED(graph->QueryInterface(IID_IBasicAudio, (void**)&audio))) {
        audio = nullptr;
        return false;
    }
    return true;
}

void QM_MusicPlayer::release() {
    if (control && playing_) control->Stop();
    playing_ = false;
    releaseInterface(control);
    releaseInterface(event);
    releaseInterface(seeking);
    releaseInterface(audio);
    releaseInterface(graph);
}

bool QM_MusicPlayer::playMusic(const char* fileName) {
    stopMusic();
    if (!fileName || !*fileName || std::strcmp(fileName, QM_MUSIC_NONE) == 0 || !soundOn()) return false;
    char path[MAX_PATH];
    size_t folder = std::strlen(QM_MUSIC_FOLDER), name = std::strlen(fileName);
    // The sum leaves out the terminator, so with a 260-byte buffer at most 259 characters pass.
    if (folder + name >= sizeof path) return false;  // a cut name would be another file
    std::memcpy(path, QM_MUSIC_FOLDER, folder);
    std::memcpy(path + folder, fileName, name + 1);
    WCHAR wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) <= 0) return false;

    // A graph that has rendered one file keeps its filters; the next piece gets a new one.
    release();
    if (!build() || !control) return false;
    if (FAILED(graph->RenderFile(wide, nullptr))) return false;
    if (FAILED(control->Run())) return false;
    playing_ = true;
    return true;
}

void QM_MusicPlayer::stopMusic() {
    if (control && playing_) control->Stop();
    playing_ = false;
}

void QM_MusicPlayer::poll() {
    if (!playing_) return;
    if (!soundOn()) {
        stopMusic();
        return;
    }
    if (!event) return;
    long code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // A timeout of 0 makes GetEvent fail at once on an empty queue, so the loop drains what is
    // waiting without blocking the game.
    while (SUCCEEDED(event->GetEvent(&code, &p1, &p2, 0))) {
        event->FreeEventParams(code, p1, p2);
        if (code == EC_COMPLETE && seeking) {
            LONGLONG start = 0;
            // Looping is a seek back to position 0; the same graph is kept and the file is not
            // rendered again.
            seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
            if (control) control->Run();
        } else if (code == EC_ERRORABORT || code == EC_USERABORT) {
            stopMusic();
            return;
        }
    }
}

QM_MusicPlayer& MusicPlayer() {
    // Function statics are destroyed in reverse order, so swapping these two would release the
    // interfaces after CoUninitialize.
    static ComSession com;
    static QM_MusicPlayer player;
    return player;
}
