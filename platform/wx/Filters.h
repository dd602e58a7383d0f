// The file dialog's texts as Windows gives them, turned into what wxWidgets
// and a Linux file system expect. Plain functions: no display needed.
#pragma once

#include <string>

namespace pqwx {

// "Name (*.x)|*.x|All Files (*.*)|*.*||" as a wx wildcard. "*.*" becomes "*",
// since on Windows it matches every name, with or without a dot.
std::string WildcardOf(const std::string& filter);

// The path with ".ext" appended when its file name has no extension, as
// Windows does with a default extension; unchanged when ext is empty.
std::string WithDefaultExtension(const std::string& path, const std::string& ext);

} // namespace pqwx
