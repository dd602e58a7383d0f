// What the registry functions work on where there is no Windows registry:
// the two keys this program uses, Software\Tarnwick and its
// Software\Tarnwick\Polyquill, under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER.
// The functions read the keys afresh for every call and hand every change
// back whole, so a store only has to keep one set of keys safe.
#pragma once

#ifndef _WIN32

#include "platform/Registry.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Value names compare as in the registry: ASCII letters without case.
struct RegistryNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

struct RegistryValue {
    RegistryValue() = default;
    RegistryValue(DWORD valueType, std::vector<BYTE> bytes) : type(valueType), data(std::move(bytes)) { }
    static RegistryValue AsRead(std::string text)
    {
        RegistryValue value(REG_NONE, {});
        value.asRead = std::move(text);
        return value;
    }

    DWORD type = REG_DWORD;
    std::vector<BYTE> data; // what a query gives
    // A value of the registry file that is no DWORD: its text after "=" as
    // read, written back unchanged; a query does not find it.
    std::optional<std::string> asRead;
    bool operator==(const RegistryValue&) const = default;
};

using RegistryValues = std::map<std::string, RegistryValue, RegistryNameLess>;

// The keys that exist, under their full paths from the root
// ("HKEY_LOCAL_MACHINE\Software\Tarnwick"), spelt as the program spells them.
using RegistryTree = std::map<std::string, RegistryValues>;

inline constexpr std::string_view kMachineRoot = "HKEY_LOCAL_MACHINE";

// Neither key exists yet; the roots always do.
inline RegistryTree EmptyRegistryTree()
{
    return {};
}
// The full path of a kept key that `path` names in any case; empty when the
// store keeps no such key.
std::string KeptRegistryKey(std::string_view path);
// Adds a kept key and its parent; false (and nothing added) for any other path.
bool AddRegistryKey(RegistryTree& tree, std::string_view path);

class RegistryStore {
public:
    virtual ~RegistryStore() = default;
    // Fills `tree` with what is stored now. A store that exists but cannot be read
    // fails, so that no change is built on keys that lack their values.
    virtual LONG Read(RegistryTree& tree) = 0;
    // Replaces what is stored with `tree`, entirely or not at all.
    virtual LONG Write(const RegistryTree& tree) = 0;
    // False refuses every open and create of a key under that root, as for a
    // user without rights.
    virtual bool GrantsKeyAccess(std::string_view root) const
    {
        static_cast<void>(root);
        return true;
    }
    // Hears of every registry call with its arguments and result, in order.
    virtual void Record(std::string_view call) { static_cast<void>(call); }
};

// The store the registry functions use: the installed one, else the default.
RegistryStore& CurrentRegistryStore();
// Installs `store` (nullptr goes back to the default); returns the one installed before.
RegistryStore* SetRegistryStore(RegistryStore* store);
// The process's default store. Defined by the store library the program links:
// polyquill_regfile (the user's registry file) or polyquill_regmemory (in memory).
RegistryStore& DefaultRegistryStore();

// Handles opened and not yet closed, so that tests can see none is left open.
std::size_t OpenRegistryKeyCount();

class ScopedRegistryStore {
public:
    explicit ScopedRegistryStore(RegistryStore& store) : m_previous(SetRegistryStore(&store)) { }
    ~ScopedRegistryStore() { SetRegistryStore(m_previous); }
    ScopedRegistryStore(const ScopedRegistryStore&) = delete;
    ScopedRegistryStore& operator=(const ScopedRegistryStore&) = delete;

private:
    RegistryStore* m_previous;
};

// A registry that lives as long as the object; it keeps a log of the calls
// made on it and can refuse the keys under HKEY_LOCAL_MACHINE, as Windows
// does to a user without rights (those under HKEY_CURRENT_USER stay open).
class MemoryRegistryStore : public RegistryStore {
public:
    LONG Read(RegistryTree& out) override
    {
        out = tree;
        return ERROR_SUCCESS;
    }
    LONG Write(const RegistryTree& in) override
    {
        tree = in;
        return ERROR_SUCCESS;
    }
    bool GrantsKeyAccess(std::string_view root) const override { return !(refuseKeyAccess && root == kMachineRoot); }
    void Record(std::string_view call) override { calls.emplace_back(call); }

    RegistryTree tree = EmptyRegistryTree();
    bool refuseKeyAccess = false;
    std::vector<std::string> calls;
};

#endif
