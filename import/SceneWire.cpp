/*
 * Turns a WireResult into one flat byte string and back. Encoding appends each field to a Writer
 * in a fixed order with no tags or padding; decoding walks the same order with a Reader, whose
 * position and remaining length are the only state, so every Put function and its Get partner must
 * change together. Strings and lists carry their element count in front. The first read that fails
 * ends the decoding with false.
 */
#include "import/SceneWire.h"

#include <cstdint>
#include <cstring>

namespace {

// Written in the machine's own byte order like every other number, so a reader of the opposite
// order sees 0x57495150 and refuses the data at once.
constexpr std::uint32_t kMagic = 0x50514957; // "PQIW"

class Writer {
public:
    // The width on the wire is the size of T, which is why callers cast to a fixed-width type
    // wherever int, bool or size_t could differ between the two sides.
    template <typename T>
    void Put(T value)
    {
        char raw[sizeof value];
        std::memcpy(raw, &value, sizeof value);
        m_bytes.append(raw, sizeof raw);
    }
    void Count(std::size_t n) { Put(static_cast<std::uint64_t>(n)); }
    void Text(const std::string& text)
    {
        Count(text.size());
        m_bytes += text;
    }
    void Vectors(const std::vector<ASE::VECTOR3>& list)
    {
        Count(list.size());
        for (const ASE::VECTOR3& v : list) {
            Put(v.x);
            Put(v.y);
            Put(v.z);
        }
    }
    void Ints(const std::vector<int>& list)
    {
        Count(list.size());
        for (const int i : list)
            Put(static_cast<std::int32_t>(i));
    }
    // Moves the bytes out, so the writer is finished after this call.
    std::string Take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// Every count is checked against the bytes left before anything is sized by it.
class Reader {
public:
    Reader(const char* bytes, std::size_t size) : m_at(bytes), m_left(size) { }

