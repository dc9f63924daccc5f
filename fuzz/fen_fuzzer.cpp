// The FEN reader. Whatever the text, the reader must not fail in memory; a text it accepts must
// give a board whose sets, counters and keys agree, whose written FEN reads back to the same
// text, and whose legal moves all make and unmake back to the same board.
#include <cstdint>
#include <string>

#include "core/bitboard.h"
#include "core/movetext.h"
#include "fuzz_support.h"

using namespace Tovrin;
using TovrinFuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (initSliderTables(), true);
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const int chess960 : {0, 1}) {
        ChessBoard board;
        board.chess960 = chess960;
        if (!board.setFen(text)) continue;
        check(board.isConsistent(), "accepted FEN gives an inconsistent board: " + text);
        check(board.key == board.computeKey() && board.pawnKey == board.computePawnKey(),
              "accepted FEN gives wrong keys: " + text);

        const std::string written = board.getFen();
        ChessBoard again;
        again.chess960 = chess960;
        check(again.setFen(written), "written FEN is refused: " + written + " (from " + text + ")");
        check(again.getFen() == written, "written FEN does not read back: " + written + " (from " + text + ")");

        // Only a position the engine would play from is searched, so only that one must make
        // and unmake its moves cleanly.
        if (!board.isPlayable()) continue;
        MoveList legal;
        ChessBoard work = board;
        work.generateLegalMoves(legal);
        check(work == board, "generating the legal moves changed the board: " + text);
        for (int i = 0; i < legal.size(); ++i) {
            UndoRecord undo;
            work.makeMove(legal[i], undo);
            check(work.isConsistent() && work.key == work.computeKey(),
                  "move " + moveToLongText(legal[i]) + " breaks the board of " + text);
            check(!work.leftKingAttacked(), "legal move " + moveToLongText(legal[i]) + " leaves the king attacked");
            work.unmakeMove(legal[i], undo);
            check(work == board, "move " + moveToLongText(legal[i]) + " does not unmake in " + text);
        }
    }
    return 0;
}
