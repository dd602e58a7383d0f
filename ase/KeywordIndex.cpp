#include "ase/KeywordIndex.h"

#include "ase/TextPager.h"
#include "base/EachOnThreads.h"
#include "base/FreedMemory.h"
#include "base/UsableCores.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <exception>
#include <iterator>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// An offset or id of the index as a position in memory: the 64-bit index is
// built only for texts beyond 4 GB, which only a 64-bit build holds.
template <class Off>
std::size_t At(Off value)
{
    return static_cast<std::size_t>(value);
}

constexpr std::size_t npos = KeywordIndex::npos;

std::uint32_t HashStep(std::uint32_t h, char c)
{
    return (h ^ static_cast<unsigned char>(c)) * 16777619u;
}

constexpr std::uint32_t kHashSeed = 2166136261u;

std::uint32_t Hash(std::string_view word)
{
    std::uint32_t h = kHashSeed;
    for (char c : word)
        h = HashStep(h, c);
    return h;
}

// Smallest k with a[k] >= pos, searched outward from hint in steps that
// double, so a nearby answer costs little whichever side it is on.
template <class Off>
std::size_t LowerBoundNear(const Off* a, std::size_t size, std::size_t hint, std::size_t pos)
{
    hint = std::min(hint, size);
    if (hint < size && a[hint] < pos) {
        std::size_t lo = hint, step = 1; // a[lo] < pos
        while (lo + step < size && a[lo + step] < pos) {
            lo += step;
            step *= 2;
        }
        const std::size_t hi = std::min(lo + step, size);
        return static_cast<std::size_t>(std::lower_bound(a + lo + 1, a + hi, pos) - a);
    }
    std::size_t hi = hint, step = 1; // hi == size or a[hi] >= pos
    while (hi >= step && a[hi - step] >= pos) {
        hi -= step;
        step *= 2;
    }
    const std::size_t lo = hi >= step ? hi - step : 0;
    return static_cast<std::size_t>(std::lower_bound(a + lo, a + hi, pos) - a);
}

// The distinct words of a text, by hash, in order of first occurrence.
template <class Off>
class WordTable {
public:
    explicit WordTable(std::string_view text) : m_text(text), m_slots(64, 0) { }

    std::size_t Size() const { return m_wordStart.size(); }
    std::string_view Text() const { return m_text; }
    std::size_t Find(std::string_view word) const;
    std::size_t Intern(std::string_view word, std::uint32_t hash);
    std::string_view Word(std::size_t id) const;
    std::uint32_t HashOf(std::size_t id) const { return m_hash[id]; }
    // Whether the word at start is word id, whose length is given.
    bool SameWordAt(std::size_t start, std::size_t id, std::size_t length) const;

private:
    bool SameWord(std::size_t id, std::string_view word) const;
    std::size_t Slot(std::uint32_t hash, std::string_view word) const;
    void Grow();

    std::string_view m_text;
    std::vector<Off> m_wordStart;      // first occurrence of each distinct word
    std::vector<std::uint32_t> m_hash; // per word
    std::vector<Off> m_slots;          // open addressing: word id + 1, 0 is empty
};

// (offset, word id) pairs appended without copying, in blocks that double up
// to a few megabytes: a growth is one allocation, not one per few hundred
// bytes (each of which may change the page table under every thread), and a
// block's pages are touched only as it fills.
template <class Off>
class HitList {
public:
    void Add(Off offset, Off id)
    {
        if (m_blocks.empty() || m_blocks.back().used == m_capacity)
            Grow();
        Block& block = m_blocks.back();
        block.pairs[2 * block.used] = offset;
        block.pairs[2 * block.used + 1] = id;
        ++block.used;
    }

    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        for (const Block& block : m_blocks)
            for (std::size_t k = 0; k < block.used; ++k)
                visit(block.pairs[2 * k], block.pairs[2 * k + 1]);
    }

private:
    static constexpr std::size_t kFirstPairs = std::size_t{1} << 10;
    static constexpr std::size_t kLargestPairs = std::size_t{1} << 20;

    struct Block {
        std::unique_ptr<Off[]> pairs;
        std::size_t used = 0;
    };

    void Grow()
    {
        const std::size_t capacity = m_blocks.empty() ? kFirstPairs : std::min(2 * m_capacity, kLargestPairs);
        m_blocks.reserve(m_blocks.size() + 1);
        m_blocks.push_back({std::make_unique_for_overwrite<Off[]>(2 * capacity), 0});
        m_capacity = capacity;
    }

    std::vector<Block> m_blocks;
    std::size_t m_capacity = 0;
};

