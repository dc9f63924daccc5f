// Built-in and neutral parameter sets, the derived halves of the tables, the registry and the
// eval data files that set entries by name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "eval/eval_test_support.h"

using namespace Tovrin;

namespace {

// Squares count from a1 = 0 to h8 = 63, eight to a rank: "g6" gives 5 * 8 + 6 = 46. With this
// numbering s ^ 56 turns the rank over (a2 = 8 becomes a7 = 48) and s ^ 7 turns the file over (a1
// = 0 becomes h1 = 7). The name is not checked, so it has to be a lower-case file letter followed
// by a rank digit.
constexpr Square sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// Serves two tests: one parses it by hand to check the built-in values, the other feeds it to
// loadEvalData.
const std::string DefaultsFile = std::string(TOVRIN_TEST_DATA_DIR) + "/eval/default_parameters.txt";

// The fixture's SetUp installs the built-in parameters, so a test that needs another set has to
// switch to it first.
class EvalParameters : public TovrinTest::EvalFixture {};

// Every table and scalar of two evaluations, entry by entry.
void expectSameTables(const ChessEval& a, const ChessEval& b) {
    // Takes a table as a flat run of n entries, so the tables of several dimensions are passed by
    // the address of their first element. The reported entry is the flat index: psqt entry 650 is
    // piece code 10, square 10, since 10 * 64 + 10 = 650.
    auto same = [](const EvalScore* x, const EvalScore* y, int n, const char* what) {
        for (int i = 0; i < n; i++) EXPECT_EQ(x[i], y[i]) << what << " entry " << i;
    };
    same(&a.psqt[0][0], &b.psqt[0][0], 16 * 64, "psqt");
    same(&a.outpost_knight[0][0], &b.outpost_knight[0][0], 128, "outpost_knight");
    same(&a.outpost_bishop[0][0], &b.outpost_bishop[0][0], 128, "outpost_bishop");
    // One entry for each possible number of target squares, zero included: a knight has 0 to 8,
    // hence 9 entries, and a queen 0 to 27, hence 28.
    same(a.mobility_knight, b.mobility_knight, 9, "mobility_knight");
    same(a.mobility_bishop, b.mobility_bishop, 14, "mobility_bishop");
    same(a.mobility_rook, b.mobility_rook, 15, "mobility_rook");
    same(a.mobility_queen, b.mobility_queen, 28, "mobility_queen");
    same(a.passed_base, b.passed_base, 8, "passed_base");
    same(a.passed_free, b.passed_free, 8, "passed_free");
    same(a.passed_king_own, b.passed_king_own, 8, "passed_king_own");
    same(a.passed_king_opp, b.passed_king_opp, 8, "passed_king_opp");
    same(a.passed_file, b.passed_file, 8, "passed_file");
    same(&a.pawn_shield[0][0], &b.pawn_shield[0][0], 32, "pawn_shield");
    same(&a.pawn_storm[0][0][0], &b.pawn_storm[0][0][0], 64, "pawn_storm");
    same(a.pieces_score, b.pieces_score, 8, "pieces_score");
    // Single scores go through the same helper as tables of length one. The list is kept by hand:
    // a score added to the evaluation is compared only once it has a line here.
    same(&a.bishop_pair, &b.bishop_pair, 1, "bishop_pair");
    same(&a.doubled_pawn, &b.doubled_pawn, 1, "doubled_pawn");
    same(&a.isolated_pawn, &b.isolated_pawn, 1, "isolated_pawn");
    same(&a.backward_pawn, &b.backward_pawn, 1, "backward_pawn");
    same(&a.rook_open_file, &b.rook_open_file, 1, "rook_open_file");
    same(&a.rook_semiopen_file, &b.rook_semiopen_file, 1, "rook_semiopen_file");
    same(&a.rook_7th, &b.rook_7th, 1, "rook_7th");
    same(&a.trapped_pawn, &b.trapped_pawn, 1, "trapped_pawn");
    same(&a.trapped_bishop, &b.trapped_bishop, 1, "trapped_bishop");
    same(&a.trapped_knight, &b.trapped_knight, 1, "trapped_knight");
    same(&a.trapped_rook, &b.trapped_rook, 1, "trapped_rook");
    for (int t = 0; t < 8; t++) EXPECT_EQ(a.king_attackers_weight[t], b.king_attackers_weight[t]);
    EXPECT_EQ(a.lazyMargin, b.lazyMargin);
}

// The values of every registry entry, in registry order.
std::vector<EvalScore> registryValues(const ChessEval& e) {
    std::vector<EvalScore> values;
    // Copies the scores rather than the pointers, so a list taken before a load still holds the
    // old values after the load has written to the same slots.
    for (const EvalParameter& p : e.parameters) values.push_back(*p.entry);
    return values;
}

}  // namespace

