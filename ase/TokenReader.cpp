#include "ase/TokenReader.h"

#include "ase/KeywordIndex.h"
#include "ase/TextPager.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number grammar starts with a digit after an optional sign, or for a
// real with "." and a digit; "inf", "nan", "+-1" and ".e5" are not numbers.
bool StartsNumber(const char* p, const char* end, bool real)
{
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    if (p < end && IsDigit(*p))
        return true;
    return real && end - p >= 2 && p[0] == '.' && IsDigit(p[1]);
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reals as exporters write them, digits and a point without an exponent,
// take one division: the digits as an integer below 2^53 and a power of ten
// up to 10^22 are both exact doubles, so the quotient is rounded once, to
// the value from_chars gives. The end of the number, or nullptr for any
// other text (first is a digit, '-' or '.').
const char* ReadPlainDecimal(const char* first, const char* end, double& value)
{
    const char* p = first;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::uint64_t digits = 0;
    int count = 0, decimals = 0;
    for (; p < end && IsDigit(*p); ++p, ++count)
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    if (p < end && *p == '.') {
        for (++p; p < end && IsDigit(*p); ++p, ++count, ++decimals)
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
    if (count > 19 || digits > (std::uint64_t{1} << 53) || decimals > 22 || (p < end && (*p == 'e' || *p == 'E')))
        return nullptr;
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return p;
}

// Sign of the decimal exponent of a matched real whose digits are not all
// zero: tells an overflow from an underflow when from_chars says out of range.
bool IsTiny(const char* p, const char* end)
{
    if (*p == '-')
        ++p;
    std::int64_t exponent = 0;
    std::int64_t integerDigits = 0, fractionZeros = 0;
    bool nonZeroInteger = false, inFraction = false, nonZeroSeen = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            inFraction = true;
        } else if (!inFraction) {
            nonZeroInteger = nonZeroInteger || *p != '0';
            integerDigits += nonZeroInteger ? 1 : 0;
        } else if (!nonZeroSeen) {
            nonZeroSeen = *p != '0';
            fractionZeros += nonZeroSeen ? 0 : 1;
        }
    }
    if (p < end) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        for (; p < end; ++p)
            exponent = std::min<std::int64_t>(exponent * 10 + (*p - '0'), INT64_C(1) << 50);
        exponent = negative ? -exponent : exponent;
    }
    const std::int64_t lead = nonZeroInteger ? integerDigits - 1 : -(fractionZeros + 1);
    return lead + exponent < 0;
}

// The pager hears of the text in steps this long, a step behind the reader:
// a mark set back a little never needs a page again.
constexpr std::size_t kReleaseStep = std::size_t{1} << 20;

} // namespace

TokenReader::TokenReader(std::string_view text, TextPager* pager)
    : m_text(text), m_pager(pager), m_nextRelease(2 * kReleaseStep)
{
}

TokenReader::~TokenReader() = default;

KeywordIndex& TokenReader::Index()
{
    if (!m_index)
        m_index = KeywordIndex::Build(m_text, m_pager);
    return *m_index;
}

std::unique_ptr<TokenReader> TokenReader::Fork()
{
    auto fork = std::make_unique<TokenReader>(m_text, m_pager);
    fork->m_index = Index().Fork();
    fork->Restart(m_pos);
    return fork;
}

void TokenReader::Restart(std::size_t at)
{
    m_pos = std::min(at, m_text.size());
    m_failed = m_eof = false;
    m_stop = {};
    m_released = m_pos;
    m_nextRelease = m_pos + 2 * kReleaseStep;
}

TokenReader::Place TokenReader::Where() const
{
    return {m_pos, m_failed, m_eof, m_stop, InWord(m_pos)};
}

void TokenReader::TakeUp(Place place)
{
    const std::size_t from = m_pos;
    m_pos = std::min(place.pos, m_text.size());
    m_betweenWords = place.inWord ? static_cast<std::size_t>(-1) : m_pos;
    // The reader that read up to place told the pager of its text. Less than
    // a step read here before it goes with it: a call to the pager for each
    // step of many small objects taken up stops every thread of the process.
    if (from - m_released < kReleaseStep && m_pos > m_released) {
        m_released = m_pos;
        m_nextRelease = std::max(m_nextRelease, m_pos + kReleaseStep);
    }
    m_failed = place.failed;
    m_eof = place.eof;
    if (place.stop.noted)
        m_stop = std::move(place.stop);
}

void TokenReader::Passed(std::size_t from, std::size_t to)
{
    if (m_pager && from < to)
        m_pager->Passed(from, to);
}