// What one pass over a stretch of the text finds: its own words, and
// (offset, word id) of every occurrence in text order.
template <class Off>
struct Stretch {
    explicit Stretch(std::string_view text) : words(text) { }

    WordTable<Off> words;
    HitList<Off> hits;
    std::vector<Off> count; // per word
};

// What the pass found, never changed after: forks of an index share it.
template <class Off>
struct Tables {
    explicit Tables(std::string_view text) : words(text) { }

    WordTable<Off> words;
    std::vector<Off> first; // word id's occurrences: postings[first[id] .. first[id + 1])
    // Ascending within each word; every place is written by the grouping
    // threads, so none is cleared first (a pass of its own over the largest
    // block of the index, on one thread).
    std::unique_ptr<Off[]> postings;
};

template <class Off>
class IndexOf final : public KeywordIndex {
public:
    IndexOf(std::string_view text, TextPager* pager, unsigned threads);
    explicit IndexOf(std::shared_ptr<const Tables<Off>> tables);

    std::size_t Find(std::string_view word) const override { return m_tables->words.Find(word); }
    std::size_t NextFrom(std::size_t id, std::size_t pos) override;
    std::size_t CountFrom(std::size_t id, std::size_t pos) override;
    std::size_t Size() const override { return m_tables->words.Size(); }
    std::unique_ptr<KeywordIndex> Fork() const override { return std::make_unique<IndexOf>(m_tables); }

private:
    static void Group(const std::vector<Stretch<Off>>& stretches, TextPager* pager, Tables<Off>& tables);
    std::size_t Seek(std::size_t id, std::size_t pos);
    std::size_t Occurrences(std::size_t id) const { return At(m_tables->first[id + 1] - m_tables->first[id]); }

    std::shared_ptr<const Tables<Off>> m_tables;
    std::vector<Off> m_cursor; // per word, an index into its occurrences
};

template <class Off>
std::string_view WordTable<Off>::Word(std::size_t id) const
{
    const std::size_t s = At(m_wordStart[id]);
    std::size_t e = s;
    while (e < m_text.size() && !IsAseSpace(m_text[e]))
        ++e;
    return m_text.substr(s, e - s);
}

template <class Off>
bool WordTable<Off>::SameWordAt(std::size_t start, std::size_t id, std::size_t length) const
{
    const std::size_t end = start + length;
    return end <= m_text.size() && std::memcmp(m_text.data() + start, m_text.data() + m_wordStart[id], length) == 0 &&
           (end == m_text.size() || IsAseSpace(m_text[end]));
}

template <class Off>
bool WordTable<Off>::SameWord(std::size_t id, std::string_view word) const
{
    const std::size_t s = At(m_wordStart[id]);
    const std::size_t end = s + word.size();
    return end <= m_text.size() && std::memcmp(m_text.data() + s, word.data(), word.size()) == 0 &&
           (end == m_text.size() || IsAseSpace(m_text[end]));
}

// The slot that holds word, or the empty slot where it would go.
template <class Off>
std::size_t WordTable<Off>::Slot(std::uint32_t hash, std::string_view word) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
        const std::size_t entry = At(m_slots[k]);
        if (entry == 0 || (m_hash[entry - 1] == hash && SameWord(entry - 1, word)))
            return k;
    }
}

template <class Off>
std::size_t WordTable<Off>::Intern(std::string_view word, std::uint32_t hash)
{
    std::size_t k = Slot(hash, word);
    if (m_slots[k] != 0)
        return At(m_slots[k]) - 1;
    const std::size_t id = m_wordStart.size();
    m_wordStart.push_back(static_cast<Off>(word.data() - m_text.data()));
    m_hash.push_back(hash);
    m_slots[k] = static_cast<Off>(id + 1);
    if (2 * m_wordStart.size() > m_slots.size())
        Grow();
    return id;
}

template <class Off>
void WordTable<Off>::Grow()
{
    std::vector<Off> old(m_slots.size() * 2, 0);
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (Off entry : old) {
        if (entry == 0)
            continue;
        std::size_t k = At(m_hash[At(entry) - 1]) & mask;
        while (m_slots[k] != 0)
            k = (k + 1) & mask;
        m_slots[k] = entry;
    }
}

template <class Off>
std::size_t WordTable<Off>::Find(std::string_view word) const
{
    if (word.empty())
        return npos;
    const std::size_t entry = At(m_slots[Slot(Hash(word), word)]);
    return entry == 0 ? npos : entry - 1;
}

// The pass tells the pager of the text behind it in steps this long.
constexpr std::size_t kPagerStep = std::size_t{1} << 20;