// The data file is an independent transcription of the built-in values, one line per half in
// registry order; a wrong number or a misplaced name in either shows up here.
TEST_F(EvalParameters, RegistryMatchesTheReferenceFileInOrderAndValue) {
    std::ifstream in(DefaultsFile);
    ASSERT_TRUE(in.is_open()) << DefaultsFile;
    std::vector<std::pair<std::string, int>> entries;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        // The name is everything before the equals sign and is later compared exactly, so this
        // file may have no blank there. A value that does not start with a number makes std::stoi
        // throw, which fails the test.
        entries.emplace_back(line.substr(0, eq), std::stoi(line.substr(eq + 1)));
    }
    ASSERT_EQ(eval.parameters.size(), 365u);
    ASSERT_EQ(entries.size(), 2 * 365u);
    for (size_t i = 0; i < eval.parameters.size(); i++) {
        const EvalParameter& p = eval.parameters[i];
        EXPECT_EQ(entries[2 * i].first, p.name + "_mid") << "entry " << i;
        EXPECT_EQ(entries[2 * i + 1].first, p.name + "_end") << "entry " << i;
        EXPECT_EQ(entries[2 * i].second, p.entry->mid) << p.name;
        EXPECT_EQ(entries[2 * i + 1].second, p.entry->end) << p.name;
    }
}

TEST_F(EvalParameters, RegistryEntriesAreDistinctTableSlots) {
    // Compares every pair. Two names for one slot would let one line of a data file overwrite
    // another, and two slots under one name would leave one of them out of reach of a lookup by
    // name.
    for (size_t i = 0; i < eval.parameters.size(); i++)
        for (size_t j = i + 1; j < eval.parameters.size(); j++) {
            ASSERT_NE(eval.parameters[i].entry, eval.parameters[j].entry) << eval.parameters[i].name;
            ASSERT_NE(eval.parameters[i].name, eval.parameters[j].name);
        }
    // Squares are named from Black's side.
    EXPECT_EQ(eval.findParameter("psqt_king_a1")->entry, &eval.psqt[King][sq("a1")]);
    EXPECT_EQ(eval.findParameter("outpost_knight_b3")->entry, &eval.outpost_knight[Black][sq("b3")]);
    // Numbers in the names count from 1 and array indices from 0, so queen mobility 28 is slot 27,
    // and file 4, rank 5 of the storm table is [3][4].
    EXPECT_EQ(eval.findParameter("mobility_queen_28")->entry, &eval.mobility_queen[27]);
    EXPECT_EQ(eval.findParameter("eval_pawn_storm_close_4_rank_5")->entry, &eval.pawn_storm[1][3][4]);
    EXPECT_EQ(eval.findParameter("eval_pawn_shield_a_rank_1")->entry, &eval.pawn_shield[0][0]);
    // Lookup gives a null pointer for a name that is not registered. Pawns have no entry on a1,
    // and the case of letters matters, as the next check shows.
    EXPECT_EQ(eval.findParameter("psqt_pawn_a1"), nullptr);
    EXPECT_EQ(eval.findParameter("Bishop_pair"), nullptr);
}

