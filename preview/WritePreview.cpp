#include "preview/WritePreview.h"

#include "base/Utf8Path.h"
#include "preview/BrushPolygons.h"
#include "preview/Sheet.h"
#include "preview/SvgSheet.h"
#include "base/OutputFile.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#ifdef POLYQUILL_PREVIEW_CAIRO
#include "preview/CairoSheet.h"
#endif

namespace {

bool EndsWith(const std::string& path, std::string_view extension)
{
    if (path.size() < extension.size())
        return false;
    return std::equal(extension.begin(), extension.end(), path.end() - static_cast<std::ptrdiff_t>(extension.size()),
                      [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

// As the brush is written: a picture that fails leaves the previous one whole.
bool WriteFile(const std::string& path, const std::string& bytes)
{
    OutputFile file;
    if (!file.Open(path))
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.File()) != bytes.size()) {
        file.Abandon();
        return false;
    }
    return file.Finish() == OutputFile::OUTPUT_DONE;
}

PreviewResult WriteSheet(const BrushDocument& brush, const std::string& path)
{
    const Sheet sheet = DrawSheet(brush);
    if (EndsWith(path, ".svg"))
        return WriteFile(path, SheetToSvg(sheet)) ? PREVIEW_WRITTEN : PREVIEW_NOT_WRITTEN;
#ifdef POLYQUILL_PREVIEW_CAIRO
    std::string png;
    return SheetToPng(sheet, png) && WriteFile(path, png) ? PREVIEW_WRITTEN : PREVIEW_NOT_WRITTEN;
#else
    return PREVIEW_UNSUPPORTED;
#endif
}

// The file in blocks of whole lines (the last as it ends) to text; false on
// a read error. A line longer than a block makes its block longer.
template <class Text>
bool ForEachBlock(std::FILE* file, const Text& text)
{
    constexpr std::size_t kBlock = std::size_t{16} << 20;
    std::vector<char> block(kBlock);
    std::size_t held = 0; // the start of a line the last block cut
    std::size_t got;
    while ((got = std::fread(block.data() + held, 1, block.size() - held, file)) > 0) {
        held += got;
        const std::string_view view(block.data(), held);
        const std::size_t eol = view.rfind('\n');
        if (eol == std::string_view::npos) {
            if (held == block.size())
                block.resize(2 * block.size());
            continue;
        }
        text(view.substr(0, eol + 1));
        held -= eol + 1;
        std::copy(block.begin() + static_cast<std::ptrdiff_t>(eol + 1),
                  block.begin() + static_cast<std::ptrdiff_t>(eol + 1 + held), block.begin());
    }
    if (held > 0)
        text(std::string_view(block.data(), held));
    return std::ferror(file) == 0;
}

// The writer's shortest lines: a polygon takes at least its head and its
// end, a corner its vertex line of three numbers.
constexpr std::size_t kPolygonBytes = 32;
constexpr std::size_t kCornerBytes = 40;

// A block at a time, so that only the brush's polygons are held, never its
// text. Room for as many as the file's size allows is reserved first: pages
// never written are never resident, and the arrays of a written brush never
// grow by copying, which would hold them twice.
bool ReadBrushFile(std::FILE* file, BrushDocument& brush)
{
    BrushDocumentReader reader;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::rewind(file);
        if (size > 0) {
            try {
                const auto bytes = static_cast<std::size_t>(size);
                reader.Reserve(bytes / kPolygonBytes, bytes / kCornerBytes);
            } catch (const std::exception&) { // then they grow as they must
            }
        }
    }
    const bool read = ForEachBlock(file, [&](std::string_view text) { reader.Text(text); });
    brush = reader.Take();
    return read;
}

} // namespace

bool PreviewWritesPng()
{
#ifdef POLYQUILL_PREVIEW_CAIRO
    return true;
#else
    return false;
#endif
}

bool PreviewNameAccepted(const std::string& path)
{
    return EndsWith(path, ".svg") || (EndsWith(path, ".png") && PreviewWritesPng());
}

std::string PictureLibraryProblem(const std::string& path)
{
#ifdef POLYQUILL_PREVIEW_CAIRO
    if (EndsWith(path, ".png"))
        return PngLibraryProblem();
#endif
    (void)path;
    return {};
}

PreviewResult WritePreviewOfFile(const std::string& t3dPath, const std::string& path)
{
    if (!PreviewNameAccepted(path))
        return PREVIEW_UNSUPPORTED;
    std::FILE* file = OpenFileUtf8(t3dPath, "rb");
    if (!file)
        return PREVIEW_NOT_READ;
    BrushDocument brush;
    const bool read = ReadBrushFile(file, brush);
    std::fclose(file);
    return read ? WriteSheet(brush, path) : PREVIEW_NOT_READ;
}

PreviewResult WritePreview(std::string_view t3dDocument, const std::string& path)
{
    if (!PreviewNameAccepted(path))
        return PREVIEW_UNSUPPORTED;
    return WriteSheet(ReadBrushDocument(t3dDocument), path);
}
