/*
 * Stores a registry tree as text in one file below the user's configuration folder. Read loads the
 * whole file before parsing it, and Write formats the whole tree and has OutputFile put it in
 * place; both turn errno values into registry error codes. Both refuse an empty path, which is
 * what UserRegistryFilePath returns when it finds no base folder. Hook is asked before the writing
 * and before the renaming, and a non-zero result is treated as an errno value that stops the save.
 */
#include "platform/FileRegistryStore.h"

#include "base/OutputFile.h"
#include "platform/RegistryText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

LONG ErrorOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_WRITE_FAULT;
    }
}

// The file is small; any read failure refuses the whole read.
LONG ReadAll(int fd, std::string& text)
{
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return ERROR_SUCCESS;
        // A signal interrupted the call before any data arrived, so the read is repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ERROR_READ_FAULT;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// The folder of the file, made private when it has to be created.
int MakeFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    // The error code is not looked at, because a missing parent makes the mkdir below fail and
    // report it. A folder that already exists is accepted with the permissions it has.
    std::filesystem::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        return user->pw_dir;
    return std::string();
}

} // namespace

LONG FileRegistryStore::Read(RegistryTree& tree)
{
    if (m_path.empty())
        return ERROR_ACCESS_DENIED;
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file is the normal state before the first save, not an error.
    if (fd < 0 && errno == ENOENT) {
        tree = EmptyRegistryTree();
        return ERROR_SUCCESS;
    }
    if (fd < 0)
        return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT;
    std::string text;
    const LONG result = ReadAll(fd, text);
    ::close(fd);
    // After a failed read the partial text is dropped and the caller's tree stays as it was.
    if (result == ERROR_SUCCESS)
        tree = ParseRegistryText(text);
    return result;
}

// Written whole as every file of the program is (see OutputFile); the file is
// private to its user, as its folder is.
LONG FileRegistryStore::Write(const RegistryTree& tree)
{
    if (m_path.empty())
        return ERROR_ACCESS_DENIED;
    if (const int error = MakeFolder(std::filesystem::path(m_path).parent_path()))
        return ErrorOf(error);
    OutputFile file;
    // Cleared so that a failure which sets no errno is not reported with a stale one; ErrorOf(0)
    // gives ERROR_WRITE_FAULT.
    errno = 0;
    if (!file.Open(m_path, 0600))
        return ErrorOf(errno);
    int error = Hook(SaveStep::WriteTemporary);
    const std::string text = FormatRegistryText(tree);
    if (!error && std::fwrite(text.data(), 1, text.size(), file.File()) != text.size())
        error = errno != 0 ? errno : EIO;
    if (!error)
        error = Hook(SaveStep::RenameTemporary);
    if (error) {
        // The cause is already held in error, so calls made while abandoning the file cannot
        // change it.
        file.Abandon();
        return ErrorOf(error);
    }
    errno = 0;
    if (file.Finish() != OutputFile::OUTPUT_DONE)
        return ErrorOf(errno != 0 ? errno : EIO);
    return ERROR_SUCCESS;
}

std::string UserRegistryFilePath()
{
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config = xdg;
    else if (const std::string home = HomeFolder(); !home.empty())
        config = std::filesystem::path(home) / ".config";
    else
        return std::string();
    // With HOME set to /home/user and no usable XDG_CONFIG_HOME this gives
    // /home/user/.config/polyquill/registry.reg.
    return (config / "polyquill" / "registry.reg").string();
}
