#include "preview/WritePreview.h"

#include "base/Utf8Path.h"
#include "preview/BrushPolygons.h"
#include "preview/Sheet.h"
#include "preview/SvgSheet.h"
#include "base/OutputFile.h"

#include <algorithm>
#include <cstdio>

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

PreviewResult WritePreviewOfFile(const std::string& t3dPath, const std::string& path)
{
    if (!PreviewNameAccepted(path))
        return PreviewResult::kUnsupported;
    std::FILE* file = OpenFileUtf8(t3dPath, "rb");
    if (!file)
        return PreviewResult::kNotRead;
    std::string text;
    char block[1 << 16];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? PreviewResult::kNotRead : WritePreview(text, path);
}

PreviewResult WritePreview(std::string_view t3dDocument, const std::string& path)
{
    if (!PreviewNameAccepted(path))
        return PreviewResult::kUnsupported;
    const bool svg = EndsWith(path, ".svg");
    const Sheet sheet = DrawSheet(ReadBrushDocument(t3dDocument));
    if (svg)
        return WriteFile(path, SheetToSvg(sheet)) ? PreviewResult::kWritten : PreviewResult::kNotWritten;
#ifdef POLYQUILL_PREVIEW_CAIRO
    std::string png;
    return SheetToPng(sheet, png) && WriteFile(path, png) ? PreviewResult::kWritten : PreviewResult::kNotWritten;
#else
    return PreviewResult::kUnsupported;
#endif
}
