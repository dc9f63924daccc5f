// evaluate runs at every leaf of every search thread: it must not touch the heap. The global
// allocation functions of the test program are replaced by counting ones that forward to malloc;
// only allocations made while counting is switched on, on this thread, are counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "eval/eval_test_support.h"
#include "eval/kpk_bitbase.h"
#include "test_support.h"

namespace {
thread_local bool countAllocations = false;
thread_local long allocationCount = 0;

void* countedAllocation(std::size_t size) {
    if (countAllocations) allocationCount++;
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

// Kept out of line: inlined, the compiler would see free() applied to the result of a
// new-expression and warn about a mismatch that is not one.
#define TOVRIN_OUT_OF_LINE __attribute__((noinline))

TOVRIN_OUT_OF_LINE void* operator new(std::size_t size) {
    if (void* p = countedAllocation(size)) return p;
    throw std::bad_alloc();
}
TOVRIN_OUT_OF_LINE void* operator new[](std::size_t size) {
    if (void* p = countedAllocation(size)) return p;
    throw std::bad_alloc();
}
TOVRIN_OUT_OF_LINE void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
TOVRIN_OUT_OF_LINE void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
TOVRIN_OUT_OF_LINE void operator delete(void* p) noexcept { std::free(p); }
TOVRIN_OUT_OF_LINE void operator delete[](void* p) noexcept { std::free(p); }
TOVRIN_OUT_OF_LINE void operator delete(void* p, std::size_t) noexcept { std::free(p); }
TOVRIN_OUT_OF_LINE void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
TOVRIN_OUT_OF_LINE void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
TOVRIN_OUT_OF_LINE void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace Tovrin;

namespace {
class EvalAllocation : public TovrinTest::EvalFixture {};
}  // namespace

TEST_F(EvalAllocation, EvaluateAllocatesNothing) {
    SKIP_IF_NO_SHARED(TovrinTest::sharedPath("epd/wac.epd"));
    std::vector<ChessBoard> boards;
    std::ifstream in(TovrinTest::sharedPath("epd/wac.epd"));
    for (std::string line; std::getline(in, line);) {
        ChessBoard b;
        if (b.setFen(line.substr(0, line.find(" bm ")) + " 0 1")) boards.push_back(b);
    }
    for (const char* fen : {"8/1K6/P7/8/8/8/8/7k w - - 0 1", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1"})
        boards.push_back(board(fen));
    ASSERT_GT(boards.size(), 290u);
    kpkBitbase();  // built once, on first use; not part of an evaluation

    // The counter works: a plain allocation is seen.
    countAllocations = true;
    ::operator delete(::operator new(16));
    countAllocations = false;
    ASSERT_EQ(allocationCount, 1);
    allocationCount = 0;

    long sum = 0;
    countAllocations = true;
    for (int pass = 0; pass < 2; pass++)  // pawn hash misses, then hits
        for (const ChessBoard& b : boards) {
            sum += eval.evaluate<false>(b, *pawnHash, -EvalInfinity, EvalInfinity, White);
            sum += eval.evaluate<true>(b, *pawnHash, -EvalInfinity, EvalInfinity, White);
            sum += eval.evaluate<false>(b, *pawnHash, 0, 1, White);
        }
    countAllocations = false;
    EXPECT_EQ(allocationCount, 0);
    EXPECT_NE(sum, 0);
}
