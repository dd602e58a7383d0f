// The registry file's text: the REGEDIT4 format of .reg files, so that a user
// can read and edit it.
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\Software\Tarnwick\Polyquill]
//   "PolyFlags"=dword:0000002a
//
// Only the kept keys' sections are read. Their DWORD values are understood;
// any other value keeps its text as read (a hex list over lines that end in a
// backslash included) and is written back as it was.
#pragma once

#ifndef _WIN32

#include "platform/RegistryStore.h"

#include <string>
#include <string_view>

// Reads any bytes: lines that are no value of a kept key's section are left out.
RegistryTree ParseRegistryText(std::string_view text);

// ParseRegistryText gives back the same keys and values.
std::string FormatRegistryText(const RegistryTree& tree);

#endif
