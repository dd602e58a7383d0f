/*
 * Rewrites Windows filter strings as wx wildcards and settles the final path of a chosen file.
 * WildcardOf splits the filter into name and pattern pairs and converts only the patterns.
 * ResolveChoice builds on WithDefaultExtension and learns about the disk solely through the exists
 * callback.
 */
#include "platform/wx/Filters.h"

#include <cctype>
#include <vector>

namespace pqwx {
namespace {

// Empty pieces are kept, so the result has at least one element, even for an empty text.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string CaseBlind(const std::string& pattern)
{
    std::string out;
    for (char c : pattern) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Only ASCII letters are bracketed; the bytes of a multi-byte UTF-8 character must pass
        // through whole.
        if (std::isalpha(u) && u < 0x80)
            out += std::string("[") + static_cast<char>(std::tolower(u)) + static_cast<char>(std::toupper(u)) + "]";
        else
            out += c;
    }
    return out;
}

std::string PatternsOf(const std::string& patterns, bool caseBlind)
{
    std::string out;
    for (const std::string& pattern : Split(patterns, ';')) {
        if (!out.empty())
            out += ';';
        const std::string wx = pattern == "*.*" ? "*" : pattern;
        out += caseBlind ? CaseBlind(wx) : wx;
    }
    return out;
}

} // namespace

std::string WildcardOf(const std::string& filter, bool caseBlind)
{
    // "A|*.a|B|*.*||" splits into six pieces, the last two empty, and gives "A|*.a|B|*".
    std::vector<std::string> parts = Split(filter, '|');
    std::string out;
    // A name without its pattern, and the empty pieces of the closing "||", end the list.
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty() && !parts[i + 1].empty(); i += 2) {
        if (!out.empty())
            out += '|';
        out += parts[i] + '|' + PatternsOf(parts[i + 1], caseBlind);
    }
    return out;
}

std::string WithDefaultExtension(const std::string& path, const std::string& ext)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The search starts at the file name, so "/a.b/c" with "x" becomes "/a.b/c.x". A leading dot
    // counts as an extension, so ".rc" stays.
    if (ext.empty() || nameStart == path.size() || path.find('.', nameStart) != std::string::npos)
        return path;
    return path + '.' + ext;
}

FileChoice ResolveChoice(bool open, const std::string& chosen, const std::string& ext, bool overwritePrompt,
                         const std::function<bool(const std::string&)>& exists)
{
    const std::string path = WithDefaultExtension(chosen, ext);
    if (path == chosen)
        return {path};
    // When neither name exists, an open dialog still gets the extended path.
    if (open)
        return {exists(chosen) ? chosen : path};
    return {path, overwritePrompt && exists(path)};
}

} // namespace pqwx
