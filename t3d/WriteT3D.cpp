/*
 * Writes a scene to a file or to a given sink and reports failures of the writing as a result
 * code. WriteT3D opens the output and wraps it in a FileSink; WriteT3DTo merges triangles if
 * asked, runs WriteBrush and, after a failure, flushes the lines still held. Only a zero result
 * goes on to Finish, any other abandons the output.
 */
#include "t3d/WriteT3D.h"

#include "base/OutputFile.h"
#include "t3d/MergePolygons.h"
#include "t3d/WriteBrush.h"

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kCannotOpen = RESULT_CANNOT_CREATE;
constexpr int kFailure = RESULT_FAILURE;

class FileSink final : public T3DSink {
public:
    explicit FileSink(std::FILE* file) : m_file(file) { }

    void Write(const char* data, std::size_t size) override
    {
        if (std::fwrite(data, 1, size, m_file) != size) {
            // Set before the throw, so that WriteT3DTo finds it when it decides whether to flush.
            m_failed = true;
            throw std::runtime_error("write failed");
        }
    }

    bool Failed() const override { return m_failed; }

private:
    std::FILE* m_file;
    bool m_failed = false;
};

} // namespace

int WriteT3DTo(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags, bool deriveFlags,
               T3DSink& sink, std::size_t blockSize)
{
    return WriteT3DTo(scene, sizes, customFlags, deriveFlags, sink, blockSize, PolygonMerge{});
}

int WriteT3DTo(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags, bool deriveFlags,
               T3DSink& sink, std::size_t blockSize, const PolygonMerge& merge)
{
    // Stands outside the try: if the buffer cannot be allocated, the exception goes to the caller
    // instead of becoming a result.
    T3DStream out(sink, blockSize);
    int result = 0;
    try {
        if (merge.maxCorners > 0) {
            BrushPolygons merged;
            BrushPolygons& polygons = merge.polygons != nullptr ? *merge.polygons : merged;
            polygons = MergeBrushPolygons(scene, sizes, merge.maxCorners);
            WriteBrush(scene, sizes, customFlags, deriveFlags, out, &polygons);
        } else {
            WriteBrush(scene, sizes, customFlags, deriveFlags, out);
        }
    } catch (...) {
        result = kFailure;
    }
    // A failed sink may have taken part of a block, and more text would then follow a gap.
    if (result != 0 && !sink.Failed()) {
        // A second failure is swallowed, as result already holds the failure code.
        try {
            out.Flush(); // the lines completed before the failure
        } catch (...) {
        }
    }
    return result;
}

int WriteT3D(const ASE& scene, const std::string& path, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags,
             bool deriveFlags)
{
    return WriteT3D(scene, path, sizes, customFlags, deriveFlags, PolygonMerge{});
}

int WriteT3D(const ASE& scene, const std::string& path, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags,
             bool deriveFlags, const PolygonMerge& merge)
{
    OutputFile output;
    if (!output.Open(path))
        return kCannotOpen;
    // The stream gathers big blocks itself; stdio would only copy them again.
    std::setvbuf(output.File(), nullptr, _IONBF, 0);
    FileSink sink(output.File());
    // Starts as a failure, so an exception that skips the assignment still leads to Abandon.
    int result = kFailure;
    try {
        result = WriteT3DTo(scene, sizes, customFlags, deriveFlags, sink, T3DStream::kBlockSize, merge);
    } catch (...) { // the stream's buffer could not be had
    }
    if (result != 0) {
        output.Abandon();
        return result;
    }
    // The document counts as written only once Finish has succeeded too.
    switch (output.Finish()) {
    case OutputFile::OUTPUT_DONE:
        return 0;
    case OutputFile::OUTPUT_NOT_PLACED:
        return kCannotOpen;
    case OutputFile::OUTPUT_NOT_WRITTEN:
        break;
    }
    return kFailure;
}
