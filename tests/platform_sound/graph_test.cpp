/*
 * Drives a filter graph through its COM interfaces: rendering a file, transport, seeking, events,
 * the notify window and volume. GraphTest builds one graph on top of the sound fixture and takes
 * the control, event, seeking and audio interfaces from that same object, so a change through one
 * shows through the others. Most playback tests render a short WAV, call Run, push g_now forward
 * and then ask for the position or the next event. Lines the graph logs collect in g_log and are
 * compared in order. The last graph test leaves the fake clock and headless mode for a real
 * pipeline.
 */
#include "dshow.h"
#include "sound_fixture.h"

using namespace soundtest;

namespace {

constexpr LONGLONG kMs = 10000;  // 100-ns units per millisecond

// Two passes: the first call has no buffer and returns the length needed, which includes the
// terminator because the input length is -1. If conversion fails, n is 0 and the vector holds a
// single zero, so data() still points at a terminated, empty string.
std::vector<WCHAR> wide(const std::string& gbk) {
    int n = MultiByteToWideChar(CP_ACP, 0, gbk.c_str(), -1, nullptr, 0);
    std::vector<WCHAR> out(n > 0 ? n : 1, 0);
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, gbk.c_str(), -1, out.data(), n);
    return out;
}

// The music player's set of interfaces on one filter graph.
class GraphTest : public SoundTest {
protected:
    void SetUp() override {
        // The base set-up comes first so that headless mode, the fake clock and the log observer
        // are in place before the graph exists.
        SoundTest::SetUp();
        // CoInitialize answers S_FALSE when COM is already initialised on this thread, so success
        // is tested rather than S_OK.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   (void**)&graph),
                  S_OK);
        // Each QueryInterface adds a reference that TearDown must give back. A failed assertion
        // leaves this function early with the later pointers still null, and TearDown still runs.
        ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, (void**)&control), S_OK);
        ASSERT_EQ(graph->QueryInterface(IID_IMediaEventEx, (void**)&events), S_OK);
        ASSERT_EQ(graph->QueryInterface(IID_IMediaSeeking, (void**)&seeking), S_OK);
        ASSERT_EQ(graph->QueryInterface(IID_IBasicAudio, (void**)&audio), S_OK);
    }
    void TearDown() override {
        // The interfaces must go before CoUninitialize, and before the base class removes the
        // clock hooks and log observer. Null entries come from a SetUp that stopped halfway.
        for (IUnknown* p : {(IUnknown*)control, (IUnknown*)events, (IUnknown*)seeking, (IUnknown*)audio,
                            (IUnknown*)graph})
            if (p) p->Release();
        CoUninitialize();
        SoundTest::TearDown();
    }

    // The temporary vector lives until the end of the full expression, so its pointer stays valid
    // for the whole RenderFile call.
    HRESULT render(const std::string& windowsPath) { return graph->RenderFile(wide(windowsPath).data(), nullptr); }
    LONGLONG position() {
        // Starts at -1 so that a call which writes nothing cannot pass for position 0.
        LONGLONG at = -1;
        EXPECT_EQ(seeking->GetCurrentPosition(&at), S_OK);
        return at;
    }
    // The next event without waiting: its code, or 0 when there is none.
    long nextEvent(LONG_PTR* param1 = nullptr) {
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        // A timeout of 0 makes an empty queue answer E_ABORT at once. An event that is returned
        // leaves the queue, so calling again shows whether another one was waiting.
        HRESULT hr = events->GetEvent(&code, &p1, &p2, 0);
        if (hr == E_ABORT) return 0;
        EXPECT_EQ(hr, S_OK);
        // Each fetched event owes one FreeEventParams. For EC_COMPLETE the first parameter is a
        // plain status code, not allocated memory, so p1 can still be handed out afterwards.
        EXPECT_EQ(events->FreeEventParams(code, p1, p2), S_OK);
        if (param1) *param1 = p1;
        return code;
    }

    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IMediaSeeking* seeking = nullptr;
    IBasicAudio* audio = nullptr;
};

}  // namespace

