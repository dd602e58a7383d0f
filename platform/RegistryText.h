// The registry file's text: the REGEDIT4 format of .reg files, so that a user
// can read and edit it.
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\Software\Tarnwick\Polyquill]
//   "PolyFlags"=dword:0000002a
//
// Strings ("name"="text") and hex data ("name"=hex:01,02 and hex(7):...) are
// kept as data of their type and size.
#pragma once

#ifndef _WIN32

#include "platform/RegistryStore.h"

#include <string>
#include <string_view>

// Reads any bytes: whatever cannot be understood (a broken line, a value
// outside a readable key section) is left out, and the rest is kept.
RegistryTree ParseRegistryText(std::string_view text);

// ParseRegistryText gives back the same tree.
std::string FormatRegistryText(const RegistryTree& tree);

#endif