TEST_F(EvalParameters, DefaultsAndDerivedValues) {
    EXPECT_EQ(eval.lazyMargin, 462);
    // First row middlegame, second row endgame, indexed by piece type. The king and the two codes
    // that are no piece are worth 0.
    const int32_t expectedValues[2][8] = {{0, 68, 314, 330, 410, 1094, 0, 0}, {0, 141, 434, 462, 794, 1347, 0, 0}};
    for (int t = 0; t < 8; t++) {
        EXPECT_EQ(eval.pieces_score[t], EvalScore(expectedValues[0][t], expectedValues[1][t]));
        // The board counts material in the default middlegame values, so the lazy cut and the
        // draw tests read the board's counters as they are.
        EXPECT_EQ(BoardMaterial[t], expectedValues[0][t]);
    }
    EXPECT_TRUE(eval.materialInBoardUnits);
    EXPECT_EQ(InsufficientMaterial, 330);

    const int whiteKing = makePiece(White, King), blackKing = makePiece(Black, King);
    // g1 and b1 are file twins (6 ^ 7 = 1), so one stored value has to show up on both.
    EXPECT_EQ(eval.psqt[whiteKing][sq("g1")], EvalScore(12, -53));
    EXPECT_EQ(eval.psqt[whiteKing][sq("b1")], EvalScore(12, -53));
    EXPECT_EQ(eval.psqt[blackKing][sq("a1")], EvalScore(0, -8));
    EXPECT_EQ(eval.psqt[whiteKing][sq("a8")], EvalScore(0, -8));
    EXPECT_EQ(eval.psqt[whiteKing][sq("a1")], EvalScore(7, -81));
    EXPECT_EQ(*eval.findParameter("psqt_king_a8")->entry, EvalScore(7, -81));
    EXPECT_EQ(eval.passed_file[7], EvalScore(6, 23));
    // White's g6 takes its value from the stored entry b3: 46 ^ 56 = 22 is g3, and 22 ^ 7 = 17 is
    // b3.
    EXPECT_EQ(eval.outpost_knight[White][sq("g6")], EvalScore(9, 5));
    EXPECT_EQ(eval.outpost_knight[White][sq("h6")], EvalScore());
}

TEST_F(EvalParameters, DerivedHalvesMirrorTheStoredHalf) {
    for (int t = Pawn; t <= King; t++)
        for (Square s = 0; s < 64; s++) {
            // Codes 8 + t are the white pieces; their tables are the black ones with the ranks
            // turned over.
            EXPECT_EQ(eval.psqt[8 + t][s], eval.psqt[t][s ^ 56]);
            EXPECT_EQ(eval.psqt[t][s], eval.psqt[t][s ^ 7]);
        }
    for (Square s = 0; s < 64; s++) {
        EXPECT_EQ(eval.outpost_knight[White][s], eval.outpost_knight[Black][s ^ 56]);
        EXPECT_EQ(eval.outpost_bishop[Black][s], eval.outpost_bishop[Black][s ^ 7]);
    }
    // The low three bits of these codes are 0 or 7, outside Pawn to King, so their rows must stay
    // zero.
    for (int code : {0, 7, 8, 15})
        for (Square s = 0; s < 64; s++) EXPECT_EQ(eval.psqt[code][s], EvalScore());
    for (int f = 0; f < 8; f++) EXPECT_EQ(eval.passed_file[f], eval.passed_file[7 - f]);
}

TEST_F(EvalParameters, NeutralSetKeepsOnlyMaterialBishopPairAndWeights) {
    eval.setNeutralParameters();
    EXPECT_EQ(eval.lazyMargin, 325);
    EXPECT_EQ(eval.pieces_score[Queen], EvalScore(975, 975));
    // The neutral queen is worth 975 while the board counts 1094, so the board's material counters
    // cannot stand in for the evaluation's own values here.
    EXPECT_FALSE(eval.materialInBoardUnits);
    for (const EvalParameter& p : eval.parameters) {
        if (p.name.rfind("material_", 0) == 0 || p.name == "bishop_pair") continue;
        EXPECT_EQ(*p.entry, EvalScore()) << p.name;
    }
    EXPECT_EQ(eval.pieces_score[Rook], EvalScore(500, 500));
    EXPECT_EQ(eval.bishop_pair, EvalScore(50, 50));
    EXPECT_EQ(eval.king_attackers_weight[Queen], 5);
    // Changing the parameter set must rewrite the slots in place and not register them a second
    // time.
    EXPECT_EQ(eval.parameters.size(), 365u);
}

TEST_F(EvalParameters, DefaultsLoadedOverTheNeutralSetRebuildTheBuiltInTables) {
    ChessEval reference;
    reference.setDefaultParameters();
    eval.setNeutralParameters();
    // The file has lines for registry entries only. The mirrored halves and lazyMargin, which must
    // go from 325 back to 462, therefore have to be derived by the load itself. The king attack
    // weights have no line either, so the comparison also needs them to be equal in both sets.
    ASSERT_TRUE(eval.loadEvalData(DefaultsFile));
    expectSameTables(eval, reference);
}