TEST_F(GraphTest, RenderFileReportsWhatIsWrongWithTheFile) {
    textFile("notes.wav", "plain text, no sound in here at all, just words and more words");
    struct Case {
        std::string name;
        HRESULT expected;
    } cases[] = {
        {"missing.mp3", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"notes.wav", VFW_E_UNKNOWN_FILE_TYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the comparison below sees only the line of this render.
        g_log.clear();
        EXPECT_EQ(render(winPath(c.name)), c.expected);
        EXPECT_EQ(g_log, std::vector<std::string>{"music " + winPath(c.name) + " failed"});
        LONGLONG duration = 0;
        EXPECT_EQ(seeking->GetDuration(&duration), E_NOTIMPL);  // still an empty graph
    }
    EXPECT_EQ(graph->RenderFile(nullptr, nullptr), E_POINTER);
    // Win32 error 2 with facility 7 and the failure bit gives 0x80070002. The cast avoids
    // comparing a negative HRESULT with an unsigned literal.
    EXPECT_EQ((unsigned)HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), 0x80070002u);
}

TEST_F(GraphTest, RenderedFileHasItsLengthAndTakesNoSecondFile) {
    std::string music = wav("theme.wav", 300);
    ASSERT_EQ(render(music), S_OK);
    LONGLONG duration = 0;
    ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
    EXPECT_NEAR((double)duration, 300.0 * kMs, 1.0 * kMs);
    // -1 is no valid state, so a GetState that leaves it untouched fails the check.
    OAFilterState state = -1;
    EXPECT_EQ(control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
    EXPECT_EQ(position(), 0);
    // A graph takes one file. The refused second render also writes no log line, which the single
    // entry below confirms.
    EXPECT_EQ(render(music), VFW_E_WRONG_STATE);
    EXPECT_EQ(g_log, std::vector<std::string>{"music " + music + " rendered"});
}

TEST_F(GraphTest, ChineseFileNameThroughWideCharacters) {
    write_wav(dir_ / (const char*)u8"主题曲.wav", 100);  // names on disk are UTF-8
    std::string music = qw_windows_path(dir_.string()) + "\\主题曲.wav";  // the program's GBK
    // The name changes encoding on the way: GBK here, UTF-16 in wide(), UTF-8 on disk. The log
    // line must come back in the GBK spelling the program used.
    EXPECT_EQ(render(music), S_OK);
    EXPECT_EQ(g_log, std::vector<std::string>{"music " + music + " rendered"});
}

TEST_F(GraphTest, RunCompletesOnceAtTheEndAndSeekingToZeroLoops) {
    std::string music = wav("theme.wav", 300);
    ASSERT_EQ(render(music), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_EQ(nextEvent(), 0);
    g_now += 150;
    EXPECT_NEAR((double)position(), 150.0 * kMs, 1.0 * kMs);
    EXPECT_EQ(nextEvent(), 0);
    // 150 + 200 = 350 ms since Run, past the 300 ms length.
    g_now += 200;
    LONG_PTR status = -1;
    EXPECT_EQ(nextEvent(&status), EC_COMPLETE);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(nextEvent(), 0);  // once per run to the end
    LONGLONG duration = 0;
    seeking->GetDuration(&duration);
    EXPECT_EQ(position(), duration);  // stays at the end, still running
    OAFilterState state = -1;
    control->GetState(0, &state);
    EXPECT_EQ(state, State_Running);

    // The graph is still running after its completion, so seeking to zero alone starts another
    // pass; no second Run is needed, and the log shows one "run" with two "completed". The new
    // pass counts from the seek: nothing at 299 ms, the event at 301 ms.
    LONGLONG zero = 0;
    ASSERT_EQ(seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    EXPECT_EQ(position(), 0);
    g_now += 299;
    EXPECT_EQ(nextEvent(), 0);
    g_now += 2;
    EXPECT_EQ(nextEvent(), EC_COMPLETE);
    EXPECT_EQ(g_log, (std::vector<std::string>{"music " + music + " rendered", "music " + music + " run",
                                                "music " + music + " completed", "music " + music + " completed"}));
}

TEST_F(GraphTest, PauseAndStopKeepThePosition) {
    std::string music = wav("theme.wav", 300);
    ASSERT_EQ(render(music), S_OK);
    control->Run();
    g_now += 100;
    ASSERT_EQ(control->Pause(), S_OK);
    // A whole second goes by while paused; the position must stay at 100 ms and no completion may
    // appear.
    g_now += 1000;
    EXPECT_NEAR((double)position(), 100.0 * kMs, 1.0 * kMs);
    EXPECT_EQ(nextEvent(), 0);
    ASSERT_EQ(control->Stop(), S_OK);
    OAFilterState state = -1;
    control->GetState(0, &state);
    EXPECT_EQ(state, State_Stopped);
    EXPECT_NEAR((double)position(), 100.0 * kMs, 1.0 * kMs);  // Stop does not rewind
    // Running again continues from 100 ms, so 200 ms remain: 190 ms more reaches 290 with no
    // event, and another 20 reaches 310, past the end.
    control->Run();
    g_now += 190;
    EXPECT_EQ(nextEvent(), 0);
    g_now += 20;
    EXPECT_EQ(nextEvent(), EC_COMPLETE);
    EXPECT_EQ(g_log, (std::vector<std::string>{"music " + music + " rendered", "music " + music + " run",
                                                "music " + music + " pause", "music " + music + " stop",
                                                "music " + music + " run", "music " + music + " completed"}));
}

TEST_F(GraphTest, StopPositionEndsEarlyAndPositionsAreKeptInRange) {
    std::string music = wav("theme.wav", 300);
    ASSERT_EQ(render(music), S_OK);
    // The rows share one graph and build on each other, so their order matters. Row two sets
    // current to 50 ms and an incremental stop of 20, counted from current, giving 70. Row three
    // moves current by 10 to 60 and leaves the stop at 70. Row four is limited to the file: -5
    // becomes 0 and 900 becomes 300.
    struct Case {
        LONGLONG current;
        DWORD currentFlags;
        LONGLONG stop;
        DWORD stopFlags;
        LONGLONG expectCurrent, expectStop;
    } cases[] = {
        {0, AM_SEEKING_NoPositioning, 100 * kMs, AM_SEEKING_AbsolutePositioning, 0, 100 * kMs},
        {50 * kMs, AM_SEEKING_AbsolutePositioning, 20 * kMs, AM_SEEKING_IncrementalPositioning, 50 * kMs, 70 * kMs},
        {10 * kMs, AM_SEEKING_RelativePositioning, 0, AM_SEEKING_NoPositioning, 60 * kMs, 70 * kMs},
        {-5 * kMs, AM_SEEKING_AbsolutePositioning, 900 * kMs, AM_SEEKING_AbsolutePositioning, 0, 300 * kMs},
    };
    for (const Case& c : cases) {
        LONGLONG current = c.current, stop = c.stop;
        // AM_SEEKING_ReturnTime has the resulting absolute positions written back into the same
        // variables, which is why the constant row is copied first.
        ASSERT_EQ(seeking->SetPositions(&current, c.currentFlags | AM_SEEKING_ReturnTime, &stop,
                                        c.stopFlags | AM_SEEKING_ReturnTime),
                  S_OK);
        EXPECT_NEAR((double)current, (double)c.expectCurrent, 1.0 * kMs);
        EXPECT_NEAR((double)stop, (double)c.expectStop, 1.0 * kMs);
    }
    // The last row left current at 0, so a stop at 100 ms completes the run at 101 ms, well before
    // the 300 ms end. A null current is accepted here because its flag asks for no positioning;
    // the last check shows it refused once the flag does need a value.
    LONGLONG stop = 100 * kMs;
    seeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_AbsolutePositioning);
    control->Run();
    g_now += 101;
    EXPECT_EQ(nextEvent(), EC_COMPLETE);
    EXPECT_EQ(seeking->SetPositions(nullptr, AM_SEEKING_AbsolutePositioning, nullptr, 0), E_POINTER);
}

TEST_F(GraphTest, WaitingForEventsLetsTheClockRun) {
    std::string music = wav("theme.wav", 300);
    ASSERT_EQ(render(music), S_OK);
    long code = 0;
    EXPECT_EQ(events->WaitForCompletion(0, &code), VFW_E_WRONG_STATE);  // not running
    control->Run();
    // Waiting sleeps through fake_sleep, which moves g_now as well as g_slept, so the wait itself
    // lets the music advance.
    EXPECT_EQ(events->WaitForCompletion(100, &code), E_ABORT);
    EXPECT_NEAR((double)g_slept, 100.0, 1.0);
    // 0xFFFFFFFF is INFINITE. The remaining 200 ms bring g_slept to about 300, with a wider
    // tolerance in case the wait sleeps slightly past the end.
    EXPECT_EQ(events->WaitForCompletion(0xFFFFFFFF, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_NEAR((double)g_slept, 300.0, 10.0);
    LONG_PTR p1 = 0, p2 = 0;
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 1000), S_OK);  // the ending event is still there
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 50), E_ABORT);
    EXPECT_EQ(events->GetEvent(nullptr, &p1, &p2, 0), E_POINTER);
}

