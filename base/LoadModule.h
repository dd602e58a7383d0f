// Plug-in modules of this build, each a library the program needs only for
// some files: loaded when first wanted, so that a run that does not need
// one never maps it or the libraries it links.
#pragma once

#include <string>

// The entry function of the module file in the modules' folder beside the
// program's own file, never a path from the environment or the working
// folder; loaded once and never unloaded. nullptr, with why, when the file
// or a library it links cannot be loaded or has no such entry.
void* LoadModuleEntry(const char* fileName, const char* entryName, std::string& why);
