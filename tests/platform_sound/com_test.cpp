/*
 * Checks COM start-up, creation of the filter graph, and the identity and reference counting of
 * its interfaces. Initialisation is counted per thread, and a global player built before main
 * already holds one count on the main thread. Tests that need an uninitialised thread therefore
 * run on a new one, while the others add a balanced count of their own through a scope object.
 * Interfaces have to be released before the matching CoUninitialize.
 */
#include "dshow.h"
#include "sound_fixture.h"

#include <thread>

using namespace soundtest;

namespace {

// Runs body on a thread of its own, so COM starts uninitialised there.
template <typename F>
void on_new_thread(F body) {
    // Joining at once keeps the caller's locals alive while the body uses them, and ends the
    // thread before the next check.
    std::thread(body).join();
}

// Declared first in a test, so it is destroyed last, after the locals declared below it. SUCCEEDED
// also accepts S_FALSE, which CoInitialize returns when g_staticPlayer has already initialised the
// main thread.
struct ComScope {
    ComScope() { EXPECT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    ~ComScope() { CoUninitialize(); }
};

// A music player as the game keeps it: built during static initialisation, before main and
// before the layer's own statics may be, and torn down during static destruction.
struct StaticMusicPlayer {
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaEvent* event = nullptr;
    IMediaSeeking* seeking = nullptr;
    IBasicAudio* audio = nullptr;
    // Starts as a failure, so a constructor that has not run cannot look like a successful
    // creation.
    HRESULT created = E_FAIL;
    StaticMusicPlayer() {
        CoInitialize(nullptr);
        created = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   (void**)&graph);
        // Each step runs only if the one before succeeded, so a failure leaves the remaining
        // pointers null and shows up in the test below.
        if (SUCCEEDED(created) && SUCCEEDED(graph->QueryInterface(IID_IMediaControl, (void**)&control)) &&
            SUCCEEDED(graph->QueryInterface(IID_IMediaEvent, (void**)&event)) &&
            SUCCEEDED(graph->QueryInterface(IID_IMediaSeeking, (void**)&seeking)))
            graph->QueryInterface(IID_IBasicAudio, (void**)&audio);
    }
    ~StaticMusicPlayer() {
        // Each non-null pointer holds its own reference and is released once. This has to happen
        // before CoUninitialize.
        for (IUnknown** p : {(IUnknown**)&control, (IUnknown**)&event, (IUnknown**)&seeking, (IUnknown**)&audio,
                             (IUnknown**)&graph})
            if (*p) {
                (*p)->Release();
                *p = nullptr;
            }
        CoUninitialize();
    }
} g_staticPlayer;

}  // namespace

TEST(ComStatic, MusicPlayerBuiltBeforeMainHasEveryInterface) {
    EXPECT_EQ(g_staticPlayer.created, S_OK);
    EXPECT_NE(g_staticPlayer.control, nullptr);
    EXPECT_NE(g_staticPlayer.event, nullptr);
    EXPECT_NE(g_staticPlayer.seeking, nullptr);
    ASSERT_NE(g_staticPlayer.audio, nullptr);
    // Starts at a value that is no valid state, so the check proves that GetState wrote to it.
    OAFilterState state = -1;
    EXPECT_EQ(g_staticPlayer.control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
}

TEST(ComInit, IsCountedPerThread) {
    on_new_thread([] {
        void* p = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &p),
                  CO_E_NOTINITIALIZED);
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        // S_FALSE still adds to the count, so this call needs a CoUninitialize of its own.
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        // The thread is already in the other mode. A failed call adds nothing, which is why two
        // CoUninitialize calls balance this thread.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        on_new_thread([] {  // another thread has its own count
            void* q = nullptr;
            EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &q),
                      CO_E_NOTINITIALIZED);
        });
        // Lowers the count from 2 to 1, so creation must still work.
        CoUninitialize();
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &p), S_OK);
        static_cast<IUnknown*>(p)->Release();
        CoUninitialize();  // balanced: uninitialised again
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &p),
                  CO_E_NOTINITIALIZED);
        // p still held the address of the released object, so null here shows that the failed call
        // cleared it.
        EXPECT_EQ(p, nullptr);
    });
}

