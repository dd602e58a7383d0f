#include "base/OutputFile.h"

#include "base/PathNames.h"
#include "base/Utf8Path.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Names tried beside the target before writing it in place; a taken name is
// a temporary of another run (or a killed earlier one).
constexpr int kTemporaryNames = 100;

struct Target {
    std::string path;         // where the document ends up
    bool replaceable = false; // absent or a plain file
    bool exists = false;
    unsigned mode = 0; // permission bits of an existing file (POSIX)
};

#ifdef _WIN32

unsigned long ProcessId()
{
    return GetCurrentProcessId();
}

// NUL, CON and their kin are no files to replace.
bool IsDevice(const std::wstring& path)
{
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return false;
    std::wstring full(size, L'\0');
    if (GetFullPathNameW(path.c_str(), size, full.data(), nullptr) == 0)
        return false;
    return full.compare(0, 4, L"\\\\.\\") == 0;
}

Target Inspect(const std::string& path)
{
    Target target{path};
    const std::wstring wide = WidePath(path);
    if (IsDevice(wide))
        return target;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        target.replaceable = GetLastError() == ERROR_FILE_NOT_FOUND;
        return target;
    }
    target.exists = true;
    target.replaceable =
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
    return target;
}

std::FILE* CreateNew(const std::string& path, const Target&, unsigned, bool& taken)
{
    const std::wstring wide = WidePath(path);
    const int fd =
        _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    taken = fd < 0 && errno == EEXIST;
    if (fd < 0)
        return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        _close(fd);
        DeleteFileW(wide.c_str());
    }
    return file;
}

void RemoveFile(const std::string& path)
{
    DeleteFileW(WidePath(path).c_str());
}

// MoveFileEx refuses to replace a read-only file: the mark goes first and
// comes back if the move fails after all.
bool MoveOver(const std::string& from, const std::string& to)
{
    const std::wstring target = WidePath(to);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly)
        SetFileAttributesW(target.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if (MoveFileExW(WidePath(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    if (readOnly)
        SetFileAttributesW(target.c_str(), attributes);
    return false;
}

// An existing read-only file written in place is replaced; if the mark stays,
// opening fails and reports it.
void RemoveReadOnlyMark(const std::string& path)
{
    const std::wstring wide = WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesW(wide.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

#else

unsigned long ProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

// A link's file is replaced, not the link; a file that is no plain file (a
// device, a pipe) is written as it is.
Target Inspect(const std::string& path)
{
    Target target{path};
    struct stat status { };
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr)
            return target;
        target.path = real;
        std::free(real);
    }
    if (::stat(target.path.c_str(), &status) != 0) {
        target.replaceable = errno == ENOENT;
        return target;
    }
    target.exists = true;
    target.replaceable = S_ISREG(status.st_mode);
    target.mode = status.st_mode & 0777;
    return target;
}

// The replaced file's permissions, writable by its owner as a file written in
// place is.
std::FILE* CreateNew(const std::string& path, const Target& target, unsigned newFileMode, bool& taken)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(newFileMode));
    taken = fd < 0 && errno == EEXIST;
    if (fd < 0)
        return nullptr;
    if (target.exists)
        (void)::fchmod(fd, static_cast<mode_t>(target.mode | S_IWUSR));
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(path.c_str());
    }
    return file;
}

void RemoveFile(const std::string& path)
{
    ::unlink(path.c_str());
}

bool MoveOver(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void RemoveReadOnlyMark(const std::string& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) == 0)
        ::chmod(path.c_str(), (status.st_mode & 07777) | S_IWUSR);
}

#endif

// A hidden name beside the target, unique to this process.
std::FILE* CreateTemporary(const Target& target, unsigned newFileMode, std::string& name)
{
    const std::size_t start = NameStartOf(target.path, SeparatorRule::kSystem);
    const std::string stem =
        target.path.substr(0, start) + "." + target.path.substr(start) + "." + std::to_string(ProcessId()) + "-";
    for (int n = 0; n < kTemporaryNames; ++n) {
        name = stem + std::to_string(n) + ".tmp";
        bool taken = false;
        if (std::FILE* file = CreateNew(name, target, newFileMode, taken))
            return file;
        if (!taken)
            break;
    }
    name.clear();
    return nullptr;
}

} // namespace

OutputFile::~OutputFile()
{
    if (m_file != nullptr)
        Abandon();
}

bool OutputFile::Open(const std::string& path, unsigned newFileMode)
{
    const Target target = Inspect(path);
    if (target.replaceable) {
        m_file = CreateTemporary(target, newFileMode, m_temporary);
        if (m_file != nullptr) {
            m_target = target.path;
            return true;
        }
    }
    RemoveReadOnlyMark(path);
    m_file = OpenFileUtf8(path, "wb");
    m_target = path;
    return m_file != nullptr;
}

OutputFile::Outcome OutputFile::Finish()
{
    const bool closed = std::fclose(std::exchange(m_file, nullptr)) == 0;
    if (m_temporary.empty())
        return closed ? OUTPUT_DONE : OUTPUT_NOT_WRITTEN;
    const std::string temporary = std::exchange(m_temporary, {});
    if (!closed) {
        RemoveFile(temporary);
        return OUTPUT_NOT_WRITTEN;
    }
    if (MoveOver(temporary, m_target))
        return OUTPUT_DONE;
    RemoveFile(temporary);
    return OUTPUT_NOT_PLACED;
}

void OutputFile::Abandon()
{
    if (m_file != nullptr)
        std::fclose(std::exchange(m_file, nullptr));
    if (!m_temporary.empty())
        RemoveFile(std::exchange(m_temporary, {}));
}
