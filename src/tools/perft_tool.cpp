#include <chrono>

#include "app/config.h"
#include "core/text_format.h"
#include "protocol/output.h"
#include "tools/chess_tools.h"

namespace Tovrin {

namespace {

uint64_t nowNs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void sendTimeAndSpeed(const std::string& timeLabel, const std::string& speedLabel, uint64_t nodes, uint64_t elapsedMs) {
    sendLine(timeLabel + formatElapsed(elapsedMs));
    sendLine(speedLabel + formatGrouped(nodes * 1000 / (elapsedMs + 1)));
}

}  // namespace

ChessTools::ChessTools(ChessEngine& engine) : engine(&engine), board(&engine.getBoard()) { engine.addListener(this); }

ChessTools::~ChessTools() { engine->removeListener(this); }

void ChessTools::reportPerft(int depth) {
    counters = PerftCounters();
    const uint64_t start = nowNs();
    counters.nodes = perftCount(*board, depth);
    const uint64_t elapsed = (nowNs() - start) / 1000000;
    sendLine("Depth " + std::to_string(depth));
    sendLine("Nodes = " + formatGrouped(counters.nodes));
    sendTimeAndSpeed("Time  = ", "Speed = ", counters.nodes, elapsed);
}

void ChessTools::reportPerftDetailed(int depth) {
    counters = PerftCounters();
    const uint64_t start = nowNs();
    perftDetailed(*board, depth, counters);
    const uint64_t elapsed = (nowNs() - start) / 1000000;
    sendLine("Depth " + std::to_string(depth));
    sendLine("Nodes           = " + formatGrouped(counters.nodes));
    sendLine("Nodes captures  = " + formatGrouped(counters.captures));
    sendLine("Nodes e.p       = " + formatGrouped(counters.enPassant));
    sendLine("Nodes check     = " + formatGrouped(counters.checks));
    sendLine("Nodes mate      = " + formatGrouped(counters.mates));
    sendLine("Nodes promotion = " + formatGrouped(counters.promotions));
    sendLine("Nodes castle    = " + formatGrouped(counters.castles));
    sendTimeAndSpeed("Time            = ", "Speed           = ", counters.nodes, elapsed);
}

void ChessTools::reportDivide(int depth) {
    const uint64_t start = nowNs();
    divideCount = divide(*board, depth, divideEntries);
    const uint64_t elapsed = (nowNs() - start) / 1000000;
    uint64_t total = 0;
    std::string block;
    for (int i = 0; i < divideCount; ++i) {
        const std::string& text = divideEntries[i].text;
        block += std::string(text.size() < 10 ? 10 - text.size() : 0, ' ') + text + " : " +
                 formatGrouped(divideEntries[i].count) + "\n";
        total += divideEntries[i].count;
    }
    block += "\ntotal : " + formatGrouped(total);
    sendLine(block);
    sendTimeAndSpeed("Time  = ", "Speed = ", total, elapsed);
}

bool runPerftCommand(ChessEngine& engine, const std::vector<std::string>& args) {
    const std::string& command = args[1];
    if ((args.size() != 3 && args.size() != 5) || !isIntegerText(args[2]) ||
        (args.size() == 5 && args[3] != "-fen")) {
        writeRaw("bad parameter\n");
        return false;
    }
    const int depth = textToInt(args[2]);
    engine.initEngine(1);
    if (args.size() == 5) {
        engine.clearGameHistory();
        // Positions the move generator cannot walk safely (a missing or extra king, a pawn on a
        // back rank, the side not to move in check) are refused like unreadable text.
        if (!engine.getBoard().setFen(args[4]) || !engine.getBoard().isPlayable()) {
            writeRaw(command == "-divide" ? "bad FEN string !\n" : "Bad FEN string !\n");
            engine.getBoard().setStartPosition();
            return false;
        }
    }
    ChessTools tools(engine);
    if (command == "-perft")
        tools.reportPerft(depth);
    else if (command == "-perftd")
        tools.reportPerftDetailed(depth);
    else
        tools.reportDivide(depth);
    return true;
}

}  // namespace Tovrin
