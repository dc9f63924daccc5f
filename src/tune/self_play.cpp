/*
 * Plays whole games with one engine that searches for both sides, and labels the quiet positions
 * met on the way. Each search blocks until the engine is done, while the listener callbacks leave
 * the move and score in bestMove and lastScore. The game loop first tests whether the game is
 * over, then searches, records, applies the resign and draw rules, and plays the move. A return
 * from inside playGame leaves played false; only a break out of the loop yields a valid game.
 */
#include "tune/self_play.h"

#include <cstdlib>

#include "core/score.h"
#include "tune/quiet_position.h"

namespace Tovrin {

bool isInsufficientMaterial(const ChessBoard& board) {
    for (Color c : {Black, White}) {
        if (board.pieces(c, Pawn) | board.pieces(c, Rook) | board.pieces(c, Queen)) return false;
        if (popCount(board.pieces(c, Knight) | board.pieces(c, Bishop)) > 1) return false;
    }
    return true;
}

// Counts earlier occurrences only, so a count of 2 means the current position stands for the third
// time.
int repetitionCount(const std::vector<uint64_t>& keys, int lastIrreversible, uint64_t key) {
    int count = 0;
    for (int i = static_cast<int>(keys.size()) - 1; i >= lastIrreversible && i >= 0; i--)
        if (keys[i] == key) count++;
    return count;
}

ChessSelfPlay::ChessSelfPlay(const SelfPlaySettings& s) : settings(s), pawnHash(std::make_unique<ChessPawnHash>()) {
    engine.initEngine(settings.hashMb);
    engine.setThreads(1);
    // Every iteration's score reaches the listener, also in searches too short for the
    // protocols' reporting interval.
    engine.setToolMode(true);
    engine.addListener(this);
}

// The engine is a member and still alive here, so it can drop its pointer to this listener before
// the listener's fields go.
ChessSelfPlay::~ChessSelfPlay() { engine.removeListener(this); }

ChessMove ChessSelfPlay::search(int& score) {
    SearchLimits limits;
    limits.mode = SearchMode::Nodes;
    limits.nodeLimit = settings.nodesPerMove;
    // Cleared so that a search that reports nothing gives move 0 and not the previous search's
    // move.
    bestMove = 0;
    lastScore = 0;
    engine.go(limits, false);
    engine.waitForSearch();
    score = lastScore;
    return bestMove;
}

PlayedGame ChessSelfPlay::playGame(const std::string& openingFen, int randomPlies, std::mt19937_64& random) {
    PlayedGame game;
    engine.newGame();
    if (!engine.setPosition(openingFen)) return game;

    for (int i = 0; i < randomPlies; i++) {
        ChessBoard board = engine.getBoard();
        MoveList moves;
        const int count = board.generateLegalMoves(moves);
        if (count == 0) return game;
        engine.playMove(moves[static_cast<int>(random() % static_cast<uint64_t>(count))]);
    }

    std::vector<uint64_t> keys;
    int lastIrreversible = 0;
    int resignRun = 0, drawRun = 0, lastSign = 0;
    for (int ply = 0;; ply++) {
        ChessBoard board = engine.getBoard();
        // The game's result for White if the side to move wins; 1 minus it if that side loses, as
        // when it is checkmated.
        const double whiteWins = board.sideToMove == White ? 1.0 : 0.0;

        MoveList moves;
        if (board.generateLegalMoves(moves) == 0) {
            game.whiteResult = board.inCheck() ? 1.0 - whiteWins : 0.5;
            break;
        }
        // Tested after the lack of legal moves, so a mate delivered on the hundredth halfmove
        // still counts as a win.
        if (board.halfmoveClock >= 100 || isInsufficientMaterial(board) ||
            repetitionCount(keys, lastIrreversible, board.key) >= 2 || ply >= settings.maxPlies) {
            game.whiteResult = 0.5;
            break;
        }

        int score = 0;
        const ChessMove move = search(score);
        if (move == 0) break;  // cannot happen with a legal move at hand; a draw then
        if (ply == 0 && std::abs(score) > settings.maxOpeningScore) return game;
        // A forced mate settles the game at once, before the position is recorded, so no mate
        // score gets into the positions.
        if (isMateScore(score)) {
            game.whiteResult = score > 0 ? whiteWins : 1.0 - whiteWins;
            break;
        }

        const int whiteScore = board.sideToMove == White ? score : -score;
        // Recorded before the resign and draw rules, so the position that ends a game by them is
        // kept.
        if (ply >= settings.skipPlies && !Move::isCapture(move) && !Move::isPromotion(move) &&
            isQuietPosition(engine.evaluation(), board, *pawnHash))
            game.positions.push_back({board.getFen(), whiteScore});

        // Both sides' searches must agree on the verdict: the run counts plies in a row.
        const int sign = whiteScore >= settings.resignScore ? 1 : whiteScore <= -settings.resignScore ? -1 : 0;
        // With resignScore 800, White scores of 900, 850 and -820 give runs of 1, 2 and 1: a
        // change of side starts a new run.
        resignRun = sign != 0 && sign == lastSign ? resignRun + 1 : (sign != 0 ? 1 : 0);
        lastSign = sign;
        if (resignRun >= settings.resignPlies) {
            game.whiteResult = sign > 0 ? 1.0 : 0.0;
            break;
        }
        // The run also grows before drawFromPly, so a long level stretch can end the game on that
        // very ply.
        drawRun = std::abs(score) <= settings.drawScore ? drawRun + 1 : 0;
        if (ply >= settings.drawFromPly && drawRun >= settings.drawPlies) {
            game.whiteResult = 0.5;
            break;
        }

        keys.push_back(board.key);
        // Taken after the push, so it is the index the next position's key will get: with 5 keys
        // stored it becomes 5, and none of them is compared again.
        if (Move::isIrreversible(move)) lastIrreversible = static_cast<int>(keys.size());
        engine.playMove(move);
        game.plies = ply + 1;
    }
    game.played = true;
    return game;
}

}  // namespace Tovrin
