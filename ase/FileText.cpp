#include "ase/FileText.h"

#include "base/Utf8Path.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#define PQ_MAP_FILES 1
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

FileText::~FileText()
{
#ifdef PQ_MAP_FILES
    if (m_mapped)
        ::munmap(const_cast<char*>(m_data), m_size);
#endif
}

bool FileText::Open(const std::string& path)
{
    return Map(path) || ReadWhole(path);
}

#ifdef PQ_MAP_FILES

// Only a regular file of known, non-zero size is mapped; false leaves the
// file to be read instead.
bool FileText::Map(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status { };
    void* map = MAP_FAILED;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<std::uintmax_t>(status.st_size) < std::numeric_limits<std::size_t>::max() / 2) {
        m_size = static_cast<std::size_t>(status.st_size);
        map = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);
    if (map == MAP_FAILED) {
        m_size = 0;
        return false;
    }
    m_data = static_cast<const char*>(map);
    m_mapped = true;
    return true;
}

void FileText::Passed(std::size_t from, std::size_t to)
{
    if (!m_mapped)
        return;
    static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    to = std::min(to, m_size);
    from = (from + page - 1) / page * page;
    to = to / page * page;
    // The mapping is read-only and private: dropped pages come back from the file.
    if (to > from)
        ::madvise(const_cast<char*>(m_data) + from, to - from, MADV_DONTNEED);
}

#else

bool FileText::Map(const std::string&)
{
    return false;
}

void FileText::Passed(std::size_t, std::size_t) { }

#endif

// One buffer sized from the file's size (grown only if the file turns out
// longer).
bool FileText::ReadWhole(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(OpenFileUtf8(path, "rb"));
    if (!file)
        return false;
    std::error_code ec;
    const std::uintmax_t reported = std::filesystem::file_size(FileSystemPath(path), ec);
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max() / 2;
    if (!ec && reported >= most)
        return false;
    // One byte more than reported, so the read that meets the end needs no growth.
    std::size_t capacity = ec ? 4096 : static_cast<std::size_t>(reported) + 1;
    m_buffer = std::make_unique_for_overwrite<char[]>(capacity);
    m_data = m_buffer.get();
    m_size = 0;
    for (;;) {
        m_size += std::fread(m_buffer.get() + m_size, 1, capacity - m_size, file.get());
        if (std::ferror(file.get()))
            return false;
        if (m_size < capacity)
            return true;
        if (capacity > most)
            return false;
        auto grown = std::make_unique_for_overwrite<char[]>(capacity * 2);
        std::memcpy(grown.get(), m_buffer.get(), m_size);
        m_buffer = std::move(grown);
        m_data = m_buffer.get();
        capacity *= 2;
    }
}
