/*
 * Runs one audio-only GStreamer playbin pipeline per player and supplies the helpers around it:
 * path lookup, error translation, event logging, gain and text conversion. A player is opened on a
 * host file and prerolled to PAUSED, where most failures show up, then either decoded to its end
 * in headless mode or set to PLAYING. Results come back over the pipeline's bus, which a sync
 * handler trims to end-of-stream and errors and pollEvent drains. Without a successful open, the
 * playback calls fail or do nothing. The result of looking for a sound device is shared by the
 * whole process under a mutex.
 */
#include "qw_gst_player.h"

#include "dshow.h"
#include "qw_hooks.h"
#include "qw_seams.h"
#include "qw_sound.h"

#include <cstdarg>
#include <cstdio>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace qwsound {

namespace {

// playbin's GstPlayFlags: audio only, so a file with pictures or subtitles opens no window.
constexpr guint kPlayFlagAudio = 0x2;

// Whether autoaudiosink reaches a real device; probed once (probing a sound server is slow).
enum class Device { Unknown, Present, Absent };
Device g_device = Device::Unknown;
std::mutex g_deviceMutex;

// autoaudiosink can reach READY with a fakesink inside when it finds no real output, so a
// successful state change alone proves no device. The child exists only after that change, so ask
// between READY and NULL.
bool is_fake_bin(GstElement* autosink) {
    bool fake = false;
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(autosink));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GstElement* child = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(child);
        if (factory && g_strcmp0(GST_OBJECT_NAME(factory), "fakesink") == 0) fake = true;
        // Drops the reference the iterator stored in item, so the next step can fill it again.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return fake;
}

// Sinks are returned as a reference of our own (not floating).
GstElement* make_fake_sink(bool paced) {
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!sink) return nullptr;
    gst_object_ref_sink(sink);
    // With sync on, fakesink holds each buffer until its clock time; with it off, it takes data as
    // fast as it is decoded, which decodeToEnd relies on.
    g_object_set(sink, "sync", paced ? TRUE : FALSE, nullptr);
    return sink;
}

// Headless mode is tested first, so it neither touches a device nor settles g_device. Only Absent
// skips the probe: otherwise each new sink is brought to READY, and one failure moves the process
// to the paced fake sink for good.
GstElement* make_audio_sink() {
    if (qw_sound_headless()) return make_fake_sink(false);
    std::lock_guard<std::mutex> lock(g_deviceMutex);
    if (g_device != Device::Absent) {
        GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
        if (sink) {
            gst_object_ref_sink(sink);
            bool usable = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE &&
                          !is_fake_bin(sink);
            // Back to NULL in both cases: it lets the device go, and an element must be in NULL
            // before its last reference is dropped.
            gst_element_set_state(sink, GST_STATE_NULL);
            if (usable) {
                g_device = Device::Present;
                return sink;
            }
            gst_object_unref(sink);
        }
        g_device = Device::Absent;
    }
    // No sound card: a fake sink paced by the clock keeps positions and completion in real time.
    return make_fake_sink(true);
}

// Only end-of-stream and errors matter; dropping the rest keeps an unpolled bus from growing.
// A handler that drops a message owns it: each one left unreferenced keeps its element, and so
// the whole pipeline, alive.
GstBusSyncReply keep_eos_and_errors(GstBus*, GstMessage* message, gpointer) {
    // Runs in the thread that posts the message, often a streaming thread, so it must stay short
    // and leave player state alone.
    GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR) return GST_BUS_PASS;
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// Setting the uri during about-to-finish queues the same file behind the one running out. This
// runs in a streaming thread, so it works on its own copy of the string instead of the player's
// uri_.
void restart_uri(GstElement* playbin, gpointer uri) { g_object_set(playbin, "uri", (const char*)uri, nullptr); }
void free_uri(gpointer uri, GClosure*) { g_free(uri); }

// Bounds the wait in preroll, so a stalled file cannot block the caller forever.
constexpr GstClockTime kStateTimeout = 10 * GST_SECOND;

}  // namespace

bool gstreamer_ready() {
    // The static runs its initialiser once, even with several threads calling, and a failure is
    // remembered too. playbin is looked up as well because it comes from a plugin that can be
    // absent while the GStreamer core starts normally.
    static bool ready = [] {
        GError* error = nullptr;
        bool ok = gst_init_check(nullptr, nullptr, &error);
        if (error) g_error_free(error);
        return ok && gst_element_factory_find("playbin") != nullptr;
    }();
    return ready;
}

std::string existing_host_file(const char* windowsPathGbk) {
    if (!windowsPathGbk || !*windowsPathGbk) return {};
    std::string host = qw_host_path(windowsPathGbk);
    if (host.empty()) return {};
    std::error_code ec;
    std::filesystem::path path(host);
    // The error_code overloads report failure without throwing. Directories are refused here, and
    // if the absolute form cannot be worked out the path is returned as it was.
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? host : absolute.string();
}

