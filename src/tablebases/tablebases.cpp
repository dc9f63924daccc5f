#include "tablebases/tablebases.h"

#include <algorithm>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <mutex>

#include "app/logger.h"
#include "tablebases/tablebase_files.h"

#ifdef TOVRIN_HAVE_FATHOM
#include <tbprobe.h>
#endif

namespace Tovrin {

namespace {

// One lock around every call into the prober. The library opens and maps a table the first
// time a probe needs it and keeps no lock of its own around that (the build we link has no
// lock or atomic instruction at all), so two search threads meeting a new table together
// would both set it up; its root probe is not safe to run twice at once either. Probes inside
// the search are rare next to its nodes (only positions within the tables' range right after
// a capture or pawn move), so making them wait for each other costs little.
std::mutex libraryMutex;
// The largest table loaded; read without the lock on every search node, written under it.
std::atomic<int> largest{0};
// Guarded by libraryMutex.
std::string linkFolder;
uint64_t libraryProbes = 0;

// The tools end without releasing the tables: the link folder still goes with the process.
struct LinkFolderCleanup {
    ~LinkFolderCleanup() { removeTablebaseLinkFolder(linkFolder); }
} linkFolderCleanup;

constexpr unsigned ProbeFailed = 0xFFFFFFFFu;

#ifdef TOVRIN_HAVE_FATHOM
static_assert(TB_RESULT_FAILED == ProbeFailed);

#ifdef _WIN32
// Windows's null device; it has no close-on-exec flag, and the engine starts no processes.
constexpr const char* NullDevice = "NUL";
constexpr int NullDeviceFlags = O_WRONLY;
constexpr int StandardErrorDescriptor = 2;
#else
constexpr const char* NullDevice = "/dev/null";
constexpr int NullDeviceFlags = O_WRONLY | O_CLOEXEC;
constexpr int StandardErrorDescriptor = STDERR_FILENO;
#endif

// Standard error is pointed at the null device while it lives. Unmapping the previous tables, the
// library reports "munmap: ..." there for every table it had opened, whether or not anything
// failed. Only standard error is touched: the protocol's standard output is written by the
// search threads at any time, and after our own file checks the library has nothing to say on
// it. Nothing in the engine writes to standard error, and loading happens while no search runs.
class QuietStandardError {
public:
    QuietStandardError() {
        saved = ::dup(StandardErrorDescriptor);
        const int devNull = ::open(NullDevice, NullDeviceFlags);
        if (saved >= 0 && devNull >= 0) ::dup2(devNull, StandardErrorDescriptor);
        if (devNull >= 0) ::close(devNull);
    }
    ~QuietStandardError() {
        if (saved < 0) return;
        ::dup2(saved, StandardErrorDescriptor);
        ::close(saved);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved = -1;
};

// Loads a path that has been vetted ("" releases everything). The library's own release,
// tb_free, leaves it unable to load again (the next tb_init crashes), so releasing is always
// done by loading nothing; that also unmaps every table. After loading nothing the library
// still reports its previous largest table, so that count is only read after a real path.
int proberLoad(const std::string& path, bool& ok) {
    QuietStandardError quiet;
    ok = tb_init(path.c_str());
    return ok && !path.empty() ? static_cast<int>(TB_LARGEST) : 0;
}

unsigned proberWdl(const TbPosition& p) {
    return tb_probe_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, 0,
                        p.castling, p.enPassant, p.whiteToMove);
}

unsigned proberRoot(const TbPosition& p, unsigned* results) {
    return tb_probe_root(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                         p.halfmoveClock, p.castling, p.enPassant, p.whiteToMove, results);
}

constexpr int RootResults = TB_MAX_MOVES;
unsigned resultWdl(unsigned r) { return TB_GET_WDL(r); }
unsigned resultDtz(unsigned r) { return TB_GET_DTZ(r); }
Square resultFrom(unsigned r) { return static_cast<Square>(TB_GET_FROM(r)); }
Square resultTo(unsigned r) { return static_cast<Square>(TB_GET_TO(r)); }
unsigned resultPromotion(unsigned r) { return TB_GET_PROMOTES(r); }
bool resultEnPassant(unsigned r) { return TB_GET_EP(r) != 0; }
// The library's checkmate result carries the value "win" in its value bits although the side
// to move is the one mated: it is told apart as a whole word, before its value is read.
bool resultCheckmate(unsigned r) { return r == TB_RESULT_CHECKMATE; }
bool resultStalemate(unsigned r) { return r == TB_RESULT_STALEMATE; }
#else
// Built without the prober: no path ever loads a table.
int proberLoad(const std::string& path, bool& ok) {
    ok = path.empty();
    return 0;
}
unsigned proberWdl(const TbPosition&) { return ProbeFailed; }
unsigned proberRoot(const TbPosition&, unsigned*) { return ProbeFailed; }
constexpr int RootResults = 1;
unsigned resultWdl(unsigned) { return 2; }
unsigned resultDtz(unsigned) { return 0; }
Square resultFrom(unsigned) { return 0; }
Square resultTo(unsigned) { return 0; }
unsigned resultPromotion(unsigned) { return 0; }
bool resultEnPassant(unsigned) { return false; }
bool resultCheckmate(unsigned) { return false; }
bool resultStalemate(unsigned) { return false; }
#endif

// The packed move of one per-move root result, with the pieces as they stand on the board.
ChessMove rootResultMove(const ChessBoard& board, unsigned result) {
    const Square from = resultFrom(result), to = resultTo(result);
    if (resultEnPassant(result)) return Move::makeEnPassant(from, to);
    // The prober numbers promotions queen 1, rook 2, bishop 3, knight 4.
    static constexpr PieceType promotions[5] = {NoPiece, Queen, Rook, Bishop, Knight};
    const unsigned promotion = resultPromotion(result);
    return Move::make(from, to, board.mailbox[from], board.mailbox[to], promotion < 5 ? promotions[promotion] : NoPiece);
}

// The root's value on the prober's 0..4 scale from its result and the half-move clock: the
// distance to the next capture or pawn move decides whether the 50-move rule saves the
// weaker side.
int rootValue(unsigned result, unsigned halfmoveClock) {
    if (resultCheckmate(result)) return 0;
    if (resultStalemate(result)) return 2;
    const int wdl = static_cast<int>(resultWdl(result));
    const int dtz = static_cast<int>(resultDtz(result));
    if (wdl == 2 || dtz == 0) return 2;
    const int clock = static_cast<int>(halfmoveClock);
    if (wdl > 2) return clock + dtz <= 100 ? 4 : 3;
    return clock + dtz <= 100 ? 0 : 1;
}

}  // namespace

TbPosition makeTbPosition(const ChessBoard& board, unsigned halfmoveClock) {
    TbPosition p;
    p.white = board.colorPieces[White];
    p.black = board.colorPieces[Black];
    const auto both = [&board](PieceType t) { return board.pieces(White, t) | board.pieces(Black, t); };
    p.kings = both(King);
    p.queens = both(Queen);
    p.rooks = both(Rook);
    p.bishops = both(Bishop);
    p.knights = both(Knight);
    p.pawns = both(Pawn);
    p.halfmoveClock = halfmoveClock;
    p.whiteToMove = board.sideToMove == White;
    if (board.epFile) p.enPassant = static_cast<unsigned>((p.whiteToMove ? 40 : 16) + board.epFile - 1);
    return p;
}

namespace {

// The prober asserts (and aborts the program) on a position where the side that just moved
// left its king in check: a FEN can say so, no game can reach it.
bool sideNotToMoveInCheck(const ChessBoard& board) { return board.leftKingAttacked(); }

}  // namespace

#ifdef TOVRIN_HAVE_FATHOM
bool tablebaseSupport() { return true; }
#else
bool tablebaseSupport() { return false; }
#endif

const char* const noTablebaseSupportText = "this build has no tablebase support, SyzygyPath ignored";

bool isProbeablePosition(const TbPosition& p) {
    if (popCount(p.kings & p.white) != 1 || popCount(p.kings & p.black) != 1) return false;
    if (p.white & p.black) return false;
    const Bitboard sets[6] = {p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns};
    Bitboard seen = 0;
    for (Bitboard set : sets) {
        if (set & seen) return false;
        seen |= set;
    }
    if (seen != (p.white | p.black)) return false;
    constexpr Bitboard backRanks = 0xFF000000000000FFULL;
    return (p.pawns & backRanks) == 0;
}

void initTablebases(const std::string& path) {
    std::lock_guard<std::mutex> lock(libraryMutex);
    std::string newLinks;
    const bool none = path.empty() || path == "<empty>";
    if (!tablebaseSupport() && !tablebaseFolders(path).empty()) {
        LogLine(LogWarning) << noTablebaseSupportText << " : " << path;
        return;
    }
    const std::string vetted = none ? "" : vetTablebasePath(path, newLinks);
    bool ok = false;
    largest.store(0);
    const int count = proberLoad(vetted, ok);
    // Only now is nothing mapped from the previous link folder any more.
    removeTablebaseLinkFolder(linkFolder);
    linkFolder = newLinks;
    if (!none && vetted.empty()) ok = false;
    if (!ok) {
        LogLine(LogInfo) << "no tablebases found : " << path;
        return;
    }
    largest.store(count);
    if (count > 0) {
        LogLine(LogInfo) << "init tablebases from " << path;
        LogLine(LogInfo) << "tablebase largest = " << count;
    } else {
        LogLine(LogInfo) << "tablebases not used";
    }
}

void freeTablebases() {
    std::lock_guard<std::mutex> lock(libraryMutex);
    if (largest.load() > 0) LogLine(LogInfo) << "free tablebases";
    largest.store(0);
    bool ok = false;
    proberLoad("", ok);
    removeTablebaseLinkFolder(linkFolder);
}

int largestTablebase() { return largest.load(std::memory_order_relaxed); }

int probeRootTablebases(const ChessBoard& board, int& wdl, MoveList& moves, RootMoveFilter filter) {
    if (largestTablebase() == 0) return -1;
    wdl = 0;
    if (board.castlingRights != 0 || popCount(board.occupied) > largestTablebase()) return 0;
    const TbPosition position = makeTbPosition(board, board.halfmoveClock);
    if (!isProbeablePosition(position) || sideNotToMoveInCheck(board)) return 0;

    unsigned results[RootResults];
    unsigned result;
    {
        std::lock_guard<std::mutex> lock(libraryMutex);
        if (largest.load() == 0) return -1;  // released meanwhile
        ++libraryProbes;
        result = proberRoot(position, results);
    }
    if (result == ProbeFailed) return 0;

    const int rootWdl = rootValue(result, position.halfmoveClock);
    // A won root keeps only the winning moves closest to the next zeroing move (capture, pawn
    // move or mate): every winning move keeps the win on paper, but a search choosing among
    // them by evaluation may wander, and a king-and-minor mate then runs into the fifty-move
    // rule. Following the distance to zero always converts within it.
    const bool keepAll = filter == RootMoveFilter::Every;
    const bool shortestWin = filter == RootMoveFilter::ShortestWin && rootWdl == 4;
    unsigned bestDtz = ~0u;
    if (shortestWin)
        for (int i = 0; i < RootResults && results[i] != ProbeFailed; ++i)
            if (resultWdl(results[i]) == 4) bestDtz = std::min(bestDtz, resultDtz(results[i]));
    moves.clear();
    for (int i = 0; i < RootResults && results[i] != ProbeFailed; ++i) {
        const int moveWdl = static_cast<int>(resultWdl(results[i]));
        if (!keepAll && moveWdl < rootWdl) continue;
        if (shortestWin && resultDtz(results[i]) > bestDtz) continue;
        moves.moves[moves.end].move = rootResultMove(board, results[i]);
        moves.moves[moves.end].score = moveWdl - 2;
        ++moves.end;
    }
    wdl = rootWdl - 2;
    return 1;
}

int probeWdlPosition(const ChessBoard& board, int& wdl) {
    if (largestTablebase() == 0) return -1;
    if (board.castlingRights != 0 || board.halfmoveClock != 0 || popCount(board.occupied) > largestTablebase())
        return 0;
    const TbPosition position = makeTbPosition(board, 0);
    if (!isProbeablePosition(position) || sideNotToMoveInCheck(board)) return 0;

    unsigned result;
    {
        std::lock_guard<std::mutex> lock(libraryMutex);
        if (largest.load() == 0) return -1;
        ++libraryProbes;
        result = proberWdl(position);
    }
    if (result > 4) return 0;
    wdl = static_cast<int>(result) - 2;
    return 1;
}

std::string wdlText(int wdl) {
    switch (wdl) {
        case -2: return "loss";
        case -1: return "blessed loss";
        case 0: return "draw";
        case 1: return "cursed win";
        case 2: return "win";
        default: return "unknown";
    }
}

uint64_t tablebaseLibraryProbes() {
    std::lock_guard<std::mutex> lock(libraryMutex);
    return libraryProbes;
}

}  // namespace Tovrin
