#include "preview/WritePreview.h"

#include "base/Utf8Path.h"
#include "preview/BrushPolygons.h"
#include "preview/Sheet.h"
#include "preview/SvgSheet.h"
#include "t3d/OutputFile.h"

#include <algorithm>
#include <cstdio>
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
    return file.Finish() == OutputFile::Outcome::Done;
}

PreviewResult WriteSheet(const BrushDocument& brush, const std::string& path)
{
    const Sheet sheet = DrawSheet(brush);
    if (EndsWith(path, ".svg"))
        return WriteFile(path, SheetToSvg(sheet)) ? PreviewResult::kWritten : PreviewResult::kNotWritten;
#ifdef POLYQUILL_PREVIEW_CAIRO
    std::string png;
    return SheetToPng(sheet, png) && WriteFile(path, png) ? PreviewResult::kWritten : PreviewResult::kNotWritten;
#else
    return PreviewResult::kUnsupported;
#endif
}

// A line at a time, so that only the brush's polygons are held, never its text.
bool ReadBrushFile(std::FILE* file, BrushDocument& brush)
{
    BrushDocumentReader reader;
    std::string partial; // the start of a line a block cut
    std::vector<char> block(std::size_t{1} << 16);
    std::size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) {
        std::string_view text(block.data(), got);
        for (std::size_t eol; (eol = text.find('\n')) != std::string_view::npos; text.remove_prefix(eol + 1)) {
            if (partial.empty()) {
                reader.Line(text.substr(0, eol));
            } else {
                partial.append(text.substr(0, eol));
                reader.Line(partial);
                partial.clear();
            }
        }
        partial.append(text);
    }
    if (!partial.empty())
        reader.Line(partial);
    brush = reader.Take();
    return std::ferror(file) == 0;
}

}  // namespace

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
        return PreviewResult::kUnsupported;
    std::FILE* file = OpenFileUtf8(t3dPath, "rb");
    if (!file)
        return PreviewResult::kNotRead;
    BrushDocument brush;
    const bool read = ReadBrushFile(file, brush);
    std::fclose(file);
    return read ? WriteSheet(brush, path) : PreviewResult::kNotRead;
}

PreviewResult WritePreview(std::string_view t3dDocument, const std::string& path)
{
    if (!PreviewNameAccepted(path))
        return PreviewResult::kUnsupported;
    return WriteSheet(ReadBrushDocument(t3dDocument), path);
}
