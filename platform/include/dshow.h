// COM and the DirectShow interfaces the music player uses: the filter graph manager
// with its graph-building, control, event, seeking and audio interfaces.
#pragma once

#include "windows.h"
#include "objbase.h"

typedef LONGLONG REFERENCE_TIME;
typedef double REFTIME;
typedef LONG_PTR OAEVENT;
typedef LONG_PTR OAHWND;
typedef long OAFilterState;

typedef enum _FilterState { State_Stopped = 0, State_Paused = 1, State_Running = 2 } FILTER_STATE;

// ---- Return codes --------------------------------------------------------------------------
#define VFW_S_PARTIAL_RENDER ((HRESULT)0x00040242L)
#define VFW_S_AUDIO_NOT_RENDERED ((HRESULT)0x00040258L)
#define VFW_S_STATE_INTERMEDIATE ((HRESULT)0x00040237L)
#define VFW_E_NOT_FOUND ((HRESULT)0x80040216L)
#define VFW_E_CANNOT_CONNECT ((HRESULT)0x80040217L)
#define VFW_E_CANNOT_RENDER ((HRESULT)0x80040218L)
#define VFW_E_WRONG_STATE ((HRESULT)0x80040227L)
#define VFW_E_INVALID_FILE_FORMAT ((HRESULT)0x8004022FL)
#define VFW_E_UNKNOWN_FILE_TYPE ((HRESULT)0x80040240L)
#define VFW_E_CANNOT_LOAD_SOURCE_FILTER ((HRESULT)0x80040241L)
#define VFW_E_UNSUPPORTED_STREAM ((HRESULT)0x80040265L)

// ---- Event codes (IMediaEvent::GetEvent) -------------------------------------------------
#define EC_COMPLETE 0x01
#define EC_USERABORT 0x02
#define EC_ERRORABORT 0x03
#define EC_TIME 0x04
#define EC_REPAINT 0x05
#define EC_STREAM_ERROR_STOPPED 0x06
#define EC_STREAM_ERROR_STILLPLAYING 0x07
#define EC_ERROR_STILLPLAYING 0x08
#define EC_PALETTE_CHANGED 0x09
#define EC_VIDEO_SIZE_CHANGED 0x0A
#define EC_QUALITY_CHANGE 0x0B
#define EC_SHUTTING_DOWN 0x0C
#define EC_CLOCK_CHANGED 0x0D
#define EC_PAUSED 0x0E

// IMediaEventEx::SetNotifyFlags
#define AM_MEDIAEVENT_NONOTIFY 0x01

// ---- Seeking ----------------------------------------------------------------------------
typedef enum AM_SEEKING_SeekingFlags {
    AM_SEEKING_NoPositioning = 0x00,
    AM_SEEKING_AbsolutePositioning = 0x01,
    AM_SEEKING_RelativePositioning = 0x02,
    AM_SEEKING_IncrementalPositioning = 0x03,
    AM_SEEKING_PositioningBitsMask = 0x03,
    AM_SEEKING_SeekToKeyFrame = 0x04,
    AM_SEEKING_ReturnTime = 0x08,
    AM_SEEKING_Segment = 0x10,
    AM_SEEKING_NoFlush = 0x20,
} AM_SEEKING_SEEKING_FLAGS;

typedef enum AM_SEEKING_SeekingCapabilities {
    AM_SEEKING_CanSeekAbsolute = 0x001,
    AM_SEEKING_CanSeekForwards = 0x002,
    AM_SEEKING_CanSeekBackwards = 0x004,
    AM_SEEKING_CanGetCurrentPos = 0x008,
    AM_SEEKING_CanGetStopPos = 0x010,
    AM_SEEKING_CanGetDuration = 0x020,
    AM_SEEKING_CanPlayBackwards = 0x040,
    AM_SEEKING_CanDoSegments = 0x080,
    AM_SEEKING_Source = 0x100,
} AM_SEEKING_SEEKING_CAPABILITIES;

#ifdef __cplusplus
QW_EXTERN_C const GUID TIME_FORMAT_NONE;
QW_EXTERN_C const GUID TIME_FORMAT_FRAME;
QW_EXTERN_C const GUID TIME_FORMAT_BYTE;
QW_EXTERN_C const GUID TIME_FORMAT_SAMPLE;
QW_EXTERN_C const GUID TIME_FORMAT_FIELD;
QW_EXTERN_C const GUID TIME_FORMAT_MEDIA_TIME;  // 100-ns units, the default

