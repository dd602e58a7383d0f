// The registry of one user as a REGEDIT4 text file. Every change replaces the
// file whole, as every file the program writes (base/OutputFile.h): the new
// text goes to a temporary file in the same folder and is renamed over the old
// file once complete, so the file is always either the old or the new one,
// never torn, and the last save wins.
#pragma once

#ifndef _WIN32

#include "platform/RegistryStore.h"

#include <functional>
#include <string>

class FileRegistryStore : public RegistryStore {
public:
    explicit FileRegistryStore(std::string path) : m_path(std::move(path)) { }

    const std::string& path() const { return m_path; }

    // A missing file is an empty registry; a damaged one gives what can be parsed.
    LONG Read(RegistryTree& tree) override;
    LONG Write(const RegistryTree& tree) override;

    // Points in a save where a test can make it fail with an errno value (0 goes
    // on), or end the process.
    enum class SaveStep { WriteTemporary, RenameTemporary };
    std::function<int(SaveStep)> saveHook;

private:
    int Hook(SaveStep step) const { return saveHook ? saveHook(step) : 0; }

    std::string m_path;
};

// $XDG_CONFIG_HOME/polyquill/registry.reg, else ~/.config/polyquill/registry.reg;
// empty when there is no home folder.
std::string UserRegistryFilePath();

#endif