    template <typename T>
    bool Get(T& value)
    {
        if (m_left < sizeof value)
            return false;
        // Copied rather than read through a cast pointer: after a string of odd length the value
        // may sit at an unaligned address.
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        m_left -= sizeof value;
        return true;
    }
    // elementSize is the least number of bytes one element takes and must not be zero.
    bool Count(std::size_t elementSize, std::size_t& n)
    {
        std::uint64_t raw = 0;
        // Dividing the bytes left avoids the overflow that multiplying a huge count could cause.
        // With 100 bytes left and 24 per vector, 4 passes and 5 is refused.
        if (!Get(raw) || raw > m_left / elementSize)
            return false;
        // Cannot truncate: the count is no larger than m_left, itself a size_t.
        n = static_cast<std::size_t>(raw);
        return true;
    }
    bool Text(std::string& text)
    {
        std::size_t n = 0;
        if (!Count(1, n))
            return false;
        // Count has already shown that n bytes remain. The length comes from the count, so NUL
        // bytes inside the text survive.
        text.assign(m_at, n);
        m_at += n;
        m_left -= n;
        return true;
    }
    bool Vectors(std::vector<ASE::VECTOR3>& list)
    {
        std::size_t n = 0;
        if (!Count(3 * sizeof(double), n))
            return false;
        list.resize(n);
        for (ASE::VECTOR3& v : list)
            if (!Get(v.x) || !Get(v.y) || !Get(v.z))
                return false;
        return true;
    }
    bool Ints(std::vector<int>& list)
    {
        std::size_t n = 0;
        if (!Count(sizeof(std::int32_t), n))
            return false;
        list.resize(n);
        for (int& i : list) {
            std::int32_t raw = 0;
            if (!Get(raw))
                return false;
            i = raw;
        }
        return true;
    }
    bool Flag(bool& flag)
    {
        std::uint8_t raw = 0;
        // Only 0 and 1 are accepted, the two values the encoder writes for a flag.
        if (!Get(raw) || raw > 1)
            return false;
        flag = raw != 0;
        return true;
    }
    bool Done() const { return m_left == 0; }

private:
    const char* m_at;
    std::size_t m_left;
};

void PutMaterial(Writer& out, const ImportedMaterial& m)
{
    out.Text(m.name);
    out.Text(m.diffuseTexture);
    out.Put(static_cast<std::uint8_t>(m.twoSided ? 1 : 0));
    out.Put(m.opacity);
    out.Text(m.shading);
    out.Put(static_cast<std::int32_t>(m.embeddedWidth));
    out.Put(static_cast<std::int32_t>(m.embeddedHeight));
}

bool GetMaterial(Reader& in, ImportedMaterial& m)
{
    std::int32_t width = 0, height = 0;
    if (!in.Text(m.name) || !in.Text(m.diffuseTexture) || !in.Flag(m.twoSided) || !in.Get(m.opacity) ||
        !in.Text(m.shading) || !in.Get(width) || !in.Get(height))
        return false;
    m.embeddedWidth = width;
    m.embeddedHeight = height;
    return true;
}

void PutMesh(Writer& out, const ImportedMesh& m)
{
    out.Vectors(m.positions);
    out.Vectors(m.uvs);
    out.Ints(m.faceSizes);
    out.Ints(m.positionIndices);
    out.Ints(m.uvIndices);
    out.Put(static_cast<std::int32_t>(m.material));
}

bool GetMesh(Reader& in, ImportedMesh& m)
{
    std::int32_t material = 0;
    if (!in.Vectors(m.positions) || !in.Vectors(m.uvs) || !in.Ints(m.faceSizes) || !in.Ints(m.positionIndices) ||
        !in.Ints(m.uvIndices) || !in.Get(material))
        return false;
    m.material = material;
    return true;
}

void PutNode(Writer& out, const ImportedNode& n)
{
    out.Text(n.name);
    out.Put(static_cast<std::int32_t>(n.parent));
    for (const double t : n.transform)
        out.Put(t);
    out.Ints(n.meshes);
}

bool GetNode(Reader& in, ImportedNode& n)
{
    std::int32_t parent = 0;
    if (!in.Text(n.name) || !in.Get(parent))
        return false;
    n.parent = parent;
    for (double& t : n.transform)
        if (!in.Get(t))
            return false;
    return in.Ints(n.meshes);
}

// The smallest encoding of each element, so that a count is checked against
// what its elements need at least.
constexpr std::size_t kMinMaterial = 3 * 8 + 1 + 8 + 8 + 4 + 4;
// Five empty lists at 8 bytes of count each, plus the 4-byte material number: 44 bytes.
constexpr std::size_t kMinMesh = 5 * 8 + 4;
// An empty name's count, the parent, sixteen doubles and an empty mesh list's count: 148 bytes.
constexpr std::size_t kMinNode = 8 + 4 + 16 * 8 + 8;

// Elements vary in length, so the count check only bounds the resize: with 100 bytes left, at most
// 2 meshes of 44 are allocated. Each get still checks its own reads and may fail later.
template <typename T, typename Get>
bool GetList(Reader& in, std::size_t minSize, std::vector<T>& list, Get get)
{
    std::size_t n = 0;
    if (!in.Count(minSize, n))
        return false;
    list.resize(n);
    for (T& element : list)
        if (!get(in, element))
            return false;
    return true;
}

} // namespace

std::string EncodeWireResult(const WireResult& result)
{
    Writer out;
    out.Put(kMagic);
    out.Put(static_cast<std::int32_t>(result.outcome));
    out.Text(result.format);
    out.Text(result.reason);
    const ImportedScene& s = result.scene;
    out.Put(static_cast<std::uint8_t>(s.axes.given ? 1 : 0));
    // The decoder lists these six in the same order; swapping two in one place alone would
    // exchange axes without any error.
    for (const int v : {s.axes.up, s.axes.upSign, s.axes.front, s.axes.frontSign, s.axes.coord, s.axes.coordSign})
        out.Put(static_cast<std::int32_t>(v));
    out.Count(s.materials.size());
    for (const ImportedMaterial& m : s.materials)
        PutMaterial(out, m);
    out.Count(s.meshes.size());
    for (const ImportedMesh& m : s.meshes)
        PutMesh(out, m);
    out.Count(s.nodes.size());
    for (const ImportedNode& n : s.nodes)
        PutNode(out, n);
    return out.Take();
}

// On false, result may already hold the fields read before the failure, so the caller should use
// it only on true.
bool DecodeWireResult(const char* bytes, std::size_t size, WireResult& result)
{
    Reader in(bytes, size);
    std::uint32_t magic = 0;
    std::int32_t outcome = 0;
    if (!in.Get(magic) || magic != kMagic || !in.Get(outcome) || !in.Text(result.format) || !in.Text(result.reason))
        return false;
    result.outcome = outcome;
    ImportedScene& s = result.scene;
    if (!in.Flag(s.axes.given))
        return false;
    for (int* v : {&s.axes.up, &s.axes.upSign, &s.axes.front, &s.axes.frontSign, &s.axes.coord, &s.axes.coordSign}) {
        std::int32_t raw = 0;
        if (!in.Get(raw))
            return false;
        *v = raw;
    }
    // The && chain also fixes the reading order, since each list starts where the one before
    // ended. Bytes left over after the nodes make the whole result invalid.
    return GetList(in, kMinMaterial, s.materials, GetMaterial) && GetList(in, kMinMesh, s.meshes, GetMesh) &&
           GetList(in, kMinNode, s.nodes, GetNode) && in.Done();
}
