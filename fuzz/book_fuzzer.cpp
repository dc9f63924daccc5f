// Polyglot book files. From the start position the book is walked for a few moves as the engine
// consults it: every move it offers at the root must be legal, the listing must show each
// weighted entry of the position, and on a file sorted by key the binary search must find a
// position exactly when one of its entries is there, at the first of them.
#include <cstdint>
#include <random>
#include <string>

#include "book/book.h"
#include "core/bitboard.h"
#include "core/movetext.h"
#include "fuzz_support.h"

using namespace Tovrin;
using TovrinFuzz::check;

namespace {

// Every record of the file, read one by one.
std::vector<BookEntry> allEntries(ChessBook& book) {
    std::vector<BookEntry> entries(book.entryCount());
    for (uint64_t i = 0; i < book.entryCount(); ++i) check(book.readEntry(i, entries[i]), "a record cannot be read");
    return entries;
}

void checkPosition(ChessBook& book, const std::vector<BookEntry>& entries, bool sorted, const ChessBoard& board) {
    const uint64_t key = ChessBook::key(board);
    uint64_t first = 0;
    const bool found = book.findFirst(key, first);
    if (found) check(entries[first].key == key, "the search found a record of another position");
    if (sorted) {
        uint64_t expected = entries.size();
        for (uint64_t i = 0; i < entries.size() && expected == entries.size(); ++i)
            if (entries[i].key == key) expected = i;
        check(found == (expected < entries.size()), "the search misses a position of a sorted book");
        if (found) check(first == expected, "the search does not find the first record of the position");
    }
    std::string text;
    const bool listed = book.bookMovesText(board, text);
    check(listed == found, "the listing and the search disagree on whether the position is in the book");
    if (!listed || text == "not found\n") return;
    size_t weighted = 0;
    for (uint64_t i = first; i < entries.size() && entries[i].key == key; ++i) weighted += entries[i].weight != 0;
    size_t lines = 0;
    for (const char c : text) lines += c == '\n';
    check(lines == weighted, "the listing shows " + std::to_string(lines) + " moves of " + std::to_string(weighted));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ChessBook* book = [] {
        initSliderTables();
        TovrinFuzz::scratchDir();
        return new ChessBook;
    }();
    const std::string file = TovrinFuzz::writeScratchFile("book.bin", data, size);
    check(book->open(file), "a written book file does not open");
    check(book->entryCount() == size / ChessBook::EntrySize, "the record count is not the file size over 16");
    const std::vector<BookEntry> entries = allEntries(*book);
    bool sorted = true;
    for (size_t i = 1; i < entries.size(); ++i) sorted &= entries[i - 1].key <= entries[i].key;

    std::mt19937_64 rng(size);
    ChessBoard board;
    board.setStartPosition();
    for (int ply = 0; ply < 12; ++ply) {
        checkPosition(*book, entries, sorted, board);
        // Every record read as a move of this position: no move may come out of toMove that the
        // board cannot even hold.
        for (const BookEntry& entry : entries) {
            const ChessMove move = ChessBook::toMove(board, entry.move);
            if (move) check(board.pieceOn(Move::from(move)) != 0, "a book move from an empty square");
        }
        ChessBoard scratch = board;
        MoveList legal;
        scratch.generateLegalMoves(legal);
        const ChessMove move = book->rootMove(board, legal, rng);
        if (!move) break;
        check(TovrinFuzz::isLegalMove(board, move), "illegal book move " + moveToLongText(move));
        UndoRecord undo;
        board.makeMove(move, undo);
    }
    book->close();
    return 0;
}