TEST_F(GraphTest, NotifyWindowIsToldOfEachEvent) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "QwSoundNotify";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "QwSoundNotify", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // One private message number serves as both ends of the PeekMessageA filter, so other messages
    // to the window cannot be mistaken for it.
    const UINT kGraphNotify = WM_APP + 7;
    ASSERT_EQ(events->SetNotifyWindow((OAHWND)hwnd, kGraphNotify, 1234), S_OK);

    std::string music = wav("theme.wav", 100);
    ASSERT_EQ(render(music), S_OK);
    control->Run();
    EXPECT_EQ(qw_sound_wait_hint(), 100u);
    g_now += 60;
    EXPECT_EQ(qw_sound_wait_hint(), 40u);  // a waiting message loop knows when to look again
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, hwnd, kGraphNotify, kGraphNotify, PM_REMOVE));
    // 60 + 50 = 110 ms, past the 100 ms length.
    g_now += 50;
    qw_sound_poll();  // what an idle message loop does
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, kGraphNotify, kGraphNotify, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(msg.lParam, 1234);
    EXPECT_FALSE(PeekMessageA(&msg, hwnd, kGraphNotify, kGraphNotify, PM_REMOVE));  // one event, one message
    // The message is only a wake-up carrying the instance value 1234; the event itself stays
    // queued in the graph until it is fetched.
    EXPECT_EQ(nextEvent(), EC_COMPLETE);
    EXPECT_EQ(qw_sound_wait_hint(), INFINITE);
    DestroyWindow(hwnd);
}

