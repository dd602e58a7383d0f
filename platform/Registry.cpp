// The registry functions over the current RegistryStore. The program opens
// only its application key and the maker's key above it, under either root,
// so a handle names one of those four keys; it counts how often it is open.
#include "platform/Registry.h"
#include "platform/RegistryStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>

namespace {

// Each root's maker key comes just before its application key.
enum Node { MachineMaker, MachineApplication, UserMaker, UserApplication, MachineRoot, UserRoot, NoNode = -1 };
// The first four Node values are the kept keys, so `node < kKeptKeys` tells them from the roots,
// and the same number sizes the open counts.
constexpr int kKeptKeys = 4;

// Indexed by Node, so the order must match the enum. These spellings are also the map keys of a
// RegistryTree, which compares paths exactly; a path from outside has to go through KeptNode
// first.
constexpr const char* kPaths[] = {
    "HKEY_LOCAL_MACHINE\\Software\\Tarnwick",
    "HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill",
    "HKEY_CURRENT_USER\\Software\\Tarnwick",
    "HKEY_CURRENT_USER\\Software\\Tarnwick\\Polyquill",
    "HKEY_LOCAL_MACHINE",
    "HKEY_CURRENT_USER",
};

// The kept keys get the handles 0x100, 0x104, 0x108 and 0x10C: none is null, and none meets the
// predefined root handles.
constexpr std::uintptr_t kFirstHandle = 0x100;

// Counted per key, not per handle: opening a key twice gives the same handle twice, and it stays
// valid until it has been closed twice.
int* OpenCounts()
{
    static int counts[kKeptKeys] = {};
    return counts;
}

RegistryStore*& InstalledStore()
{
    static RegistryStore* store = nullptr;
    return store;
}

std::string PathOf(int node)
{
    return kPaths[node];
}

// Halving a kept node gives 0 for the machine pair and 1 for the user pair: UserApplication is 3,
// 3 / 2 = 1, and MachineRoot + 1 is UserRoot.
int RootOf(int node)
{
    return node < kKeptKeys ? MachineRoot + node / 2 : node;
}

// Folds ASCII only and ignores the locale; bytes from 0x80 up stay as they are.
char Fold(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool NamesEqual(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Fold(x) == Fold(y); });
}

// The kept key that `path` names in any case.
int KeptNode(std::string_view path)
{
    for (int node = 0; node < kKeptKeys; ++node)
        if (NamesEqual(path, kPaths[node]))
            return node;
    return NoNode;
}

// A root, or a kept key's handle while it is open.
int NodeOf(HKEY key)
{
    if (key == HKEY_LOCAL_MACHINE)
        return MachineRoot;
    if (key == HKEY_CURRENT_USER)
        return UserRoot;
    // Unsigned on purpose: a handle below 0x100, null included, wraps round to a huge offset and
    // fails the range test. That test must come before the count is indexed. Handle 0x108 gives
    // offset 8 and node 2, UserMaker.
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(key) - kFirstHandle;
    const std::uintptr_t node = offset / 4;
    return offset % 4 == 0 && node < kKeptKeys && OpenCounts()[node] > 0 ? static_cast<int>(node) : NoNode;
}

HKEY HandleOf(int node)
{
    return reinterpret_cast<HKEY>(kFirstHandle + 4 * static_cast<std::uintptr_t>(node));
}

// How a key argument appears in the call log: "HKLM", "HKCU" or the key's path below its root.
std::string KeyLabel(HKEY key)
{
    const int node = NodeOf(key);
    if (node == NoNode)
        return "?";
    if (node >= MachineRoot)
        return node == MachineRoot ? "HKLM" : "HKCU";
    const std::string path = PathOf(node);
    return path.substr(path.find('\\') + 1);
}

// A null name becomes the empty name, under which a key's default value is stored.
std::string Text(LPCSTR text)
{
    return text ? std::string(text) : std::string();
}

// Runs the call and tells the store of it, the key as it was named before the call.
template <typename Call>
LONG Logged(const char* function, HKEY key, std::optional<std::string> argument, Call call)
{
    // Built before the call because closing a key's last handle makes NodeOf refuse it, and the
    // label would then be "?". A finished entry reads like "RegCloseKey(Software\Tarnwick) = 0";
    // failed calls are recorded too.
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
        std::snprintf(text, sizeof text, "type %u, %u bytes", static_cast<unsigned>(type), static_cast<unsigned>(size));
    }
    return text;
}

