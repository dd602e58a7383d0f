#include "t3d/WriteBrush.h"

#include "base/UsableCores.h"
#include "t3d/Checked.h"
#include "t3d/DerivePolyFlags.h"
#include "t3d/PolygonBody.h"
#include "t3d/WrittenName.h"

#include "t3d/OrderedChunks.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace {

// A worker's own buffer before its chunk's text.
constexpr std::size_t kChunkBlock = std::size_t{64} << 10;
// Enough for a textured polygon of ordinary numbers and a short bitmap name.
constexpr std::size_t kFaceBytes = 560;

// The object's material, nullptr for none (a negative materialRef).
const ASE::MATERIAL* MaterialOf(const ASE& scene, const ASE::GEOMOBJECT& object)
{
    if (object.mesh.materialRef < 0)
        return nullptr;
    return &CheckedAt(scene.materials, object.mesh.materialRef);
}

// The head line up to its "Link=": the same for every face of one object.
std::string PolygonHeadStart(const ASE::MATERIAL* textured, PolyFlags flags)
{
    std::string head = "      Begin Polygon ";
    if (textured != nullptr)
        head += "Texture=" + WrittenName(textured->bitmap) + " ";
    if (flags != 0)
        head += "Flags=" + std::to_string(flags) + " ";
    return head + "Link=";
}

// Polygons [begin, end) of one object, whose polygon count is above begin:
// one per face, or those of merged when given.
void WriteFaces(const ASE& scene, int index, int begin, int end, const std::vector<TEXTURESIZE>& sizes,
                PolyFlags customFlags, bool deriveFlags, T3DStream& out, const ObjectPolygons* merged)
{
    const ASE::GEOMOBJECT& object = scene.objects[static_cast<std::size_t>(index)];
    const ASE::MATERIAL* material = MaterialOf(scene, object);
    const ASE::MATERIAL* textured = material != nullptr && material->IsTextured() ? material : nullptr;
    const PolyFlags flags = deriveFlags ? DerivePolyFlags(object, material) : customFlags;
    const std::string headStart = PolygonHeadStart(textured, flags);
    const bool texturedBody = !object.mesh.textureVertices.empty();
    for (int j = begin; j < end; ++j) {
        out.Text(headStart);
        out.Unsigned(static_cast<unsigned>(j));
        out.EndLine();
        const TEXTURESIZE size =
            texturedBody && textured != nullptr ? CheckedAt(sizes, object.mesh.materialRef) : TEXTURESIZE{};
        if (merged != nullptr) {
            const auto k = static_cast<std::size_t>(j);
            if (texturedBody)
                WriteTexturedPolygonOf(scene, index, merged->seed[k], merged->Corners(k), size.width, size.height, out);
            else
                WritePlainPolygonOf(scene, index, merged->seed[k], merged->Corners(k), out);
        } else if (texturedBody) {
            WriteTexturedPolygon(scene, index, j, size.width, size.height, out);
        } else {
            WritePlainPolygon(scene, index, j, out);
        }
        out.Line("      End Polygon");
    }
}

// The polygon count of object i.
int PolygonsOf(const ASE& scene, std::size_t i, const BrushPolygons* merged)
{
    if (merged != nullptr)
        return static_cast<int>(CheckedAt(*merged, static_cast<std::int64_t>(i)).Count());
    return std::max(scene.objects[i].mesh.numFaces, 0);
}

const ObjectPolygons* MergedOf(const BrushPolygons* merged, std::size_t i)
{
    return merged != nullptr ? &(*merged)[i] : nullptr;
}

// The polygons cut into chunks of chunkFaces faces in document order, the
// last one shorter; a chunk may hold the end of one object and the start of
// the next, so that many small objects still make few chunks.
class Chunks {
public:
    Chunks(const ASE& scene, int chunkFaces, const BrushPolygons* merged)
        : m_chunkFaces(static_cast<std::uint64_t>(std::max(chunkFaces, 1)))
    {
        for (std::size_t i = 0; i < scene.objects.size(); ++i) {
            const int faces = PolygonsOf(scene, i, merged);
            if (faces <= 0)
                continue;
            m_objects.push_back({static_cast<int>(i), m_total});
            m_total += static_cast<std::uint64_t>(faces);
        }
    }

