#include "ase/FileNameOf.h"

namespace {

std::string NameBehind(std::string_view text, std::string_view separators)
{
    const std::size_t cut = text.find_last_of(separators);
    if (cut == std::string_view::npos)
        return std::string(text);
    std::string_view name = text.substr(cut + 1);
    const std::size_t quote = name.rfind('"');
    if (quote != std::string_view::npos)
        name = name.substr(0, quote);
    return std::string(name);
}

} // namespace

std::string FileNameOf(std::string_view text)
{
    return NameBehind(text, "\\/");
}

std::string FileNameOfPath(std::string_view path)
{
#ifdef _WIN32
    return NameBehind(path, "\\");
#else
    return NameBehind(path, "\\/");
#endif
}
