// Common dialogs: file open and save choosers, folder choice and the colour chooser.
// They are Qt's own dialogs, never the desktop's native ones, so they behave the same in
// every session, headless included. Each runs a nested loop until the user closes it.
#pragma once

#include "platform/WinTypes.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

struct OPENFILENAME {
  DWORD lStructSize = sizeof(OPENFILENAME);
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  // Pairs "description\0pattern[;pattern]\0", ended by an empty string. Patterns match
  // without regard to case.
  LPCSTR lpstrFilter = nullptr;
  LPSTR lpstrCustomFilter = nullptr;
  DWORD nMaxCustFilter = 0;
  DWORD nFilterIndex = 0;      // 1-based; 0 = the first
  LPSTR lpstrFile = nullptr;   // in: initial name (may be empty); out: the chosen path
  DWORD nMaxFile = 0;
  LPSTR lpstrFileTitle = nullptr;  // out: the name without its folder
  DWORD nMaxFileTitle = 0;
  LPCSTR lpstrInitialDir = nullptr;
  LPCSTR lpstrTitle = nullptr;
  DWORD Flags = 0;
  WORD nFileOffset = 0;     // out: where the name starts in lpstrFile
  WORD nFileExtension = 0;  // out: where the extension starts (after the dot), 0 if none
  LPCSTR lpstrDefExt = nullptr;  // added when the typed name has no extension
  LPARAM lCustData = 0;
  void* lpfnHook = nullptr;
  LPCSTR lpTemplateName = nullptr;
};
using LPOPENFILENAME = OPENFILENAME*;

// TRUE with the chosen path in lpstrFile; FALSE when cancelled or the buffer is too small
// (then CommDlgExtendedError gives FNERR_BUFFERTOOSMALL).
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);

constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
DWORD CommDlgExtendedError();

// Folder choice: path holds the start folder and receives the chosen one.
BOOL ChooseFolder(HWND owner, LPCSTR title, LPSTR path, DWORD size);

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

struct CHOOSECOLOR {
  DWORD lStructSize = sizeof(CHOOSECOLOR);
  HWND hwndOwner = nullptr;
  HWND hInstance = nullptr;
  COLORREF rgbResult = 0;          // in with CC_RGBINIT: the start colour; out: the choice
  COLORREF* lpCustColors = nullptr;  // 16 colours, read before and written back after
  DWORD Flags = 0;
  LPARAM lCustData = 0;
  void* lpfnHook = nullptr;
  LPCSTR lpTemplateName = nullptr;
};
using LPCHOOSECOLOR = CHOOSECOLOR*;
BOOL ChooseColor(CHOOSECOLOR* cc);

// Called with FALSE before a common dialog opens and TRUE after it closes, with its owner, so
// that the owner takes no input meanwhile (EnableWindow unless replaced).
using CommonDialogOwnerHook = void (*)(HWND owner, BOOL enable);
void SetCommonDialogOwnerHook(CommonDialogOwnerHook hook);