QW_EXTERN_C const CLSID CLSID_FilterGraph;
QW_EXTERN_C const IID IID_IFilterGraph;
QW_EXTERN_C const IID IID_IGraphBuilder;
QW_EXTERN_C const IID IID_IMediaControl;
QW_EXTERN_C const IID IID_IMediaEvent;
QW_EXTERN_C const IID IID_IMediaEventEx;
QW_EXTERN_C const IID IID_IMediaSeeking;
QW_EXTERN_C const IID IID_IBasicAudio;

// Filter-level objects the graph-building methods name; the layer builds its graphs itself.
struct IBaseFilter;
struct IEnumFilters;
struct IPin;
typedef struct _AMMediaType AM_MEDIA_TYPE;

struct IFilterGraph : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* pFilter, LPCWSTR pName) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter* pFilter) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumFilters(IEnumFilters** ppEnum) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFilterByName(LPCWSTR pName, IBaseFilter** ppFilter) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reconnect(IPin* ppin) = 0;
    virtual HRESULT STDMETHODCALLTYPE Disconnect(IPin* ppin) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDefaultSyncSource() = 0;
};

struct IGraphBuilder : public IFilterGraph {
    virtual HRESULT STDMETHODCALLTYPE Connect(IPin* ppinOut, IPin* ppinIn) = 0;
    virtual HRESULT STDMETHODCALLTYPE Render(IPin* ppinOut) = 0;
    virtual HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR lpcwstrFile, LPCWSTR lpcwstrPlayList) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName,
                                                      IBaseFilter** ppFilter) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetLogFile(DWORD_PTR hFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE Abort() = 0;
    virtual HRESULT STDMETHODCALLTYPE ShouldOperationContinue() = 0;
};

struct IMediaControl : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Run() = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetState(LONG msTimeout, OAFilterState* pfs) = 0;
    virtual HRESULT STDMETHODCALLTYPE RenderFile(BSTR strFilename) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddSourceFilter(BSTR strFilename, IDispatch** ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FilterCollection(IDispatch** ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RegFilterCollection(IDispatch** ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE StopWhenReady() = 0;
};

struct IMediaEvent : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE GetEventHandle(OAEVENT* hEvent) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEvent(long* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2,
                                               long msTimeout) = 0;
    virtual HRESULT STDMETHODCALLTYPE WaitForCompletion(long msTimeout, long* pEvCode) = 0;
    virtual HRESULT STDMETHODCALLTYPE CancelDefaultHandling(long lEvCode) = 0;
    virtual HRESULT STDMETHODCALLTYPE RestoreDefaultHandling(long lEvCode) = 0;
    virtual HRESULT STDMETHODCALLTYPE FreeEventParams(long lEvCode, LONG_PTR lParam1, LONG_PTR lParam2) = 0;
};

struct IMediaEventEx : public IMediaEvent {
    virtual HRESULT STDMETHODCALLTYPE SetNotifyWindow(OAHWND hwnd, long lMsg, LONG_PTR lInstanceData) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetNotifyFlags(long lNoNotifyFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNotifyFlags(long* lplNoNotifyFlags) = 0;
};

struct IMediaSeeking : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCapabilities(DWORD* pCapabilities) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckCapabilities(DWORD* pCapabilities) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsFormatSupported(const GUID* pFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryPreferredFormat(GUID* pFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTimeFormat(GUID* pFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsUsingTimeFormat(const GUID* pFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTimeFormat(const GUID* pFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG* pDuration) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStopPosition(LONGLONG* pStop) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG* pCurrent) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat,
                                                        LONGLONG Source, const GUID* pSourceFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                                                   DWORD dwStopFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRate(double dRate) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRate(double* pdRate) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPreroll(LONGLONG* pllPreroll) = 0;
};

// Volume in hundredths of a decibel (-10000 silence .. 0 full); balance -10000 (left
// only) .. 10000 (right only).
struct IBasicAudio : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE put_Volume(long lVolume) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Volume(long* plVolume) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Balance(long lBalance) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Balance(long* plBalance) = 0;
};
#endif
