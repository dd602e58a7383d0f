/*
 * Turns a brush, given as text or read from a file, into a sheet and writes it as SVG or PNG. Both
 * entry points check the picture's name first, so an unsupported one is refused before anything is
 * read or drawn. WriteSheet then picks the format, and WriteFile puts the finished bytes on disk.
 * PNG output exists only in builds that define POLYQUILL_PREVIEW_CAIRO.
 */
#include "preview/WritePreview.h"

#include "base/Utf8Path.h"
#include "preview/BrushFile.h"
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

// Only the path's letters are lowered, so the extension must be passed in lower case: "A.SVG"
// matches ".svg", but nothing matches ".SVG".
bool EndsWith(const std::string& path, std::string_view extension)
{
    // Without this test a short path would put the start of the comparison before its first
    // character.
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
    // Bytes that fwrite accepted may still sit in a buffer, so success is reported only from the
    // result of Finish.
    return file.Finish() == OutputFile::OUTPUT_DONE;
}

// Relies on the callers having accepted the name: with cairo, whatever does not end in .svg is
// written as PNG.
PreviewResult WriteSheet(const BrushDocument& brush, const std::string& path)
{
    const Sheet sheet = DrawSheet(brush);
    if (EndsWith(path, ".svg"))
        return WriteFile(path, SheetToSvg(sheet)) ? PREVIEW_WRITTEN : PREVIEW_NOT_WRITTEN;
#ifdef POLYQUILL_PREVIEW_CAIRO
    std::string png;
    // The order matters: when drawing fails, WriteFile is not reached and the file at path is not
    // touched.
    return SheetToPng(sheet, png) && WriteFile(path, png) ? PREVIEW_WRITTEN : PREVIEW_NOT_WRITTEN;
#else
    return PREVIEW_UNSUPPORTED;
#endif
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
    // Closed before the result is looked at, so a failed read does not leak the handle.
    std::fclose(file);
    return read ? WriteSheet(brush, path) : PREVIEW_NOT_READ;
}

PreviewResult WritePreview(std::string_view t3dDocument, const std::string& path)
{
    if (!PreviewNameAccepted(path))
        return PREVIEW_UNSUPPORTED;
    return WriteSheet(ReadBrushDocument(t3dDocument), path);
}
