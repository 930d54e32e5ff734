// The settings dialog (102) and the first-run agreement dialog (104) of the game's
// resources, both modal and owned by the game window.
#pragma once

#include <windows.h>

#include <cstddef>

// Edits the switches and the player's profile; "保存" stores them, the close box keeps
// everything. Always true.
bool openSettingsDialog();
// True when the user ticked the box and confirmed.
bool openAgreementDialog();

// The agreement text handed to the dialog: at most this many bytes of the resource.
constexpr size_t QM_AGREEMENT_MAX = 3930;

// The dialogs' procedures, for building them modeless as well.
INT_PTR CALLBACK SettingsDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AgreementDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// The six combo boxes of the profile: id and items, in the order added.
struct QM_ProfileCombo {
    int id;
    const char* const* items;
    int count;
};
extern const QM_ProfileCombo kProfileCombos[6];
