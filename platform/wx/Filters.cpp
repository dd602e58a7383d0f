#include "platform/wx/Filters.h"

#include <vector>

namespace pqwx {
namespace {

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

std::string PatternsOf(const std::string& patterns)
{
    std::string out;
    for (const std::string& pattern : Split(patterns, ';')) {
        if (!out.empty())
            out += ';';
        out += pattern == "*.*" ? "*" : pattern;
    }
    return out;
}

} // namespace

std::string WildcardOf(const std::string& filter)
{
    std::vector<std::string> parts = Split(filter, '|');
    std::string out;
    // A name without its pattern, and the empty pieces of the closing "||", end the list.
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty() && !parts[i + 1].empty(); i += 2) {
        if (!out.empty())
            out += '|';
        out += parts[i] + '|' + PatternsOf(parts[i + 1]);
    }
    return out;
}

std::string WithDefaultExtension(const std::string& path, const std::string& ext)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (ext.empty() || nameStart == path.size() || path.find('.', nameStart) != std::string::npos)
        return path;
    return path + '.' + ext;
}

} // namespace pqwx
