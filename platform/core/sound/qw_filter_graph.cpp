// The DirectShow filter graph manager over one GStreamer player: a graph renders one file.
// Nothing runs a GLib main loop: the pipeline's bus is polled in the calls, in GetEvent and
// in qw_sound_poll.
//
// Headless graphs decode the whole file when it is rendered (so a file that does not play
// fails there) and then play on GetTickCount: position, completion and looping follow the
// headless driver's virtual clock, so a three-minute piece completes after three virtual
// minutes instead of at decoding speed.
#include "qw_filter_graph.h"

#include "dshow.h"
#include "qw_gst_player.h"
#include "qw_hooks.h"
#include "qw_sound.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <set>

namespace qwsound {
namespace {

// One millisecond is 10,000 units, so ticks are multiplied by this. GStreamer's nanoseconds are
// divided by 100 instead.
constexpr LONGLONG kUnitsPerMs = 10000;  // 100-ns units
constexpr DWORD kCapabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards |
                                AM_SEEKING_CanSeekBackwards | AM_SEEKING_CanGetCurrentPos |
                                AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;

// Null stands for the current format, which is media time here. ConvertTimeFormat relies on that;
// the methods that must have a format reject null before asking.
bool is_media_time(const GUID* format) { return !format || IsEqualGUID(*format, TIME_FORMAT_MEDIA_TIME); }

class FilterGraph;
// Graphs are made during static initialisation and released during static destruction (the
// programs keep their music player in a static object), so the registry is built on first use
// and never destroyed.
std::mutex g_graphsMutex;  // constant-initialised
// Graphs with a file that are running or paused: only they have anything to poll, and a
// message loop asks about 100 times a second.
std::atomic<int> g_activeGraphs{0};

// Hold g_graphsMutex while using the set. It stores plain pointers without a reference, so each
// graph has to take itself out before its memory goes.
std::set<FilterGraph*>& live_graphs() {
    static auto* graphs = new std::set<FilterGraph*>();
    return *graphs;
}

// One object answers for all five interfaces and shares one reference count. A file is rendered
// once, after which Run, Pause, Stop and SetPositions move state_, position_ and stop_. poll turns
// a reached end or a player error into a queued event. In virtual mode the position is computed
// from position_ and anchorTick_, otherwise the player is asked for it.
class FilterGraph final : public IGraphBuilder,
                          public IMediaControl,
                          public IMediaEventEx,
                          public IMediaSeeking,
                          public IBasicAudio {
public:
    // The mode is read once and stays fixed for the graph's life, since duration, position and
    // completion are each obtained differently in the two modes.
    FilterGraph() : virtual_(qw_sound_headless()) {
        std::lock_guard<std::mutex> lock(g_graphsMutex);
        live_graphs().insert(this);
    }
    ~FilterGraph() {
        // Taking the lock makes destruction wait for a poll_graphs pass in progress, which may be
        // using this pointer.
        std::lock_guard<std::mutex> lock(g_graphsMutex);
        live_graphs().erase(this);
        // A graph released while running or paused still counts as active. Without this the
        // counter would stay above zero and poll_graphs would lose its early exit.
        if (active()) g_activeGraphs--;
    }

    // ---- IUnknown ----
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // COM identity needs the same pointer for each IUnknown request. The casts matter because
        // each base interface has its own address inside the object; returning plain this would
        // hand out the wrong method table.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IGraphBuilder) ||
            IsEqualIID(riid, IID_IFilterGraph))
            *ppv = static_cast<IGraphBuilder*>(this);
        else if (IsEqualIID(riid, IID_IMediaControl) || IsEqualIID(riid, IID_IDispatch))
            *ppv = static_cast<IMediaControl*>(this);
        else if (IsEqualIID(riid, IID_IMediaEvent) || IsEqualIID(riid, IID_IMediaEventEx))
            *ppv = static_cast<IMediaEventEx*>(this);
        else if (IsEqualIID(riid, IID_IMediaSeeking))
            *ppv = static_cast<IMediaSeeking*>(this);
        else if (IsEqualIID(riid, IID_IBasicAudio))
            *ppv = static_cast<IBasicAudio*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // The pointer handed out carries its own reference, which the caller must release.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied first because refs_ no longer exists after the delete.
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    // ---- IDispatch (no type library: nothing is reachable by name) ----
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    // GetTypeInfoCount reports zero, so whatever index is asked for is out of range.
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (ppTInfo) *ppTInfo = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