TEST(ComCreate, RefusesWhatItCannotServe) {
    ComScope com;
    struct Case {
        const char* what;
        const CLSID* clsid;
        bool aggregate;
        DWORD context;
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        {"other class", &IID_IMediaControl, false, CLSCTX_INPROC_SERVER, &IID_IGraphBuilder, REGDB_E_CLASSNOTREG},
        {"out of process", &CLSID_FilterGraph, false, CLSCTX_LOCAL_SERVER, &IID_IGraphBuilder, REGDB_E_CLASSNOTREG},
        {"aggregation", &CLSID_FilterGraph, true, CLSCTX_INPROC_SERVER, &IID_IGraphBuilder, CLASS_E_NOAGGREGATION},
        {"unknown interface", &CLSID_FilterGraph, false, CLSCTX_INPROC_SERVER, &TIME_FORMAT_MEDIA_TIME,
         E_NOINTERFACE},
        {"any context with in-process", &CLSID_FilterGraph, false, CLSCTX_ALL, &IID_IMediaSeeking, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* p = reinterpret_cast<void*>(0x1);  // must be cleared on failure
        IUnknown* outer = nullptr;
        void* outerObject = nullptr;
        if (c.aggregate) {
            // Aggregation needs a live outer object, and a second filter graph serves as one. It
            // is released after the attempt.
            ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &outerObject),
                      S_OK);
            outer = static_cast<IUnknown*>(outerObject);
        }
        EXPECT_EQ(CoCreateInstance(*c.clsid, outer, c.context, *c.iid, &p), c.expected);
        EXPECT_EQ(p != nullptr, c.expected == S_OK);
        if (p) static_cast<IUnknown*>(p)->Release();
        if (outer) outer->Release();
    }
    // Without an output pointer there is nowhere to put the object, so the call must fail with
    // E_POINTER.
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, nullptr),
              E_POINTER);
}

TEST(ComObject, QueryInterfaceServesEachInterfaceOfOneObject) {
    ComScope com;
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, (void**)&graph),
              S_OK);
    IUnknown* identity = nullptr;
    // This pointer is the reference value for the identity checks below. It holds a reference
    // until the end of the test.
    ASSERT_EQ(graph->QueryInterface(IID_IUnknown, (void**)&identity), S_OK);

    const IID* interfaces[] = {&IID_IUnknown,     &IID_IDispatch,    &IID_IFilterGraph,   &IID_IGraphBuilder,
                               &IID_IMediaControl, &IID_IMediaEvent, &IID_IMediaEventEx, &IID_IMediaSeeking,
                               &IID_IBasicAudio};
    for (const IID* iid : interfaces) {
        SCOPED_TRACE(iid->Data1);
        IUnknown* p = nullptr;
        ASSERT_EQ(graph->QueryInterface(*iid, (void**)&p), S_OK);
        ASSERT_NE(p, nullptr);
        IUnknown* back = nullptr;
        // Interface pointers of one object may differ in address, so identity is compared through
        // IUnknown and not through p.
        ASSERT_EQ(p->QueryInterface(IID_IUnknown, (void**)&back), S_OK);
        EXPECT_EQ(back, identity);  // COM identity: every interface leads to the same IUnknown
        back->Release();
        p->Release();
    }

    // The event interfaces share one object: the base view works like the extended one.
    IMediaEvent* event = nullptr;
    IMediaEventEx* eventEx = nullptr;
    ASSERT_EQ(graph->QueryInterface(IID_IMediaEvent, (void**)&event), S_OK);
    ASSERT_EQ(event->QueryInterface(IID_IMediaEventEx, (void**)&eventEx), S_OK);
    EXPECT_EQ((void*)event, (void*)eventEx);
    long code = -1;
    LONG_PTR p1 = -1, p2 = -1;
    // With a timeout of zero an empty queue is reported at once as E_ABORT, and code is reset from
    // -1 to 0.
    EXPECT_EQ(event->GetEvent(&code, &p1, &p2, 0), E_ABORT);
    EXPECT_EQ(code, 0);
    eventEx->Release();
    event->Release();

    void* none = reinterpret_cast<void*>(0x1);
    // TIME_FORMAT_BYTE is a valid GUID but names no interface, so the lookup fails and must clear
    // the output pointer.
    EXPECT_EQ(graph->QueryInterface(TIME_FORMAT_BYTE, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(graph->QueryInterface(IID_IMediaControl, nullptr), E_POINTER);

    // References: one from CoCreateInstance, one for identity.
    EXPECT_EQ(graph->AddRef(), 3u);
    EXPECT_EQ(graph->Release(), 2u);
    // The count is shared by the whole object: releasing identity takes it from 2 to 1 for graph
    // as well. These exact numbers also show that the loop and the event checks returned each
    // reference they took.
    EXPECT_EQ(identity->Release(), 1u);
    EXPECT_EQ(graph->Release(), 0u);  // freed here (the sanitizer build sees a leak or double free)
}
