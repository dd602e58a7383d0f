#include "t3d/WriteT3D.h"

#include "t3d/WriteBrush.h"

#include <cstdio>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

constexpr int kCannotOpen = RESULT_CANNOT_CREATE;
constexpr int kFailure = RESULT_FAILURE;

class FileSink final : public T3DSink {
public:
    explicit FileSink(std::FILE* file) : m_file(file) {}

    void Write(const char* data, std::size_t size) override
    {
        if (std::fwrite(data, 1, size, m_file) != size) {
            m_failed = true;
            throw std::runtime_error("write failed");
        }
    }

    bool Failed() const override { return m_failed; }

private:
    std::FILE* m_file;
    bool m_failed = false;
};

// An existing read-only file is replaced; if the mark stays, opening fails
// and reports it.
void RemoveReadOnlyMark(const std::string& path)
{
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesA(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
#else
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        (status.st_mode & S_IWUSR) == 0)
        ::chmod(path.c_str(), (status.st_mode & 07777) | S_IWUSR);
#endif
}

} // namespace

int WriteT3DTo(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags, bool deriveFlags,
               T3DSink& sink, std::size_t blockSize)
{
    T3DStream out(sink, blockSize);
    int result = 0;
    try {
        WriteBrush(scene, sizes, customFlags, deriveFlags, out);
    } catch (...) {
        result = kFailure;
    }
    if (result != 0 && !sink.Failed()) {
        try {
            out.Flush(); // the lines completed before the failure
        } catch (...) {
        }
    }
    return result;
}

int WriteT3D(const ASE& scene, const std::string& path, const std::vector<TEXTURESIZE>& sizes,
             PolyFlags customFlags, bool deriveFlags)
{
    RemoveReadOnlyMark(path);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return kCannotOpen;
    // The stream gathers big blocks itself; stdio would only copy them again.
    std::setvbuf(file, nullptr, _IONBF, 0);
    FileSink sink(file);
    int result = kFailure;
    try {
        result = WriteT3DTo(scene, sizes, customFlags, deriveFlags, sink);
    } catch (...) { // the stream's buffer could not be had
    }
    if (std::fclose(file) != 0 && result == 0)
        result = kFailure;
    return result;
}
