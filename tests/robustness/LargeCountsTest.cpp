// Counts of 2^31 - 1 in a tiny file: the result is the code of the first
// missing record, and the memory taken stays near the size of the text.
#include "RobustnessSupport.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

// Live bytes handed out by operator new, and the most there have been.
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

} // namespace

namespace {

void* Acquire(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const std::size_t live = g_live += malloc_usable_size(p);
    for (std::size_t peak = g_peak; live > peak && !g_peak.compare_exchange_weak(peak, live);) { }
    return p;
}

void Release(void* p) noexcept
{
    if (!p)
        return;
    g_live -= malloc_usable_size(p);
    std::free(p);
}

} // namespace

void* operator new(std::size_t size)
{
    return Acquire(size);
}

void* operator new[](std::size_t size)
{
    return Acquire(size);
}

void operator delete(void* p) noexcept
{
    Release(p);
}

void operator delete[](void* p) noexcept
{
    Release(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}

namespace {

const std::string kObject = R"(*GEOMOBJECT {
 *NODE_NAME "Quad"
 *NODE_TM { *NODE_NAME "Quad" *INHERIT_POS 0 0 0 *INHERIT_ROT 0 0 0 *INHERIT_SCL 0 0 0
  *TM_ROW0 1 0 0 *TM_ROW1 0 1 0 *TM_ROW2 0 0 1 *TM_ROW3 0 0 0 *TM_POS 0 0 0 *TM_ROTAXIS 0 0 0
  *TM_ROTANGLE 0 *TM_SCALE 1 1 1 *TM_SCALEAXIS 0 0 0 *TM_SCALEAXISANG 0 }
 *MESH {
  *MESH_NUMVERTEX 4
  *MESH_NUMFACES 2
  *MESH_VERTEX_LIST {
   *MESH_VERTEX 0 0 0 0
   *MESH_VERTEX 1 128 0 0
   *MESH_VERTEX 2 0 0 64
   *MESH_VERTEX 3 128 0 64
  }
  *MESH_FACE_LIST {
   *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0 *MESH_MTLID 0
   *MESH_FACE 1: A: 1 B: 3 C: 2 AB: 1 BC: 1 CA: 0 *MESH_MTLID 0
  }
  *MESH_NUMTVERTEX 4
  *MESH_TVERTLIST {
   *MESH_TVERT 0 0 0 0
   *MESH_TVERT 1 1 0 0
   *MESH_TVERT 2 0 1 0
   *MESH_TVERT 3 1 1 0
  }
  *MESH_TFACELIST {
   *MESH_TFACE 0 0 1 2
   *MESH_TFACE 1 1 3 2
  }
  *MESH_NORMALS {
   *MESH_FACENORMAL 0 0 -1 0
    *MESH_VERTEXNORMAL 0 0 -1 0 *MESH_VERTEXNORMAL 1 0 -1 0 *MESH_VERTEXNORMAL 2 0 -1 0
   *MESH_FACENORMAL 1 0 -1 0
    *MESH_VERTEXNORMAL 1 0 -1 0 *MESH_VERTEXNORMAL 3 0 -1 0 *MESH_VERTEXNORMAL 2 0 -1 0
  }
 }
 *PROP_MOTIONBLUR 0 *PROP_CASTSHADOW 0 *PROP_RECVSHADOW 0
 *MATERIAL_REF 0
}
)";

const std::string kScene =
    "*3DSMAX_ASCIIEXPORT 200\n*MATERIAL_LIST {\n *MATERIAL_COUNT 1\n *MATERIAL 0 { }\n}\n" + kObject;

std::string With(std::string_view from, std::string_view to)
{
    std::string text = kScene;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "no " << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(LargeCounts, GiveTheFirstMissingRecordsCodeInLittleMemory)
{
    struct Row {
        const char* what;
        std::string text;
        int load;
    };
    const Row rows[] = {
        {"the scene as it stands", kScene, 0},
        {"material count", With("*MATERIAL_COUNT 1", "*MATERIAL_COUNT 2147483647"), ASE::NOT_ASE_FILE},
        // V = 2^31 - 1: vertex record 4 is missing, -(5 + 4).
        {"vertex count", With("*MESH_NUMVERTEX 4", "*MESH_NUMVERTEX 2147483647"), -9},
        // F = 2^31 - 1: face record 2 is missing, -(6 + V + 2) with V = 4.
        {"face count", With("*MESH_NUMFACES 2", "*MESH_NUMFACES 2147483647"), -12},
        // T = 2^31 - 1: texture vertex record 4 is missing, -(6 + F + 4) with F = 2.
        {"texture vertex count", With("*MESH_NUMTVERTEX 4", "*MESH_NUMTVERTEX 2147483647"), -12},
    };
    constexpr std::size_t kMostBytes = 16u << 20;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::size_t before = g_live;
        g_peak = before;
        const robust::Conversion c = robust::Convert(row.text);
        EXPECT_EQ(c.load, row.load);
        EXPECT_EQ(c.write, row.load == 0 ? 0 : -1);
        EXPECT_LT(g_peak - before, kMostBytes);
    }
}

// The measure itself: a parse that keeps an object is seen to take memory.
TEST(LargeCounts, CountingAllocatorSeesTheScene)
{
    const std::size_t before = g_live;
    g_peak = before;
    ASE scene;
    EXPECT_EQ(robust::ParseExact(kScene, scene), 0);
    EXPECT_GT(g_peak - before, sizeof(ASE::GEOMOBJECT));
}

} // namespace
