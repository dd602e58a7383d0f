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

// Each line of the file, without its '\n', to line; false on a read error.
template <class Line>
bool ForEachLine(std::FILE* file, const Line& line)
{
    std::string partial; // the start of a line a block cut
    std::vector<char> block(std::size_t{1} << 16);
    std::size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) {
        std::string_view text(block.data(), got);
        for (std::size_t eol; (eol = text.find('\n')) != std::string_view::npos; text.remove_prefix(eol + 1)) {
            if (partial.empty()) {
                line(text.substr(0, eol));
            } else {
                partial.append(text.substr(0, eol));
                line(partial);
                partial.clear();
            }
        }
        partial.append(text);
    }
    if (!partial.empty())
        line(partial);
    return std::ferror(file) == 0;
}

// The writer's shortest lines: a polygon takes at least its head and its
// end, a vertex its line of three numbers.
constexpr std::size_t kPolygonBytes = 32;
constexpr std::size_t kVertexBytes = 40;

// A line at a time, so that only the brush's polygons are held, never its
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
                reader.Reserve(bytes / kPolygonBytes, bytes / kVertexBytes);
            } catch (const std::exception&) { // then they grow as they must
            }
        }
    }
    const bool read = ForEachLine(file, [&](std::string_view line) { reader.Line(line); });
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