    std::uint64_t Count() const { return (m_total + m_chunkFaces - 1) / m_chunkFaces; }

    std::uint64_t FacesIn(std::uint64_t k) const { return std::min(m_chunkFaces, m_total - k * m_chunkFaces); }

    // Calls write(object, begin, end) for each object's share of chunk k.
    template <class Write>
    void ForEachPart(std::uint64_t k, const Write& write) const
    {
        const std::uint64_t first = k * m_chunkFaces;
        const std::uint64_t last = std::min(first + m_chunkFaces, m_total);
        auto it = std::upper_bound(m_objects.begin(), m_objects.end(), first,
                                   [](std::uint64_t face, const Start& s) { return face < s.face; });
        for (--it; it != m_objects.end() && it->face < last; ++it) {
            const std::uint64_t end = std::next(it) == m_objects.end() ? m_total : std::next(it)->face;
            write(it->object, static_cast<int>(std::max(first, it->face) - it->face),
                  static_cast<int>(std::min(last, end) - it->face));
        }
    }

private:
    struct Start {
        int object;
        std::uint64_t face; // of the document
    };
    std::uint64_t m_chunkFaces;
    std::uint64_t m_total = 0;
    std::vector<Start> m_objects; // those with faces, in order
};

// Appends to a chunk's text, whose buffer is reused from chunk to chunk.
class AppendSink final : public T3DSink {
public:
    explicit AppendSink(std::string& text) : m_text(text) { }
    void Write(const char* data, std::size_t size) override { m_text.append(data, size); }

private:
    std::string& m_text;
};

void WritePolygons(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags, bool deriveFlags,
                   T3DStream& out, const BrushThreads& threads, const BrushPolygons* merged)
{
    const Chunks chunks(scene, threads.chunkFaces, merged);
    const ProduceChunk produce = [&](std::uint64_t k, std::string& text) {
        text.reserve(static_cast<std::size_t>(chunks.FacesIn(k)) * kFaceBytes);
        AppendSink sink(text);
        T3DStream stream(sink, kChunkBlock);
        try {
            chunks.ForEachPart(k, [&](int object, int begin, int end) {
                WriteFaces(scene, object, begin, end, sizes, customFlags, deriveFlags, stream,
                           MergedOf(merged, static_cast<std::size_t>(object)));
            });
        } catch (...) {
            stream.Flush(); // the lines completed before the failure
            throw;
        }
        stream.Flush();
    };
    const ConsumeChunk consume = [&](std::string_view text) { out.Pass(text); };
    ConsumeInOrder(chunks.Count(), threads.threads, 3 * static_cast<std::size_t>(threads.threads), produce, consume);
}

} // namespace

BrushThreads BrushThreads::ForThisMachine()
{
    return {std::min(UsableCores(), 4u), 1024};
}

void WriteBrush(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags, bool deriveFlags,
                T3DStream& out, const BrushThreads& threads, const BrushPolygons* merged)
{
    out.Text("Begin Brush Name=");
    out.Line(WrittenName(scene.name));
    out.Line("   Begin PolyList");
    if (threads.threads >= 2) {
        WritePolygons(scene, sizes, customFlags, deriveFlags, out, threads, merged);
    } else {
        for (std::size_t i = 0; i < scene.objects.size(); ++i)
            if (const int polygons = PolygonsOf(scene, i, merged); polygons > 0)
                WriteFaces(scene, static_cast<int>(i), 0, polygons, sizes, customFlags, deriveFlags, out,
                           MergedOf(merged, i));
    }
    out.Line("   End PolyList");
    out.Line("End Brush");
    out.Flush();
}

void WriteBrush(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags, bool deriveFlags,
                T3DStream& out, const BrushPolygons* merged)
{
    BrushThreads threads = BrushThreads::ForThisMachine();
    // Small scenes are not worth the threads.
    if (scene.CountFaces() < 4 * threads.chunkFaces)
        threads.threads = 1;
    WriteBrush(scene, sizes, customFlags, deriveFlags, out, threads, merged);
}
