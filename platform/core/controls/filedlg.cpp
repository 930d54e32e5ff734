// GetOpenFileNameA / GetSaveFileNameA over the driver's chooser.
#include "ctl_internal.h"
#include "commdlg.h"

#include "qw_hooks.h"
#include "qw_seams.h"

#include <algorithm>

#include <cstring>
#include <string>

namespace {

// Runs the open and save file dialogs: both API entry points go through run, which checks the
// caller's structure, shows the driver's chooser and turns the answer into a full Windows path. An
// answer that fails a check requested in Flags brings up a message box and then the chooser again,
// so the loop ends only with an acceptable path, a cancel or an output buffer that is too small.
// The caller's buffer is written only at the end. g_lastError is cleared at the start of each run,
// so after a cancel CommDlgExtendedError reports 0.
DWORD g_lastError = 0;

bool isAbsolute(const std::string& p) {
    return (p.size() >= 2 && p[1] == ':') || (!p.empty() && (p[0] == '\\' || p[0] == '/'));
}

// Returns the part before the last separator, or an empty string for a bare name. "D:\a\b.txt"
// gives "D:\a", while "Z:\b.txt" keeps its backslash because "Z:" alone would mean the current
// folder on that drive.
std::string folderOf(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) return std::string();
    if (cut == 2 && path[1] == ':') return path.substr(0, 3);  // keep "Z:\"
    return path.substr(0, cut);
}

bool exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool run(LPOPENFILENAMEA ofn, bool save) {
    g_lastError = 0;
    // The older, shorter structure is accepted too, so nothing below may read the fields that only
    // the newer one has.
    if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A)) {
        g_lastError = CDERR_STRUCTSIZE;
        return false;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        g_lastError = CDERR_INITIALIZATION;
        return false;
    }
    qw_register_control_classes();
    const char* title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "另存为" : "打开");
    for (;;) {
        char answer[MAX_PATH * 4] = {};
        // The drivers open their chooser in the current directory: an initial folder is
        // made current for the time the chooser is shown.
        char saved[MAX_PATH * 4] = "";
        DWORD savedLen = 0;
        bool moved = false;
        if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
            savedLen = GetCurrentDirectoryA(sizeof saved, saved);
            // The folder is changed only when the old one was stored whole, since it has to be
            // restored after the chooser closes. A return value of sizeof saved or more means it
            // did not fit.
            moved = savedLen > 0 && savedLen < sizeof saved && SetCurrentDirectoryA(ofn->lpstrInitialDir);
        }
        bool answered = qw_choose_file(ofn->hwndOwner, save, ofn->lpstrFilter, answer, sizeof answer);
        if (moved) SetCurrentDirectoryA(saved);
        if (!answered) return false;
        std::string path = answer;
        if (path.empty()) return false;
        if (!isAbsolute(path)) {
            // A bare name is taken in the folder the chooser opened in.
            std::string base;
            if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) base = ofn->lpstrInitialDir;
            else {
                char cwd[MAX_PATH];
                DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
                if (n > 0 && n < sizeof cwd) base = cwd;
            }
            if (!base.empty() && base.back() != '\\') base += '\\';
            path = base + path;
        }
        path = qw_windows_path(qw_host_path(path.c_str()));
        // Without a backslash, npos + 1 wraps to 0 and the whole path counts as the name.
        size_t nameAt = path.find_last_of('\\') + 1;
        // The dot is searched from the name on, so "D:\v1.2\report" still gets its extension. This
        // comes before the existence checks so that they test the final name.
        if (save && ofn->lpstrDefExt && *ofn->lpstrDefExt && path.find('.', nameAt) == std::string::npos)
            path += std::string(".") + ofn->lpstrDefExt;
        DWORD flags = ofn->Flags;
        // Must-exist binds the open chooser only; a save chooser names new files.
        if (!save && (flags & OFN_FILEMUSTEXIST) && !exists(path)) {
            std::string msg = path.substr(nameAt) + "\n找不到文件。\n请检查文件名是否正确，然后重试。";
            MessageBoxA(ofn->hwndOwner, msg.c_str(), title, MB_OK | MB_ICONWARNING);
            continue;
        }
        if ((flags & OFN_PATHMUSTEXIST) && !folderOf(path).empty() && !exists(folderOf(path))) {
            std::string msg = path + "\n路径不存在。\n请检查路径是否正确。";
            MessageBoxA(ofn->hwndOwner, msg.c_str(), title, MB_OK | MB_ICONWARNING);
            continue;
        }
        if (save && (flags & OFN_OVERWRITEPROMPT) && exists(path)) {
            std::string msg = path.substr(nameAt) + " 已存在。\n要替换它吗？";
            if (MessageBoxA(ofn->hwndOwner, msg.c_str(), "确认另存为", MB_YESNO | MB_ICONWARNING) != IDYES) continue;
        }
        if (path.size() + 1 > ofn->nMaxFile) {
            // Too small: the first two bytes tell the size needed, as comdlg32 does.
            g_lastError = FNERR_BUFFERTOOSMALL;
            if (ofn->nMaxFile >= 2) {
                // The size counts the terminator: "D:\notes.txt" has 12 bytes, so 13 is stored,
                // capped to what a WORD can hold.
                WORD need = WORD(std::min<size_t>(path.size() + 1, 0xFFFF));
                memcpy(ofn->lpstrFile, &need, 2);
            }
            return false;
        }
        memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
        nameAt = path.find_last_of('\\') + 1;
        // For "D:\v1\notes.txt" the name offset is 6 and the extension offset 12, just past the
        // dot. Without an extension the offset is that of the terminating zero.
        size_t dot = path.find('.', nameAt) == std::string::npos ? path.size() : path.find_last_of('.') + 1;
        ofn->nFileOffset = WORD(nameAt);
        ofn->nFileExtension = WORD(dot >= path.size() ? path.size() : dot);
        if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) qwctl::copyOut(path.substr(nameAt), ofn->lpstrFileTitle, int(ofn->nMaxFileTitle));
        if (ofn->lpstrFilter && ofn->nFilterIndex == 0) ofn->nFilterIndex = 1;
        // The chooser's temporary folder change is already undone, so this is the only lasting
        // one, and it happens only on success.
        if (!(flags & OFN_NOCHANGEDIR)) {
            std::string dir = folderOf(path);
            if (!dir.empty()) SetCurrentDirectoryA(dir.c_str());
        }
        return true;
    }
}

}  // namespace

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) { return run(ofn, false); }
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA ofn) { return run(ofn, true); }
DWORD WINAPI CommDlgExtendedError(void) { return g_lastError; }
