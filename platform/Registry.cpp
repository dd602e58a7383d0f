// The registry functions over the current RegistryStore. Handles name a key by
// its path; a handle whose key has been deleted fails as on Windows.
#include "platform/Registry.h"
#include "platform/RegistryStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

constexpr std::string_view kMakerBelowRoot = "Software\\Tarnwick";
constexpr std::string_view kApplicationName = "Polyquill";

struct OpenKey {
    std::string path;
    REGSAM access = 0;
};

struct HandleTable {
    std::map<std::uintptr_t, OpenKey> open;
    std::uintptr_t next = 0x100;
};

HandleTable& Handles()
{
    static HandleTable table;
    return table;
}

RegistryStore*& InstalledStore()
{
    static RegistryStore* store = nullptr;
    return store;
}

char Fold(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool NamesEqual(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Fold(x) == Fold(y); });
}

std::uintptr_t HandleNumber(HKEY key)
{
    return reinterpret_cast<std::uintptr_t>(key);
}

std::optional<std::string_view> RootOf(HKEY key)
{
    if (key == HKEY_LOCAL_MACHINE)
        return kMachineRoot;
    if (key == HKEY_CURRENT_USER)
        return kUserRoot;
    return std::nullopt;
}

std::optional<OpenKey> Resolve(HKEY key)
{
    if (const std::optional<std::string_view> root = RootOf(key))
        return OpenKey{std::string(*root), KEY_ALL_ACCESS};
    const auto found = Handles().open.find(HandleNumber(key));
    if (found == Handles().open.end())
        return std::nullopt;
    return found->second;
}

HKEY NewHandle(std::string path, REGSAM access)
{
    HandleTable& table = Handles();
    const std::uintptr_t number = table.next;
    table.next += 4;
    table.open.emplace(number, OpenKey{std::move(path), access});
    return reinterpret_cast<HKEY>(number);
}

bool IsRoot(std::string_view path)
{
    return path == kMachineRoot || path == kUserRoot;
}

std::string_view RootPart(std::string_view path)
{
    return path.substr(0, path.find('\\'));
}

std::string MakerKey(std::string_view root)
{
    return std::string(root) + '\\' + std::string(kMakerBelowRoot);
}

std::string ApplicationKey(std::string_view root)
{
    return MakerKey(root) + '\\' + std::string(kApplicationName);
}

// How a key argument appears in the call log: "HKLM", "HKCU" or the key's path below its root.
std::string KeyLabel(HKEY key)
{
    const std::optional<OpenKey> open = Resolve(key);
    if (!open)
        return "?";
    if (IsRoot(open->path))
        return open->path == kMachineRoot ? "HKLM" : "HKCU";
    return open->path.substr(RootPart(open->path).size() + 1);
}

std::string Text(LPCSTR text)
{
    return text ? std::string(text) : std::string();
}

// Runs the call and tells the store of it, the key as it was named before the call.
template <typename Call>
LONG Logged(const char* function, HKEY key, std::optional<std::string> argument, Call call)
{
    std::string text = std::string(function) + "(" + KeyLabel(key) + (argument ? ", " + *argument : "") + ")";
    const LONG result = call();
    CurrentRegistryStore().Record(text + " = " + std::to_string(result));
    return result;
}

std::string DataLabel(DWORD type, const BYTE* data, DWORD size)
{
    char text[24];
    if (type == REG_DWORD && size == 4 && data) {
        std::uint32_t word = 0;
        std::memcpy(&word, data, 4);
        std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(word));
    } else {
        std::snprintf(text, sizeof text, "type %u, %u bytes", static_cast<unsigned>(type),
                      static_cast<unsigned>(size));
    }
    return text;
}

// The path `sub` names below `base`.
std::string Below(const std::string& base, LPCSTR sub)
{
    return sub && *sub ? base + '\\' + sub : base;
}

bool Exists(const RegistryTree& tree, const std::string& path)
{
    return IsRoot(path) || tree.contains(path);
}

