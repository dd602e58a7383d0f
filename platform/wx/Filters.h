// The file dialog's texts as Windows gives them, turned into what wxWidgets
// and a Linux file system expect. Plain functions: no display needed.
#pragma once

#include <functional>
#include <string>

namespace pqwx {

// "Name (*.x)|*.x|All Files (*.*)|*.*||" as a wx wildcard. "*.*" becomes "*",
// since on Windows it matches every name, with or without a dot. Case-blind:
// every letter of a pattern matches both cases ("*.[aA][sS][eE]"), as Windows
// matches names; only for open dialogs, since a save dialog appends the
// chosen pattern's extension to a bare name as it stands.
std::string WildcardOf(const std::string& filter, bool caseBlind = false);

// The path with ".ext" appended when its file name has no extension, as
// Windows does with a default extension; unchanged when ext is empty.
std::string WithDefaultExtension(const std::string& path, const std::string& ext);

struct FileChoice {
    std::string path;
    bool askToReplace = false; // the name an existing file has, which the dialog did not ask about
};

// What a native dialog's choice becomes: a bare name gets the default
// extension (an open dialog's existing choice is taken as named). A save
// dialog asked only about the name the user confirmed; when the extension
// makes it an existing file's name, that question is still to be asked.
FileChoice ResolveChoice(bool open, const std::string& chosen, const std::string& ext, bool overwritePrompt,
                         const std::function<bool(const std::string&)>& exists);

} // namespace pqwx