    // ---- IFilterGraph: the graph is built from a file only, never filter by filter ----
    HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFilters(IEnumFilters** ppEnum) override {
        if (ppEnum) *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindFilterByName(LPCWSTR, IBaseFilter** ppFilter) override {
        if (!ppFilter) return E_POINTER;
        *ppFilter = nullptr;
        return VFW_E_NOT_FOUND;
    }
    HRESULT STDMETHODCALLTYPE ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reconnect(IPin*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Disconnect(IPin*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDefaultSyncSource() override { return S_OK; }  // the pipeline picks its clock

    // ---- IGraphBuilder ----
    HRESULT STDMETHODCALLTYPE Connect(IPin*, IPin*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Render(IPin*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR lpcwstrFile, LPCWSTR) override;
    HRESULT STDMETHODCALLTYPE AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter** ppFilter) override {
        if (ppFilter) *ppFilter = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetLogFile(DWORD_PTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Abort() override { return S_OK; }  // rendering never runs in the background
    HRESULT STDMETHODCALLTYPE ShouldOperationContinue() override { return S_OK; }

    // ---- IMediaControl ----
    HRESULT STDMETHODCALLTYPE Run() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    // The timeout is ignored because state changes finish inside Run, Pause and Stop. poll does
    // not touch state_, so a piece that has reached its end still reports State_Running until the
    // program stops or pauses it.
    HRESULT STDMETHODCALLTYPE GetState(LONG, OAFilterState* pfs) override {
        if (!pfs) return E_POINTER;
        poll();
        *pfs = state_;
        return S_OK;
    }
    // A BSTR points at NUL-terminated wide text, so it can go straight to the other overload; its
    // length prefix is not used.
    HRESULT STDMETHODCALLTYPE RenderFile(BSTR strFilename) override { return RenderFile(strFilename, nullptr); }
    HRESULT STDMETHODCALLTYPE AddSourceFilter(BSTR, IDispatch** ppUnk) override {
        if (ppUnk) *ppUnk = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_FilterCollection(IDispatch** ppUnk) override {
        if (ppUnk) *ppUnk = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_RegFilterCollection(IDispatch** ppUnk) override {
        if (ppUnk) *ppUnk = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE StopWhenReady() override;

    // ---- IMediaEvent / IMediaEventEx ----
    HRESULT STDMETHODCALLTYPE GetEventHandle(OAEVENT* hEvent) override {
        if (hEvent) *hEvent = 0;
        return E_NOTIMPL;  // no event objects in this layer: use GetEvent or a notify window
    }
    HRESULT STDMETHODCALLTYPE GetEvent(long* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2,
                                       long msTimeout) override;
    HRESULT STDMETHODCALLTYPE WaitForCompletion(long msTimeout, long* pEvCode) override;
    HRESULT STDMETHODCALLTYPE CancelDefaultHandling(long) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RestoreDefaultHandling(long) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FreeEventParams(long, LONG_PTR, LONG_PTR) override { return S_OK; }
    // Affects events queued from now on; those already waiting are not announced again. A null
    // window turns the messages off while events still collect for GetEvent.
    HRESULT STDMETHODCALLTYPE SetNotifyWindow(OAHWND hwnd, long lMsg, LONG_PTR lInstanceData) override {
        notifyWindow_ = (HWND)hwnd;
        notifyMessage_ = (UINT)lMsg;
        notifyData_ = lInstanceData;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyFlags(long lNoNotifyFlags) override {
        if (lNoNotifyFlags != 0 && lNoNotifyFlags != AM_MEDIAEVENT_NONOTIFY) return E_INVALIDARG;
        notifyFlags_ = lNoNotifyFlags;
        if (notifyFlags_ & AM_MEDIAEVENT_NONOTIFY) events_.clear();  // events are dropped from now on
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNotifyFlags(long* lplNoNotifyFlags) override {
        if (!lplNoNotifyFlags) return E_POINTER;
        *lplNoNotifyFlags = notifyFlags_;
        return S_OK;
    }

    // ---- IMediaSeeking (media time only) ----
    HRESULT STDMETHODCALLTYPE GetCapabilities(DWORD* pCapabilities) override {
        if (!pCapabilities) return E_POINTER;
        *pCapabilities = kCapabilities;
        return S_OK;
    }
    // The flags are cut down to the supported ones. Asking for absolute seeking plus backward
    // playback leaves only the former and returns S_FALSE; asking only for backward playback
    // leaves 0 and returns E_FAIL. Asking for nothing is S_OK.
    HRESULT STDMETHODCALLTYPE CheckCapabilities(DWORD* pCapabilities) override {
        if (!pCapabilities) return E_POINTER;
        DWORD asked = *pCapabilities;
        *pCapabilities &= kCapabilities;
        if (*pCapabilities == asked) return S_OK;
        return *pCapabilities ? S_FALSE : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE IsFormatSupported(const GUID* pFormat) override {
        if (!pFormat) return E_POINTER;
        return is_media_time(pFormat) ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE QueryPreferredFormat(GUID* pFormat) override { return GetTimeFormat(pFormat); }
    HRESULT STDMETHODCALLTYPE GetTimeFormat(GUID* pFormat) override {
        if (!pFormat) return E_POINTER;
        *pFormat = TIME_FORMAT_MEDIA_TIME;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsUsingTimeFormat(const GUID* pFormat) override {
        if (!pFormat) return E_POINTER;
        return is_media_time(pFormat) ? S_OK : S_FALSE;
    }
    // Nothing is stored, because the one accepted format is already in use.
    HRESULT STDMETHODCALLTYPE SetTimeFormat(const GUID* pFormat) override {
        if (!pFormat) return E_POINTER;
        return is_media_time(pFormat) ? S_OK : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG* pDuration) override {
        if (!pDuration) return E_POINTER;
        if (!rendered_) return E_NOTIMPL;  // nothing in the graph can seek
        *pDuration = duration_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStopPosition(LONGLONG* pStop) override {
        if (!pStop) return E_POINTER;
        if (!rendered_) return E_NOTIMPL;
        *pStop = stopPosition();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG* pCurrent) override {
        if (!pCurrent) return E_POINTER;
        if (!rendered_) return E_NOTIMPL;
        poll();
        *pCurrent = currentPosition();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                                const GUID* pSourceFormat) override {
        if (!pTarget) return E_POINTER;
        if (!is_media_time(pTargetFormat) || !is_media_time(pSourceFormat)) return E_INVALIDARG;
        *pTarget = Source;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                                           DWORD dwStopFlags) override;
    // Either pointer may be null when the caller wants just the other value.
    HRESULT STDMETHODCALLTYPE GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override {
        if (!rendered_) return E_NOTIMPL;
        poll();
        if (pCurrent) *pCurrent = currentPosition();
        if (pStop) *pStop = stopPosition();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override {
        if (!rendered_) return E_NOTIMPL;
        if (pEarliest) *pEarliest = 0;
        if (pLatest) *pLatest = duration_;
        return S_OK;
    }
    // Zero and negative rates are invalid arguments, while a valid rate such as 0.5 is refused as
    // not implemented.
    HRESULT STDMETHODCALLTYPE SetRate(double dRate) override {
        if (dRate <= 0.0) return E_INVALIDARG;
        return dRate == 1.0 ? S_OK : E_NOTIMPL;  // normal speed only
    }
    HRESULT STDMETHODCALLTYPE GetRate(double* pdRate) override {
        if (!pdRate) return E_POINTER;
        *pdRate = 1.0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPreroll(LONGLONG* pllPreroll) override {
        if (!pllPreroll) return E_POINTER;
        *pllPreroll = 0;
        return S_OK;
    }

    // ---- IBasicAudio ----
    HRESULT STDMETHODCALLTYPE put_Volume(long lVolume) override {
        if (lVolume < -10000 || lVolume > 0) return E_INVALIDARG;
        volume_ = lVolume;
        player_.setVolume(qw_sound_db100_to_gain(volume_));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Volume(long* plVolume) override {
        if (!plVolume) return E_POINTER;
        *plVolume = volume_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Balance(long lBalance) override {
        if (lBalance < -10000 || lBalance > 10000) return E_INVALIDARG;
        // Kept for the same reason as volume_: a balance set before RenderFile is applied again
        // once the file is open.
        balance_ = lBalance;
        applyBalance();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Balance(long* plBalance) override {
        if (!plBalance) return E_POINTER;
        *plBalance = balance_;
        return S_OK;
    }

    void poll();
    // Milliseconds until poll may find the end; INFINITE when not running towards it.
    DWORD msUntilDue() {
        // A stopped or paused graph cannot reach its end by itself, so it puts no limit on how
        // long a message loop may sleep.
        if (!rendered_ || state_ != State_Running) return INFINITE;
        if (!virtual_) return 20;  // the bus is checked this often
        if (completed_) return INFINITE;
        LONGLONG left = stopPosition() - currentPosition();
        // Rounded up so that the wake-up does not come before the end. With 15,000 units left,
        // (15,000 + 9,999) / 10,000 gives 2 ms; rounding down would wake after 1 ms with nothing
        // to report yet.
        return left <= 0 ? 0 : (DWORD)((left + kUnitsPerMs - 1) / kUnitsPerMs);
    }

private:
    struct Event {
        long code;
        LONG_PTR param1;
        LONG_PTR param2;
    };

    // The window message only says that something is waiting; code and parameters are fetched with
    // GetEvent. It is posted, not sent, because poll_graphs holds g_graphsMutex here: a handler
    // run at once that released a graph would block on that mutex in the destructor.
    void queue(long code, LONG_PTR param1, LONG_PTR param2) {
        if (notifyFlags_ & AM_MEDIAEVENT_NONOTIFY) return;
        events_.push_back({code, param1, param2});
        if (notifyWindow_) PostMessageA(notifyWindow_, notifyMessage_, 0, (LPARAM)notifyData_);
    }
    // A stop_ of -1 follows the duration, and a stop beyond the file is cut to the duration.
    LONGLONG stopPosition() const { return stop_ >= 0 ? std::min(stop_, duration_) : duration_; }
    LONGLONG currentPosition() {
        if (virtual_) {
            if (state_ != State_Running) return position_;
            // The unsigned subtraction survives the tick counter wrapping: from 0xFFFFFFF0 to 0x10
            // is 32 ms, or 320,000 units. Widening before the multiplication matters, as ten
            // minutes is already 6,000,000,000 units and does not fit a DWORD.
            LONGLONG played = (LONGLONG)(DWORD)(GetTickCount() - anchorTick_) * kUnitsPerMs;
            // The clock halts at the stop position. If the stop lies before position_, say
            // 30,000,000 against 50,000,000, the answer stays at 50,000,000 rather than jumping
            // back, and poll then sees the end as reached.
            return std::min(position_ + played, std::max(position_, stopPosition()));
        }
        if (state_ == State_Stopped || !player_.isOpen()) return position_;
        gint64 ns = player_.positionNs();
        // A negative answer means the player has no position to give at the moment; the last
        // remembered one is used instead.
        return ns >= 0 ? ns / 100 : position_;
    }
    // Stopped -> paused with the remembered positions applied (real playback).
    bool cue() {
        // The seek comes after preroll because a pipeline in the ready state has no stream to seek
        // in.
        if (FAILED(player_.preroll())) return false;
        player_.seek(position_ * 100, stop_ >= 0, stop_ * 100);
        return true;
    }
    // The balance is an attenuation in hundredths of a decibel, while the player takes a signed
    // pan. If the attenuation comes to a gain of 0.25, the pan is 0.75 for a positive balance and
    // -0.75 for a negative one.
    void applyBalance() {
        double attenuation = qw_sound_db100_to_gain(-std::labs(balance_));
        double pan = balance_ > 0 ? 1.0 - attenuation : -(1.0 - attenuation);
        player_.setBalance(pan);
    }
    bool active() const { return rendered_ && state_ != State_Stopped; }
    // Go through this for each state change, as it keeps g_activeGraphs in step. The counter moves
    // only when active() flips, so running to paused leaves it alone.
    void setState(FILTER_STATE s) {
        bool was = active();
        state_ = s;
        if (active() != was) g_activeGraphs += active() ? 1 : -1;
    }
    // Logs the failure, closes the player and passes the code through. In RenderFile this happens
    // before rendered_ is set, so the same graph can be given another file.
    HRESULT fail(HRESULT hr) {
        qwsound::log_line("music %s failed", file_.c_str());
        player_.close();
        return hr;
    }

    // Starts at 1 for the creator; create_filter_graph gives that reference back.
    std::atomic<ULONG> refs_{1};
    const bool virtual_;
    Player player_;
    bool rendered_ = false;
    std::string file_;  // as the program named it, GBK, for the event log
    FILTER_STATE state_ = State_Stopped;
    LONGLONG duration_ = 0;  // all positions in 100-ns units
    LONGLONG position_ = 0;  // where playing resumes (virtual: at anchorTick_)
    LONGLONG stop_ = -1;     // -1: the end
    DWORD anchorTick_ = 0;
    bool completed_ = false;  // headless: EC_COMPLETE sent for the current run
    long volume_ = 0;
    long balance_ = 0;
    // Oldest first. GetEvent removes entries, while WaitForCompletion only looks at them.
    std::deque<Event> events_;
    HWND notifyWindow_ = nullptr;
    UINT notifyMessage_ = 0;
    LONG_PTR notifyData_ = 0;
    long notifyFlags_ = 0;
};

// Finds the file on the host, opens and prerolls it, then learns its length. The graph ends up
// stopped at position 0 in both modes, and rendered_ is set only after each step has succeeded.
HRESULT FilterGraph::RenderFile(LPCWSTR lpcwstrFile, LPCWSTR) {
    if (!lpcwstrFile) return E_POINTER;
    if (rendered_) return VFW_E_WRONG_STATE;  // one file per graph: make a new graph for the next
    std::string utf8 = qw_utf16_to_utf8(lpcwstrFile);
    file_ = qw_utf8_to_gbk(utf8.c_str());
    std::string host = existing_host_file(file_.c_str());
    if (host.empty()) return fail(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    if (!player_.open(host)) return fail(E_FAIL);
    // Prerolling here brings an unplayable file to light as the result of RenderFile instead of at
    // the first Run.
    HRESULT hr = player_.preroll();
    if (FAILED(hr)) return fail(hr);
    if (virtual_) {
        gint64 lengthNs = 0;
        hr = player_.decodeToEnd(&lengthNs);
        if (FAILED(hr)) return fail(hr);
        // Nanoseconds to 100-ns units: three minutes are 180,000,000,000 ns and become
        // 1,800,000,000.
        duration_ = lengthNs / 100;
        player_.close();  // its work is done; playing runs on the clock from here
    } else {
        gint64 lengthNs = player_.durationNs();
        // An unknown length is stored as 0.
        duration_ = lengthNs > 0 ? lengthNs / 100 : 0;
        player_.setVolume(qw_sound_db100_to_gain(volume_));
        applyBalance();
        // Back to ready drops the prerolled data, which is why Run and Pause call cue again when
        // they start from State_Stopped.
        player_.setState(GST_STATE_READY);
    }
    // Must come before rendered_ is set. An empty graph may already have been run, leaving state_
    // at State_Running without being counted; setting rendered_ first would make it look active,
    // and this call would then take one off the counter that was never added.
    setState(State_Stopped);
    rendered_ = true;
    position_ = 0;
    stop_ = -1;
    qwsound::log_line("music %s rendered", file_.c_str());
    return S_OK;
}

// Starts or resumes from position_. A graph without a file also goes to State_Running and returns
// S_OK, but poll skips it and it is not counted as active.
HRESULT FilterGraph::Run() {
    poll();
    if (state_ == State_Running) return S_OK;
    if (rendered_ && !virtual_) {
        // Only a stopped pipeline needs cueing. A paused one still holds its place, and seeking it
        // again would be wasted work.
        if (state_ == State_Stopped && !cue()) return fail(E_FAIL);
        if (!player_.setState(GST_STATE_PLAYING)) return fail(E_FAIL);
    }
    // Elapsed time is counted from here and added to position_, so the time spent paused or
    // stopped is left out.
    anchorTick_ = GetTickCount();
    // A new run may report its end again; if position_ is already at the stop, the next poll does
    // so.
    completed_ = false;
    setState(State_Running);
    if (rendered_) qwsound::log_line("music %s run", file_.c_str());
    return S_OK;
}

HRESULT FilterGraph::Pause() {
    poll();
    if (state_ == State_Paused) return S_OK;
    if (rendered_ && !virtual_) {
        if (state_ == State_Stopped && !cue()) return fail(E_FAIL);
        if (!player_.setState(GST_STATE_PAUSED)) return fail(E_FAIL);
    }
    // Read before the state changes, because the virtual position counts ticks only in
    // State_Running. Started at 0 with anchor 1000 and paused at tick 3500, it gives 2,500 ms, or
    // 25,000,000 units; after setState the old position_ would come back and the played time would
    // be lost.
    position_ = currentPosition();
    setState(State_Paused);
    if (rendered_) qwsound::log_line("music %s pause", file_.c_str());
    return S_OK;
}

HRESULT FilterGraph::Stop() {
    poll();
    if (state_ == State_Stopped) return S_OK;
    // Taken before the pipeline goes to ready, where it can no longer tell its position.
    position_ = currentPosition();  // Run resumes here, as DirectShow does not rewind on Stop
    if (rendered_ && !virtual_) player_.setState(GST_STATE_READY);
    setState(State_Stopped);
    if (rendered_) qwsound::log_line("music %s stop", file_.c_str());
    return S_OK;
}

// A stopped pipeline is prerolled at the remembered position while state_ stays State_Stopped, so
// the Stop that follows returns at once. In the other states this is a plain Stop.
HRESULT FilterGraph::StopWhenReady() {
    if (state_ == State_Stopped && rendered_ && !virtual_ && !cue()) return fail(E_FAIL);
    return Stop();
}

// Works out both new positions first, then stores them, and only then moves a running or paused
// pipeline. A mode of 0 leaves that position unchanged, and its pointer may then be null.
HRESULT FilterGraph::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) {
    DWORD currentMode = dwCurrentFlags & AM_SEEKING_PositioningBitsMask;
    DWORD stopMode = dwStopFlags & AM_SEEKING_PositioningBitsMask;
    if ((currentMode && !pCurrent) || (stopMode && !pStop)) return E_POINTER;
    if (!rendered_) return E_NOTIMPL;
    // An end reached before this call is reported first, while the old positions still apply.
    poll();
    LONGLONG oldCurrent = currentPosition();
    LONGLONG current = oldCurrent;
    if (currentMode == AM_SEEKING_AbsolutePositioning)
        current = *pCurrent;
    else if (currentMode == AM_SEEKING_RelativePositioning || currentMode == AM_SEEKING_IncrementalPositioning)
        current = oldCurrent + *pCurrent;
    current = std::clamp<LONGLONG>(current, 0, duration_);

    // Starts from the raw stop_, so a call that sets only the current position keeps -1 and goes
    // on following the end of the file.
    LONGLONG stop = stop_;
    if (stopMode == AM_SEEKING_AbsolutePositioning)
        stop = *pStop;
    else if (stopMode == AM_SEEKING_RelativePositioning)
        stop = stopPosition() + *pStop;
    else if (stopMode == AM_SEEKING_IncrementalPositioning)
        stop = current + *pStop;
    // Clamped only when a stop was asked for; otherwise the -1 would turn into 0, a stop at the
    // very beginning. An incremental stop counts from the new current position: 100,000,000 plus
    // 50,000,000 stops at 150,000,000 if the file is that long.
    if (stopMode) stop = std::clamp<LONGLONG>(stop, 0, duration_);

    stop_ = stop;
    // Position and anchor change together. With the old anchor kept, the time played before the
    // seek would be added on top of the new position.
    if (currentMode) {
        position_ = current;
        anchorTick_ = GetTickCount();
        completed_ = false;
    }
    if (!virtual_ && state_ != State_Stopped) {
        // An end already reported before this seek belongs to the old position.
        HRESULT hr = S_OK;
        // Only an end-of-stream is discarded here; an error is still passed on to the program.
        if (player_.pollEvent(&hr) == Player::Error) {
            queue(EC_ERRORABORT, hr, 0);
            qwsound::log_line("music %s failed", file_.c_str());
        }
        // The seek carries both positions, so changing just the stop has to restate the place
        // where playback already is.
        if (currentMode || stopMode)
            player_.seek((currentMode ? current : oldCurrent) * 100, stop_ >= 0, stop_ * 100);
    }
    // The caller gets the position after clamping, which may differ from the one it passed in.
    if (dwCurrentFlags & AM_SEEKING_ReturnTime && pCurrent) *pCurrent = currentMode ? current : oldCurrent;
    if (dwStopFlags & AM_SEEKING_ReturnTime && pStop) *pStop = stopPosition();
    return S_OK;
}

// Called at the start of the methods that depend on progress and from poll_graphs. It queues at
// most one event per call and leaves state_ alone, so the program must still call Stop after a
// completion.
void FilterGraph::poll() {
    if (!rendered_ || state_ == State_Stopped) return;
    if (virtual_) {
        // completed_ limits this to one EC_COMPLETE per run; the position stays at the stop, so
        // the condition would otherwise hold on each later poll.
        if (state_ == State_Running && !completed_ && currentPosition() >= stopPosition()) {
            completed_ = true;
            queue(EC_COMPLETE, S_OK, 0);
            qwsound::log_line("music %s completed", file_.c_str());
        }
        return;
    }
    HRESULT hr = S_OK;
    switch (player_.pollEvent(&hr)) {
        case Player::EndOfStream:
            queue(EC_COMPLETE, S_OK, 0);
            qwsound::log_line("music %s completed", file_.c_str());
            break;
        case Player::Error:
            queue(EC_ERRORABORT, hr, 0);
            qwsound::log_line("music %s failed", file_.c_str());
            break;
        case Player::None: break;
    }
}

// INFINITE arrives as -1 where long has 32 bits and as 4,294,967,295 where it has 64. The two
// tests cover both.
bool is_infinite(long msTimeout) { return msTimeout < 0 || (unsigned long)msTimeout >= 0xFFFFFFFFul; }

// Hands out the oldest event, waiting up to msTimeout for one. With a timeout of 0 it polls once
// and returns E_ABORT straight away if the queue is empty.
HRESULT FilterGraph::GetEvent(long* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, long msTimeout) {
    if (!lEventCode || !lParam1 || !lParam2) return E_POINTER;
    *lEventCode = 0;
    *lParam1 = *lParam2 = 0;
    poll();
    // Waiting goes through Sleep, so a headless run advances its virtual clock meanwhile.
    DWORD start = GetTickCount();
    while (events_.empty()) {
        DWORD waited = GetTickCount() - start;
        if (!is_infinite(msTimeout) && waited >= (DWORD)msTimeout) return E_ABORT;
        // Sleeps in slices of at most 10 ms so that the bus or clock is checked between them; a 25
        // ms wait is ideally 10, 10 and 5. The subtraction cannot wrap, since the line above has
        // returned once waited reaches the timeout.
        DWORD step = is_infinite(msTimeout) ? 10 : std::min<DWORD>(10, (DWORD)msTimeout - waited);
        Sleep(step);
        poll();
    }
    Event event = events_.front();
    events_.pop_front();
    *lEventCode = event.code;
    *lParam1 = event.param1;
    *lParam2 = event.param2;
    return S_OK;
}

// Polls until an ending event is in the queue and reports its code. Since the event is left there,
// the program still has to take it out with GetEvent.
HRESULT FilterGraph::WaitForCompletion(long msTimeout, long* pEvCode) {
    if (!pEvCode) return E_POINTER;
    *pEvCode = 0;
    poll();
    // Only a running graph can complete; waiting on a paused or stopped one could last forever.
    if (state_ != State_Running) return VFW_E_WRONG_STATE;
    DWORD start = GetTickCount();
    for (;;) {
        // The ending event stays queued for GetEvent.
        for (const Event& event : events_) {
            if (event.code == EC_COMPLETE || event.code == EC_ERRORABORT || event.code == EC_USERABORT) {
                *pEvCode = event.code;
                return S_OK;
            }
        }
        DWORD waited = GetTickCount() - start;
        if (!is_infinite(msTimeout) && waited >= (DWORD)msTimeout) return E_ABORT;
        DWORD step = is_infinite(msTimeout) ? 10 : std::min<DWORD>(10, (DWORD)msTimeout - waited);
        Sleep(step);
        poll();
    }
}

}  // namespace

// The new graph holds one reference and a successful QueryInterface adds the caller's. Releasing
// the first leaves the caller as sole owner, or destroys the graph if the interface was refused.
HRESULT create_filter_graph(REFIID riid, void** ppv) {
    FilterGraph* graph = new FilterGraph();
    HRESULT hr = graph->QueryInterface(riid, ppv);
    graph->Release();
    return hr;
}

void poll_graphs() {
    // The counter only decides whether the lock and the walk are worthwhile and guards no other
    // data, so relaxed ordering is enough.
    if (g_activeGraphs.load(std::memory_order_relaxed) == 0) return;
    std::lock_guard<std::mutex> lock(g_graphsMutex);
    // The lock is held for the whole walk, so nothing called from poll may create or destroy a
    // graph: that would need the same mutex and change the set during iteration.
    for (FilterGraph* graph : live_graphs()) graph->poll();
}

DWORD graphs_wait_hint() {
    std::lock_guard<std::mutex> lock(g_graphsMutex);
    // INFINITE is the largest DWORD, so it gives way to a real wait from any graph and remains
    // when none is due.
    DWORD hint = INFINITE;
    for (FilterGraph* graph : live_graphs()) hint = std::min(hint, graph->msUntilDue());
    return hint;
}

}  // namespace qwsound

// A message loop may sleep up to this many milliseconds before calling qw_sound_poll; INFINITE
// means that no graph needs an earlier wake-up.
DWORD qw_sound_wait_hint() { return qwsound::graphs_wait_hint(); }

void qw_sound_poll() {
    qwsound::poll_effect();
    qwsound::poll_graphs();
}
