// Memory exhausted at every allocation the parse makes, one after another:
// inside a material's or an object's parse the result is 65535, anywhere else
// in the parse -999, and nothing escapes as an exception.
#include "ase/ASE.h"
#include "ase/TokenReader.h"

#include "AseTestSupport.h"

#include <cstdlib>
#include <new>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {
// Allocations left before the next one fails; negative: no limit.
long g_allocationsLeft = -1;
} // namespace

void* operator new(std::size_t size)
{
    if (g_allocationsLeft == 0)
        throw std::bad_alloc();
    if (g_allocationsLeft > 0)
        --g_allocationsLeft;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

int ParseWithAllocations(const std::string& text, long allocations)
{
    TokenReader in(text);
    ASE scene;
    g_allocationsLeft = allocations;
    const int result = scene.Parse(in);
    g_allocationsLeft = -1;
    return result;
}

TEST(AllocationFailure, EveryFailedAllocationGivesItsBoundarysCode)
{
    const std::string text = ase_test::ReadBytes(ase_test::DataPath("UVTransform_Normal.ASE"));
    std::set<int> seen;
    for (long allocations = 0;; ++allocations) {
        const int result = ParseWithAllocations(text, allocations);
        if (result == 0)
            break;
        ASSERT_TRUE(result == RESULT_FAILURE || result == RESULT_PARSE_FAILURE) << allocations << ": " << result;
        seen.insert(result);
        ASSERT_LT(allocations, 100000);
    }
    EXPECT_EQ(seen, (std::set<int>{RESULT_FAILURE, RESULT_PARSE_FAILURE}));
}

} // namespace
