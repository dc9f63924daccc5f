#include "search/large_pages.h"

#include <cstdint>
#include <new>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__linux__)
#include <sys/mman.h>
#endif

namespace Tovrin {

namespace {

constexpr std::align_val_t CacheLine{64};

#if defined(__linux__)
constexpr std::size_t HugePage = std::size_t{2} << 20;
#endif

#if defined(_WIN32)
// Large pages on Windows need the "Lock pages in memory" right (SeLockMemoryPrivilege) granted to
// the user and switched on in the process token. Most users do not have it: the answer is then
// 0 and the table takes ordinary pages.
std::size_t windowsLargePageSize() {
    const std::size_t pageSize = GetLargePageMinimum();
    if (pageSize == 0) return 0;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return 0;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool enabled = false;
    if (LookupPrivilegeValueA(nullptr, "SeLockMemoryPrivilege", &privileges.Privileges[0].Luid)) {
        // AdjustTokenPrivileges succeeds even when it assigns nothing; only the last error says
        // whether the privilege was really held.
        enabled = AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                  GetLastError() == ERROR_SUCCESS;
    }
    CloseHandle(token);
    return enabled ? pageSize : 0;
}
#endif

}  // namespace

LargePageBlock allocateLargePages(std::size_t bytes) {
    LargePageBlock block;
#if defined(_WIN32)
    if (const std::size_t pageSize = windowsLargePageSize(); pageSize != 0 && bytes >= pageSize) {
        const std::size_t rounded = (bytes + pageSize - 1) / pageSize * pageSize;
        block.address = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
        block.bytes = rounded;
    }
    if (!block.address) {
        block.address = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        block.bytes = bytes;
    }
    block.systemPages = true;
#elif defined(__linux__)
    // Transparent huge pages back only whole 2 MiB-aligned ranges, and mmap promises only 4 KiB
    // alignment: map one huge page more and give back the unaligned head and the tail.
    if (bytes >= HugePage) {
        const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
        void* mapped = mmap(nullptr, rounded + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped != MAP_FAILED) {
            char* start = static_cast<char*>(mapped);
            char* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + HugePage - 1) &
                                                    ~(HugePage - 1));
            if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
            char* end = aligned + rounded;
            const std::size_t tail = static_cast<std::size_t>(start + rounded + HugePage - end);
            if (tail > 0) munmap(end, tail);
            // Before the first touch, so that the page faults already take huge pages. With THP
            // off ("never") the advice fails and the pages stay 4 KiB.
            madvise(aligned, rounded, MADV_HUGEPAGE);
            block.address = aligned;
            block.bytes = rounded;
            block.systemPages = true;
        }
        return block;
    }
#endif
#if !defined(_WIN32)
    // Too small for huge pages to matter, or a system without a way to ask for them.
    block.address = ::operator new(bytes, CacheLine, std::nothrow);
    block.bytes = bytes;
    block.systemPages = false;
#endif
    if (!block.address) block.bytes = 0;
    return block;
}

void freeLargePages(LargePageBlock& block) {
    if (block.address && !block.systemPages) ::operator delete(block.address, CacheLine);
#if defined(_WIN32)
    if (block.address && block.systemPages) VirtualFree(block.address, 0, MEM_RELEASE);
#elif defined(__linux__)
    if (block.address && block.systemPages) munmap(block.address, block.bytes);
#endif
    block = LargePageBlock();
}

}  // namespace Tovrin
