// The registry of tunable entries and the eval data file that sets them by name.
#include <algorithm>

#include "app/config.h"
#include "app/logger.h"
#include "eval/eval.h"

namespace Tovrin {

namespace {

// Values from files are kept well inside the score range, so that no sum of terms can overflow
// and no evaluation comes near the mate scores.
constexpr int ParameterLimit = 32000;

std::string squareName(int file, int rank) {
    return std::string(1, static_cast<char>('a' + file)) + static_cast<char>('1' + rank);
}

}  // namespace

// Names and order are those that eval data files and tuning tools rely on; squares are named
// from Black's side (the black row is the stored one).
void ChessEval::registerParameters() {
    parameters.clear();
    parameters.reserve(ParameterCount);
    auto add = [this](std::string name, EvalScore& entry) { parameters.push_back({std::move(name), &entry}); };

    static const char* const PieceWords[7] = {"", "pawn", "knight", "bishop", "rook", "queen", "king"};
    for (int t = Pawn; t <= King; t++) {
        const int firstRank = t == Pawn ? 1 : 0;
        const int lastRank = t == Pawn ? 6 : 7;
        for (int r = firstRank; r <= lastRank; r++)
            for (int f = 0; f < 4; f++)
                add(std::string("psqt_") + PieceWords[t] + "_" + squareName(f, r), psqt[t][r * 8 + f]);
    }
    for (int r = 2; r <= 4; r++)
        for (int f = 1; f <= 3; f++)
            add("outpost_knight_" + squareName(f, r), outpost_knight[Black][r * 8 + f]);
    for (int r = 2; r <= 4; r++)
        for (int f = 1; f <= 3; f++)
            add("outpost_bishop_" + squareName(f, r), outpost_bishop[Black][r * 8 + f]);

    for (int i = 0; i < 9; i++) add("mobility_knight_" + std::to_string(i + 1), mobility_knight[i]);
    for (int i = 0; i < 14; i++) add("mobility_bishop_" + std::to_string(i + 1), mobility_bishop[i]);
    for (int i = 0; i < 15; i++) add("mobility_rook_" + std::to_string(i + 1), mobility_rook[i]);
    for (int i = 0; i < 28; i++) add("mobility_queen_" + std::to_string(i + 1), mobility_queen[i]);

    for (int r = 2; r <= 6; r++) add("passed_pawn_base_" + std::to_string(r + 1), passed_base[r]);
    for (int r = 3; r <= 6; r++) add("passed_pawn_free_" + std::to_string(r + 1), passed_free[r]);
    for (int r = 3; r <= 6; r++) add("passed_pawn_king_own_" + std::to_string(r + 1), passed_king_own[r]);
    for (int r = 3; r <= 6; r++) add("passed_pawn_king_opp_" + std::to_string(r + 1), passed_king_opp[r]);
    for (int f = 0; f < 4; f++) add("passed_file_" + std::to_string(f + 1), passed_file[f]);

    for (int f = 0; f < 4; f++)
        for (int r = 0; r <= 6; r++)
            add(std::string("eval_pawn_shield_") + static_cast<char>('a' + f) + "_rank_" + std::to_string(r + 1),
                pawn_shield[f][r]);
    static const char* const StormKinds[2] = {"open", "close"};
    for (int kind = 0; kind < 2; kind++)
        for (int f = 0; f < 4; f++)
            for (int r = 1; r <= 4; r++)
                add(std::string("eval_pawn_storm_") + StormKinds[kind] + "_" + std::to_string(f + 1) + "_rank_" +
                        std::to_string(r + 1),
                    pawn_storm[kind][f][r]);

    for (int t = Pawn; t <= Queen; t++) add(std::string("material_") + PieceWords[t], pieces_score[t]);

    add("bishop_pair", bishop_pair);
    add("doubled_pawn", doubled_pawn);
    add("isolated_pawn", isolated_pawn);
    add("backward_pawn", backward_pawn);
    add("rook_open_file", rook_open_file);
    add("rook_semiopen_file", rook_semiopen_file);
    add("rook_7th", rook_7th);
    add("trapped_pawn", trapped_pawn);
    add("trapped_knight", trapped_knight);
    add("trapped_bishop", trapped_bishop);
    add("trapped_rook", trapped_rook);
}

const EvalParameter* ChessEval::findParameter(const std::string& name) const {
    for (const EvalParameter& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

// Sets single table entries by name ("<name>_mid" or "<name>_end"). An unknown name is only a
// warning, so that files written for richer parameter sets still load; a malformed key or value
// stops the load, and the caller falls back to the built-in parameters.
bool ChessEval::loadEvalData(const std::string& fileName) {
    KeyValueList list;
    if (!readKeyValueFile(fileName, list)) {
        LogLine(LogInfo) << "file not found : '" << fileName << "'";
        return false;
    }
    bool ok = true;
    for (const auto& [key, value] : list) {
        if (key.size() < 5) {
            LogLine(LogError) << "bad parameter : " << key;
            ok = false;
            break;
        }
        const std::string base = key.substr(0, key.size() - 4);
        const std::string suffix = key.substr(key.size() - 4);
        const EvalParameter* parameter = findParameter(base);
        if (parameter == nullptr) {
            LogLine(LogWarning) << "unknown parameter : " << base;
            continue;
        }
        if (!isIntegerText(value)) {
            LogLine(LogError) << "bad parameter : " << key;
            ok = false;
            break;
        }
        const int number = std::clamp(textToInt(value), -ParameterLimit, ParameterLimit);
        if (suffix == "_mid") {
            parameter->entry->mid = number;
        } else if (suffix == "_end") {
            parameter->entry->end = number;
        } else {
            LogLine(LogError) << "bad parameter : " << key;
            ok = false;
            break;
        }
    }
    // Keep the derived halves in step with whatever was written, also after a failure.
    deriveTables();
    return ok;
}

}  // namespace Tovrin