// The path `sub` names below `node`.
std::string Below(int node, LPCSTR sub)
{
    // A null or empty `sub` means the node itself, so an open key can be opened again through its
    // own handle. For a root this gives the bare root path, which KeptNode does not find.
    return sub && *sub ? PathOf(node) + '\\' + sub : PathOf(node);
}

// Reads the keys and checks that the handle's key is still among them.
LONG ReadFor(int node, RegistryTree& tree)
{
    if (const LONG result = CurrentRegistryStore().Read(tree))
        return result;
    // A key can vanish from the store while its handle is still open. The handle then gives
    // ERROR_KEY_DELETED here but still counts as open, and has to be closed.
    return node >= kKeptKeys || tree.contains(PathOf(node)) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// The values of the handle's key, read afresh; a root holds none.
LONG ValuesFor(HKEY key, RegistryTree& tree, RegistryValues*& values)
{
    const int node = NodeOf(key);
    if (node == NoNode)
        return ERROR_INVALID_HANDLE;
    if (node >= kKeptKeys)
        return ERROR_ACCESS_DENIED;
    if (const LONG read = ReadFor(node, tree))
        return read;
    // ReadFor has just found the key, so find cannot miss. The pointer leads into the caller's
    // `tree`: a change made through it is part of what the caller then writes, and it is good only
    // as long as that tree is.
    values = &tree.find(PathOf(node))->second;
    return ERROR_SUCCESS;
}

LONG OpenOrCreate(HKEY key, LPCSTR sub, bool create, PHKEY result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const int base = NodeOf(key);
    if (base == NoNode)
        return ERROR_INVALID_HANDLE;
    RegistryStore& store = CurrentRegistryStore();
    // Asked before the store is read, so a refused root gives ERROR_ACCESS_DENIED whether or not
    // the key exists. Calls on a handle that is already open do not ask again.
    if (!store.GrantsKeyAccess(kPaths[RootOf(base)]))
        return ERROR_ACCESS_DENIED;
    const int node = KeptNode(Below(base, sub));
    RegistryTree tree;
    if (const LONG read = ReadFor(base, tree))
        return read;
    const bool existed = node != NoNode && tree.contains(PathOf(node));
    // Opening a key that is absent or not kept gives ERROR_FILE_NOT_FOUND; creating a path that is
    // not kept is denied. Beyond this line `node` is a kept key, so it can index the tables.
    if (!existed && (!create || node == NoNode))
        return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    // Only a new key causes a write; creating one that exists merely opens it.
    if (!existed) {
        AddRegistryKey(tree, PathOf(node));
        if (const LONG written = store.Write(tree))
            return written;
    }
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    // Counted only once nothing can fail any more, so an error leaves `*result` null and no handle
    // to close.
    ++OpenCounts()[node];
    *result = HandleOf(node);
    return ERROR_SUCCESS;
}

LONG Query(HKEY key, LPCSTR name, LPDWORD type, LPBYTE data, LPDWORD size)
{
    // Both pointers are required, so a call with null data to ask for the size alone is refused.
    if (!data || !size)
        return ERROR_INVALID_PARAMETER;
    RegistryTree tree;
    RegistryValues* values = nullptr;
    if (const LONG opened = ValuesFor(key, tree, values))
        return opened;
    const auto value = values->find(Text(name));
    if (value == values->end() || value->second.asRead)
        return ERROR_FILE_NOT_FOUND;
    const auto stored = static_cast<DWORD>(value->second.data.size());
    if (type)
        *type = value->second.type;
    // Data that does not fit leaves the buffer as it was.
    const DWORD room = *size;
    *size = stored;
    // By now the type and the needed size have been handed out, so a caller with room for 2 bytes
    // of a 4-byte value learns that it needs 4. `room` had to be saved before `*size` was
    // overwritten.
    if (room < stored)
        return ERROR_MORE_DATA;
    // The data pointer of an empty vector may be null, which memcpy must not be given even for 0
    // bytes.
    if (stored)
        std::memcpy(data, value->second.data.data(), stored);
    return ERROR_SUCCESS;
}

// Only 4-byte DWORDs are set, under names the registry file can hold.
LONG Set(HKEY key, LPCSTR name, DWORD type, const BYTE* data, DWORD size)
{
    // The registry file holds one value per line, so a line break in a name would split its entry.
    // These checks come before the handle is looked at, so bad arguments on a bad handle give
    // ERROR_INVALID_PARAMETER.
    if (type != REG_DWORD || size != 4 || !data || Text(name).find_first_of("\r\n") != std::string::npos)
        return ERROR_INVALID_PARAMETER;
    RegistryTree tree;
    RegistryValues* values = nullptr;
    if (const LONG opened = ValuesFor(key, tree, values))
        return opened;
    RegistryValue value{REG_DWORD, std::vector<BYTE>(data, data + size)};
    // Names match without case and the map keeps its key, so setting "WIDTH" over "Width" leaves
    // the old spelling. The assignment also clears `asRead`, which lets a query find a value that
    // was only kept as text before.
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
    if (const LONG opened = ValuesFor(key, tree, values))
        return opened;
    if (values->erase(Text(name)) == 0)
        return ERROR_FILE_NOT_FOUND;
    return CurrentRegistryStore().Write(tree);
}

// As on Windows NT: the maker key is not deleted while it holds the application key.
LONG DeleteKey(HKEY key, LPCSTR sub)
{
    if (!sub || !*sub)
        return ERROR_INVALID_PARAMETER;
    const int base = NodeOf(key);
    if (base == NoNode)
        return ERROR_INVALID_HANDLE;
    RegistryTree tree;
    if (const LONG read = ReadFor(base, tree))
        return read;
    const int node = KeptNode(Below(base, sub));
    if (node == NoNode || !tree.contains(PathOf(node)))
        return ERROR_FILE_NOT_FOUND;
    // Maker keys have even numbers and their application key is the next one: deleting UserMaker
    // (2) looks for UserApplication (3). The order of the enum carries this test.
    if (node % 2 == 0 && tree.contains(PathOf(node + 1)))
        return ERROR_ACCESS_DENIED;
    // The key's values go with it. Open counts stay as they are, so handles to the key still need
    // closing, and they work again if the key is created anew.
    tree.erase(PathOf(node));
    return CurrentRegistryStore().Write(tree);
}

LONG Close(HKEY key)
{
    const int node = NodeOf(key);
    if (node == NoNode)
        return ERROR_INVALID_HANDLE;
    // Closing a root succeeds and changes nothing. NodeOf returns a kept key only while its count
    // is above 0, so the count cannot fall below zero. The store is not read, so the handle of a
    // deleted key closes too.
    if (node < kKeptKeys)
        --OpenCounts()[node];
    return ERROR_SUCCESS;
}

} // namespace

