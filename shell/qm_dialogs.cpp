#include "qm_dialogs.h"

#include <commctrl.h>

#include <cstring>

#include "qm_context.h"
#include "qm_kernel.h"
#include "qm_player.h"
#include "resource.h"

namespace {

const char* const kGenders[] = {"男", "女"};
const char* const kAges[] = {"68岁", "30岁", "23岁"};
const char* const kHeights[] = {"145cm", "175cm", "183cm"};
const char* const kWeights[] = {"100kg", "70kg", "40kg"};
const char* const kStarSigns[] = {"白羊座", "金牛座", "双子座", "巨蟹座", "狮子座", "处女座",
                                  "天秤座", "天蝎座", "射手座", "摩羯座", "水瓶座", "双鱼座"};
const char* const kTemperaments[] = {"高雅", "普通", "猥琐"};

constexpr int kNameLimit = 8;
constexpr int kTrackMax = 8;

// The record field behind each profile control.
char* profileField(PlayerRecord& p, int id) {
    switch (id) {
    case IDC_NAME: return p.name;
    case IDC_GENDER: return p.gender;
    case IDC_AGE: return p.age;
    case IDC_HEIGHT: return p.height;
    case IDC_WEIGHT: return p.weight;
    case IDC_STAR_SIGN: return p.starSign;
    case IDC_TEMPERAMENT: return p.temperament;
    }
    return nullptr;
}

// Read back in this order.
const int kProfileOrder[] = {IDC_NAME, IDC_GENDER, IDC_HEIGHT, IDC_AGE, IDC_WEIGHT, IDC_STAR_SIGN, IDC_TEMPERAMENT};

void showProfileText(HWND dlg, int id, const char* field) {
    // A record read from the card need not be terminated within its 25 bytes.
    char text[kProfileBytes + 1];
    std::memcpy(text, field, kProfileBytes);
    text[kProfileBytes] = '\0';
    SetDlgItemTextA(dlg, id, text);
}

void check(HWND dlg, int id, int32_t on) { CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED); }
int32_t ticked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED ? 1 : 0; }

void fillSettings(HWND dlg) {
    const SystemSettings& s = AppContext().settings;
    PlayerRecord& p = Player();
    SendDlgItemMessageA(dlg, IDC_NAME, EM_LIMITTEXT, kNameLimit, 0);
    for (const QM_ProfileCombo& c : kProfileCombos) {
        // The fields hold 24 bytes; longer typed text could not be kept whole.
        SendDlgItemMessageA(dlg, c.id, CB_LIMITTEXT, kProfileBytes - 1, 0);
        for (int i = 0; i < c.count; ++i) SendDlgItemMessageA(dlg, c.id, CB_ADDSTRING, 0, (LPARAM)c.items[i]);
    }
    for (int id : kProfileOrder) showProfileText(dlg, id, profileField(p, id));
    check(dlg, IDC_SOUND, s.soundOn);
    check(dlg, IDC_AUTO_UPDATE, s.autoStart);
    check(dlg, IDC_AUTO_START, s.autoStart);
    check(dlg, IDC_TRANSITION, s.transitionOn);
    SendDlgItemMessageA(dlg, IDC_DIALOGUE_SPEED, TBM_SETRANGE, TRUE, MAKELONG(0, kTrackMax));
    SendDlgItemMessageA(dlg, IDC_DIALOGUE_SPEED, TBM_SETPOS, TRUE, s.dialogueSpeed / 2);
}

void storeSettings(HWND dlg) {
    SystemSettings& s = AppContext().settings;
    PlayerRecord& p = Player();
    for (int id : kProfileOrder) {
        char text[256] = {};
        GetDlgItemTextA(dlg, id, text, sizeof text);
        CopyBounded(profileField(p, id), kProfileBytes, text);
    }
    s.soundOn = ticked(dlg, IDC_SOUND);
    s.autoStart = ticked(dlg, IDC_AUTO_START);
    s.autoStart = ticked(dlg, IDC_AUTO_UPDATE);
    s.transitionOn = ticked(dlg, IDC_TRANSITION);
    LRESULT pos = SendDlgItemMessageA(dlg, IDC_DIALOGUE_SPEED, TBM_GETPOS, 0, 0);
    if (pos < 0) pos = 0;
    if (pos > kTrackMax) pos = kTrackMax;
    s.dialogueSpeed = (int32_t)pos * 2;
}

}  // namespace

