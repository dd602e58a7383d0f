// Points XDG_CONFIG_HOME and HOME at a fresh temporary folder before any test
// runs, so that no test of a program linking the registry file can touch the
// real home. Include in exactly one source file of a test program.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

class IsolatedConfigHome {
public:
    IsolatedConfigHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pqhome-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        ::setenv("HOME", m_root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
    }
    ~IsolatedConfigHome()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

private:
    std::filesystem::path m_root;
};

const IsolatedConfigHome kIsolatedConfigHome;

} // namespace
