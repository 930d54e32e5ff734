// Every sound and every piece of music builds a GStreamer pipeline; none may outlive its use.
// Counted with GStreamer's own leak tracer (objects that stay reachable escape LeakSanitizer).
#include "dshow.h"
#include "sound_fixture.h"

#include <gst/gst.h>

#include <atomic>
#include <cstdlib>

using namespace soundtest;

namespace {

// The tracer is read when GStreamer starts, which may be during static initialisation: ask first.
bool g_tracerAsked = false;
__attribute__((constructor(101))) void ask_for_leak_tracer() {
    setenv("GST_TRACERS", "leaks(filters=\"GstPipeline\",stack-traces-flags=none)", 0);
    g_tracerAsked = true;
}

GstTracer* leaks_tracer() {
    GstTracer* found = nullptr;
    GList* tracers = gst_tracing_get_active_tracers();
    for (GList* it = tracers; it; it = it->next) {
        GstTracer* tracer = GST_TRACER(it->data);
        if (!found && g_strcmp0(G_OBJECT_TYPE_NAME(tracer), "GstLeaksTracer") == 0)
            found = GST_TRACER(gst_object_ref(tracer));
    }
    g_list_free_full(tracers, gst_object_unref);
    return found;
}

// Pipelines (playbins among them) alive now, as the tracer's own records list them. Its records
// are read as text: the structured answer does not hold the objects it names.
std::atomic<int> g_alive{0};
void count_alive(GstDebugCategory* category, GstDebugLevel, const gchar*, const gchar*, gint, GObject*,
                 GstDebugMessage* message, gpointer) {
    if (g_strcmp0(gst_debug_category_get_name(category), "GST_TRACER") != 0) return;
    const gchar* text = gst_debug_message_get(message);
    if (text && g_str_has_prefix(text, "object-alive")) ++g_alive;
}

int live_pipelines(GstTracer* tracer) {
    g_alive = 0;
    gst_debug_set_threshold_for_name("GST_TRACER", GST_LEVEL_TRACE);
    guint removed = gst_debug_remove_log_function(gst_debug_log_default);
    gst_debug_add_log_function(count_alive, nullptr, nullptr);
    g_signal_emit_by_name(tracer, "log-live-objects");
    gst_debug_remove_log_function(count_alive);
    if (removed) gst_debug_add_log_function(gst_debug_log_default, nullptr, nullptr);
    gst_debug_unset_threshold_for_name("GST_TRACER");
    return g_alive;
}

std::vector<WCHAR> wide(const std::string& gbk) {
    int n = MultiByteToWideChar(CP_ACP, 0, gbk.c_str(), -1, nullptr, 0);
    std::vector<WCHAR> out(n > 0 ? n : 1, 0);
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, gbk.c_str(), -1, out.data(), n);
    return out;
}

// One music change as the game makes it: a new graph, render, run a while, stop, release.
void play_music(const std::string& path) {
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, (void**)&graph),
              S_OK);
    IMediaControl* control = nullptr;
    ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, (void**)&control), S_OK);
    EXPECT_EQ(graph->RenderFile(wide(path).data(), nullptr), S_OK);
    EXPECT_EQ(control->Run(), S_OK);
    g_now += 50;
    control->Stop();
    control->Release();
    graph->Release();
}

class PipelineLeakTest : public SoundTest {};

}  // namespace

TEST_F(PipelineLeakTest, NoPipelineOutlivesItsSoundOrMusic) {
    ASSERT_TRUE(g_tracerAsked);
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    std::string a = wav("a.wav", 60), b = wav("b.wav", 80), theme = wav("theme.wav", 300);
    std::string broken = textFile("broken.wav", "RIFF but nothing that decodes after it, only words");
    ASSERT_TRUE(PlaySoundA(a.c_str(), nullptr, SND_FILENAME | SND_ASYNC));  // starts GStreamer
    GstTracer* tracer = leaks_tracer();
    ASSERT_NE(tracer, nullptr) << "GStreamer's leak tracer is not available";
    EXPECT_EQ(live_pipelines(tracer), 0);  // headless: the sound is decoded, its pipeline gone

    const DWORD kEffect = SND_FILENAME | SND_NODEFAULT | SND_ASYNC;
    for (int i = 0; i < 300; ++i) {
        PlaySoundA((i % 2 ? a : b).c_str(), nullptr, kEffect);
        if (i % 50 == 0) {
            EXPECT_FALSE(PlaySoundA(broken.c_str(), nullptr, kEffect));
        }
        if (i % 3 == 0) play_music(theme);
        g_now += 30;
    }
    PlaySoundA(nullptr, nullptr, 0);
    EXPECT_EQ(live_pipelines(tracer), 0);

    // The desktop path keeps a playing pipeline until the sound ends or another replaces it.
    qw_set_time_hooks(nullptr);
    qw_sound_set_headless(false);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(PlaySoundA((i % 2 ? a : b).c_str(), nullptr, kEffect));
    EXPECT_EQ(live_pipelines(tracer), 1);
    PlaySoundA(nullptr, nullptr, 0);
    EXPECT_EQ(live_pipelines(tracer), 0);
    gst_object_unref(tracer);
    CoUninitialize();
}
