#include "preview/BrushPolygons.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <future>
#include <system_error>
#include <thread>
#include <utility>

namespace {

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A literal's length is known here, so the comparison is a few instructions.
template <std::size_t N>
bool Consume(std::string_view& s, const char (&word)[N])
{
    constexpr std::size_t n = N - 1;
    if (s.size() < n || !std::equal(word, word + n, s.data()))
        return false;
    s.remove_prefix(n);
    return true;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits with a point and digits after it, as the writer puts them: their
// integer over a power of ten, both exact doubles, divided once, is the
// correctly rounded value from_chars gives. Anything else is left to it.
bool ReadPlainNumber(std::string_view& s, double& value)
{
    constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = s.data();
    const char* const end = p + s.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    std::uint64_t n = 0;
    const char* const digits = p;
    for (; p < end && IsDigit(*p); ++p)
        n = n * 10 + static_cast<unsigned>(*p - '0');
    const std::ptrdiff_t whole = p - digits;
    std::ptrdiff_t decimals = 0;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        for (; p < end && IsDigit(*p); ++p)
            n = n * 10 + static_cast<unsigned>(*p - '0');
        decimals = p - fraction;
    }
    // Up to 19 digits n cannot wrap.
    if (whole == 0 || decimals == 0 || whole + decimals > 19 || decimals >= std::ssize(kTens) ||
        n > (std::uint64_t{1} << 53) || (p < end && (*p == 'e' || *p == 'E')))
        return false;
    const double magnitude = static_cast<double>(n) / kTens[decimals];
    value = negative ? -magnitude : magnitude;
    s.remove_prefix(static_cast<std::size_t>(p - s.data()));
    return true;
}

// The writer puts '+' before positive numbers; from_chars does not take it.
double ReadNumber(std::string_view& s)
{
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double value = 0;
    if (ReadPlainNumber(s, value))
        return value;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc())
        value = 0;
    s.remove_prefix(static_cast<std::size_t>(end - s.data()));
    return value;
}

PreviewVertex ReadVertex(std::string_view s)
{
    PreviewVertex v;
    s = TrimLeft(s);
    v.x = ReadNumber(s);
    Consume(s, ",");
    v.y = ReadNumber(s);
    Consume(s, ",");
    v.z = ReadNumber(s);
    return v;
}

// The head's pieces are separated by single spaces; a texture name may hold
// spaces itself, so it runs up to the next " Flags=" or " Link=".
std::string_view ReadHead(std::string_view s, std::uint32_t& flags)
{
    std::string_view texture;
    if (Consume(s, "Texture=")) {
        std::size_t end = s.find(" Flags=");
        if (end == std::string_view::npos)
            end = s.find(" Link=");
        if (end == std::string_view::npos)
            end = s.size();
        texture = s.substr(0, end);
        s.remove_prefix(end);
        s = TrimLeft(s);
    }
    flags = 0;
    if (Consume(s, "Flags="))
        std::from_chars(s.data(), s.data() + s.size(), flags);
    return texture;
}

std::size_t PointHash(const PreviewVertex& p)
{
    std::uint64_t h = std::bit_cast<std::uint64_t>(p.x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ std::bit_cast<std::uint64_t>(p.y)) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ (h >> 31) ^ std::bit_cast<std::uint64_t>(p.z)) * 0x165667B19E3779F9ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

bool SameBits(const PreviewVertex& a, const PreviewVertex& b)
{
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
           std::bit_cast<std::uint64_t>(a.z) == std::bit_cast<std::uint64_t>(b.z);
}

enum ItemKind : std::uint8_t { ITEM_VERTEX, ITEM_POLYGON, ITEM_END, ITEM_NAME };

struct Item {
    ItemKind kind;
    std::uint32_t value; // a point of the piece, a head or a name
};

struct Head {
    std::string_view texture;
    std::uint32_t flags;
};

} // namespace

// The lines of one stretch of text as they matter to the document, its
// points each once in order of first use; read on a thread of its own.
struct BrushDocumentReader::Piece {
    std::vector<Item> items;
    PointSet points;
    std::vector<Head> heads;
    std::vector<std::string_view> names;

    void Line(std::string_view line)
    {
        line = TrimLeft(line);
        // Most lines are none of the four: told by their first letter.
        if (line.empty() || (line.front() != 'V' && line.front() != 'B' && line.front() != 'E'))
            return;
        line = TrimRight(line);
        if (Consume(line, "Vertex")) {
            std::uint32_t point = 0;
            if (points.Index(ReadVertex(line), point))
                items.push_back({ITEM_VERTEX, point});
        } else if (Consume(line, "Begin Polygon")) {
            Head head{};
            head.texture = ReadHead(TrimLeft(line), head.flags);
            items.push_back({ITEM_POLYGON, static_cast<std::uint32_t>(heads.size())});
            heads.push_back(head);
        } else if (Consume(line, "End Polygon")) {
            items.push_back({ITEM_END, 0});
        } else if (Consume(line, "Begin Brush Name=")) {
            items.push_back({ITEM_NAME, static_cast<std::uint32_t>(names.size())});
            names.push_back(line);
        }
    }

    void Read(std::string_view text)
    {
        while (!text.empty()) {
            const std::size_t eol = text.find('\n');
            Line(text.substr(0, eol));
            text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        }
    }
};