TEST_F(GraphTest, NoNotifyDropsEvents) {
    std::string music = wav("theme.wav", 100);
    ASSERT_EQ(render(music), S_OK);
    control->Run();
    g_now += 200;
    ASSERT_EQ(events->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY), S_OK);  // the queued completion goes too
    EXPECT_EQ(nextEvent(), 0);
    long flags = 0;
    events->GetNotifyFlags(&flags);
    EXPECT_EQ(flags, AM_MEDIAEVENT_NONOTIFY);
    EXPECT_EQ(events->SetNotifyFlags(2), E_INVALIDARG);
}

TEST_F(GraphTest, VolumeInHundredthsOfADecibel) {
    struct Case {
        long volume;
        HRESULT expected;
    } cases[] = {{0, S_OK}, {-2000, S_OK}, {-10000, S_OK}, {1, E_INVALIDARG}, {-10001, E_INVALIDARG}};
    long kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(audio->put_Volume(c.volume), c.expected);
        // A refused volume must leave the last accepted one in force: after -10000 is taken, both
        // 1 and -10001 still read back -10000.
        if (c.expected == S_OK) kept = c.volume;
        long volume = 1;
        EXPECT_EQ(audio->get_Volume(&volume), S_OK);
        EXPECT_EQ(volume, kept);
    }
    EXPECT_EQ(audio->put_Balance(10001), E_INVALIDARG);
    EXPECT_EQ(audio->put_Balance(-3000), S_OK);
    long balance = 0;
    audio->get_Balance(&balance);
    EXPECT_EQ(balance, -3000);
}

