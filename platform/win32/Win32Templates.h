// Dialog templates of res/ as the in-memory DLGTEMPLATE that
// DialogBoxIndirectParamA takes, and the pictures of res/ as GDI objects.
#pragma once

#include "res/Resources.h"

#include <windows.h>

#include <vector>

namespace win32 {

// The window styles a template control stands for.
DWORD ControlStyle(const res::ControlTemplate& control);
DWORD DialogStyle(const res::DialogTemplate& dialog);

// DWORD-aligned storage holding one DLGTEMPLATE with its items.
std::vector<DWORD> BuildDialogTemplate(const res::DialogTemplate& dialog);

// Null when res/ has no such picture or its bytes are not a .bmp / .ico.
HBITMAP LoadBitmapFromRes(int bitmapId);
HICON LoadIconFromRes(int iconId, int cx, int cy);

} // namespace win32
