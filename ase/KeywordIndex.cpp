#include "ase/KeywordIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

namespace {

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

template <class Off>
class IndexOf final : public KeywordIndex {
public:
    explicit IndexOf(std::string_view text);

    std::size_t Find(std::string_view word) const override;
    std::size_t NextFrom(std::size_t id, std::size_t pos) override;
    std::size_t CountFrom(std::size_t id, std::size_t pos) override;
    std::size_t Size() const override { return wordStart_.size(); }

private:
    // The few words met last: records repeat them line after line, and a
    // match here saves hashing the word.
    struct RecentWord {
        std::size_t id = npos;
        std::size_t length = 0;
    };
    std::size_t Recent(std::size_t start, RecentWord (&recent)[4]) const;
    bool SameWord(std::size_t id, std::string_view word) const;
    bool SameWordAt(std::size_t start, std::size_t id, std::size_t length) const;
    std::size_t Slot(std::uint32_t hash, std::string_view word) const;
    std::size_t Intern(std::string_view word, std::uint32_t hash);
    void Grow();
    void Group(const std::deque<std::pair<Off, Off>>& hits, std::vector<Off>& count);
    std::size_t Seek(std::size_t id, std::size_t pos);

    std::string_view text_;
    std::vector<Off> wordStart_;       // first occurrence of each distinct word
    std::vector<std::uint32_t> hash_;  // per word
    std::vector<Off> slots_;           // open addressing: word id + 1, 0 is empty
    std::vector<Off> first_;           // word id's occurrences: postings_[first_[id] .. first_[id + 1])
    std::vector<Off> postings_;        // ascending within each word
    std::vector<Off> cursor_;          // per word, an index into its occurrences
};

template <class Off>
IndexOf<Off>::IndexOf(std::string_view text) : text_(text), slots_(64, 0)
{
    // (offset, word id) in text order; a deque grows without copying or slack.
    std::deque<std::pair<Off, Off>> hits;
    std::vector<Off> count;
    RecentWord recent[4];
    const char* base = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const void* star = std::memchr(base + i, '*', n - i);
        if (!star)
            break;
        const std::size_t s = static_cast<std::size_t>(static_cast<const char*>(star) - base);
        if (s > 0 && !IsAseSpace(base[s - 1])) {
            i = s + 1; // inside a word
            continue;
        }
        std::size_t id = Recent(s, recent);
        std::size_t e = s + (id == npos ? 0 : recent[0].length);
        if (id == npos) {
            std::uint32_t h = kHashSeed;
            for (; e < n && !IsAseSpace(base[e]); ++e)
                h = HashStep(h, base[e]);
            id = Intern(text.substr(s, e - s), h);
            std::move_backward(recent, std::end(recent) - 1, std::end(recent));
            recent[0] = {id, e - s};
        }
        if (id == count.size())
            count.push_back(0);
        ++count[id];
        hits.emplace_back(static_cast<Off>(s), static_cast<Off>(id));
        i = e;
    }
    Group(hits, count);
}

// Sorts the occurrences by word, keeping text order within each word.
template <class Off>
void IndexOf<Off>::Group(const std::deque<std::pair<Off, Off>>& hits, std::vector<Off>& count)
{
    first_.assign(count.size() + 1, 0);
    for (std::size_t id = 0; id < count.size(); ++id)
        first_[id + 1] = first_[id] + count[id];
    std::vector<Off>().swap(count);
    std::vector<Off> fill(first_.begin(), first_.end() - 1);
    postings_.resize(hits.size());
    for (const auto& [offset, id] : hits)
        postings_[fill[id]++] = offset;
    cursor_.assign(wordStart_.size(), 0);
}

