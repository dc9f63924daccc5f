// The opening book: a reader of Polyglot book files. Nothing is loaded into memory; every
// lookup is a binary search over the file with one 16-byte read per step, then a scan of the
// position's run of entries. The engine owns one reader and the random generator it draws with.
#pragma once

#include <cstdint>
#include <fstream>
#include <random>
#include <string>

#include "core/board.h"

namespace Tovrin {

// One book record. In the file it is 16 bytes, every field big-endian:
//   bytes  0-7   key     Polyglot key of the position (see ChessBook::key)
//   bytes  8-9   move    bits 0-2 to-file, 3-5 to-rank, 6-8 from-file, 9-11 from-rank,
//                        12-14 promotion (0 none, 1 knight, 2 bishop, 3 rook, 4 queen);
//                        castling is written as the king taking its own rook (e1h1, e8a8, ...)
//   bytes 10-11  weight  how often the move is to be played, relative to the position's others
//   bytes 12-15  learn   not used by the engine
// Records are sorted by key, so the moves of one position form one run.
struct BookEntry {
    uint64_t key = 0;
    uint16_t move = 0;
    uint16_t weight = 0;
    uint32_t learn = 0;
};

// The book is consulted only for a game's first moves: after this many moves since the position
// was set up, the engine thinks for itself.
constexpr size_t BookMaxGameMoves = 20;

class ChessBook {
public:
    static constexpr int EntrySize = 16;

    ChessBook() = default;
    ChessBook(const ChessBook&) = delete;
    ChessBook& operator=(const ChessBook&) = delete;

    // The generator that each successful open reseeds from the random device (the engine's own),
    // so that two runs of the program play different book lines. Null: none is reseeded.
    void setGenerator(std::mt19937_64* generator) { reseeded = generator; }

    // Opens a book file (any book still open is closed first). False when it is no readable
    // regular file; the book is then closed. A size that is not a multiple of 16 leaves the
    // partial record at the end unread.
    bool open(const std::string& fileName);
    void close();
    bool isOpen() const { return file.is_open(); }
    uint64_t entryCount() const { return count; }

    // Reads record `index`; false when the index is past the end or the read comes up short.
    bool readEntry(uint64_t index, BookEntry& entry);
    // Lower-bound binary search: the index of the first record with this key. False when there
    // is none or a read fails on the way.
    bool findFirst(uint64_t positionKey, uint64_t& index);

    // The Polyglot key of a position (the book's own hashing, unrelated to the engine's keys).
    static uint64_t key(const ChessBoard& board);
    // The engine's packed move for a book move in this position; 0 when the book move cannot be
    // one (no piece of the side to move on its origin, an unknown promotion code). The result is
    // not tested for legality.
    static ChessMove toMove(const ChessBoard& board, uint16_t bookMove);

    // Weighted random choice among the position's entries, drawn with rng; false when the
    // position is not in the book or a read fails.
    bool chooseEntry(const ChessBoard& board, std::mt19937_64& rng, BookEntry& entry);
    // The chosen entry as the engine's move (toMove); 0 when there is none.
    ChessMove chooseMove(const ChessBoard& board, std::mt19937_64& rng);

    // The position's listing, one line per entry of non-zero weight:
    // "   e2-e4 =     12135 (39.40 %)", or "not found" when every weight is 0. False, with the
    // text empty, when the book is closed, the position is not in it or a read fails.
    bool bookMovesText(const ChessBoard& board, std::string& text);

    // Whether a search may take its move from the book: the book is open, the search is
    // no ponder search and no infinite analysis, and fewer than BookMaxGameMoves moves were
    // played since the position was set up.
    bool mayConsult(bool ponderSearch, size_t gameMoveCount, bool infiniteSearch) const;
    // The book's move at the start of a search: the chosen move when it is one of the root's
    // legal moves, else 0 (the search then goes on). A move that is not legal there is logged as
    // the warning "invalid book move : " + its long algebraic text.
    ChessMove rootMove(const ChessBoard& board, const MoveList& rootMoves, std::mt19937_64& rng);

private:
    std::ifstream file;
    uint64_t count = 0;
    std::mt19937_64* reseeded = nullptr;
};

// Seeds a generator from four values of the platform's random device.
void seedFromRandomDevice(std::mt19937_64& generator);

}  // namespace Tovrin