std::vector<std::size_t> TokenReader::Occurrences(const Keyword& keyword)
{
    std::vector<std::size_t> offsets;
    if (!keyword.indexed || keyword.id == KeywordIndex::npos)
        return offsets;
    offsets.reserve(Index().CountFrom(keyword.id, m_pos));
    for (std::size_t at = Index().NextFrom(keyword.id, m_pos); at != KeywordIndex::npos;
         at = Index().NextFrom(keyword.id, at + 1))
        offsets.push_back(at);
    return offsets;
}

void TokenReader::SetMark(Mark mark)
{
    if (m_failed)
        return;
    m_pos = std::min(mark, m_text.size());
    m_eof = false;
}

// Common start of a value read: nothing in the failed state; at the end of the
// input (before or after the whitespace) the read fails.
bool TokenReader::Begin()
{
    if (m_failed)
        return false;
    while (m_pos < m_text.size() && IsAseSpace(m_text[m_pos]))
        ++m_pos;
    if (m_eof || m_pos == m_text.size()) {
        m_eof = m_failed = true;
        return false;
    }
    return true;
}

bool TokenReader::ReadWord(std::string_view& word)
{
    word = {};
    if (!Begin())
        return false;
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() && !IsAseSpace(m_text[m_pos]))
        ++m_pos;
    m_eof = m_pos == m_text.size();
    word = m_text.substr(start, m_pos - start);
    return true;
}

bool TokenReader::ReadString(std::string& word)
{
    std::string_view view;
    const bool ok = ReadWord(view);
    word.assign(view);
    return ok;
}

bool TokenReader::ReadChar(char& c)
{
    if (!Begin())
        return false;
    c = m_text[m_pos++];
    return true;
}

bool TokenReader::ReadInt(int& value)
{
    if (!Begin())
        return false;
    const char* base = m_text.data();
    const char* p = base + m_pos;
    const char* end = base + m_text.size();
    if (!StartsNumber(p, end, false)) {
        m_failed = true;
        return false;
    }
    int v = 0;
    const auto [last, ec] = std::from_chars(*p == '+' ? p + 1 : p, end, v);
    m_pos = static_cast<std::size_t>(last - base);
    m_eof = last == end;
    if (ec != std::errc()) {
        m_failed = true;
        return false;
    }
    value = v;
    return true;
}

bool TokenReader::ReadReal(double& value)
{
    if (!Begin())
        return false;
    const char* base = m_text.data();
    const char* p = base + m_pos;
    const char* end = base + m_text.size();
    if (!StartsNumber(p, end, true)) {
        m_failed = true;
        return false;
    }
    const char* first = *p == '+' ? p + 1 : p;
    if (const char* plainEnd = ReadPlainDecimal(first, end, value)) {
        m_pos = static_cast<std::size_t>(plainEnd - base);
        m_eof = plainEnd == end;
        return true;
    }
    double v = 0;
    const auto [last, ec] = std::from_chars(first, end, v, std::chars_format::general);
    m_pos = static_cast<std::size_t>(last - base);
    m_eof = last == end;
    if (ec == std::errc::result_out_of_range && IsTiny(first, last)) {
        v = *first == '-' ? -0.0 : 0.0; // the nearest double
    } else if (ec != std::errc()) {
        m_failed = true;
        return false;
    }
    value = v;
    return true;
}

// Takes the text up to the next quote, at most 255 characters; the quote is
// consumed, not stored. Fails when 255 characters are stored and the next one
// is neither the quote nor the end, or when nothing is stored at the end.
bool TokenReader::ReadUpToQuote(std::string* value)
{
    constexpr std::size_t room = 255;
    if (m_failed || m_eof) {
        m_failed = true;
        return false;
    }
    const std::size_t left = m_text.size() - m_pos;
    const char* p = m_text.data() + m_pos;
    const void* quote = left == 0 ? nullptr : std::memchr(p, '"', std::min(left, room + 1));
    std::size_t stored = quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - p) : std::min(left, room);
    if (value)
        value->assign(p, stored);
    m_pos += stored;
    if (quote) {
        ++m_pos;
        return true;
    }
    if (left <= room) {
        m_eof = true;
        m_failed = stored == 0;
    } else {
        m_failed = true;
    }
    return !m_failed;
}

bool TokenReader::ReadQuoted(std::string& value)
{
    value.clear();
    // A first step that ends at the end of the text leaves the second one
    // nothing to read: it fails.
    return ReadUpToQuote(nullptr) && ReadUpToQuote(&value) && !m_eof;
}