// The id of the recent word that stands at start, moved to the front; npos if none.
template <class Off>
std::size_t IndexOf<Off>::Recent(std::size_t start, RecentWord (&recent)[4]) const
{
    for (std::size_t k = 0; k < 4 && recent[k].id != npos; ++k) {
        const std::size_t id = recent[k].id;
        if (SameWordAt(start, id, recent[k].length)) {
            std::rotate(recent, recent + k, recent + k + 1);
            return id;
        }
    }
    return npos;
}

// Whether the word at start is word id, whose length is given.
template <class Off>
bool IndexOf<Off>::SameWordAt(std::size_t start, std::size_t id, std::size_t length) const
{
    const std::size_t end = start + length;
    return end <= text_.size() && std::memcmp(text_.data() + start, text_.data() + wordStart_[id], length) == 0
        && (end == text_.size() || IsAseSpace(text_[end]));
}

template <class Off>
bool IndexOf<Off>::SameWord(std::size_t id, std::string_view word) const
{
    const std::size_t s = wordStart_[id];
    const std::size_t end = s + word.size();
    return end <= text_.size() && std::memcmp(text_.data() + s, word.data(), word.size()) == 0
        && (end == text_.size() || IsAseSpace(text_[end]));
}

// The slot that holds word, or the empty slot where it would go.
template <class Off>
std::size_t IndexOf<Off>::Slot(std::uint32_t hash, std::string_view word) const
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
        const std::size_t entry = slots_[k];
        if (entry == 0 || (hash_[entry - 1] == hash && SameWord(entry - 1, word)))
            return k;
    }
}

template <class Off>
std::size_t IndexOf<Off>::Intern(std::string_view word, std::uint32_t hash)
{
    std::size_t k = Slot(hash, word);
    if (slots_[k] != 0)
        return slots_[k] - 1;
    const std::size_t id = wordStart_.size();
    wordStart_.push_back(static_cast<Off>(word.data() - text_.data()));
    hash_.push_back(hash);
    slots_[k] = static_cast<Off>(id + 1);
    if (2 * wordStart_.size() > slots_.size())
        Grow();
    return id;
}

template <class Off>
void IndexOf<Off>::Grow()
{
    std::vector<Off> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (Off entry : old) {
        if (entry == 0)
            continue;
        std::size_t k = hash_[entry - 1] & mask;
        while (slots_[k] != 0)
            k = (k + 1) & mask;
        slots_[k] = entry;
    }
}

template <class Off>
std::size_t IndexOf<Off>::Find(std::string_view word) const
{
    if (word.empty())
        return npos;
    const std::size_t entry = slots_[Slot(Hash(word), word)];
    return entry == 0 ? npos : entry - 1;
}

template <class Off>
std::size_t IndexOf<Off>::Seek(std::size_t id, std::size_t pos)
{
    const Off* a = postings_.data() + first_[id];
    const std::size_t size = first_[id + 1] - first_[id];
    const std::size_t k = LowerBoundNear(a, size, cursor_[id], pos);
    cursor_[id] = static_cast<Off>(k);
    return k;
}

template <class Off>
std::size_t IndexOf<Off>::NextFrom(std::size_t id, std::size_t pos)
{
    if (id >= wordStart_.size())
        return npos;
    const std::size_t k = Seek(id, pos);
    return k < first_[id + 1] - first_[id] ? postings_[first_[id] + k] : npos;
}

template <class Off>
std::size_t IndexOf<Off>::CountFrom(std::size_t id, std::size_t pos)
{
    if (id >= wordStart_.size())
        return 0;
    return first_[id + 1] - first_[id] - Seek(id, pos);
}

} // namespace

std::unique_ptr<KeywordIndex> KeywordIndex::Build(std::string_view text, bool wide)
{
    if (wide)
        return std::make_unique<IndexOf<std::uint64_t>>(text);
    return std::make_unique<IndexOf<std::uint32_t>>(text);
}

std::unique_ptr<KeywordIndex> KeywordIndex::Build(std::string_view text)
{
    return Build(text, text.size() > std::numeric_limits<std::uint32_t>::max());
}
