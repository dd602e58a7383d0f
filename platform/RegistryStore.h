// What the registry functions work on where there is no Windows registry: a
// tree of keys and values kept by a store. The registry functions read the
// tree afresh for every call and hand every change back as a whole tree, so a
// store only has to keep one tree safe.
#pragma once

#ifndef _WIN32

#include "platform/Registry.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Key and value names compare as in the registry: ASCII letters without case.
struct RegistryNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

bool RegistryNamesEqual(std::string_view a, std::string_view b);

struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    bool operator==(const RegistryValue&) const = default;
};

using RegistryValues = std::map<std::string, RegistryValue, RegistryNameLess>;

// Every key under its full path from the hive ("HKEY_LOCAL_MACHINE\Software\Tarnwick").
// The parent of every key is in the tree too. A name keeps the spelling it was
// first given.
using RegistryTree = std::map<std::string, RegistryValues, RegistryNameLess>;

inline constexpr std::string_view kMachineHive = "HKEY_LOCAL_MACHINE";
inline constexpr std::string_view kUserHive = "HKEY_CURRENT_USER";

// The machine hive and its Software key, which exist in every registry and are
// never deleted.
RegistryTree EmptyRegistryTree();
bool IsPermanentRegistryKey(std::string_view path);
// Nor are the user hive and its Software key, which a tree holds once
// something is created there.
bool IsUndeletableRegistryKey(std::string_view path);
bool IsRegistryHive(std::string_view path);
// Path components are non-empty and hold no line break; at most 512 of them,
// each at most 255 characters long.
bool IsValidRegistryPath(std::string_view path);
// Adds the key and any missing parent; the path must be valid.
void AddRegistryKey(RegistryTree& tree, std::string_view path);
bool HasRegistrySubkeys(const RegistryTree& tree, std::string_view path);

class RegistryStore {
public:
    virtual ~RegistryStore() = default;
    // Fills `tree` with what is stored now. A store that exists but cannot be read
    // fails, so that no change is built on a tree that lacks its values.
    virtual LONG Read(RegistryTree& tree) = 0;
    // Replaces what is stored with `tree`, entirely or not at all.
    virtual LONG Write(const RegistryTree& tree) = 0;
    // False refuses the open or create of the key at `path` (from the hive), as
    // for a user without rights.
    virtual bool GrantsKeyAccess(std::string_view path) const
    {
        static_cast<void>(path);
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
    explicit ScopedRegistryStore(RegistryStore& store) : previous_(SetRegistryStore(&store)) {}
    ~ScopedRegistryStore() { SetRegistryStore(previous_); }
    ScopedRegistryStore(const ScopedRegistryStore&) = delete;
    ScopedRegistryStore& operator=(const ScopedRegistryStore&) = delete;

private:
    RegistryStore* previous_;
};

// A registry that lives as long as the object; it can refuse key access and
// keeps a log of the calls made on it.
class MemoryRegistryStore : public RegistryStore {
public:
    LONG Read(RegistryTree& out) override;
    LONG Write(const RegistryTree& in) override;
    bool GrantsKeyAccess(std::string_view path) const override;
    void Record(std::string_view call) override { calls.emplace_back(call); }

    RegistryTree tree = EmptyRegistryTree();
    // Every key refused, or (a standard user) only those of HKEY_LOCAL_MACHINE.
    bool refuseKeyAccess = false;
    bool refuseMachineKeyAccess = false;
    std::vector<std::string> calls;
};

#endif