namespace {

constexpr unsigned kMostThreads = 4;

// Up to count stretches of whole lines, each but the last ending after a '\n'.
std::vector<std::string_view> Stretches(std::string_view text, unsigned count)
{
    std::vector<std::string_view> out;
    for (unsigned k = count; k > 1 && !text.empty(); --k) {
        std::size_t cut = text.find('\n', text.size() / k);
        cut = cut == std::string_view::npos ? text.size() : cut + 1;
        out.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    if (!text.empty())
        out.push_back(text);
    return out;
}

} // namespace

bool PointSet::Index(const PreviewVertex& point, std::uint32_t& index)
{
    // At most half full, so that a search ends soon.
    if (2 * (points.size() + 1) > m_slots.size()) {
        if (points.size() >= PointSet::kNoPoint - 1)
            return false;
        m_slots.assign(std::max<std::size_t>(1024, 2 * m_slots.size()), PointSet::kNoPoint);
        const std::size_t mask = m_slots.size() - 1;
        for (std::uint32_t k = 0; k < points.size(); ++k) {
            std::size_t i = PointHash(points[k]) & mask;
            while (m_slots[i] != PointSet::kNoPoint)
                i = (i + 1) & mask;
            m_slots[i] = k;
        }
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = PointHash(point) & mask;; i = (i + 1) & mask) {
        const std::uint32_t at = m_slots[i];
        if (at == PointSet::kNoPoint) {
            index = static_cast<std::uint32_t>(points.size());
            m_slots[i] = index;
            points.push_back(point);
            return true;
        }
        if (SameBits(points[at], point)) {
            index = at;
            return true;
        }
    }
}

void BrushDocumentReader::Reserve(std::size_t polygons, std::size_t corners)
{
    m_document.polygons.reserve(polygons);
    m_document.corners.reserve(corners);
    m_points.points.reserve(corners); // a point is at least one corner
}

std::vector<BrushDocumentReader::Piece> BrushDocumentReader::Pieces(std::string_view text) const
{
    const unsigned threads =
        text.size() < m_parallelBytes ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    const std::vector<std::string_view> stretches = Stretches(text, threads);
    std::vector<Piece> pieces(stretches.size());
    std::vector<std::thread> workers;
    std::size_t k = 1;
    try {
        for (; k < pieces.size(); ++k)
            workers.emplace_back([&, k] { pieces[k].Read(stretches[k]); });
    } catch (const std::system_error&) {
    }
    if (!pieces.empty())
        pieces[0].Read(stretches[0]);
    for (std::thread& worker : workers)
        worker.join();
    for (; k < pieces.size(); ++k)
        pieces[k].Read(stretches[k]);
    return pieces;
}

void BrushDocumentReader::AddAll(const std::vector<Piece>& pieces)
{
    for (const Piece& piece : pieces)
        Add(piece);
}

// The pieces TextKept left reading join the document here.
void BrushDocumentReader::Joined()
{
    if (m_reading.valid())
        AddAll(m_reading.get());
}

void BrushDocumentReader::Text(std::string_view text)
{
    std::vector<Piece> pieces = Pieces(text);
    Joined();
    AddAll(pieces);
}

// The text is read on threads while the text before joins the document on
// the caller's: the joining allocates as it always did, on one thread.
void BrushDocumentReader::TextKept(std::string_view text)
{
    std::future<std::vector<Piece>> reading;
    try {
        reading = std::async(std::launch::async, [this, text] { return Pieces(text); });
    } catch (const std::system_error&) { // no thread to spare: read here
        Text(text);
        return;
    }
    Joined();
    m_reading = std::move(reading);
}

// In the order of the text, as if its lines had been read one by one here:
// the piece's points join the document's in the order of their first use.
void BrushDocumentReader::Add(const Piece& piece)
{
    BrushDocument& document = m_document;
    std::vector<std::uint32_t> global(piece.points.points.size(), PointSet::kNoPoint);
    for (const Item& item : piece.items) {
        switch (item.kind) {
        case ITEM_VERTEX: {
            if (!m_inPolygon)
                break;
            std::uint32_t& at = global[item.value];
            if (at == PointSet::kNoPoint && !m_points.Index(piece.points.points[item.value], at))
                break;
            document.corners.push_back(at);
            ++document.polygons.back().count;
            break;
        }
        case ITEM_POLYGON: {
            const Head& head = piece.heads[item.value];
            BrushPolygon polygon;
            polygon.flags = head.flags;
            polygon.texture = TextureIndex(head.texture);
            polygon.first = document.corners.size();
            document.polygons.push_back(polygon);
            m_inPolygon = true;
            break;
        }
        case ITEM_END:
            m_inPolygon = false;
            break;
        case ITEM_NAME:
            document.name = std::string(piece.names[item.value]);
            break;
        }
    }
}

// Polygons of one texture come in runs: the last one asked is tried first.
std::uint32_t BrushDocumentReader::TextureIndex(std::string_view texture)
{
    std::vector<std::string>& textures = m_document.textures;
    if (m_lastTexture < textures.size() && textures[m_lastTexture] == texture)
        return m_lastTexture;
    auto it = m_textureIndex.find(texture);
    if (it == m_textureIndex.end()) {
        it = m_textureIndex.emplace(std::string(texture), static_cast<std::uint32_t>(textures.size())).first;
        textures.emplace_back(texture);
    }
    m_lastTexture = it->second;
    return it->second;
}

BrushDocument BrushDocumentReader::Take()
{
    Joined();
    m_document.vertices = std::move(m_points.points);
    m_points = {};
    return std::move(m_document);
}

BrushDocument ReadBrushDocument(std::string_view text)
{
    BrushDocumentReader reader;
    reader.Text(text);
    return reader.Take();
}
