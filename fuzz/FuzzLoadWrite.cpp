// Any bytes as ASE text, then the writer over whatever scene came out: the
// load gives a code and a reason, the writer 0 or RESULT_FAILURE, every line
// is one of the brush's lines, and a failed document still ends at a line
// end. The same bytes read leniently: what converts faithfully converts to
// the same document, without accommodations.
#include "ase/ASE.h"
#include "support/BrushGrammar.h"
#include "ase/TokenReader.h"
#include "t3d/WriteT3D.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Keeps only how much was written, how it ended and the line being written,
// checking each line as it ends: a scene of many polygons must not cost their
// text in memory.
class TailSink final : public T3DSink {
public:
    void Write(const char* data, std::size_t size) override
    {
        for (std::size_t i = size > 2 ? size - 2 : 0; i < size; ++i) {
            tail[0] = tail[1];
            tail[1] = data[i];
        }
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ static_cast<unsigned char>(data[i])) * 0x100000001B3ull;
        written += size;
        CheckLines(data, size);
    }

    // Empty when every line written is one of the document's, in order.
    std::string Fault(bool finished) const
    {
        return m_line.empty() ? lines.Fault(finished) : "the last line has no CR LF";
    }

    std::size_t written = 0;
    std::uint64_t hash = 0xCBF29CE484222325ull;
    char tail[2] = {0, 0};
    brush_grammar::LineChecker lines;

private:
    void CheckLines(const char* data, std::size_t size)
    {
        std::size_t begin = 0, from = m_line.empty() ? 0 : m_line.size() - 1;
        m_line.append(data, size);
        for (std::size_t end; (end = m_line.find("\r\n", from)) != std::string::npos; from = begin = end + 2)
            lines.Line(std::string_view(m_line).substr(begin, end - begin));
        m_line.erase(0, begin);
    }

    std::string m_line;
};

bool EndsAtLineEnd(const TailSink& sink)
{
    return sink.written >= 2 && sink.tail[0] == '\r' && sink.tail[1] == '\n';
}

// The load's result, and for a scene that loads the writer's result and
// document with derived flags.
struct Outcome {
    int loaded = 0;
    int written = -1;
    std::uint64_t hash = 0;
};

Outcome LoadAndWrite(ASE& scene, int loaded)
{
    Outcome outcome{loaded};
    // No allocation fails here, so neither boundary's catch-all may answer;
    // the text is in memory, so it always opens; and an object's own results
    // never leave the reader.
    if (loaded == RESULT_PARSE_FAILURE || loaded == RESULT_FAILURE || loaded == RESULT_CANNOT_OPEN ||
        loaded == RESULT_OBJECT_WITHOUT_VERTICES)
        __builtin_trap();
    if (loaded != RESULT_SUCCESS) {
        // A refusal always says why.
        if (scene.stop.reason.empty())
            __builtin_trap();
        return outcome;
    }
    for (const bool derive : {true, false}) {
        TailSink sink;
        const int written =
            WriteT3DTo(scene, std::vector<TEXTURESIZE>(scene.materials.size()), 0x40, derive, sink, 4096);
        if (written != RESULT_SUCCESS && written != RESULT_FAILURE)
            __builtin_trap();
        if (!EndsAtLineEnd(sink) || !sink.Fault(written == RESULT_SUCCESS).empty())
            __builtin_trap();
        if (derive) {
            outcome.written = written;
            outcome.hash = sink.hash;
        }
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ASE scene;
    TokenReader in(text);
    const Outcome faithful = LoadAndWrite(scene, scene.Parse(in));
    ASE lenientScene;
    const Outcome lenient = LoadAndWrite(lenientScene, lenientScene.ParseLenient(text));
    if (faithful.loaded == RESULT_SUCCESS && faithful.written == RESULT_SUCCESS &&
        (lenient.loaded != RESULT_SUCCESS || lenient.written != RESULT_SUCCESS || lenient.hash != faithful.hash ||
         !lenientScene.accommodations.empty()))
        __builtin_trap();
    return 0;
}
