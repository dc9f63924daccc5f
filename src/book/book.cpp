#include "book/book.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "app/logger.h"
#include "book/polyglot_random.h"
#include "core/movetext.h"

namespace Tovrin {

namespace {

uint64_t readBigEndian(const unsigned char* bytes, int length) {
    uint64_t value = 0;
    for (int i = 0; i < length; ++i) value = (value << 8) | bytes[i];
    return value;
}

// A uniform integer in 0 .. highest. Rejection sampling keeps every value equally likely and
// gives the same sequence for a seed on every platform (which std::uniform_int_distribution
// does not promise).
uint32_t drawUpTo(std::mt19937_64& rng, uint32_t highest) {
    const uint64_t range = static_cast<uint64_t>(highest) + 1;
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    const uint64_t accepted = max - max % range;  // a multiple of range
    uint64_t x;
    do x = rng();
    while (x >= accepted);
    return static_cast<uint32_t>(x % range);
}

}  // namespace

void seedFromRandomDevice(std::mt19937_64& generator) {
    try {
        std::random_device device;
        std::seed_seq seeds{device(), device(), device(), device()};
        generator.seed(seeds);
    } catch (const std::exception&) {
        // No entropy source: the clock still makes two runs differ.
        generator.seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    }
}

bool ChessBook::open(const std::string& fileName) {
    close();
    // Only a regular file: opening a directory would "succeed" and then fail every read, and a
    // named pipe would block the engine until something writes to it.
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) return false;
    file.open(fileName, std::ios::binary);
    if (!file.is_open()) return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (!file || size < 0) {
        close();
        return false;
    }
    count = static_cast<uint64_t>(size) / EntrySize;
    if (reseeded) seedFromRandomDevice(*reseeded);
    return true;
}

void ChessBook::close() {
    if (file.is_open()) file.close();
    file.clear();
    count = 0;
}

bool ChessBook::readEntry(uint64_t index, BookEntry& entry) {
    if (!file.is_open() || index >= count) return false;
    unsigned char bytes[EntrySize];
    file.clear();  // an earlier short read leaves the stream failed
    file.seekg(static_cast<std::streamoff>(index * EntrySize), std::ios::beg);
    file.read(reinterpret_cast<char*>(bytes), EntrySize);
    if (file.gcount() != EntrySize) return false;
    entry.key = readBigEndian(bytes, 8);
    entry.move = static_cast<uint16_t>(readBigEndian(bytes + 8, 2));
    entry.weight = static_cast<uint16_t>(readBigEndian(bytes + 10, 2));
    entry.learn = static_cast<uint32_t>(readBigEndian(bytes + 12, 4));
    return true;
}

bool ChessBook::findFirst(uint64_t positionKey, uint64_t& index) {
    uint64_t lo = 0, hi = count;
    BookEntry entry;
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        if (!readEntry(mid, entry)) return false;
        if (entry.key < positionKey)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (!readEntry(lo, entry) || entry.key != positionKey) return false;
    index = lo;
    return true;
}

uint64_t ChessBook::key(const ChessBoard& board) {
    uint64_t k = 0;
    Bitboard pieces = board.occupied;
    while (pieces) {
        const Square s = popLsb(pieces);
        const Piece p = board.pieceOn(s);
        const PieceType type = typeOf(p);
        if (type < Pawn || type > King) continue;
        const int kind = 2 * (type - 1) + (colorOf(p) == White ? 1 : 0);
        k ^= PolyglotRandom64[PolyglotPieceBase + 64 * kind + s];
    }
    // Rights held, as in FEN, whether or not castling is possible right now.
    for (int right = 0; right < 4; ++right)
        if (board.castlingRights & (1 << right)) k ^= PolyglotRandom64[PolyglotCastlingBase + right];
    // The format counts an en-passant file only when a pawn of the side to move stands beside
    // the pawn that has just advanced two squares (a pin on that pawn is not considered). So the
    // position after 1. e4 has the same book key whether or not a FEN names e3.
    if (board.epFile) {
        const int file = board.epFile - 1;
        const Color us = board.sideToMove;
        const int pushedRank = us == White ? 4 : 3;
        const Bitboard ourPawns = board.pieces(us, Pawn);
        bool beside = false;
        if (file > 0) beside |= (ourPawns >> makeSquare(file - 1, pushedRank)) & 1;
        if (file < 7) beside |= (ourPawns >> makeSquare(file + 1, pushedRank)) & 1;
        if (beside) k ^= PolyglotRandom64[PolyglotEnPassantBase + file];
    }
    if (board.sideToMove == White) k ^= PolyglotRandom64[PolyglotTurn];
    return k;
}

