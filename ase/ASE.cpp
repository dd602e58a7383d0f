#include "ase/ASE.h"

#include "ase/FileNameOf.h"
#include "ase/ParseSupport.h"
#include "ase/TokenReader.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>
#include <utility>

namespace {

struct FileText {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The whole file as bytes, read into one buffer sized from the file's size
// (grown only if the file turns out longer). False when it cannot be opened
// or read, a folder included.
bool ReadWholeFile(const std::string& path, FileText& text)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    std::error_code ec;
    const std::uintmax_t reported = std::filesystem::file_size(path, ec);
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max() / 2;
    if (!ec && reported >= most)
        return false;
    // One byte more than reported, so the read that meets the end needs no growth.
    std::size_t capacity = ec ? 4096 : static_cast<std::size_t>(reported) + 1;
    text.data = std::make_unique_for_overwrite<char[]>(capacity);
    for (;;) {
        text.size += std::fread(text.data.get() + text.size, 1, capacity - text.size, file.get());
        if (std::ferror(file.get()))
            return false;
        if (text.size < capacity)
            return true;
        if (capacity > most)
            return false;
        auto grown = std::make_unique_for_overwrite<char[]>(capacity * 2);
        std::memcpy(grown.get(), text.data.get(), text.size);
        text.data = std::move(grown);
        capacity *= 2;
    }
}

} // namespace

int ASE::CountFaces() const
{
    // Counts are never negative in a loaded scene, but the sum may still
    // exceed int; wrap as 32-bit arithmetic does rather than overflow.
    std::uint32_t total = 0;
    for (const GEOMOBJECT& object : objects)
        total += static_cast<std::uint32_t>(object.mesh.numFaces);
    return static_cast<int>(total);
}

int ASE::Load(const std::string& path)
{
    FileText text;
    try {
        if (!ReadWholeFile(path, text))
            return 1;
    } catch (const std::exception&) {
        return 1; // too large to hold: it cannot be read
    }
    name = FileNameOfPath(path);
    TokenReader in(std::string_view(text.data.get(), text.size));
    return Parse(in);
}

int ASE::Parse(TokenReader& in)
{
    try {
        materials.clear();
        objects.clear();
        skippedObjects = 0;
        background = COLOR{0, 0, 0};
        ambient = COLOR{0, 0, 0};
        std::string_view first;
        in.ReadWord(first);
        if (first != "*3DSMAX_ASCIIEXPORT")
            return NOT_ASE_FILE;
        // The second search goes on where the first left off.
        const TokenReader::Keyword stop = in.Intern("*MATERIAL_LIST");
        if (in.FindKeywordBefore(in.Intern("*SCENE_BACKGROUND_STATIC"), stop))
            ase_parse::ReadColor(in, background);
        if (in.FindKeywordBefore(in.Intern("*SCENE_AMBIENT_STATIC"), stop))
            ase_parse::ReadColor(in, ambient);
        if (const int code = ParseMaterialList(in))
            return code;
        const TokenReader::Keyword geom = in.Intern("*GEOMOBJECT");
        while (in.FindKeyword(geom)) {
            GEOMOBJECT object;
            if (ParseGeomObject(in, object))
                objects.push_back(std::move(object));
            else if (object.error == NO_FACES || object.error == NO_VERTICES)
                ++skippedObjects;
            else
                return object.error;
        }
        return 0;
    } catch (const std::exception&) {
        return -999;
    }
}
