// Loading and writing hostile inputs the way the program does, and the
// program itself in a temporary folder.
#pragma once

#include "ase/ASE.h"
#include "ase/TokenReader.h"
#include "support/TempDir.h"
#include "t3d/WriteBrush.h"
#include "t3d/WriteT3D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

namespace robust {

// A load result and, when the load gave 0, the writer's result and document.
struct Conversion {
    int load = 0;
    int write = -1; // -1: not written
    std::string document;
};

inline constexpr const char* kNoWrite = "";

// Parses a copy held in a buffer of exactly its size, so that the address
// sanitizer catches any read past the end.
inline int ParseExact(std::string_view text, ASE& scene)
{
    std::unique_ptr<char[]> copy(new char[text.empty() ? 1 : text.size()]);
    if (!text.empty())
        std::memcpy(copy.get(), text.data(), text.size());
    TokenReader in(std::string_view(copy.get(), text.size()));
    return scene.Parse(in);
}

// WriteT3D's own result over a document kept in memory: the lines written
// before a failure stay, as in the file.
inline int WriteInMemory(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, PolyFlags flags, bool derive,
                         std::string& document)
{
    StringSink sink;
    const int result = WriteT3DTo(scene, sizes, flags, derive, sink);
    document = std::move(sink.text);
    return result;
}

// As the command line converts: every texture 256 x 256.
inline Conversion Convert(std::string_view text, PolyFlags flags = 0, bool derive = false, ASE* loaded = nullptr)
{
    ASE local;
    ASE& scene = loaded ? *loaded : local;
    scene.name = "scene.ase";
    Conversion c;
    c.load = ParseExact(text, scene);
    if (c.load == 0)
        c.write = WriteInMemory(scene, std::vector<TEXTURESIZE>(scene.materials.size()), flags, derive, c.document);
    return c;
}

inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The polyquill program run in folder with the arguments; its exit status.
inline int RunProgram(const TempDir& folder, const std::vector<std::string>& args)
{
    std::string command = "cd " + Quote(folder.path().string()) + " && XDG_CONFIG_HOME=" + Quote(folder / "config") +
                          " " + Quote(PQ_POLYQUILL);
    for (const std::string& arg : args)
        command += " " + Quote(arg);
    command += " >/dev/null 2>&1 </dev/null";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The exit status the program gives for a load and a write result.
inline int ExpectedStatus(const Conversion& c)
{
    return c.load != 0 ? 3 : c.write != 0 ? 4 : 0;
}

} // namespace robust
