// The xboard clock rules: "time" and "otim", "level", "st", "sd", and the count of moves to the
// next time control.
#include <algorithm>

#include "app/config.h"
#include "protocol/cecp.h"
#include "protocol/module.h"
#include "protocol/words.h"

namespace Tovrin {

void ChessProtocolCECP::setClock(const std::string& centiseconds, bool own) {
    const int ms = static_cast<int>(std::clamp<int64_t>(int64_t{textToInt(centiseconds)} * 10, INT32_MIN, INT32_MAX));
    std::lock_guard<std::mutex> lock(stateMutex);
    // The clocks are filled by the side to move of the game: "time" belongs to the side that is
    // not to move (the engine, waiting for the opponent's move). A hinted move on the board
    // for pondering is not part of the game.
    const Color toMove = engine->positionSnapshot().sideToMove ^ (hintOnBoard ? 1 : 0);
    limits.timeLeft[own ? toMove ^ 1 : toMove] = ms;
}

void ChessProtocolCECP::setLevel(std::istringstream& stream) {
    std::string mps, base, inc;
    if (!nextWord(stream, mps)) return;
    nextWord(stream, base);
    nextWord(stream, inc);
    int minutes = 0, seconds = 0;
    const size_t colon = base.find(':');
    if (colon == std::string::npos) {
        minutes = textToInt(base);
    } else {
        minutes = textToInt(base.substr(0, colon));
        seconds = textToInt(base.substr(colon + 1));
    }
    const int increment = static_cast<int>(std::clamp(textToDouble(inc) * 1000.0, -2147483648.0, 2147483647.0));
    const int64_t baseMs = (int64_t{minutes} * 60 + seconds) * 1000;

    std::lock_guard<std::mutex> lock(stateMutex);
    movesPerTimeControl = movesLeft = limits.movesToGo = textToInt(mps);
    const Color toMove = engine->positionSnapshot().sideToMove ^ (hintOnBoard ? 1 : 0);
    limits.timeLeft[toMove] = static_cast<int32_t>(std::clamp<int64_t>(baseMs, INT32_MIN, INT32_MAX));
    limits.increment[White] = limits.increment[Black] = increment;
    limits.mode = SearchMode::TimeControl;
}

void ChessProtocolCECP::setMoveTime(const std::string& seconds) {
    const int64_t ms = int64_t{textToInt(seconds)} * 1000;
    std::lock_guard<std::mutex> lock(stateMutex);
    limits.mode = SearchMode::MoveTime;
    limits.moveTime = ms > 0 ? static_cast<uint64_t>(ms) : 0;
}

void ChessProtocolCECP::setDepth(const std::string& plies) {
    std::lock_guard<std::mutex> lock(stateMutex);
    limits.mode = SearchMode::Depth;
    limits.depthLimit = std::clamp(textToInt(plies), 1, 127);
}

void ChessProtocolCECP::startClock() {
    if (clockStarted) return;
    clockStarted = true;
    std::lock_guard<std::mutex> lock(stateMutex);
    if (movesLeft == 0) return;
    movesLeft -= userMoveCount / 2;
    // Moves entered beyond the first control count in the following ones.
    if (movesPerTimeControl > 0)
        while (movesLeft <= 0) movesLeft += movesPerTimeControl;
    limits.movesToGo = movesLeft;
}

void ChessProtocolCECP::countEngineMove() {
    if (movesPerTimeControl == 0) return;
    if (--movesLeft <= 0) movesLeft = movesPerTimeControl;
}

}  // namespace Tovrin
