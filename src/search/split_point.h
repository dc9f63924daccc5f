// A split point: a node of one thread's search whose remaining moves several threads search
// together, all taking them from the node's one move picker.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "core/types.h"
#include "search/smp_stats.h"
#include "search/spin_lock.h"

namespace Tovrin {

class ChessBoard;
class MovePicker;
class ChessSearchThreadYBWC;
struct RepetitionList;
struct SearchStackEntry;
struct PvTable;

// A node's move loop as the rules for each move see it, fixed once the loop begins. A split point
// hands it to its helpers, which then search the node's remaining moves by the very rules the
// node's own loop applies.
struct MoveLoopNode {
    int depth = 0;  // half plies
    int ply = 0;
    int beta = 0;
    int futilityValue = 0;
    // The root's only legal move is searched one ply deeper: its score is all the search can
    // improve.
    int forcedExtension = 0;
    bool inCheck = false;
    // The static evaluation plus the futility margin stays at or below alpha: quiet moves that
    // change nothing may be skipped.
    bool futile = false;
    bool mayReduce = false;   // late moves may be searched shallower first
    bool isRoot = false;
    bool announceMoves = false;  // the root tells the GUI of each move as its search starts
};

// What a node hands over when it splits. The pointers reach into the master's own search,
// which stays parked at this node (board, stack entry with the picker's list, path keys)
// until every helper has left: helpers only read them, apart from the principal variation of
// this ply, which they write under the split point's mutex.
struct SplitNode {
    const ChessBoard* position = nullptr;
    MovePicker* picker = nullptr;
    const RepetitionList* repetitions = nullptr;
    const SearchStackEntry* stack = nullptr;
    PvTable* pv = nullptr;
    MoveLoopNode loop;
    int alpha = 0;
    int moveCount = 0;  // moves the master took from the picker before the split
    ChessMove bestMove = 0;
    bool isPV = false;
};

struct SplitPoint {
    // The lock that guards the picker and the principal variation of the node (a split point is
    // itself the lockable, so that the checks can ask who holds it); the shared results below
    // are atomics as well, so that cut-off tests and alpha re-reads need no lock.
    void lock() {
        lockCounted(mutex, &SmpThreadStats::splitLockNs);
        holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void unlock() {
        holder.store(std::thread::id(), std::memory_order_relaxed);
        mutex.unlock();
    }
    bool heldByThisThread() const { return holder.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

    // The split point the master worked under when it made this one; fixed while this one lives,
    // and outliving it. Atomic because threads looking for work walk other threads' chains.
    std::atomic<SplitPoint*> parent{nullptr};
    ChessSearchThreadYBWC* master = nullptr;
    SplitNode node;
    // Each group below on a cache line of its own. The cut-off flag is read at every node of
    // every thread working here or below; the move count and the shared alpha are written at
    // every move taken here; the helper mask is read by threads looking for work. On one line,
    // every write would cost all those readers a cache miss.
    alignas(64) std::atomic<bool> cutoff{false};
    alignas(64) std::atomic<int> moveCount{0};
    std::atomic<ChessMove> bestMove{0};
    std::atomic<int> bestScore{0};
    // One bit per thread index working here, the master included.
    alignas(64) std::atomic<uint64_t> slavesMask{0};
    std::atomic<int> activeCount{0};
    // Every thread here still has moves to take: none has found the picker empty (or the node
    // cut off). A thread looking for work joins only such a split point.
    std::atomic<bool> joinable{false};
    std::atomic<int> depth{0};

private:
    alignas(64) SpinLock mutex;
    std::atomic<std::thread::id> holder{};
};

inline uint64_t threadBit(int index) { return uint64_t{1} << index; }

}  // namespace Tovrin
