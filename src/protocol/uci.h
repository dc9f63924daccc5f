// The UCI protocol handler: identification and options, position and search commands, and one
// output line per engine event.
#pragma once

#include "protocol/protocol.h"

namespace Tovrin {

class ChessProtocolUCI : public ChessProtocol {
public:
    using ChessProtocol::ChessProtocol;

    void initialize() override;
    bool processCommand(std::istringstream& stream) override;
    void onBestMove(ChessEngine&, const BestMoveReport& report) override;
    void onSearchInfo(ChessEngine&, const SearchReport& report) override;
    void onHashFull(ChessEngine&, uint64_t permille) override;
    void onDepth(ChessEngine&, int depth) override;
    void onCurrentMove(ChessEngine&, ChessMove move, int number) override;
    void onInfoString(ChessEngine&, const std::string& text) override;

    // The option list, one line per option, with the configured defaults.
    void sendOptions();
    // "setoption": the rest of the line after the command word.
    void setOption(std::istringstream& stream);

private:
    void go(std::istringstream& stream);
    void position(std::istringstream& stream);
    // Commands that change the position or settings never run under a search: the search is
    // stopped first (the GUI should have sent "stop" already).
    void stopRunningSearch();

    // The last "position" was refused: the GUI holds a position the engine does not have, so a
    // "go" has no move to give until a position is accepted.
    bool positionRefused = false;
};

// "info ... score" text of a search score: mate distances in moves, otherwise centipawns.
std::string uciScore(int score);

}  // namespace Tovrin
