// Memory for the large tables of the search, on the biggest pages the system will give.
#pragma once

#include <cstddef>

namespace Tovrin {

// A block from allocateLargePages, freed by freeLargePages with the same value.
struct LargePageBlock {
    void* address = nullptr;  // at least 64-byte aligned; null when the memory could not be had
    std::size_t bytes = 0;    // what was really reserved: the request rounded up to the page size
    bool systemPages = false; // from the system's page allocator rather than operator new
};

// Allocates `bytes` of untouched memory, asking for huge pages when the block is large enough for
// them to count. A table probed at random misses the TLB on almost every probe with 4 KiB pages;
// 2 MiB pages cut those misses by a factor of 512. Where huge pages cannot be had the memory is
// ordinary, without a word: only the speed differs. A null address means out of memory.
LargePageBlock allocateLargePages(std::size_t bytes);
void freeLargePages(LargePageBlock& block);

}  // namespace Tovrin