ChessMove ChessBook::toMove(const ChessBoard& board, uint16_t bookMove) {
    const Square to = makeSquare(bookMove & 7, (bookMove >> 3) & 7);
    const Square from = makeSquare((bookMove >> 6) & 7, (bookMove >> 9) & 7);
    const int promotionCode = (bookMove >> 12) & 7;
    if (promotionCode > 4) return 0;
    const Color us = board.sideToMove;
    const Piece mover = board.pieceOn(from);
    if (mover == 0 || colorOf(mover) != us) return 0;
    const PieceType piece = typeOf(mover);

    // Castling. Books store it as the king taking its own rook (e1h1, e1a1, e8h8, e8a8); some
    // writers use the king's destination (e1g1, e1c1, ...). A king on its home square never
    // moves two squares or onto its own rook otherwise, so both forms are read as castling with
    // the rook on the corner. Whether castling is allowed is for the legality test to decide.
    const Square home = us == White ? 4 : 60;
    if (piece == King && from == home) {
        const Square corner = us == White ? 0 : 56;
        if (to == corner + 6 || to == corner + 7) return Move::makeCastling(from, corner + 7);
        if (to == corner + 2 || to == corner) return Move::makeCastling(from, corner);
    }

    if (piece == Pawn && board.epFile) {
        const Square target = (us == White ? 40 : 16) + board.epFile - 1;
        if (to == target) return Move::makeEnPassant(from, to);
    }

    const PieceType promotion = promotionCode ? promotionCode + 1 : NoPiece;  // knight .. queen
    return Move::make(from, to, piece, typeOf(board.pieceOn(to)), promotion);
}

bool ChessBook::chooseEntry(const ChessBoard& board, std::mt19937_64& rng, BookEntry& entry) {
    const uint64_t positionKey = key(board);
    uint64_t first;
    if (!findFirst(positionKey, first)) return false;
    // Each weighted entry draws a number from 0 to its weight and the highest draw wins, the
    // earlier entry on a tie. A weight-0 entry draws nothing; it is played only as the first entry
    // of its position when no other draw is above 0.
    uint64_t chosen = first;
    uint32_t best = 0;
    BookEntry candidate;
    for (uint64_t index = first; index < count; ++index) {
        if (!readEntry(index, candidate)) return false;
        if (candidate.key != positionKey) break;
        if (candidate.weight == 0) continue;
        const uint32_t draw = drawUpTo(rng, candidate.weight);
        if (draw > best) {
            best = draw;
            chosen = index;
        }
    }
    return readEntry(chosen, entry);
}

ChessMove ChessBook::chooseMove(const ChessBoard& board, std::mt19937_64& rng) {
    BookEntry entry;
    if (!chooseEntry(board, rng, entry)) return 0;
    return toMove(board, entry.move);
}

bool ChessBook::bookMovesText(const ChessBoard& board, std::string& text) {
    text.clear();
    if (!isOpen()) return false;
    const uint64_t positionKey = key(board);
    uint64_t first;
    if (!findFirst(positionKey, first)) return false;
    std::vector<std::pair<ChessMove, uint16_t>> moves;
    uint64_t sum = 0;
    BookEntry entry;
    for (uint64_t index = first; index < count; ++index) {
        if (!readEntry(index, entry)) return false;
        if (entry.key != positionKey) break;
        if (entry.weight == 0) continue;
        moves.emplace_back(toMove(board, entry.move), entry.weight);
        sum += entry.weight;
    }
    if (sum < 1) {
        text = "not found\n";
        return true;
    }
    char line[96];
    for (const auto& [move, weight] : moves) {
        std::snprintf(line, sizeof line, "%8s = %9u (%.2f %%)\n", moveToLongText(move).c_str(),
                      static_cast<unsigned>(weight), weight * 100.0 / static_cast<double>(sum));
        text += line;
    }
    return true;
}

bool ChessBook::mayConsult(bool ponderSearch, size_t gameMoveCount, bool infiniteSearch) const {
    return !ponderSearch && gameMoveCount < BookMaxGameMoves && !infiniteSearch && isOpen();
}

ChessMove ChessBook::rootMove(const ChessBoard& board, const MoveList& rootMoves, std::mt19937_64& rng) {
    if (rootMoves.size() == 0) return 0;
    const ChessMove move = chooseMove(board, rng);
    if (move == 0) return 0;
    for (int i = 0; i < rootMoves.size(); ++i)
        if (rootMoves[i] == move) return move;
    LogLine(LogWarning) << "invalid book move : " << moveToLongText(move);
    return 0;
}

}  // namespace Tovrin