// The domain has to be checked before the code, because each domain numbers its codes separately.
// Every path, a null error included, yields a failure code.
HRESULT hresult_for_error(const GError* error) {
    if (!error) return E_FAIL;
    if (error->domain == GST_RESOURCE_ERROR) {
        if (error->code == GST_RESOURCE_ERROR_NOT_FOUND) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        if (error->code == GST_RESOURCE_ERROR_OPEN_READ || error->code == GST_RESOURCE_ERROR_READ)
            return E_ACCESSDENIED;
        return E_FAIL;
    }
    if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
            case GST_STREAM_ERROR_TYPE_NOT_FOUND: return VFW_E_UNKNOWN_FILE_TYPE;
            case GST_STREAM_ERROR_CODEC_NOT_FOUND:
            case GST_STREAM_ERROR_WRONG_TYPE: return VFW_E_UNSUPPORTED_STREAM;
            case GST_STREAM_ERROR_DECODE:
            case GST_STREAM_ERROR_DEMUX:
            case GST_STREAM_ERROR_FORMAT: return VFW_E_INVALID_FILE_FORMAT;
            default: return E_FAIL;
        }
    }
    if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN)
        return VFW_E_UNSUPPORTED_STREAM;
    return E_FAIL;
}

Player::~Player() { close(); }

// Can be called again on an open player, which drops the old pipeline first. True means only that
// the pipeline was built; whether the file can be decoded shows in preroll.
bool Player::open(const std::string& hostFile) {
    close();
    if (!gstreamer_ready()) return false;
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(hostFile.c_str(), &error);
    if (error) g_error_free(error);
    if (!uri) return false;
    uri_ = uri;
    g_free(uri);

    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = make_audio_sink();
    if (!playbin || !sink) {
        if (playbin) gst_object_unref(playbin);
        if (sink) gst_object_unref(sink);
        return false;
    }
    pipeline_ = GST_ELEMENT(gst_object_ref_sink(playbin));
    g_object_set(pipeline_, "uri", uri_.c_str(), "audio-sink", sink, "flags", kPlayFlagAudio, nullptr);
    gst_object_unref(sink);  // playbin holds its own reference

    // The panorama element is optional: without it the sound still plays and setBalance returns
    // false. The player's own reference keeps panorama_ valid until close.
    panorama_ = gst_element_factory_make("audiopanorama", nullptr);
    if (panorama_) {
        gst_object_ref_sink(panorama_);
        g_object_set(panorama_, "method", 1 /* simple: attenuate one side */, nullptr);
        g_object_set(pipeline_, "audio-filter", panorama_, nullptr);
    }

    GstBus* bus = gst_element_get_bus(pipeline_);
    // Installed before the first state change, so no unwanted message gets onto the bus.
    gst_bus_set_sync_handler(bus, keep_eos_and_errors, nullptr, nullptr);
    gst_object_unref(bus);
    return true;
}

void Player::close() {
    if (pipeline_) {
        // Going to NULL stops the streaming threads and must come before the unref. It waits for
        // those threads, so close must not be called from one of them.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
    }
    if (panorama_) {
        gst_object_unref(panorama_);
        panorama_ = nullptr;
    }
    uri_.clear();
}

HRESULT Player::preroll() {
    if (!pipeline_) return E_UNEXPECTED;
    GstStateChangeReturn ret = gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    // Reaching PAUSED usually happens asynchronously, so the first call only starts it and this
    // one waits for the outcome.
    if (ret != GST_STATE_CHANGE_FAILURE) ret = gst_element_get_state(pipeline_, nullptr, nullptr, kStateTimeout);
    // ASYNC at this point means the wait timed out, which counts as a failure.
    if (ret != GST_STATE_CHANGE_FAILURE && ret != GST_STATE_CHANGE_ASYNC) return S_OK;
    // A failed state change can be seen before its error message reaches the bus: wait a little for it.
    HRESULT hr = E_FAIL;
    pollEvent(&hr, 2 * GST_SECOND);
    // Without an error message hr is still E_FAIL, so the caller gets a failure either way.
    return FAILED(hr) ? hr : E_FAIL;
}

HRESULT Player::decodeToEnd(gint64* endNs) {
    if (!pipeline_) return E_UNEXPECTED;
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        HRESULT hr = E_FAIL;
        pollEvent(&hr);
        return hr;
    }
    // The sink does not wait for the clock, so this is decoding time only.
    HRESULT hr = S_OK;
    // A file that has not ended within 60 seconds gives None, reported below as E_FAIL. The
    // pipeline is left in PLAYING; the owner closes it.
    Event event = pollEvent(&hr, 60 * GST_SECOND);
    if (event == Error) return hr;
    if (event == None) return E_FAIL;
    gint64 end = positionNs();
    gint64 duration = durationNs();
    // The reported duration wins over the final position. With duration -1 and position 2400000000
    // the length is 2.4 s; with both unknown it is 0.
    if (endNs) *endNs = duration > 0 ? duration : (end > 0 ? end : 0);
    return S_OK;
}

// True also while the change is still under way; a later failure arrives through pollEvent.
bool Player::setState(GstState state) {
    return pipeline_ && gst_element_set_state(pipeline_, state) != GST_STATE_CHANGE_FAILURE;
}

gint64 Player::durationNs() {
    gint64 value = -1;
    if (!pipeline_ || !gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &value)) return -1;
    return value;
}

