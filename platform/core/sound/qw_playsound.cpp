// PlaySoundA: one sound at a time for the process, as winmm plays them.
#include "mmsystem.h"
#include "qw_gst_player.h"
#include "qw_sound.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace {

struct Effect {
    std::string name;                        // as the program gave it (GBK)
    std::unique_ptr<qwsound::Player> player;  // real playback, while it may still be heard
    bool timed = false;                      // headless: heard from startTick for durationMs
    bool loop = false;
    DWORD startTick = 0;
    DWORD durationMs = 0;
};

std::mutex g_mutex;
Effect* g_current = nullptr;  // never destroyed at exit: streaming threads may still run then
std::atomic<bool> g_effectLive{false};  // g_current is set: lets polling skip the lock
unsigned g_generation = 0;    // changes whenever the current sound is replaced or stopped

void stop_locked() {
    if (g_current) {
        delete g_current;
        g_current = nullptr;
        g_effectLive = false;
    }
    ++g_generation;
}

bool playing_locked() {
    if (!g_current) return false;
    if (g_current->timed) {
        if (g_current->loop || GetTickCount() - g_current->startTick < g_current->durationMs) return true;
    } else if (g_current->player) {
        HRESULT hr = S_OK;
        if (g_current->player->pollEvent(&hr) == qwsound::Player::None) return true;
    }
    stop_locked();
    return false;
}

DWORD ns_to_ms(gint64 ns) { return ns <= 0 ? 0 : (DWORD)((ns + 999999) / 1000000); }

}  // namespace

BOOL WINAPI PlaySoundA(LPCSTR pszSound, HMODULE, DWORD fdwSound) {
    std::unique_lock<std::mutex> lock(g_mutex);
    if (!pszSound) {
        stop_locked();
        return TRUE;
    }
    if ((fdwSound & SND_PURGE) == SND_PURGE) {  // stops that sound only
        if (g_current && g_current->name == pszSound) stop_locked();
        return TRUE;
    }
    if ((fdwSound & SND_NOSTOP) && playing_locked()) return FALSE;
    stop_locked();  // a new sound cuts off the one playing, even when it cannot play itself

    // Sounds from memory, resources and the registry's aliases are not kept here: there is no
    // system sound scheme, and the programs play files.
    if ((fdwSound & SND_MEMORY) || ((fdwSound & SND_ALIAS) && !(fdwSound & SND_FILENAME))) return FALSE;

    std::string host = qwsound::existing_host_file(pszSound);
    auto player = std::make_unique<qwsound::Player>();
    bool opened = !host.empty() && player->open(host);
    if (!opened || FAILED(player->preroll())) {
        qwsound::log_line("sound %s failed", pszSound);
        return FALSE;
    }

    bool loop = (fdwSound & SND_LOOP) != 0;
    bool wait = !(fdwSound & SND_ASYNC) && !loop;  // a looping sound needs SND_ASYNC; never block on it
    auto effect = std::make_unique<Effect>();
    effect->name = pszSound;
    effect->loop = loop;

    if (qw_sound_headless()) {
        // Decode it all now so a file that breaks halfway is reported; the hearing runs on the clock.
        gint64 lengthNs = 0;
        if (FAILED(player->decodeToEnd(&lengthNs))) {
            qwsound::log_line("sound %s failed", pszSound);
            return FALSE;
        }
        effect->timed = true;
        effect->startTick = GetTickCount();
        effect->durationMs = ns_to_ms(lengthNs);
        DWORD durationMs = effect->durationMs;
        g_current = effect.release();
        g_effectLive = true;
        qwsound::log_line("sound %s ok", pszSound);
        if (wait) {
            unsigned generation = g_generation;
            lock.unlock();
            Sleep(durationMs);
            lock.lock();
            if (generation == g_generation) stop_locked();
        }
        return TRUE;
    }

    if (loop) player->loopForever();
    if (!player->setState(GST_STATE_PLAYING)) {
        qwsound::log_line("sound %s failed", pszSound);
        return FALSE;
    }
    effect->player = std::move(player);
    g_current = effect.release();
    g_effectLive = true;
    qwsound::log_line("sound %s ok", pszSound);
    if (!wait) return TRUE;

    // Wait for the end without holding the lock, so another thread can still stop it; the bus
    // reference stays valid when the player goes.
    unsigned generation = g_generation;
    GstBus* bus = g_current->player->busRef();
    while (bus && generation == g_generation) {
        lock.unlock();
        GstMessage* end = gst_bus_timed_pop_filtered(bus, 50 * GST_MSECOND,
                                                     (GstMessageType)(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        lock.lock();
        if (!end) continue;
        gst_message_unref(end);
        if (generation == g_generation) stop_locked();
    }
    if (bus) gst_object_unref(bus);
    return TRUE;
}

void qwsound::poll_effect() {
    if (!g_effectLive.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    playing_locked();  // a finished sound lets its pipeline go
}

std::string qw_sound_current() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return playing_locked() ? g_current->name : std::string();
}
