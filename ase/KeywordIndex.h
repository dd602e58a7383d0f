// Where every word that begins with '*' stands in a text, grouped per distinct
// word. Every keyword and stop word of the ASE reader begins with '*', so a
// keyword search becomes "next occurrence of the keyword at or after p" versus
// "next occurrence of the stop word", answered without reading the text again.
//
// Built in one pass over the text. Words are whitespace-separated exactly as
// the token reader sees them: a '*' counts only at the start of a word, and
// words inside quotes count like any other.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

class TextPager;

class KeywordIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    virtual ~KeywordIndex() = default;

    // 32-bit offsets below 4 GiB, 64-bit ones above; wide forces 64 bits.
    // pager, when given, hears of the text behind the pass as it goes. A
    // large text is cut into stretches passed on threads of their own (as
    // many as threads, or the machine's choice), which give the same index.
    static std::unique_ptr<KeywordIndex> Build(std::string_view text, TextPager* pager = nullptr);
    static std::unique_ptr<KeywordIndex> Build(std::string_view text, bool wide, TextPager* pager = nullptr,
                                               unsigned threads = 1);

    // The id of a word that occurs in the text, npos for any other.
    virtual std::size_t Find(std::string_view word) const = 0;

    // Offset of the first occurrence of word id that starts at or after pos;
    // npos when there is none. Each word keeps a cursor at its last answer,
    // so searches that move forward (or back a little) cost O(1) amortised.
    virtual std::size_t NextFrom(std::size_t id, std::size_t pos) = 0;

    // How many occurrences of word id start at or after pos.
    virtual std::size_t CountFrom(std::size_t id, std::size_t pos) = 0;

    // Number of distinct words.
    virtual std::size_t Size() const = 0;

    // An index of the same text that shares this one's tables but keeps
    // cursors of its own, so that each thread can search with its own fork.
    virtual std::unique_ptr<KeywordIndex> Fork() const = 0;
};

// Whitespace of the ASE text: space, tab, line feed, carriage return, vertical
// tab and form feed; every other byte (NUL included) belongs to a word.
inline bool IsAseSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
