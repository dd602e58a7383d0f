// Any bytes as ASE text, read faithfully and leniently on one thread and on
// three, each object a run of its own: every field of the scene, the result,
// the refusal with its line, the skipped objects and the notes are the same.
#include "ase/ASE.h"
#include "ase/ObjectThreads.h"
#include "ase/TokenReader.h"
#include "support/SceneSummary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string Read(std::string_view text, const ObjectThreads& how, bool lenient)
{
    ASE scene;
    if (lenient)
        return scene_summary::Of(scene, scene.ParseLenient(text, nullptr, how));
    TokenReader in(text);
    return scene_summary::Of(scene, scene.Parse(in, how));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool lenient : {false, true})
        if (Read(text, ObjectThreads{1, 0}, lenient) != Read(text, ObjectThreads{3, 0, 0}, lenient))
            __builtin_trap();
    return 0;
}