// The few words met last: records repeat them line after line, and a match
// here saves hashing the word.
struct RecentWord {
    std::size_t id = npos;
    std::size_t length = 0;
    std::uint64_t head = 0; // its first eight bytes (0 within eight of the text's end)
};

constexpr std::size_t kHead = sizeof(std::uint64_t);

std::uint64_t HeadAt(std::string_view text, std::size_t start)
{
    std::uint64_t head = 0;
    if (start + kHead <= text.size())
        std::memcpy(&head, text.data() + start, kHead);
    return head;
}

// The id of the recent word that stands at start, moved to the front; npos if none.
template <class Off>
std::size_t Recent(const WordTable<Off>& words, std::size_t start, std::uint64_t head, RecentWord (&recent)[4])
{
    for (std::size_t k = 0; k < 4 && recent[k].id != npos; ++k) {
        const std::size_t id = recent[k].id;
        // A head of 0 near the text's end passes a word by too: it is then hashed.
        if (recent[k].length >= kHead && recent[k].head != head)
            continue;
        if (words.SameWordAt(start, id, recent[k].length)) {
            std::rotate(recent, recent + k, recent + k + 1);
            return id;
        }
    }
    return npos;
}

// The words that begin with '*' and start in [from, to); to is the text's
// end or whitespace, so every such word ends inside.
template <class Off>
void Scan(std::string_view text, std::size_t from, std::size_t to, TextPager* pager, Stretch<Off>& out)
{
    RecentWord recent[4];
    const char* base = text.data();
    std::size_t i = from;
    std::size_t passed = from;
    while (i < to) {
        if (pager && i - passed >= 2 * kPagerStep) {
            pager->Passed(passed, i - kPagerStep);
            passed = i - kPagerStep;
        }
        const void* star = std::memchr(base + i, '*', to - i);
        if (!star)
            break;
        const std::size_t s = static_cast<std::size_t>(static_cast<const char*>(star) - base);
        if (s > 0 && !IsAseSpace(base[s - 1])) {
            i = s + 1; // inside a word
            continue;
        }
        const std::uint64_t head = HeadAt(text, s);
        std::size_t id = Recent(out.words, s, head, recent);
        std::size_t e = s + (id == npos ? 0 : recent[0].length);
        if (id == npos) {
            std::uint32_t h = kHashSeed;
            for (; e < to && !IsAseSpace(base[e]); ++e)
                h = HashStep(h, base[e]);
            id = out.words.Intern(text.substr(s, e - s), h);
            std::move_backward(recent, std::end(recent) - 1, std::end(recent));
            recent[0] = {id, e - s, head};
        }
        if (id == out.count.size())
            out.count.push_back(0);
        ++out.count[id];
        out.hits.Add(static_cast<Off>(s), static_cast<Off>(id));
        i = e;
    }
    if (pager)
        pager->Passed(passed, to);
}

// Stretch ends for threads passes: at whitespace (or the end), so no word
// is cut; some stretches may be empty.
std::vector<std::size_t> StretchEnds(std::string_view text, unsigned threads)
{
    std::vector<std::size_t> ends;
    std::size_t previous = 0;
    for (unsigned k = 1; k < threads; ++k) {
        std::size_t e = std::max(previous, text.size() / threads * k);
        while (e < text.size() && !IsAseSpace(text[e]))
            ++e;
        ends.push_back(e);
        previous = e;
    }
    ends.push_back(text.size());
    return ends;
}

