#pragma once

#include "ase/ASE.h"
#include "ase/TokenReader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace ase_test {

// In the platform's own form, as a file dialog gives it: on Windows only the
// backslash ends the folder part of the scene's name.
inline std::string DataPath(const std::string& name)
{
    std::string path = std::string(PQ_TEST_DATA) + "/ase/" + name;
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Parses a copy of text held in a buffer of exactly its size, so that any read
// past the end is caught by the address sanitizer.
inline int ParseExact(std::string_view text, ASE& scene)
{
    std::unique_ptr<char[]> copy(new char[text.size() ? text.size() : 1]);
    if (!text.empty())
        std::memcpy(copy.get(), text.data(), text.size());
    TokenReader in(std::string_view(copy.get(), text.size()));
    return scene.Parse(in);
}

// text with its first occurrence of from replaced; the test fails if absent.
inline std::string Replaced(std::string text, std::string_view from, std::string_view to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "no " << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace ase_test
