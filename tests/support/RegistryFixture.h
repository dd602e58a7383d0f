// Reading and planting values in a registry tree for tests.
#pragma once

#include "platform/RegistryStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds registry trees for tests and reads settings back out of them. Dword and SettingWord are
// inverses over the same four-byte layout, with Plant storing what the one makes and the other
// decodes. PlantSetting and SettingWord both default to the application key under the local
// machine, so they meet without naming a path.
inline constexpr const char* kApplicationPath = "HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill";
inline constexpr const char* kMakerPath = "HKEY_LOCAL_MACHINE\\Software\\Tarnwick";
inline constexpr const char* kUserApplicationPath = "HKEY_CURRENT_USER\\Software\\Tarnwick\\Polyquill";
inline constexpr const char* kUserMakerPath = "HKEY_CURRENT_USER\\Software\\Tarnwick";

// Lowest byte first: 0x12345678 is stored as 78 56 34 12.
inline RegistryValue Dword(std::uint32_t word)
{
    return RegistryValue{REG_DWORD,
                         {static_cast<BYTE>(word), static_cast<BYTE>(word >> 8), static_cast<BYTE>(word >> 16),
                          static_cast<BYTE>(word >> 24)}};
}

inline void Plant(RegistryTree& tree, const std::string& path, const std::string& name, RegistryValue value)
{
    // The key has to exist first, as the result of find is used unchecked. A value already under
    // that name is replaced.
    AddRegistryKey(tree, path);
    tree.find(path)->second[name] = std::move(value);
}

inline void PlantSetting(RegistryTree& tree, const std::string& name, std::uint32_t word)
{
    Plant(tree, kApplicationPath, name, Dword(word));
}

// The value as a little-endian word, when it is stored as 4 bytes of REG_DWORD.
inline std::optional<std::uint32_t> SettingWord(const RegistryTree& tree, const std::string& name,
                                                const char* path = kApplicationPath)
{
    const auto key = tree.find(path);
    if (key == tree.end())
        return std::nullopt;
    const auto value = key->second.find(name);
    if (value == key->second.end() || value->second.type != REG_DWORD || value->second.data.size() != 4)
        return std::nullopt;
    const std::vector<BYTE>& d = value->second.data;
    // Each byte is widened before its shift; a plain BYTE would promote to signed int, and 0x80 <<
    // 24 does not fit there.
    return std::uint32_t{d[0]} | std::uint32_t{d[1]} << 8 | std::uint32_t{d[2]} << 16 | std::uint32_t{d[3]} << 24;
}

// Keeps order and duplicates; an empty prefix matches every call.
inline std::vector<std::string> CallsStartingWith(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0)
            out.push_back(call);
    return out;
}
