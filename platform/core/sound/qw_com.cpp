// COM for the programs: per-thread initialisation counts and the one class we serve.
#include "dshow.h"
#include "qw_filter_graph.h"
#include "qw_gst_player.h"

// Interface and class identifiers, with their documented values.
QW_EXTERN_C const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
QW_EXTERN_C const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
QW_EXTERN_C const CLSID CLSID_FilterGraph = {0xE436EBB3, 0x524F, 0x11CE,
                                             {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
QW_EXTERN_C const IID IID_IFilterGraph = {0x56A8689F, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
QW_EXTERN_C const IID IID_IGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE,
                                           {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
QW_EXTERN_C const IID IID_IMediaControl = {0x56A868B1, 0x0AD4, 0x11CE,
                                           {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
QW_EXTERN_C const IID IID_IBasicAudio = {0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
QW_EXTERN_C const IID IID_IMediaEvent = {0x56A868B6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
QW_EXTERN_C const IID IID_IMediaEventEx = {0x56A868C0, 0x0AD4, 0x11CE,
                                           {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
QW_EXTERN_C const IID IID_IMediaSeeking = {0x36B73880, 0xC2C8, 0x11CF,
                                           {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};

QW_EXTERN_C const GUID TIME_FORMAT_NONE = {0x00000000, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}};
// The graph in qw_filter_graph.cpp works in TIME_FORMAT_MEDIA_TIME alone. Passing it this format,
// or the byte, sample or field one, gets S_FALSE from IsFormatSupported and E_INVALIDARG from
// SetTimeFormat.
QW_EXTERN_C const GUID TIME_FORMAT_FRAME = {0x7B785570, 0x8C82, 0x11CF,
                                            {0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6}};
QW_EXTERN_C const GUID TIME_FORMAT_BYTE = {0x7B785571, 0x8C82, 0x11CF,
                                           {0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6}};
QW_EXTERN_C const GUID TIME_FORMAT_SAMPLE = {0x7B785572, 0x8C82, 0x11CF,
                                             {0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6}};
QW_EXTERN_C const GUID TIME_FORMAT_FIELD = {0x7B785573, 0x8C82, 0x11CF,
                                            {0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6}};
QW_EXTERN_C const GUID TIME_FORMAT_MEDIA_TIME = {0x7B785574, 0x8C82, 0x11CF,
                                                 {0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6}};

namespace {
// COM is initialised per thread; every successful call is balanced by CoUninitialize.
thread_local int t_initCount = 0;
// Has meaning only while t_initCount is above zero; the next first initialisation on the thread
// overwrites it.
thread_local DWORD t_model = COINIT_APARTMENTTHREADED;
}  // namespace

// The first call on a thread fixes its model and later ones only nest. S_FALSE counts as success
// and needs its own CoUninitialize; a failed call leaves the count alone and must not be balanced.
HRESULT STDAPICALLTYPE CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
    if (pvReserved) return E_INVALIDARG;
    // Only the apartment bit is compared, so a nested call that differs just in other COINIT flags
    // still matches. The multithreaded model is the value 0.
    DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
    if (t_initCount > 0) {
        if (model != t_model) return RPC_E_CHANGED_MODE;
        ++t_initCount;
        return S_FALSE;
    }
    t_model = model;
    t_initCount = 1;
    return S_OK;
}

HRESULT STDAPICALLTYPE CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

// A surplus call at zero is ignored, so the count cannot go negative and make CoCreateInstance or
// the next CoInitializeEx misjudge the thread.
void STDAPICALLTYPE CoUninitialize(void) {
    if (t_initCount > 0) --t_initCount;
}

// On success the caller owns one reference to the new graph. The result pointer is cleared before
// the remaining checks, so a caller that tests only the pointer also sees the failure.
HRESULT STDAPICALLTYPE CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                        LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The count is per thread: a thread that has not initialised COM itself is refused even when
    // another thread has.
    if (t_initCount == 0) return CO_E_NOTINITIALIZED;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    // Only the filter graph manager is served, in process; without GStreamer it is as if
    // DirectShow were not installed.
    if (!IsEqualCLSID(rclsid, CLSID_FilterGraph) || !(dwClsContext & CLSCTX_INPROC_SERVER) ||
        !qwsound::gstreamer_ready())
        return REGDB_E_CLASSNOTREG;
    // An interface the graph lacks comes back from here as E_NOINTERFACE, with the graph already
    // destroyed.
    return qwsound::create_filter_graph(riid, ppv);
}