bool RegistryNameLess::operator()(std::string_view a, std::string_view b) const
{
    // Compared as unsigned so that bytes from 0x80 up sort after ASCII whether or not char is
    // signed. The order uses the same folding as NamesEqual.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(Fold(x)) < static_cast<unsigned char>(Fold(y));
    });
}

std::string KeptRegistryKey(std::string_view path)
{
    const int node = KeptNode(path);
    return node == NoNode ? std::string() : PathOf(node);
}

bool AddRegistryKey(RegistryTree& tree, std::string_view path)
{
    const int node = KeptNode(path);
    if (node == NoNode)
        return false;
    // Rounds down to the maker key: 3 gives 2, and 2 gives itself, which makes the second
    // insertion do nothing. try_emplace leaves a key that is already there with its values.
    tree.try_emplace(PathOf(node - node % 2));
    tree.try_emplace(PathOf(node));
    return true;
}

RegistryStore& CurrentRegistryStore()
{
    RegistryStore* store = InstalledStore();
    return store ? *store : DefaultRegistryStore();
}

// Only the pointer is kept, so the store must outlive its time as the current one. Open counts are
// not reset: handles opened over the old store carry on over the new one.
RegistryStore* SetRegistryStore(RegistryStore* store)
{
    RegistryStore* previous = InstalledStore();
    InstalledStore() = store;
    return previous;
}

// Counts every open, so one key opened twice adds 2; the roots are never counted.
std::size_t OpenRegistryKeyCount()
{
    return static_cast<std::size_t>(std::accumulate(OpenCounts(), OpenCounts() + kKeptKeys, 0));
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult)
{
    return Logged("RegOpenKeyExA", hKey, Text(lpSubKey),
                  [&] { return OpenOrCreate(hKey, lpSubKey, false, phkResult, nullptr); });
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY phkResult,
                     LPDWORD lpdwDisposition)
{
    return Logged("RegCreateKeyExA", hKey, Text(lpSubKey),
                  [&] { return OpenOrCreate(hKey, lpSubKey, true, phkResult, lpdwDisposition); });
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    return Logged("RegQueryValueExA", hKey, Text(lpValueName),
                  [&] { return Query(hKey, lpValueName, lpType, lpData, lpcbData); });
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

// Passing nullopt rather than an empty string leaves the comma out of the log entry; an empty
// sub-key or value name is still logged after one.
LONG RegCloseKey(HKEY hKey)
{
    return Logged("RegCloseKey", hKey, std::nullopt, [&] { return Close(hKey); });
}
