#include "preview/WritePreview.h"

#include "preview/BrushPolygons.h"
#include "preview/Sheet.h"
#include "preview/SvgSheet.h"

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

// fclose counts: a full disk shows there.
bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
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

PreviewResult WritePreview(std::string_view t3dDocument, const std::string& path)
{
    const bool svg = EndsWith(path, ".svg");
    if (!svg && !(EndsWith(path, ".png") && PreviewWritesPng()))
        return PreviewResult::kUnsupported;
    const Sheet sheet = DrawSheet(ReadBrushDocument(t3dDocument));
    if (svg)
        return WriteFile(path, SheetToSvg(sheet)) ? PreviewResult::kWritten : PreviewResult::kNotWritten;
#ifdef POLYQUILL_PREVIEW_CAIRO
    return WriteSheetPng(sheet, path) ? PreviewResult::kWritten : PreviewResult::kNotWritten;
#else
    return PreviewResult::kUnsupported;
#endif
}
