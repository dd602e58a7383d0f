// The settings operations: five REG_DWORD values under
// HKEY_LOCAL_MACHINE\Software\Tarnwick\Polyquill, or under the same path in
// HKEY_CURRENT_USER where the user may not have that key with full access.
#include "settings/AdvancedSettings.h"

#include "platform/Registry.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr const char* kApplicationKey = "Software\\Tarnwick\\Polyquill";
constexpr const char* kMakerKey = "Software\\Tarnwick";
constexpr const char* kApplicationName = "Polyquill";

// "Custom" holds one of 1 (derived flags) or 2 (custom flags) plus one of
// 4 (files re-used) or 8 (files reset); only bits 1 and 3 are read back.
constexpr std::uint32_t kCustomFlagsBit = 2;
constexpr std::uint32_t kResetFilesBit = 8;

struct Setting {
    const char* name;
    void* word; // 4 bytes
};

void CloseKey(HKEY& key)
{
    if (key)
        RegCloseKey(key);
    key = nullptr;
}

// A standard user cannot create keys under HKEY_LOCAL_MACHINE and would keep
// nothing between runs; the user's own hive is the fallback.
const HKEY kHives[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};

// Each value opens the key afresh; the handle of the value before is closed
// first rather than left open.
bool OpenApplicationKey(HKEY hive, HKEY& key)
{
    CloseKey(key);
    if (RegOpenKeyExA(hive, kApplicationKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS)
        return true;
    key = nullptr;
    return false;
}

bool CreateApplicationKey(HKEY hive, HKEY& key)
{
    DWORD disposition = 0;
    if (RegCreateKeyExA(hive, kApplicationKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) == ERROR_SUCCESS)
        return true;
    key = nullptr;
    return false;
}

LONG WriteWord(HKEY key, const char* name, const void* word)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, static_cast<const BYTE*>(word), 4);
}

// Up to 4 bytes into `word` whatever the stored type; a value too large for
// 4 bytes leaves `word` as it was.
LONG ReadWord(HKEY key, const char* name, void* word)
{
    BYTE buffer[4];
    std::memcpy(buffer, word, sizeof buffer);
    DWORD size = sizeof buffer;
    const LONG result = RegQueryValueExA(key, name, nullptr, nullptr, buffer, &size);
    if (result == ERROR_SUCCESS)
        std::memcpy(word, buffer, sizeof buffer);
    return result;
}

} // namespace

static_assert(sizeof(TXOPT) == 4 && sizeof(PolyFlags) == 4 && sizeof(std::int32_t) == 4);

bool AdvancedSettings::LoadSettings()
{
    m_nTxOpt = TXOPT_ASSUME256;
    m_nTxHeight = kDefaultTextureSize;
    m_nTxWidth = kDefaultTextureSize;
    std::uint32_t flags = 0;
    std::uint32_t custom = 5;
    const Setting settings[] = {
        {"PolyFlags", &flags},    {"Custom", &custom},        {"TxOpt", &m_nTxOpt},
        {"TxWidth", &m_nTxWidth}, {"TxHeight", &m_nTxHeight},
    };
    // Without the right to open or create the key nothing is attempted, and
    // the status stays a success.
    LONG status = ERROR_SUCCESS;
    HKEY key = nullptr;
    for (const Setting& setting : settings) {
        for (const HKEY hive : kHives) {
            if (OpenApplicationKey(hive, key)) {
                status = ReadWord(key, setting.name, setting.word);
                break;
            }
            if (CreateApplicationKey(hive, key)) {
                status = WriteWord(key, setting.name, setting.word);
                break;
            }
        }
    }
    m_PolyFlags = flags;
    m_bResetFiles = (custom & kResetFilesBit) != 0;
    m_bCustomFlags = (custom & kCustomFlagsBit) != 0;
    CloseKey(key);
    return status == ERROR_SUCCESS;
}

void AdvancedSettings::SaveSettings()
{
    std::uint32_t custom = (m_bCustomFlags ? 2u : 1u) + (m_bResetFiles ? 8u : 4u);
    const Setting settings[] = {
        {"PolyFlags", &m_PolyFlags}, {"Custom", &custom},      {"TxOpt", &m_nTxOpt},
        {"TxHeight", &m_nTxHeight},  {"TxWidth", &m_nTxWidth},
    };
    HKEY key = nullptr;
    for (const Setting& setting : settings) {
        for (const HKEY hive : kHives) {
            if (OpenApplicationKey(hive, key) || CreateApplicationKey(hive, key)) {
                WriteWord(key, setting.name, setting.word);
                break;
            }
        }
    }
    CloseKey(key);
}

namespace {

// The values, any subkeys of their names and the application key; the maker
// key stays.
void RemoveApplicationKey(HKEY hive)
{
    const char* const names[] = {"PolyFlags", "Custom", "TxOpt", "TxHeight", "TxWidth"};
    HKEY application = nullptr;
    if (RegOpenKeyExA(hive, kApplicationKey, 0, KEY_ALL_ACCESS, &application) == ERROR_SUCCESS) {
        for (const char* name : names) {
            RegDeleteValueA(application, name);
            RegDeleteKeyA(application, name);
        }
    } else {
        application = nullptr;
    }
    HKEY maker = nullptr;
    if (RegOpenKeyExA(hive, kMakerKey, 0, KEY_ALL_ACCESS, &maker) == ERROR_SUCCESS) {
        // The key is deleted only once this program no longer holds it open.
        const bool closed = !application || RegCloseKey(application) == ERROR_SUCCESS;
        application = nullptr;
        if (closed)
            RegDeleteKeyA(maker, kApplicationName);
    } else {
        maker = nullptr;
    }
    CloseKey(application);
    CloseKey(maker);
}

} // namespace

// From both hives: the settings may have been kept in either.
void AdvancedSettings::RemoveSettings()
{
    for (const HKEY hive : kHives)
        RemoveApplicationKey(hive);
}
