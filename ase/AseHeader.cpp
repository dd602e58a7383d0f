/*
 * Judges a file by its first word; no word means no scene.
 */
#include "ase/AseHeader.h"

#include "base/FileStart.h"

bool IsAseScene(const std::string& path)
{
    const std::optional<std::string> word = FirstWordOfFile(path, kAseHeader.size());
    return word && IsAseHeader(*word);
}