INT_PTR CALLBACK SettingsDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        fillSettings(dlg);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            storeSettings(dlg);
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {  // the close box
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

namespace {

// The agreement text, at most QM_AGREEMENT_MAX bytes and terminated; false when the
// resource is missing.
bool agreementText(char (&out)[QM_AGREEMENT_MAX + 1]) {
    HINSTANCE inst = AppContext().instance;
    HRSRC res = FindResourceA(inst, MAKEINTRESOURCEA(IDT_AGREEMENT), "Text");
    if (!res) return false;
    HGLOBAL data = LoadResource(inst, res);
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) return false;
    DWORD size = SizeofResource(inst, res);
    size_t n = size < QM_AGREEMENT_MAX ? size : QM_AGREEMENT_MAX;
    std::memcpy(out, bytes, n);
    out[n] = '\0';
    return true;
}

void placeAgreement(HWND dlg) {
    RECT desktop{}, own{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(dlg, &own);
    int w = own.right - own.left, h = own.bottom - own.top;
    int x = desktop.left + ((desktop.right - desktop.left) - w) / 2;
    int y = desktop.top + (GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYCAPTION) + h) / 2;
    // On a low screen that would put the buttons below its edge, and the game could never be
    // accepted: keep the whole dialog on the desktop.
    if (y + h > desktop.bottom) y = desktop.bottom - h;
    if (y < desktop.top) y = desktop.top;
    SetWindowPos(dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dlg, SW_SHOW);
}

}  // namespace

INT_PTR CALLBACK AgreementDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: {
        // Confirming always takes the tick, also when the text cannot be shown.
        EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
        static char text[QM_AGREEMENT_MAX + 1];
        if (!agreementText(text)) {
            MessageBoxA(nullptr, "因文件损坏而导致起动失败！", "ERROR", MB_OK);
            return TRUE;
        }
        SetDlgItemTextA(dlg, IDC_AGREEMENT_TEXT, text);
        placeAgreement(dlg);
        // The focus on the text would select all of it and show it from its end: the reader
        // starts at the top, and the tick box is what they act on.
        SetFocus(GetDlgItem(dlg, IDC_AGREE));
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_AGREE:
            if (HIWORD(wParam) == BN_CLICKED)
                EnableWindow(GetDlgItem(dlg, IDOK), IsDlgButtonChecked(dlg, IDC_AGREE) == BST_CHECKED);
            return TRUE;
        case IDOK:
            // Enter reaches the default button even while it is disabled.
            if (IsDlgButtonChecked(dlg, IDC_AGREE) != BST_CHECKED) return TRUE;
            EndDialog(dlg, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

const QM_ProfileCombo kProfileCombos[6] = {
    {IDC_GENDER, kGenders, 2},       {IDC_AGE, kAges, 3},           {IDC_HEIGHT, kHeights, 3},
    {IDC_WEIGHT, kWeights, 3},       {IDC_STAR_SIGN, kStarSigns, 12}, {IDC_TEMPERAMENT, kTemperaments, 3},
};

bool openSettingsDialog() {
    // The track bar's class comes with the common controls.
    static const bool commonControls = (InitCommonControls(), true);
    (void)commonControls;
    const QM_AppContext& a = AppContext();
    DialogBoxParamA(a.instance, MAKEINTRESOURCEA(IDD_SETTINGS), a.mainWindow, SettingsDialogProc, 0);
    return true;
}

bool openAgreementDialog() {
    const QM_AppContext& a = AppContext();
    return DialogBoxParamA(a.instance, MAKEINTRESOURCEA(IDD_AGREEMENT), a.mainWindow, AgreementDialogProc, 0) == IDOK;
}