TokenReader::Keyword TokenReader::Intern(std::string_view word)
{
    const bool indexed = !word.empty() && word.front() == '*';
    if (!indexed)
        return {word, KeywordIndex::npos, false};
    const auto at = reinterpret_cast<std::uintptr_t>(word.data());
    Interned& slot = m_interned[((at >> 3) ^ (at >> 9) ^ word.size()) % m_interned.size()];
    if (slot.size == word.size() && std::memcmp(slot.word.data(), word.data(), word.size()) == 0)
        return {word, slot.id, true};
    const std::size_t id = Index().Find(word);
    if (word.size() <= slot.word.size()) {
        std::memcpy(slot.word.data(), word.data(), word.size());
        slot.size = word.size();
        slot.id = id;
    }
    return {word, id, true};
}

std::size_t TokenReader::CountAhead(const Keyword& keyword)
{
    if (!keyword.indexed)
        return m_text.size() - m_pos; // a record takes at least a byte
    return keyword.id == KeywordIndex::npos ? 0 : Index().CountFrom(keyword.id, m_pos);
}

bool TokenReader::FindKeyword(std::string_view keyword)
{
    return Search(Intern(keyword), nullptr);
}

bool TokenReader::FindKeywordBefore(std::string_view keyword, std::string_view stop)
{
    const Keyword stopWord = Intern(stop);
    return Search(Intern(keyword), &stopWord);
}

bool TokenReader::FindKeyword(const Keyword& keyword)
{
    return Search(keyword, nullptr);
}

bool TokenReader::FindKeywordBefore(const Keyword& keyword, const Keyword& stop)
{
    return Search(keyword, &stop);
}

// Whether the word read from p (which may be the rest of a word) is word.
bool TokenReader::SuffixIs(std::size_t p, std::string_view word) const
{
    const std::size_t end = p + word.size();
    return !word.empty() && end <= m_text.size() && std::memcmp(m_text.data() + p, word.data(), word.size()) == 0 &&
           (end == m_text.size() || IsAseSpace(m_text[end]));
}

bool TokenReader::InWord(std::size_t p) const
{
    return p > 0 && p < m_text.size() && !IsAseSpace(m_text[p - 1]) && !IsAseSpace(m_text[p]);
}

bool TokenReader::Found(std::size_t wordStart, std::size_t length)
{
    m_pos = wordStart + length;
    m_eof = m_pos == m_text.size();
    if (m_pos >= m_nextRelease)
        ReleaseBehind();
    return true;
}

void TokenReader::ReleaseBehind()
{
    m_nextRelease = m_pos + kReleaseStep;
    if (!m_pager)
        return;
    const std::size_t upTo = m_pos - kReleaseStep;
    if (upTo > m_released)
        m_pager->Passed(m_released, upTo);
    m_released = upTo;
}

bool TokenReader::Search(const Keyword& keyword, const Keyword* stop)
{
    m_failed = m_eof = false;
    if (!keyword.indexed || (stop && !stop->indexed))
        return SearchWordByWord(keyword.text, stop ? &stop->text : nullptr);
    const std::size_t p = m_pos;
    // Started inside a word (after "12" of "12*MESH_MTLID"): the rest of that
    // word is the first word read, and the index does not hold it.
    if (p != m_betweenWords && InWord(p)) {
        if (stop && SuffixIs(p, stop->text))
            return false;
        if (SuffixIs(p, keyword.text))
            return Found(p, keyword.text.size());
    }
    if (keyword.id == KeywordIndex::npos)
        return false;
    const std::size_t hit = Index().NextFrom(keyword.id, p);
    if (hit == KeywordIndex::npos)
        return false;
    if (stop && stop->id != KeywordIndex::npos && Index().NextFrom(stop->id, p) <= hit)
        return false;
    return Found(hit, keyword.text.size());
}

// The plain definition, for words the index does not hold.
bool TokenReader::SearchWordByWord(std::string_view keyword, const std::string_view* stop)
{
    std::size_t p = m_pos;
    for (;;) {
        while (p < m_text.size() && IsAseSpace(m_text[p]))
            ++p;
        if (p == m_text.size())
            return false;
        std::size_t e = p;
        while (e < m_text.size() && !IsAseSpace(m_text[e]))
            ++e;
        const std::string_view word = m_text.substr(p, e - p);
        if (stop && word == *stop)
            return false;
        if (word == keyword)
            return Found(p, word.size());
        p = e;
    }
}

void TokenReader::NoteStop(std::string subject, std::string problem, std::size_t offset)
{
    m_stop = {true, std::min(offset == static_cast<std::size_t>(-1) ? m_pos : offset, m_text.size()),
              std::move(subject), std::move(problem)};
}

std::size_t TokenReader::LineOf(std::size_t offset) const
{
    const std::string_view before = m_text.substr(0, std::min(offset, m_text.size()));
    return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}