TEST_F(EvalParameters, EvalDataChangesExactlyTheNamedEntries) {
    TovrinTest::TempDir dir;
    const std::string file = dir.write("tweak.txt",
                                       "psqt_knight_c3_mid=77\n"
                                       "mobility_knight_1_mid = -50\n"
                                       "psqt_pawn_a2_end=99\n"
                                       "bishop_pair_end=+12\n"
                                       "psqt_pawn_a2_end=101\n");  // the later value wins
    // The names stay in registry order across the load, so position i means the same entry in both
    // lists.
    const std::vector<EvalScore> before = registryValues(eval);
    ASSERT_TRUE(eval.loadEvalData(file));
    const std::vector<EvalScore> after = registryValues(eval);
    for (size_t i = 0; i < before.size(); i++) {
        const std::string& name = eval.parameters[i].name;
        // Each line of the file sets one half, so the other half of a named entry, and both halves
        // of all other entries, must keep their old values.
        EvalScore expected = before[i];
        if (name == "psqt_knight_c3") expected.mid = 77;
        if (name == "mobility_knight_1") expected.mid = -50;
        if (name == "psqt_pawn_a2") expected.end = 101;
        if (name == "bishop_pair") expected.end = 12;
        EXPECT_EQ(after[i], expected) << name;
    }
    // Named from Black's side: a black pawn on a2 and a white pawn on a7 (and the h-file twins).
    EXPECT_EQ(eval.psqt[makePiece(Black, Pawn)][sq("a2")].end, 101);
    EXPECT_EQ(eval.psqt[makePiece(White, Pawn)][sq("a7")].end, 101);
    EXPECT_EQ(eval.psqt[makePiece(White, Pawn)][sq("h7")].end, 101);
    // The entry c3 reaches White's f6 by both mirrors: 18 ^ 56 = 42 is c6, and 42 ^ 7 = 45 is f6.
    EXPECT_EQ(eval.psqt[makePiece(White, Knight)][sq("f6")].mid, 77);
}

TEST_F(EvalParameters, EvalDataErrors) {
    struct Case {
        const char* content;
        bool ok;
        std::vector<std::string> log;
        // The built-in value is 24, so 24 here means that no line for this entry took effect.
        int rook7thEnd;  // what the load leaves in rook_7th
    };
    const Case cases[] = {
        // A failure stops the load; entries read before it stay.
        {"rook_7th_end=30\nbishop_pair_xyz=5\nrook_7th_end=31\n", false, {"ERROR bad parameter : bishop_pair_xyz"}, 31},
        {"rook_7th_end=30\nbishop_pair_mid=abc\n", false, {"ERROR bad parameter : bishop_pair_mid"}, 30},
        {"bishop_pair_mid=1.5\nrook_7th_end=30\n", false, {"ERROR bad parameter : bishop_pair_mid"}, 24},
        {"abcd=5\nrook_7th_end=30\n", false, {"ERROR bad parameter : abcd"}, 24},
        {"rook_7th_mid=\n", false, {"ERROR bad parameter : rook_7th_mid"}, 24},
        // An unknown name is skipped and the load goes on.
        {"no_such_thing_mid=5\nrook_7th_end=44\n", true, {"WARNING unknown parameter : no_such_thing"}, 44},
        {"", true, {}, 24},
    };
    for (const Case& c : cases) {
        TovrinTest::TempDir dir;
        const std::string file = dir.write("data.txt", c.content);
        // All cases share one evaluation; without this reset, the value left by one case would
        // show up in the next.
        eval.setDefaultParameters();
        TovrinTest::GlobalLogCapture log(7);
        EXPECT_EQ(eval.loadEvalData(file), c.ok) << c.content;
        // The whole list is compared, so an additional message fails the case as well as a missing
        // one.
        EXPECT_EQ(log.messages(), c.log) << c.content;
        EXPECT_EQ(eval.rook_7th.end, c.rook7thEnd) << c.content;
    }
}

TEST_F(EvalParameters, MissingEvalDataFile) {
    TovrinTest::GlobalLogCapture log(7);
    // A file that cannot be found is a failure, unlike the empty file above, which loads
    // successfully and logs nothing.
    EXPECT_FALSE(eval.loadEvalData("no/such/file.txt"));
    EXPECT_EQ(log.messages(), std::vector<std::string>{"INFO file not found : 'no/such/file.txt'"});
}
