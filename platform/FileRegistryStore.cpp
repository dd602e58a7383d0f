#include "platform/FileRegistryStore.h"

#include "platform/RegistryText.h"

#include <cerrno>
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
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ERROR_READ_FAULT;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

int WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : EIO;
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

// The folder of the file, made private when it has to be created.
int MakeFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// Makes the rename itself last through a power cut; the new file is already complete.
void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    static_cast<void>(::fsync(fd));
    ::close(fd);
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
    if (fd < 0 && errno == ENOENT) {
        tree = EmptyRegistryTree();
        return ERROR_SUCCESS;
    }
    if (fd < 0)
        return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT;
    std::string text;
    const LONG result = ReadAll(fd, text);
    ::close(fd);
    if (result == ERROR_SUCCESS)
        tree = ParseRegistryText(text);
    return result;
}

LONG FileRegistryStore::WriteTemporary(int fd, const std::string& text) const
{
    int error = Hook(SaveStep::WriteTemporary);
    if (!error)
        error = WriteAll(fd, text);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error)
        error = Hook(SaveStep::RenameTemporary);
    return error ? ErrorOf(error) : ERROR_SUCCESS;
}

LONG FileRegistryStore::Write(const RegistryTree& tree)
{
    if (m_path.empty())
        return ERROR_ACCESS_DENIED;
    const std::filesystem::path folder = std::filesystem::path(m_path).parent_path();
    if (const int error = MakeFolder(folder))
        return ErrorOf(error);
    std::string temporary = m_path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return ErrorOf(errno);
    LONG result = WriteTemporary(fd, FormatRegistryText(tree));
    if (result == ERROR_SUCCESS && ::rename(temporary.c_str(), m_path.c_str()) != 0)
        result = ErrorOf(errno);
    if (result != ERROR_SUCCESS) {
        ::unlink(temporary.c_str());
        return result;
    }
    SyncFolder(folder);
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
    return (config / "polyquill" / "registry.reg").string();
}
