#include "preview/BrushFile.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

namespace {

// Two blocks of the file, taken in turn: the reader may still hold the last
// one's lines while the next is read, so they must outlive its reading.
struct TwoBlocks {
    explicit TwoBlocks(std::size_t bytes) : blocks{std::vector<char>(bytes), std::vector<char>(bytes)} { }
    std::vector<char> blocks[2];
};

// The file in blocks of whole lines (the last as it ends) to text; false on
// a read error. A line longer than a block makes its block longer.
template <class Text>
bool ForEachBlock(std::FILE* file, TwoBlocks& two, const Text& text)
{
    std::vector<char>(&blocks)[2] = two.blocks;
    std::size_t now = 0;
    std::size_t held = 0; // the start of a line the last block cut
    std::size_t got;
    while ((got = std::fread(blocks[now].data() + held, 1, blocks[now].size() - held, file)) > 0) {
        std::vector<char>& block = blocks[now];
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
        std::vector<char>& next = blocks[1 - now];
        if (next.size() <= held)
            next.resize(block.size());
        std::copy(block.begin() + static_cast<std::ptrdiff_t>(eol + 1),
                  block.begin() + static_cast<std::ptrdiff_t>(eol + 1 + held), next.begin());
        now = 1 - now;
    }
    if (held > 0)
        text(std::string_view(blocks[now].data(), held));
    return std::ferror(file) == 0;
}

// The writer's shortest lines: a polygon takes at least its head and its
// end, a corner its vertex line of three numbers.
constexpr std::size_t kPolygonBytes = 32;
constexpr std::size_t kCornerBytes = 40;

} // namespace

// Room for as many polygons as the file's size allows is reserved first:
// pages never written are never resident, and the arrays of a written brush
// never grow by copying, which would hold them twice.
bool ReadBrushFile(std::FILE* file, BrushDocument& brush, std::size_t blockBytes)
{
    TwoBlocks blocks(std::max<std::size_t>(blockBytes, 1));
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
    const bool read = ForEachBlock(file, blocks, [&](std::string_view text) { reader.TextKept(text); });
    brush = reader.Take();
    return read;
}
