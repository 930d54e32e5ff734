// Shared pieces of the standard controls, dialogs and menus.
#pragma once

#include "windows.h"
#include "commctrl.h"

#include <map>
#include <memory>
#include <string>

// Registers BUTTON, EDIT, STATIC, LISTBOX, COMBOBOX, ComboLBox, the track bar, the tree
// view, the dialog class "#32770" and the menu popup class; safe to call again.
void qw_register_control_classes();

namespace qwctl {

// ---- GBK text ----
inline bool isLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// Byte length of the character starting at text[i] (1 or 2).
inline size_t charLen(const std::string& text, size_t i) {
    return (i + 1 < text.size() && isLead((unsigned char)text[i])) ? 2 : 1;
}
// Largest character boundary <= pos.
size_t floorBoundary(const std::string& text, size_t pos);
// Start of the character before pos (pos must be a boundary > 0).
size_t prevBoundary(const std::string& text, size_t pos);
// Longest prefix of s that fits in maxBytes without splitting a double-byte character.
size_t fitBytes(const char* s, size_t len, size_t maxBytes);
// ASCII case-insensitive comparison of GBK strings (trail bytes compared exactly).
bool equalsNoCase(const std::string& a, const std::string& b);
bool startsWithNoCase(const std::string& text, const std::string& prefix);
// The order of sorted list and combo boxes: symbols, digits, letters (case folded,
// lower before upper on ties), then Chinese characters (GB2312 order: by pinyin for the
// common characters). Hyphens and apostrophes only break ties, as in a word sort.
int sortCompare(const std::string& a, const std::string& b);
// Copies at most cap - 1 bytes (never half a character) and terminates; returns bytes copied.
int copyOut(const std::string& s, char* out, int cap);

// ---- Windows ----
int ctlId(HWND hwnd);
DWORD styleOf(HWND hwnd);
// WM_COMMAND from a control to its parent.
void notifyParent(HWND hwnd, WORD code);
// Tells the driver that the control's own state changed (check, selection, position,
// items, limit...), so a native widget mirroring it reads it again.
void stateChanged(HWND hwnd);
// The control's font (WM_SETFONT) or the GUI default.
HFONT defaultFont();
// A child or dialog-owned state object per window, created on demand.
template <class T>
class StateMap {
public:
    T* get(HWND h) {
        auto it = map_.find(h);
        return it == map_.end() ? nullptr : it->second.get();
    }
    T* create(HWND h) {
        auto& p = map_[h];
        p = std::make_unique<T>();
        return p.get();
    }
    void erase(HWND h) { map_.erase(h); }

private:
    std::map<HWND, std::unique_ptr<T>> map_;
};

// ---- Drawing in the classic look ----
COLORREF sysColor(int index);
void fillSolid(HDC dc, const RECT& r, COLORREF c);
// Raised (pressed false) or sunken 3D edge, two pixels wide.
void drawEdge3d(HDC dc, const RECT& r, bool sunken);
void drawFrame(HDC dc, const RECT& r, COLORREF c);
void drawLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF c);
// Background brush the parent chooses with WM_CTLCOLOR*, or fallback.
HBRUSH parentBrush(HWND hwnd, HDC dc, UINT ctlColorMsg, HBRUSH fallback);
HBRUSH sysBrush(int index);  // cached solid brush of a system colour
int fontHeight(HDC dc);
int textWidth(HDC dc, const char* s, int len);

// ---- Window procedures of the classes ----
LRESULT CALLBACK buttonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK staticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK editProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK listBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comboDropProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK trackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK menuPopupProc(HWND, UINT, WPARAM, LPARAM);
void installMenuHooks();
// Navigation keys typed into a combo box's edit field go to the combo; true if taken.
bool comboEditKey(HWND edit, WPARAM vk);
void installListHooks();

// ---- Pieces other files provide ----
// Draws a small downward arrow button (combo boxes).
void drawDropButton(HDC dc, const RECT& r, bool pressed);
// Message boxes and dialogs: the window of the dialog class.
bool isDialog(HWND hwnd);

}  // namespace qwctl
