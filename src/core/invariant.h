// Checks of the invariants the engine relies on (a square on the board, a ply inside the search
// stack, an index inside its table). Active in the checked build (TOVRIN_CHECKS, which CMake's
// option of that name sets together with the standard library's own assertions) or whenever
// _GLIBCXX_ASSERTIONS is defined; everywhere else a check compiles to nothing and its condition
// is not evaluated, so the optimised engine pays nothing for it.
//
// Use:
//   TOVRIN_ASSERT(ply < MaxPly);   // a failure prints the file, line and condition, then aborts
#pragma once

#if defined(TOVRIN_CHECKS) || defined(_GLIBCXX_ASSERTIONS)

#include <cstdio>
#include <cstdlib>

namespace Tovrin {

inline constexpr bool InvariantChecks = true;

[[noreturn]] inline void invariantFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace Tovrin

#define TOVRIN_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::Tovrin::invariantFailed(#condition, __FILE__, __LINE__))

#else

namespace Tovrin {
inline constexpr bool InvariantChecks = false;
}

// sizeof keeps the condition compiled (no unused-variable warnings, no stale names) without
// evaluating it.
#define TOVRIN_ASSERT(condition) static_cast<void>(sizeof((condition) ? 1 : 0))

#endif