gint64 Player::positionNs() {
    gint64 value = -1;
    if (!pipeline_ || !gst_element_query_position(pipeline_, GST_FORMAT_TIME, &value)) return -1;
    return value;
}

bool Player::seek(gint64 startNs, bool setStop, gint64 stopNs) {
    if (!pipeline_) return false;
    // FLUSH throws away queued data so the jump takes effect at once, and ACCURATE asks for the
    // exact position rather than a nearby convenient one. Without setStop the earlier stop
    // position stays in force.
    return gst_element_seek(pipeline_, 1.0, GST_FORMAT_TIME,
                            (GstSeekFlags)(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET,
                            startNs, setStop ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                            setStop ? stopNs : (gint64)GST_CLOCK_TIME_NONE);
}

void Player::setVolume(double gain) {
    if (pipeline_) g_object_set(pipeline_, "volume", gain, nullptr);
}

bool Player::setBalance(double pan) {
    if (!panorama_) return false;
    g_object_set(panorama_, "panorama", (gfloat)pan, nullptr);
    return true;
}

void Player::loopForever() {
    if (!pipeline_) return;
    // Connect once per open, before the end comes near, since each call adds another handler. The
    // copied uri is freed by free_uri when the handler goes. While the file keeps restarting no
    // end-of-stream is posted, so the sound runs until close or an error.
    g_signal_connect_data(pipeline_, "about-to-finish", G_CALLBACK(restart_uri), g_strdup(uri_.c_str()), free_uri,
                          (GConnectFlags)0);
}

GstBus* Player::busRef() { return pipeline_ ? gst_element_get_bus(pipeline_) : nullptr; }

// Takes the message off the bus, so each end or error is reported to one caller only. errorHr is
// written only for Error, which lets callers preset a default.
Player::Event Player::pollEvent(HRESULT* errorHr, GstClockTime timeoutNs) {
    if (!pipeline_) return None;
    GstBus* bus = gst_element_get_bus(pipeline_);
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, timeoutNs, (GstMessageType)(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    if (!message) return None;
    Event event = EndOfStream;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        if (errorHr) *errorHr = hresult_for_error(error);
        if (error) g_error_free(error);
        event = Error;
    }
    gst_message_unref(message);
    return event;
}

namespace {
void (*g_logObserver)(const char*) = nullptr;
}

void log_line(const char* fmt, ...) {
    char line[1024];
    va_list args;
    va_start(args, fmt);
    // Longer lines are cut to 1023 characters plus the terminator.
    vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    // The finished text goes through "%s" so that a percent sign in a file name is not read as a
    // format.
    qw_log_event("%s", line);
    if (g_logObserver) g_logObserver(line);
}

}  // namespace qwsound

void qw_sound_set_log_observer(void (*observer)(const char* line)) { qwsound::g_logObserver = observer; }

// ---- shared helpers ---------------------------------------------------------------------------

namespace {
// -1 leaves the choice to the environment variable; 0 and 1 are explicit settings that override
// it.
int g_headlessOverride = -1;
}

void qw_sound_set_headless(bool headless) { g_headlessOverride = headless ? 1 : 0; }

bool qw_sound_headless() {
    if (g_headlessOverride >= 0) return g_headlessOverride == 1;
    const char* driver = getenv("QUILMAR_DRIVER");
    return driver && strcmp(driver, "headless") == 0;
}

double qw_sound_db100_to_gain(long db100) {
    if (db100 <= -10000) return 0.0;
    if (db100 >= 0) return 1.0;
    // Dividing by 100 gives decibels and by another 20 the amplitude exponent: -600 becomes
    // 10^-0.3, about 0.5. The formula would give 0.00001 at -10000, so the test above makes that
    // exact silence.
    return pow(10.0, (double)db100 / 2000.0);
}

std::string qw_utf16_to_utf8(const WCHAR* text) {
    std::string out;
    if (!text) return out;
    auto put = [&out](uint32_t cp) {
        if (cp < 0x80) {
            out += (char)cp;
        } else if (cp < 0x800) {
            out += (char)(0xC0 | (cp >> 6));
            out += (char)(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += (char)(0xE0 | (cp >> 12));
            out += (char)(0x80 | ((cp >> 6) & 0x3F));
            out += (char)(0x80 | (cp & 0x3F));
        } else {
            out += (char)(0xF0 | (cp >> 18));
            out += (char)(0x80 | ((cp >> 12) & 0x3F));
            out += (char)(0x80 | ((cp >> 6) & 0x3F));
            out += (char)(0x80 | (cp & 0x3F));
        }
    };
    for (const WCHAR* p = text; *p; ++p) {
        uint32_t unit = *p;
        // Reading p[1] stays within the text: *p is not the terminator, and a terminator in p[1]
        // fails the range test.
        if (unit >= 0xD800 && unit <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // written as F0 9F 98 80. The extra step then skips the second half.
            put(0x10000 + ((unit - 0xD800) << 10) + (p[1] - 0xDC00));
            ++p;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            put(0xFFFD);
        } else {
            put(unit);
        }
    }
    return out;
}
