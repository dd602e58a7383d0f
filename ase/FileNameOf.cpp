/*
 * Cuts the folders off a name by the given separator rule, then drops everything from the last
 * remaining double quote on: maps\wood.bmp" becomes wood.bmp under kAnySlash.
 */
#include "ase/FileNameOf.h"

#include "base/PathNames.h"

namespace {

std::string NameBehind(std::string_view text, SeparatorRule rule)
{
    std::string_view name = text.substr(NameStartOf(text, rule));
    const std::size_t quote = name.rfind('"');
    if (quote != std::string_view::npos)
        name = name.substr(0, quote);
    return std::string(name);
}

} // namespace

std::string FileNameOf(std::string_view text)
{
    return NameBehind(text, SeparatorRule::kAnySlash);
}

std::string FileNameOfPath(std::string_view path)
{
    return NameBehind(path, SeparatorRule::kSceneName);
}
