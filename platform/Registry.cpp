// The registry functions over the current RegistryStore. Handles name a key by
// its path; a handle whose key has been deleted fails as on Windows.
#include "platform/Registry.h"
#include "platform/RegistryStore.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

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

std::uintptr_t HandleNumber(HKEY key)
{
    return reinterpret_cast<std::uintptr_t>(key);
}

std::optional<OpenKey> Resolve(HKEY key)
{
    if (key == HKEY_LOCAL_MACHINE)
        return OpenKey{std::string(kMachineHive), KEY_ALL_ACCESS};
    if (key == HKEY_CURRENT_USER)
        return OpenKey{std::string(kUserHive), KEY_ALL_ACCESS};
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

bool IsHiveHandle(HKEY key)
{
    return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER;
}

// How a key argument appears in the call log: "HKLM" or a key's path below it;
// "HKCU" or "HKCU\" and the path below it.
std::string KeyLabel(HKEY key)
{
    const std::optional<OpenKey> open = Resolve(key);
    if (!open)
        return "?";
    const bool user = open->path.starts_with(kUserHive);
    const std::size_t hive = user ? kUserHive.size() : kMachineHive.size();
    if (open->path.size() <= hive)
        return user ? "HKCU" : "HKLM";
    return (user ? "HKCU\\" : "") + open->path.substr(hive + 1);
}

std::string Text(LPCSTR text)
{
    return text ? std::string(text) : std::string();
}

LONG Logged(std::string call, LONG result)
{
    CurrentRegistryStore().Record(call + " = " + std::to_string(result));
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

bool ValidValueName(const std::string& name)
{
    return name.find_first_of("\r\n") == std::string::npos;
}

// The key path `sub` names below `base`; empty when `sub` is no valid path.
std::string Below(const std::string& base, LPCSTR sub)
{
    if (!sub || !*sub)
        return base;
    if (!IsValidRegistryPath(sub))
        return std::string();
    return base + '\\' + sub;
}

// Reads the tree and checks that the handle's key is still in it.
LONG ReadFor(const OpenKey& key, RegistryTree& tree)
{
    if (const LONG result = CurrentRegistryStore().Read(tree))
        return result;
    return IsRegistryHive(key.path) || tree.contains(key.path) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// The values of the handle's key, read afresh, when the handle is live and
// holds the right.
LONG ValuesFor(HKEY key, REGSAM right, RegistryTree& tree, RegistryValues*& values)
{
    const std::optional<OpenKey> open = Resolve(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!(open->access & right))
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
    const std::string path = Below(base->path, sub);
    if (!store.GrantsKeyAccess(path.empty() ? base->path : path))
        return ERROR_ACCESS_DENIED;
    if (path.empty())
        return ERROR_BAD_PATHNAME;
    RegistryTree tree;
    if (const LONG read = ReadFor(*base, tree))
        return read;
    const bool existed = tree.contains(path);
    if (!existed && !create)
        return ERROR_FILE_NOT_FOUND;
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
    if (value == values->end())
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

LONG Set(HKEY key, LPCSTR name, DWORD type, const BYTE* data, DWORD size)
{
    if ((!data && size) || !ValidValueName(Text(name)))
        return ERROR_INVALID_PARAMETER;
    RegistryTree tree;
    RegistryValues* values = nullptr;
    if (const LONG opened = ValuesFor(key, KEY_SET_VALUE, tree, values))
        return opened;
    RegistryValue value{type, data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>()};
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

// As on Windows NT: a key that still has subkeys is not deleted.
LONG DeleteKey(HKEY key, LPCSTR sub)
{
    if (!sub || !*sub)
        return ERROR_INVALID_PARAMETER;
    const std::optional<OpenKey> open = Resolve(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    const std::string path = Below(open->path, sub);
    if (path.empty())
        return ERROR_BAD_PATHNAME;
    RegistryTree tree;
    if (const LONG read = ReadFor(*open, tree))
        return read;
    const auto found = tree.find(path);
    if (found == tree.end())
        return ERROR_FILE_NOT_FOUND;
    if (IsUndeletableRegistryKey(path) || HasRegistrySubkeys(tree, path))
        return ERROR_ACCESS_DENIED;
    tree.erase(found);
    return CurrentRegistryStore().Write(tree);
}

} // namespace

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

LONG MemoryRegistryStore::Read(RegistryTree& out)
{
    out = tree;
    return ERROR_SUCCESS;
}

bool MemoryRegistryStore::GrantsKeyAccess(std::string_view path) const
{
    return !refuseKeyAccess && !(refuseMachineKeyAccess && path.starts_with(kMachineHive));
}

LONG MemoryRegistryStore::Write(const RegistryTree& in)
{
    tree = in;
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    std::string call = "RegOpenKeyExA(" + KeyLabel(hKey) + ", " + Text(lpSubKey) + ")";
    return Logged(std::move(call), OpenOrCreate(hKey, lpSubKey, samDesired, false, phkResult, nullptr));
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                     LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    std::string call = "RegCreateKeyExA(" + KeyLabel(hKey) + ", " + Text(lpSubKey) + ")";
    return Logged(std::move(call), OpenOrCreate(hKey, lpSubKey, samDesired, true, phkResult, lpdwDisposition));
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData)
{
    std::string call = "RegQueryValueExA(" + KeyLabel(hKey) + ", " + Text(lpValueName) + ")";
    return Logged(std::move(call), Query(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData));
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    std::string call = "RegSetValueExA(" + KeyLabel(hKey) + ", " + Text(lpValueName) + ", " +
                       DataLabel(dwType, lpData, cbData) + ")";
    return Logged(std::move(call), Set(hKey, lpValueName, dwType, lpData, cbData));
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    std::string call = "RegDeleteValueA(" + KeyLabel(hKey) + ", " + Text(lpValueName) + ")";
    return Logged(std::move(call), DeleteValue(hKey, lpValueName));
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    std::string call = "RegDeleteKeyA(" + KeyLabel(hKey) + ", " + Text(lpSubKey) + ")";
    return Logged(std::move(call), DeleteKey(hKey, lpSubKey));
}

LONG RegCloseKey(HKEY hKey)
{
    std::string call = "RegCloseKey(" + KeyLabel(hKey) + ")";
    LONG result = ERROR_SUCCESS;
    if (!IsHiveHandle(hKey) && Handles().open.erase(HandleNumber(hKey)) == 0)
        result = ERROR_INVALID_HANDLE;
    return Logged(std::move(call), result);
}
