// Any bytes as ASE text, then the writer over whatever scene came out: the
// load gives a code and a reason, the writer 0 or RESULT_FAILURE, and a failed
// document still ends at a line end.
#include "ase/ASE.h"
#include "ase/TokenReader.h"
#include "t3d/WriteT3D.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// Keeps only how much was written and how it ended: a scene of many polygons
// must not cost their text in memory.
class TailSink final : public T3DSink {
public:
    void Write(const char* data, std::size_t size) override
    {
        for (std::size_t i = size > 2 ? size - 2 : 0; i < size; ++i) {
            tail[0] = tail[1];
            tail[1] = data[i];
        }
        written += size;
    }
    std::size_t written = 0;
    char tail[2] = {0, 0};
};

bool EndsAtLineEnd(const TailSink& sink)
{
    return sink.written >= 2 && sink.tail[0] == '\r' && sink.tail[1] == '\n';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ASE scene;
    TokenReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    const int loaded = scene.Parse(in);
    // No allocation fails here, so neither boundary's catch-all may answer.
    if (loaded == RESULT_PARSE_FAILURE || loaded == RESULT_FAILURE || loaded == RESULT_NO_FACES ||
        loaded == RESULT_NO_VERTICES)
        __builtin_trap();
    if (loaded != RESULT_SUCCESS) {
        // A refusal always says why.
        if (scene.stop.reason.empty())
            __builtin_trap();
        return 0;
    }
    for (const bool derive : {true, false}) {
        TailSink sink;
        const int written = WriteT3DTo(scene, std::vector<TEXTURESIZE>(scene.materials.size()), 0x40, derive, sink, 4096);
        if (written != RESULT_SUCCESS && written != RESULT_FAILURE)
            __builtin_trap();
        if (!EndsAtLineEnd(sink))
            __builtin_trap();
    }
    return 0;
}
