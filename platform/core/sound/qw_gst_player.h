// One GStreamer player (playbin, audio only) as PlaySoundA and the filter graph use it.
// Private to platform/core/sound.
#pragma once

#include "windows.h"
#include "objbase.h"

#include <gst/gst.h>

#include <string>

namespace qwsound {

// Initialises GStreamer once; false when it cannot be used (no sound at all then).
bool gstreamer_ready();

// Host path of a Windows path (GBK) when it names an existing file, else empty.
std::string existing_host_file(const char* windowsPathGbk);

class Player {
public:
    Player() = default;
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Builds the pipeline for a host file. In headless mode the sink never waits for
    // the clock; otherwise it is the sound card, or a clock-paced fake sink without one.
    bool open(const std::string& hostFile);
    bool isOpen() const { return pipeline_ != nullptr; }
    void close();

    // Decodes up to the first buffer (PAUSED). S_OK or the HRESULT of what went wrong.
    HRESULT preroll();
    // Plays to the end as fast as it decodes (headless sinks only); *endNs is the length.
    HRESULT decodeToEnd(gint64* endNs);

    bool setState(GstState state);
    gint64 durationNs();  // -1 when unknown
    gint64 positionNs();  // -1 when unknown
    bool seek(gint64 startNs, bool setStop, gint64 stopNs);
    void setVolume(double gain);
    bool setBalance(double pan);  // -1 left .. 1 right; false without a panorama element
    void loopForever();           // starts again at the end, gaplessly

    // One pending end-of-stream or error, without waiting (timeoutNs 0) or up to timeoutNs.
    enum Event { None, EndOfStream, Error };
    Event pollEvent(HRESULT* errorHr, GstClockTime timeoutNs = 0);
    GstBus* busRef();  // a reference of the caller's own; null when closed

private:
    GstElement* pipeline_ = nullptr;
    GstElement* panorama_ = nullptr;
    std::string uri_;
};

// One line of the event log ("sound ..." / "music ..."), printf-style.
void log_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Lets a finished sound effect go (PlaySoundA's part of qw_sound_poll).
void poll_effect();

// HRESULT for a GStreamer error, as DirectShow would name the failure.
HRESULT hresult_for_error(const GError* error);

}  // namespace qwsound
