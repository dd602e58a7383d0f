// Word-level reading of ASE text held in memory. The reader only references
// the text; whoever constructs it keeps the text alive and unchanged.
//
// It has a failed state, which makes every read take nothing until a keyword
// search clears it, and an end-of-input condition. Keyword searches answer from an index of the words
// that begin with '*', built on the first search, with exactly the result a
// word-by-word scan from the current position would give.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class KeywordIndex;
class TextPager;

class TokenReader {
public:
    // A word resolved once against the text, so that searches repeated in a
    // loop skip the lookup. Valid only for the reader that made it; the text
    // it views must outlive it.
    struct Keyword {
        std::string_view text;
        std::size_t id; // in the index; npos: no such word in the text
        bool indexed;   // begins with '*'; other words are searched word by word
    };

    using Mark = std::size_t;

    // pager, when given, hears of the stretches of text behind the reader.
    explicit TokenReader(std::string_view text, TextPager* pager = nullptr);
    ~TokenReader();
    TokenReader(const TokenReader&) = delete;
    TokenReader& operator=(const TokenReader&) = delete;

    // Where a parse stopped and why, noted only when it fails, so reading
    // that succeeds pays nothing for it. The failing record's owner adds its
    // own name before subject when it tells the user.
    struct Stop {
        bool noted = false;
        std::size_t offset = 0;
        std::string subject;       // "face 2"; empty: the owner itself
        std::string problem;       // "has no *MESH_FACE record"
        bool lenientReads = false; // a lenient read gets past it
    };

    bool Failed() const { return m_failed; }
    bool AtEnd() const { return m_eof; }
    std::size_t Position() const { return m_pos; }

    // A mark is a position. Setting one back is ignored in the failed state;
    // otherwise it also clears the end-of-input condition.
    Mark GetMark() const { return m_pos; }
    void SetMark(Mark mark);

    // Each skips leading whitespace (ReadQuoted excepted) and returns false on
    // failure, leaving a number target unchanged. The view of ReadWord points
    // into the text; a failed ReadWord, ReadString or ReadQuoted step gives
    // the empty text.
    bool ReadWord(std::string_view& word);
    bool ReadString(std::string& word);
    bool ReadInt(int& value);
    bool ReadReal(double& value);
    bool ReadChar(char& c);
    bool ReadQuoted(std::string& value);

    // On true the position is just behind the keyword; on false it is back
    // where the search began. Both clear the failed state and end of input.
    // A search that starts in the failed state starts at the current position.
    bool FindKeyword(std::string_view keyword);
    bool FindKeywordBefore(std::string_view keyword, std::string_view stop);
    bool FindKeyword(const Keyword& keyword);
    bool FindKeywordBefore(const Keyword& keyword, const Keyword& stop);

    Keyword Intern(std::string_view word);

    std::string_view Text() const { return m_text; }

    // Notes the stop at offset (npos: the current position).
    void NoteStop(std::string subject, std::string problem, std::size_t offset = static_cast<std::size_t>(-1));
    void NoteLenientReads() { m_stop.lenientReads = true; }
    const Stop& LastStop() const { return m_stop; }

    // The line, from 1, that holds offset.
    std::size_t LineOf(std::size_t offset) const;

    // A reader of the same text with the same pager, standing where this one
    // does, whose index is a fork of this one's (built first if need be): the
    // two may then read on different threads.
    std::unique_ptr<TokenReader> Fork();

    // Reads on from offset at as a reader made there would: no failed state,
    // no stop noted, and nothing before at passed to the pager.
    void Restart(std::size_t at);

    // Where a reader stands and the stop it noted, for another reader of the
    // same text to take up.
    struct Place {
        std::size_t pos = 0;
        bool failed = false;
        bool eof = false;
        Stop stop;
        bool inWord = false; // the text on both sides of pos is a word's
    };
    Place Where() const;

    // Stands as if it had read up to place; place's stop replaces this
    // reader's only when it was noted. The reader that read up to place
    // tells the pager of that text (a short stretch read here before it
    // may then never be told).
    void TakeUp(Place place);

    // Tells the pager, when there is one, that bytes [from, to) of the text
    // are not needed soon.
    void Passed(std::size_t from, std::size_t to);

    // Offsets of the occurrences of an indexed keyword at or after the
    // position, in text order.
    std::vector<std::size_t> Occurrences(const Keyword& keyword);

    // An upper bound on the records that start with keyword in the rest of
    // the text: capacity reserved from a count read in the file is capped by it.
    std::size_t CountAhead(const Keyword& keyword);

private:
    bool Begin();
    bool Search(const Keyword& keyword, const Keyword* stop);
    bool SearchWordByWord(std::string_view keyword, const std::string_view* stop);
    bool SuffixIs(std::size_t p, std::string_view word) const;
    bool InWord(std::size_t p) const;
    bool Found(std::size_t wordStart, std::size_t length);
    bool ReadUpToQuote(std::string* value);
    KeywordIndex& Index();
    void ReleaseBehind();

    // The words interned last, by where the caller keeps them: the parsers
    // intern the same few dozen keywords for every object, and a word found
    // here is spared hashing and a comparison with the text's copy of it.
    struct Interned {
        std::array<char, 24> word{};
        std::size_t size = 0; // 0: empty slot
        std::size_t id = 0;
    };
    std::array<Interned, 64> m_interned{};

    std::string_view m_text;
    std::size_t m_pos = 0;
    bool m_failed = false;
    bool m_eof = false;
    std::unique_ptr<KeywordIndex> m_index;
    TextPager* m_pager;
    std::size_t m_released = 0; // the pager heard of everything before it
    std::size_t m_nextRelease = 0;
    // A position taken up and known to stand between words: a search from it
    // need not look at the text there, which may have been given back.
    std::size_t m_betweenWords = static_cast<std::size_t>(-1);
    Stop m_stop;
};
