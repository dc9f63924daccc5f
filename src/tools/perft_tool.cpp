/*
 * Counts the move tree below a position to a fixed depth and formats the counts with time and
 * speed. The command checks its arguments, sets up the engine and its position, and then hands a
 * copy of the engine's board to the report function. That function times one of three walks and
 * returns finished text, which the command sends line by line. The position has to be set before
 * the board is fetched, since the report sees only its copy.
 */
#include "tools/perft_tool.h"

#include <chrono>

#include "app/config.h"
#include "app/output.h"
#include "core/perft.h"
#include "core/score.h"
#include "core/text_format.h"

namespace Tovrin {

namespace {

// The steady clock does not jump when the system time is changed, so a difference of two readings
// is never negative.
uint64_t nowNs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void addTimeAndSpeed(std::vector<std::string>& lines, const std::string& timeLabel, const std::string& speedLabel,
                     uint64_t nodes, uint64_t elapsedMs) {
    lines.push_back(timeLabel + formatElapsed(elapsedMs));
    // One millisecond is added so that a walk finishing in under 1 ms does not divide by zero: 20
    // nodes in 0 ms give 20000 a second.
    lines.push_back(speedLabel + formatGrouped(nodes * 1000 / (elapsedMs + 1)));
}

}  // namespace

// The board is taken by value, so the walk makes its moves on a private copy and the caller's
// position stays as it was.
std::vector<std::string> perftReportLines(ChessBoard board, PerftReport kind, int depth) {
    std::vector<std::string> lines;
    const uint64_t start = nowNs();
    if (kind == PerftReport::Perft) {
        const uint64_t nodes = perftCount(board, depth);
        // The clock is read before any text is built, so formatting is not timed. The integer
        // division drops the fraction: 2999999 ns count as 2 ms.
        const uint64_t elapsed = (nowNs() - start) / 1000000;
        lines.push_back("Depth " + std::to_string(depth));
        lines.push_back("Nodes = " + formatGrouped(nodes));
        addTimeAndSpeed(lines, "Time  = ", "Speed = ", nodes, elapsed);
    } else if (kind == PerftReport::Detailed) {
        PerftCounters counters;
        perftDetailed(board, depth, counters);
        const uint64_t elapsed = (nowNs() - start) / 1000000;
        lines.push_back("Depth " + std::to_string(depth));
        lines.push_back("Nodes           = " + formatGrouped(counters.nodes));
        lines.push_back("Nodes captures  = " + formatGrouped(counters.captures));
        lines.push_back("Nodes e.p       = " + formatGrouped(counters.enPassant));
        lines.push_back("Nodes check     = " + formatGrouped(counters.checks));
        lines.push_back("Nodes mate      = " + formatGrouped(counters.mates));
        lines.push_back("Nodes promotion = " + formatGrouped(counters.promotions));
        lines.push_back("Nodes castle    = " + formatGrouped(counters.castles));
        addTimeAndSpeed(lines, "Time            = ", "Speed           = ", counters.nodes, elapsed);
    } else {
        // No chess position has more than 218 legal moves, so 256 entries hold one for each root
        // move.
        DivideEntry entries[256];
        const int count = divide(board, depth, entries);
        const uint64_t elapsed = (nowNs() - start) / 1000000;
        uint64_t total = 0;
        std::string block;
        for (int i = 0; i < count; ++i) {
            const std::string& text = entries[i].text;
            // Moves are right-aligned to ten characters, so "e2e4" gets six blanks. The test comes
            // before the subtraction because the sizes are unsigned and a longer text would wrap
            // around.
            block += std::string(text.size() < 10 ? 10 - text.size() : 0, ' ') + text + " : " +
                     formatGrouped(entries[i].count) + "\n";
            total += entries[i].count;
        }
        // The divide walk returns only counts per root move, so the total is the sum built in the
        // loop; the speed is computed from it as well.
        block += "\ntotal : " + formatGrouped(total);
        lines.push_back(block);
        addTimeAndSpeed(lines, "Time  = ", "Speed = ", total, elapsed);
    }
    return lines;
}

bool runPerftCommand(ChessEngine& engine, const std::vector<std::string>& args) {
    const std::string& command = args[1];
    // Exactly two shapes pass: the word with a depth, or these followed by "-fen" and the
    // position. The size tests come first, so args[2] and args[3] are read only when they exist.
    if ((args.size() != 3 && args.size() != 5) || !isIntegerText(args[2]) ||
        (args.size() == 5 && args[3] != "-fen")) {
        writeRaw("bad parameter\n");
        return false;
    }
    const int depth = textToInt(args[2]);
    // Every ply of the walk holds a move list on the stack: a depth beyond the engine's
    // deepest ply would overflow it long before it could finish.
    if (depth > MaxPly) {
        writeRaw("bad parameter\n");
        return false;
    }
    // A perft run does not search, so the smallest table is enough. Without "-fen" the report uses
    // the position the engine holds after this call.
    engine.initEngine(1);
    // Positions the move generator cannot walk safely (a missing or extra king, a pawn on a
    // back rank, the side not to move in check) are refused like unreadable text.
    if (args.size() == 5 && !engine.setPosition(args[4])) {
        writeRaw(command == "-divide" ? "bad FEN string !\n" : "Bad FEN string !\n");
        return false;
    }
    const PerftReport kind = command == "-perft"    ? PerftReport::Perft
                             : command == "-perftd" ? PerftReport::Detailed
                                                    : PerftReport::Divide;
    for (const std::string& line : perftReportLines(engine.getBoard(), kind, depth)) sendLine(line);
    return true;
}

}  // namespace Tovrin
