// The built-in parameter set, the neutral set that eval data files start from, and the
// derivation of the mirrored halves of the tables.
//
// The half tables below are printed the way a chess player reads a board from White's side:
// rank 8 at the top, files a-d from left to right, values for a WHITE piece. Files e-h equal
// files d-a of the same rank. Because the tables are stored in the black orientation, the
// printed row i (counting from the top) is the black row of rank index i: the white piece on
// d8 and the black piece on d1 share the first printed row.
#include <algorithm>

#include "eval/eval.h"
#include "eval/kpk_bitbase.h"

namespace Tovrin {

namespace {

using S = EvalScore;

// Pawns: ranks 7 down to 2 (a pawn never stands on ranks 1 or 8).
constexpr S PsqtPawn[6][4] = {
    {S(-4, -11), S(-19, 16), S(22, 34), S(41, 44)},    // 7
    {S(-3, 11), S(1, 17), S(22, 18), S(26, 15)},       // 6
    {S(-13, 8), S(-5, 4), S(2, 2), S(18, -16)},        // 5
    {S(-20, -4), S(-15, -2), S(7, -9), S(8, -16)},     // 4
    {S(-14, -17), S(-7, -17), S(-5, -11), S(-3, 1)},   // 3
    {S(-22, -11), S(-12, -17), S(-22, -1), S(-12, 6)}, // 2
};

constexpr S PsqtKnight[8][4] = {
    {S(-96, -47), S(-1, 3), S(-4, 4), S(4, 0)},         // 8
    {S(-7, -5), S(-17, 10), S(28, 7), S(40, 14)},       // 7
    {S(-4, 5), S(21, 9), S(45, 22), S(41, 22)},         // 6
    {S(29, 14), S(-5, 19), S(22, 26), S(17, 29)},       // 5
    {S(1, 14), S(12, 11), S(10, 22), S(6, 25)},         // 4
    {S(-28, -9), S(-2, -9), S(-5, -5), S(12, 19)},      // 3
    {S(-18, -20), S(-19, 2), S(-12, -11), S(2, -3)},    // 2
    {S(-42, -27), S(-19, -26), S(-14, -11), S(-9, 3)},  // 1
};

constexpr S PsqtBishop[8][4] = {
    {S(-15, 6), S(1, 14), S(-17, 9), S(-5, 6)},      // 8
    {S(-25, 6), S(-18, 15), S(1, 6), S(4, 1)},       // 7
    {S(-1, 7), S(4, 9), S(38, 10), S(26, 3)},        // 6
    {S(-10, 4), S(-3, 6), S(11, 13), S(19, 24)},     // 5
    {S(5, -10), S(-8, -2), S(-7, 12), S(11, 14)},    // 4
    {S(-6, 4), S(6, 4), S(5, 8), S(3, 13)},          // 3
    {S(10, -13), S(12, -14), S(4, -1), S(-2, 0)},    // 2
    {S(-3, -5), S(-2, -9), S(-16, -3), S(-14, 1)},   // 1
};

constexpr S PsqtRook[8][4] = {
    {S(31, 26), S(24, 32), S(22, 28), S(26, 25)},        // 8
    {S(4, 17), S(-9, 26), S(16, 18), S(23, 18)},         // 7
    {S(4, 29), S(29, 19), S(42, 14), S(37, 16)},         // 6
    {S(-17, 31), S(-6, 29), S(9, 20), S(-1, 21)},        // 5
    {S(-25, 11), S(-24, 13), S(-29, 20), S(-23, 13)},    // 4
    {S(-33, -9), S(-23, -11), S(-25, -2), S(-28, -5)},   // 3
    {S(-42, -11), S(-20, -18), S(-11, -17), S(-14, -14)},// 2
    {S(-9, -13), S(-9, -14), S(-5, -6), S(-2, -15)},     // 1
};

constexpr S PsqtQueen[8][4] = {
    {S(-1, 5), S(21, 21), S(19, 30), S(7, 23)},          // 8
    {S(3, 17), S(-35, 43), S(-12, 47), S(-14, 56)},      // 7
    {S(-35, 16), S(5, 32), S(-7, 40), S(7, 50)},         // 6
    {S(-6, 29), S(-4, 59), S(-8, 54), S(-12, 71)},       // 5
    {S(6, 10), S(3, 26), S(1, 36), S(1, 45)},            // 4
    {S(5, -7), S(14, -14), S(11, 6), S(10, -2)},         // 3
    {S(1, -16), S(17, -41), S(29, -58), S(26, -32)},     // 2
    {S(4, -13), S(13, -40), S(25, -71), S(22, -48)},     // 1
};

constexpr S PsqtKing[8][4] = {
    {S(0, -8), S(3, 10), S(4, 17), S(4, 17)},            // 8
    {S(2, 14), S(10, 49), S(13, 56), S(13, 55)},         // 7
    {S(5, 37), S(10, 63), S(10, 55), S(8, 53)},          // 6
    {S(-3, 16), S(1, 38), S(3, 35), S(2, 25)},           // 5
    {S(-21, -18), S(-5, 1), S(1, -2), S(-6, 0)},         // 4
    {S(-35, -36), S(21, -27), S(0, -21), S(-16, -19)},   // 3
    {S(-3, -40), S(11, -32), S(-28, -24), S(-27, -30)},  // 2
    {S(7, -81), S(12, -53), S(1, -56), S(4, -91)},       // 1
};

// Outposts: ranks 6 down to 4, files b-d; files e-g mirror d-b, everything else is zero.
constexpr S OutpostKnight[3][3] = {
    {S(9, 5), S(25, 10), S(18, 18)},    // 6
    {S(13, 5), S(9, 20), S(-4, 26)},    // 5
    {S(-3, 13), S(-3, 19), S(2, 23)},   // 4
};

constexpr S OutpostBishop[3][3] = {
    {S(10, 8), S(5, -1), S(19, 8)},     // 6
    {S(12, 12), S(14, -4), S(11, -6)},  // 5
    {S(8, 11), S(3, 10), S(15, 11)},    // 4
};

// Mobility by the number of counted squares.
constexpr S MobilityKnight[9] = {
    S(-27, -71), S(-13, -32), S(-11, 1), S(-6, 21), S(-1, 32), S(3, 42), S(7, 44), S(12, 42),
    S(27, 30),
};

constexpr S MobilityBishop[14] = {
    S(-22, -77), S(-17, -43), S(-10, -22), S(-6, -6), S(-2, 10), S(-1, 23), S(1, 28),
    S(3, 30), S(1, 38), S(4, 38), S(12, 33), S(17, 33), S(15, 27), S(8, 25),
};

constexpr S MobilityRook[15] = {
    S(-22, -33), S(-16, -12), S(-13, -8), S(-12, 1), S(-14, 16), S(-9, 20), S(-6, 24),
    S(-4, 28), S(-2, 32), S(0, 37), S(1, 41), S(-2, 43), S(1, 41), S(11, 31), S(-2, 33),
};

constexpr S MobilityQueen[28] = {
    S(-1, -2), S(-8, -10), S(-9, -33), S(-5, -52), S(-6, -29), S(-4, -29), S(-2, -17),
    S(0, 0),   S(2, 9),    S(4, 15),   S(3, 28),   S(5, 31),   S(5, 39),   S(6, 37),
    S(5, 44),  S(7, 45),   S(2, 47),   S(3, 48),   S(9, 39),   S(19, 36),  S(24, 35),
    S(20, 31), S(17, 24),  S(11, 20),  S(6, 9),    S(3, 5),    S(0, 0),    S(1, 2),
};

// Passed pawns by relative rank 0..7.
constexpr S PassedBase[8] = {
    S(0, 0), S(0, 0), S(-10, 5), S(-41, 25), S(-11, 47), S(55, 73), S(40, 83), S(0, 0),
};
constexpr S PassedFree[8] = {
    S(0, 0), S(0, 0), S(0, 0), S(5, 22), S(13, 35), S(22, 49), S(55, 86), S(0, 0),
};
constexpr S PassedKingOwn[8] = {
    S(0, 0), S(0, 0), S(0, 0), S(-12, 15), S(-13, 22), S(4, 20), S(0, 17), S(0, 0),
};
constexpr S PassedKingOpp[8] = {
    S(0, 0), S(0, 0), S(0, 0), S(0, 12), S(-6, 26), S(3, 32), S(17, 49), S(0, 0),
};

// Files a-d; e-h mirror them.
constexpr S PassedFile[4] = {S(6, 23), S(5, 23), S(-8, 4), S(-4, -10)};

// Pawn shield by relative rank of the nearest own pawn (0 = none), columns files a-d.
constexpr S PawnShield[8][4] = {
    {S(-15, -4), S(-29, 1), S(-20, -6), S(-16, 4)},   // no pawn
    {S(9, -33), S(33, -22), S(29, -9), S(-1, 4)},     // rank 2
    {S(12, -20), S(19, -16), S(-4, 1), S(-4, 2)},     // rank 3
    {S(-2, -11), S(-6, -5), S(-11, 2), S(2, 9)},      // rank 4
    {S(-6, -9), S(-17, -4), S(-8, -1), S(-6, 16)},    // rank 5
    {S(15, 3), S(12, 17), S(12, 8), S(-18, 20)},      // rank 6
    {S(3, 6), S(5, 20), S(1, 5), S(12, 24)},          // rank 7
    {S(0, 0), S(0, 0), S(0, 0), S(0, 0)},             // rank 8
};

// Pawn storm by relative rank 1..4 of the nearest enemy pawn; columns open a-d, close a-d.
constexpr S PawnStorm[4][8] = {
    {S(1, 1), S(3, 5), S(1, 4), S(-1, 2), S(28, 30), S(29, 42), S(9, 47), S(4, 44)},              // rank 2
    {S(18, 41), S(-3, 42), S(-21, 55), S(-24, 53), S(-2, -29), S(-22, -24), S(-38, -5), S(-34, -8)}, // rank 3
    {S(-20, 30), S(-4, 16), S(-30, 28), S(-23, 9), S(24, -4), S(35, -7), S(-21, 5), S(-8, -7)},    // rank 4
    {S(-2, 19), S(-6, 18), S(-5, 9), S(0, -3), S(17, -3), S(4, -13), S(1, -20), S(7, -22)},        // rank 5
};

constexpr S PiecesScore[8] = {
    S(0, 0), S(68, 141), S(314, 434), S(330, 462), S(410, 794), S(1094, 1347), S(0, 0), S(0, 0),
};

constexpr int32_t KingAttackersWeight[8] = {0, 0, 2, 2, 3, 5, 0, 0};

constexpr S NeutralPiecesScore[8] = {
    S(0, 0), S(100, 100), S(325, 325), S(325, 325), S(500, 500), S(975, 975), S(0, 0), S(0, 0),
};

// Copies a printed half table (files a-d) into the black row of a square table.
template <int Rows>
void copyHalfTable(EvalScore (&row)[64], const S (&table)[Rows][4], int firstRank) {
    for (int i = 0; i < Rows; i++)
        for (int f = 0; f < 4; f++) row[(firstRank + i) * 8 + f] = table[i][f];
}

}  // namespace

// The tables stay zero until setDefaultParameters (the engine's initialisation) or a load fills
// them. The bitbase is built here, at start-up, rather than by the first search that meets a king
// and pawn ending.
ChessEval::ChessEval() {
    clearTables();
    registerParameters();
    kpkBitbase();
}

void ChessEval::clearTables() {
    std::fill(&psqt[0][0], &psqt[0][0] + 16 * 64, S());
    std::fill(&outpost_knight[0][0], &outpost_knight[0][0] + 2 * 64, S());
    std::fill(&outpost_bishop[0][0], &outpost_bishop[0][0] + 2 * 64, S());
    std::fill(std::begin(mobility_knight), std::end(mobility_knight), S());
    std::fill(std::begin(mobility_bishop), std::end(mobility_bishop), S());
    std::fill(std::begin(mobility_rook), std::end(mobility_rook), S());
    std::fill(std::begin(mobility_queen), std::end(mobility_queen), S());
    std::fill(std::begin(passed_base), std::end(passed_base), S());
    std::fill(std::begin(passed_free), std::end(passed_free), S());
    std::fill(std::begin(passed_king_own), std::end(passed_king_own), S());
    std::fill(std::begin(passed_king_opp), std::end(passed_king_opp), S());
    std::fill(std::begin(passed_file), std::end(passed_file), S());
    std::fill(&pawn_shield[0][0], &pawn_shield[0][0] + 4 * 8, S());
    std::fill(&pawn_storm[0][0][0], &pawn_storm[0][0][0] + 2 * 4 * 8, S());
    std::fill(std::begin(pieces_score), std::end(pieces_score), S());
    bishop_pair = doubled_pawn = isolated_pawn = backward_pawn = S();
    rook_open_file = rook_semiopen_file = rook_7th = S();
    trapped_pawn = trapped_bishop = trapped_knight = trapped_rook = S();
    std::fill(std::begin(king_attackers_weight), std::end(king_attackers_weight), 0);
}

void ChessEval::setDefaultParameters() {
    clearTables();

    copyHalfTable(psqt[Pawn], PsqtPawn, 1);
    copyHalfTable(psqt[Knight], PsqtKnight, 0);
    copyHalfTable(psqt[Bishop], PsqtBishop, 0);
    copyHalfTable(psqt[Rook], PsqtRook, 0);
    copyHalfTable(psqt[Queen], PsqtQueen, 0);
    copyHalfTable(psqt[King], PsqtKing, 0);

    // Outposts on files b-d: the printed rows start at file b, rank index 2 of the black row.
    for (int i = 0; i < 3; i++)
        for (int f = 0; f < 3; f++) {
            outpost_knight[Black][(2 + i) * 8 + 1 + f] = OutpostKnight[i][f];
            outpost_bishop[Black][(2 + i) * 8 + 1 + f] = OutpostBishop[i][f];
        }

    std::copy(std::begin(MobilityKnight), std::end(MobilityKnight), mobility_knight);
    std::copy(std::begin(MobilityBishop), std::end(MobilityBishop), mobility_bishop);
    std::copy(std::begin(MobilityRook), std::end(MobilityRook), mobility_rook);
    std::copy(std::begin(MobilityQueen), std::end(MobilityQueen), mobility_queen);

    std::copy(std::begin(PassedBase), std::end(PassedBase), passed_base);
    std::copy(std::begin(PassedFree), std::end(PassedFree), passed_free);
    std::copy(std::begin(PassedKingOwn), std::end(PassedKingOwn), passed_king_own);
    std::copy(std::begin(PassedKingOpp), std::end(PassedKingOpp), passed_king_opp);
    std::copy(std::begin(PassedFile), std::end(PassedFile), passed_file);

    for (int r = 0; r < 8; r++)
        for (int f = 0; f < 4; f++) pawn_shield[f][r] = PawnShield[r][f];
    for (int i = 0; i < 4; i++)
        for (int f = 0; f < 4; f++) {
            pawn_storm[0][f][1 + i] = PawnStorm[i][f];
            pawn_storm[1][f][1 + i] = PawnStorm[i][4 + f];
        }

    std::copy(std::begin(PiecesScore), std::end(PiecesScore), pieces_score);

    bishop_pair = S(15, 76);
    doubled_pawn = S(-10, -15);
    isolated_pawn = S(-15, -20);
    backward_pawn = S(-12, -12);
    rook_open_file = S(33, 3);
    rook_semiopen_file = S(15, 17);
    rook_7th = S(-3, 24);
    trapped_pawn = S(-18, 0);
    trapped_bishop = S(-35, -29);
    trapped_knight = S(-5, -3);
    trapped_rook = S(-57, -24);

    std::copy(std::begin(KingAttackersWeight), std::end(KingAttackersWeight), king_attackers_weight);

    deriveTables();
    registerParameters();
}

void ChessEval::setNeutralParameters() {
    clearTables();
    std::copy(std::begin(NeutralPiecesScore), std::end(NeutralPiecesScore), pieces_score);
    bishop_pair = S(50, 50);
    std::copy(std::begin(KingAttackersWeight), std::end(KingAttackersWeight), king_attackers_weight);
    deriveTables();
}

void ChessEval::deriveTables() {
    ++parameterVersion;
    // Files e-h of the black rows mirror files d-a; the white rows mirror the black rows
    // vertically.
    for (int t = Pawn; t <= King; t++) {
        for (int s = 0; s < 64; s++)
            if ((s & 7) >= 4) psqt[t][s] = psqt[t][s ^ 7];
        for (int s = 0; s < 64; s++) psqt[8 + t][s] = psqt[t][s ^ 56];
    }
    for (auto* outpost : {outpost_knight, outpost_bishop}) {
        for (int s = 0; s < 64; s++)
            if ((s & 7) >= 4) outpost[Black][s] = outpost[Black][s ^ 7];
        for (int s = 0; s < 64; s++) outpost[White][s] = outpost[Black][s ^ 56];
    }
    for (int f = 4; f < 8; f++) passed_file[f] = passed_file[7 - f];

    materialInBoardUnits = true;
    for (int t = Pawn; t <= Queen; t++) materialInBoardUnits &= pieces_score[t].mid == BoardMaterial[t];
    lazyMargin = std::max({pieces_score[Knight].mid, pieces_score[Knight].end,
                           pieces_score[Bishop].mid, pieces_score[Bishop].end});
}

}  // namespace Tovrin