TEST(SoundVolume, DecibelsBecomeLinearGain) {
    // The gain is 10^(db100 / 2000): -600 gives 10^-0.3 = 0.501187. At -10000 that formula would
    // give 0.00001, which the 1e-6 tolerance rejects, so the bottom of the range has to be true
    // silence.
    struct Case {
        long db100;
        double gain;
    } cases[] = {{0, 1.0}, {-600, 0.501187}, {-2000, 0.1}, {-6000, 0.001}, {-10000, 0.0}};
    for (const Case& c : cases) EXPECT_NEAR(qw_sound_db100_to_gain(c.db100), c.gain, 1e-6) << c.db100;
}

TEST(SoundText, Utf16BecomesUtf8) {
    // Each input ends with a zero unit. The pair D83D DE00 combines to U+1F600, four bytes in
    // UTF-8, while a lone half becomes U+FFFD (EF BF BD) and the character after it is kept.
    struct Case {
        std::vector<WCHAR> utf16;
        std::string utf8;
    } cases[] = {
        {{'a', '\\', 'b', 0}, "a\\b"},
        {{0x96FE, 0x94C3, 0}, (const char*)u8"雾铃"},
        {{0xD83D, 0xDE00, 0}, "\xF0\x9F\x98\x80"},  // a pair makes one character
        {{'x', 0xDC00, 'y', 0}, "x\xEF\xBF\xBDy"},    // an unpaired half does not
        {{0xD800, 0}, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) EXPECT_EQ(qw_utf16_to_utf8(c.utf16.data()), c.utf8);
}

// The desktop path: a real pipeline whose bus is polled by GetEvent, paced by the clock.
TEST_F(GraphTest, DesktopGraphCompletesAndLoopsInRealTime) {
    // Both switches come before the new graph is created. The one from SetUp was made in headless
    // mode, so this test uses its own.
    qw_set_time_hooks(nullptr);
    qw_sound_set_headless(false);
    IGraphBuilder* desktop = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               (void**)&desktop),
              S_OK);
    IMediaControl* run = nullptr;
    IMediaEvent* ev = nullptr;
    IMediaSeeking* seek = nullptr;
    desktop->QueryInterface(IID_IMediaControl, (void**)&run);
    desktop->QueryInterface(IID_IMediaEvent, (void**)&ev);
    desktop->QueryInterface(IID_IMediaSeeking, (void**)&seek);

    std::string music = wav("theme.wav", 200);
    ASSERT_EQ(desktop->RenderFile(wide(music).data(), nullptr), S_OK);
    LONGLONG duration = 0;
    seek->GetDuration(&duration);
    EXPECT_NEAR((double)duration, 200.0 * kMs, 1.0 * kMs);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Only the first round calls Run. The second relies on the graph still running after
        // completion, so the seek to zero is enough to play again.
        if (round == 0) {
            ASSERT_EQ(run->Run(), S_OK);
        } else {
            LONGLONG zero = 0;
            ASSERT_EQ(seek->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
                      S_OK);
        }
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        // Waits in real time: 5000 ms is ample for a 200 ms file, yet still ends the test if no
        // completion comes.
        ASSERT_EQ(ev->GetEvent(&code, &p1, &p2, 5000), S_OK);
        EXPECT_EQ(code, EC_COMPLETE);
    }
    EXPECT_EQ(run->Stop(), S_OK);
    for (IUnknown* p : {(IUnknown*)run, (IUnknown*)ev, (IUnknown*)seek, (IUnknown*)desktop}) p->Release();
    EXPECT_EQ(g_log, (std::vector<std::string>{"music " + music + " rendered", "music " + music + " run",
                                                "music " + music + " completed", "music " + music + " completed",
                                                "music " + music + " stop"}));
}