// Reads the keys and checks that the handle's key is still among them.
LONG ReadFor(const OpenKey& key, RegistryTree& tree)
{
    if (const LONG result = CurrentRegistryStore().Read(tree))
        return result;
    return Exists(tree, key.path) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// The values of the handle's key, read afresh, when the handle is live, holds
// the right and names a key that can hold values.
LONG ValuesFor(HKEY key, REGSAM right, RegistryTree& tree, RegistryValues*& values)
{
    const std::optional<OpenKey> open = Resolve(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!(open->access & right) || IsRoot(open->path))
        return ERROR_ACCESS_DENIED;
    if (const LONG read = ReadFor(*open, tree))
        return read;
    values = &tree.find(open->path)->second;
    return ERROR_SUCCESS;
}

LONG OpenOrCreate(HKEY key, LPCSTR sub, REGSAM access, bool create, PHKEY result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const std::optional<OpenKey> base = Resolve(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    RegistryStore& store = CurrentRegistryStore();
    if (!store.GrantsKeyAccess(RootPart(base->path)))
        return ERROR_ACCESS_DENIED;
    const std::string named = Below(base->path, sub);
    const std::string path = IsRoot(named) ? named : KeptRegistryKey(named);
    RegistryTree tree;
    if (const LONG read = ReadFor(*base, tree))
        return read;
    const bool existed = !path.empty() && Exists(tree, path);
    if (!existed && (!create || path.empty()))
        return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    if (!existed) {
        AddRegistryKey(tree, path);
        if (const LONG written = store.Write(tree))
            return written;
    }
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = NewHandle(path, access);
    return ERROR_SUCCESS;
}

LONG Query(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (reserved || (data && !size))
        return ERROR_INVALID_PARAMETER;
    RegistryTree tree;
    RegistryValues* values = nullptr;
    if (const LONG opened = ValuesFor(key, KEY_QUERY_VALUE, tree, values))
        return opened;
    const auto value = values->find(Text(name));
    if (value == values->end() || value->second.asRead)
        return ERROR_FILE_NOT_FOUND;
    const auto stored = static_cast<DWORD>(value->second.data.size());
    if (type)
        *type = value->second.type;
    if (!data) {
        if (size)
            *size = stored;
        return ERROR_SUCCESS;
    }
    // Data that does not fit leaves the buffer as it was.
    const DWORD room = *size;
    *size = stored;
    if (room < stored)
        return ERROR_MORE_DATA;
    if (stored)
        std::memcpy(data, value->second.data.data(), stored);
    return ERROR_SUCCESS;
}

// Only 4-byte DWORDs are set, under names the registry file can hold.
LONG Set(HKEY key, LPCSTR name, DWORD type, const BYTE* data, DWORD size)
{
    if (type != REG_DWORD || size != 4 || !data || Text(name).find_first_of("\r\n") != std::string::npos)
        return ERROR_INVALID_PARAMETER;
    RegistryTree tree;
    RegistryValues* values = nullptr;
    if (const LONG opened = ValuesFor(key, KEY_SET_VALUE, tree, values))
        return opened;
    RegistryValue value(REG_DWORD, std::vector<BYTE>(data, data + size));
    if (const auto old = values->find(Text(name)); old != values->end())
        old->second = std::move(value);
    else
        values->emplace(Text(name), std::move(value));
    return CurrentRegistryStore().Write(tree);
}

LONG DeleteValue(HKEY key, LPCSTR name)
{
    RegistryTree tree;
    RegistryValues* values = nullptr;
    if (const LONG opened = ValuesFor(key, KEY_SET_VALUE, tree, values))
        return opened;
    if (values->erase(Text(name)) == 0)
        return ERROR_FILE_NOT_FOUND;
    return CurrentRegistryStore().Write(tree);
}

// As on Windows NT: a key that still has a subkey is not deleted.
LONG DeleteKey(HKEY key, LPCSTR sub)
{
    if (!sub || !*sub)
        return ERROR_INVALID_PARAMETER;
    const std::optional<OpenKey> open = Resolve(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    RegistryTree tree;
    if (const LONG read = ReadFor(*open, tree))
        return read;
    const std::string path = KeptRegistryKey(Below(open->path, sub));
    const auto found = tree.find(path);
    if (found == tree.end())
        return ERROR_FILE_NOT_FOUND;
    if (tree.contains(ApplicationKey(RootPart(path))) && path == MakerKey(RootPart(path)))
        return ERROR_ACCESS_DENIED;
    tree.erase(found);
    return CurrentRegistryStore().Write(tree);
}

} // namespace

bool RegistryNameLess::operator()(std::string_view a, std::string_view b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(Fold(x)) < static_cast<unsigned char>(Fold(y));
    });
}

std::string KeptRegistryKey(std::string_view path)
{
    for (const std::string_view root : {kMachineRoot, kUserRoot})
        for (const std::string& kept : {MakerKey(root), ApplicationKey(root)})
            if (NamesEqual(path, kept))
                return kept;
    return std::string();
}

bool AddRegistryKey(RegistryTree& tree, std::string_view path)
{
    const std::string kept = KeptRegistryKey(path);
    if (kept.empty())
        return false;
    tree.try_emplace(MakerKey(RootPart(kept)));
    tree.try_emplace(kept);
    return true;
}

RegistryStore& CurrentRegistryStore()
{
    RegistryStore* store = InstalledStore();
    return store ? *store : DefaultRegistryStore();
}

RegistryStore* SetRegistryStore(RegistryStore* store)
{
    RegistryStore* previous = InstalledStore();
    InstalledStore() = store;
    return previous;
}

std::size_t OpenRegistryKeyCount()
{
    return Handles().open.size();
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    return Logged("RegOpenKeyExA", hKey, Text(lpSubKey),
                  [&] { return OpenOrCreate(hKey, lpSubKey, samDesired, false, phkResult, nullptr); });
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                     LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    return Logged("RegCreateKeyExA", hKey, Text(lpSubKey),
                  [&] { return OpenOrCreate(hKey, lpSubKey, samDesired, true, phkResult, lpdwDisposition); });
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData)
{
    return Logged("RegQueryValueExA", hKey, Text(lpValueName),
                  [&] { return Query(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData); });
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    return Logged("RegSetValueExA", hKey, Text(lpValueName) + ", " + DataLabel(dwType, lpData, cbData),
                  [&] { return Set(hKey, lpValueName, dwType, lpData, cbData); });
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    return Logged("RegDeleteValueA", hKey, Text(lpValueName), [&] { return DeleteValue(hKey, lpValueName); });
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    return Logged("RegDeleteKeyA", hKey, Text(lpSubKey), [&] { return DeleteKey(hKey, lpSubKey); });
}

LONG RegCloseKey(HKEY hKey)
{
    return Logged("RegCloseKey", hKey, std::nullopt, [&] {
        return RootOf(hKey) || Handles().open.erase(HandleNumber(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    });
}
