// Finding a scene's bitmap on disk: its file name looked up in each folder in
// turn, without case, the named file first and then the same name with
// another image extension (brick.bmp also finds brick.pcx or brick.png).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TextureFolders {
public:
    // Lists each folder once; one that cannot be listed holds nothing.
    explicit TextureFolders(const std::vector<std::string>& folders);

    // The files that may hold the bitmap, in the order to try them.
    std::vector<std::string> Candidates(std::string_view bitmap) const;

private:
    struct Folder {
        std::string path;
        std::vector<std::string> names; // sorted, so the order never depends on the listing
        // Each name without case, to the names it stands for, in their order.
        std::unordered_map<std::string, std::vector<std::size_t>> byFoldedName;
        // Each name's stem without case: a bitmap whose stem is not among
        // them has no file here, and costs one lookup instead of eight.
        std::unordered_set<std::string> foldedStems;
    };
    static void Add(const Folder& folder, const std::string& foldedName, std::vector<std::string>& found);
    std::vector<Folder> m_folders;
};

// A *BITMAP value's file name: behind its last "\" or "/".
std::string BitmapFileName(std::string_view bitmap);

// The extensions tried after the named file's own, in this order.
inline constexpr const char* kImageExtensions[] = {"pcx", "bmp", "tga", "png", "jpg", "jpeg", "dds"};