// The stretches scanned on threads, the first on the caller's; one that
// gets no thread is scanned on the caller's too.
template <class Off>
std::vector<Stretch<Off>> ScanStretches(std::string_view text, TextPager* pager, unsigned threads)
{
    const std::vector<std::size_t> ends = StretchEnds(text, std::max(threads, 1u));
    std::vector<Stretch<Off>> stretches;
    stretches.reserve(ends.size());
    for (std::size_t k = 0; k < ends.size(); ++k)
        stretches.emplace_back(text);
    std::vector<std::exception_ptr> errors(ends.size());
    const auto scan = [&](std::size_t k) {
        try {
            Scan(text, k == 0 ? 0 : ends[k - 1], ends[k], pager, stretches[k]);
        } catch (...) {
            errors[k] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(ends.size()); // no growth once a thread runs
    std::size_t started = 1;
    try {
        for (; started < ends.size(); ++started)
            workers.emplace_back(scan, started);
    } catch (const std::system_error&) {
    }
    scan(0);
    for (std::thread& worker : workers)
        worker.join();
    for (std::size_t k = started; k < ends.size(); ++k)
        scan(k);
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    return stretches;
}

template <class Off>
IndexOf<Off>::IndexOf(std::string_view text, TextPager* pager, unsigned threads)
{
    auto tables = std::make_shared<Tables<Off>>(text);
    Group(ScanStretches<Off>(text, pager, threads), pager, *tables);
    // The stretches' many small blocks are free now, in the arenas of the
    // threads that made them; given back, they cannot add to the peak while
    // the scene is allocated by other threads.
    if (threads > 1)
        GiveBackFreedMemory();
    m_cursor.assign(tables->words.Size(), 0);
    m_tables = std::move(tables);
}

template <class Off>
IndexOf<Off>::IndexOf(std::shared_ptr<const Tables<Off>> tables)
    : m_tables(std::move(tables)), m_cursor(m_tables->words.Size(), 0)
{
}

// The stretches' words joined in text order, so ids follow first
// occurrences as a single pass gives them; then the occurrences sorted by
// word, keeping text order within each word.
template <class Off>
void IndexOf<Off>::Group(const std::vector<Stretch<Off>>& stretches, TextPager* pager, Tables<Off>& tables)
{
    std::vector<std::vector<Off>> ids(stretches.size());
    std::vector<Off> count;
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        const WordTable<Off>& local = stretches[k].words;
        for (std::size_t id = 0; id < local.Size(); ++id) {
            const std::size_t global = tables.words.Intern(local.Word(id), local.HashOf(id));
            ids[k].push_back(static_cast<Off>(global));
            if (global == count.size())
                count.push_back(0);
            count[global] += stretches[k].count[id];
        }
    }
    // Each word was read at its first occurrence in every stretch, and the
    // system maps a large block of the file around such a read.
    if (pager)
        pager->Passed(0, stretches.front().words.Text().size());
    tables.first.assign(count.size() + 1, 0);
    for (std::size_t id = 0; id < count.size(); ++id)
        tables.first[id + 1] = tables.first[id] + count[id];
    std::vector<Off>().swap(count);
    // Where each stretch's occurrences of each of its words go: after those
    // of the stretches before it, so each stretch fills its own places.
    std::vector<Off> running(tables.first.begin(), tables.first.end() - 1);
    std::vector<std::vector<Off>> fill(stretches.size());
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        fill[k].resize(ids[k].size());
        for (std::size_t id = 0; id < ids[k].size(); ++id) {
            fill[k][id] = running[At(ids[k][id])];
            running[At(ids[k][id])] += stretches[k].count[id];
        }
    }
    tables.postings = std::make_unique_for_overwrite<Off[]>(At(tables.first.back()));
    ForEachOnThreads(stretches.size(), static_cast<unsigned>(stretches.size()), [&](std::size_t k, unsigned) {
        stretches[k].hits.ForEach([&](Off offset, Off id) { tables.postings[At(fill[k][At(id)]++)] = offset; });
    });
}

template <class Off>
std::size_t IndexOf<Off>::Seek(std::size_t id, std::size_t pos)
{
    const Off* a = m_tables->postings.get() + At(m_tables->first[id]);
    const std::size_t k = LowerBoundNear(a, Occurrences(id), At(m_cursor[id]), pos);
    m_cursor[id] = static_cast<Off>(k);
    return k;
}

template <class Off>
std::size_t IndexOf<Off>::NextFrom(std::size_t id, std::size_t pos)
{
    if (id >= Size())
        return npos;
    const std::size_t k = Seek(id, pos);
    return k < Occurrences(id) ? At(m_tables->postings[At(m_tables->first[id]) + k]) : npos;
}

template <class Off>
std::size_t IndexOf<Off>::CountFrom(std::size_t id, std::size_t pos)
{
    if (id >= Size())
        return 0;
    return Occurrences(id) - Seek(id, pos);
}

} // namespace

std::unique_ptr<KeywordIndex> KeywordIndex::Build(std::string_view text, bool wide, TextPager* pager, unsigned threads)
{
    if (wide)
        return std::make_unique<IndexOf<std::uint64_t>>(text, pager, threads);
    return std::make_unique<IndexOf<std::uint32_t>>(text, pager, threads);
}

std::unique_ptr<KeywordIndex> KeywordIndex::Build(std::string_view text, TextPager* pager)
{
    // Below a few megabytes a thread costs more than it saves.
    const unsigned threads = text.size() < (std::size_t{8} << 20) ? 1 : std::min(UsableCores(), 4u);
    return Build(text, text.size() > std::numeric_limits<std::uint32_t>::max(), pager, threads);
}
