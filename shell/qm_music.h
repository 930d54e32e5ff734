// The music player: one DirectShow filter graph with its control, event, seeking and audio
// interfaces, built with COM before the game starts and released at exit.
#pragma once

#include <windows.h>
#include <dshow.h>

inline constexpr char QM_MUSIC_FOLDER[] = "Data\\Game\\BGM\\";
// The name the authoring tool writes for a step without music.
inline constexpr char QM_MUSIC_NONE[] = "NONE";

class QM_MusicPlayer {
public:
    // Creates the filter graph and asks it, in order, for control, event, seeking and
    // audio, stopping at the first it does not give. Needs COM initialised.
    QM_MusicPlayer();
    // Releases control, event, seeking, audio, graph, in this order.
    ~QM_MusicPlayer();
    QM_MusicPlayer(const QM_MusicPlayer&) = delete;
    QM_MusicPlayer& operator=(const QM_MusicPlayer&) = delete;

    // Background music: a file of QM_MUSIC_FOLDER played in a loop on a fresh graph (a
    // graph renders one file). "NONE", an empty name or the sound switch off stop it. True
    // when the music runs.
    bool playMusic(const char* fileName);
    void stopMusic();
    // Once per main-loop iteration: starts a finished piece over, and stops the music
    // when the sound switch has been turned off.
    void poll();
    bool playing() const { return playing_; }

    IGraphBuilder* graph = nullptr;
    IMediaEvent* event = nullptr;
    IMediaControl* control = nullptr;
    IMediaSeeking* seeking = nullptr;
    IBasicAudio* audio = nullptr;

private:
    bool build();
    void release();

    bool playing_ = false;
};

// The game's player, with COM initialised for the thread before it and uninitialised
// right after it is destroyed.
QM_MusicPlayer& MusicPlayer();
