// Personality files: what they change, what they log, and that no file can leave the
// evaluation half-loaded.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "eval/eval_test_support.h"

using namespace Tovrin;
using Messages = std::vector<std::string>;

namespace {

// Each test writes small text files into a temporary directory, loads them into the fixture's eval
// and compares the exact log lines, the loaded terms and the resulting scores. A reference score
// or evaluator with the default parameters supplies the expected side where no literal is given.
// Plain scores come from score(), while eval.evaluate() runs the variant in which randomness and
// group percentages take effect. Baselines and boards meant to predate a personality must be made
// before the load, because loading changes eval in place.
const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const MiddleGame = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 1";

class PersonalityFile : public TovrinTest::EvalFixture {
protected:
    // Returns the path, which the tests reuse inside EvalData lines and in the expected log
    // messages.
    std::string write(const std::string& name, const std::string& content) { return dir.write(name, content); }

    // Loads with the log captured at INFO, WARNING and ERROR; returns the messages.
    Messages load(const std::string& file, bool expectLoaded = true) {
        // The capture has to exist before the load starts, and its messages are read before it
        // goes out of scope.
        TovrinTest::GlobalLogCapture log(7);
        EXPECT_EQ(eval.loadPersonality(file), expectLoaded) << file;
        // The active flag must match the return value, so a failed load also has to switch off a
        // personality that was active before.
        EXPECT_EQ(eval.personalityActive, expectLoaded);
        return log.messages();
    }

    TovrinTest::TempDir dir;
};

// A suite name of its own lets a test filter select or leave out the slower random rounds.
class PersonalityFuzz : public PersonalityFile {};

}  // namespace

TEST_F(PersonalityFile, RandomnessAloneKeepsTheTablesAndMixesInTheKey) {
    const int plain = score(MiddleGame);
    const std::string file = write("random.txt", "Randomness=50\n");
    EXPECT_EQ(load(file), (Messages{"INFO load personality " + file, "INFO init personality"}));
    ChessEval reference;
    reference.setDefaultParameters();
    EXPECT_EQ(eval.pieces_score[Queen], reference.pieces_score[Queen]);
    EXPECT_EQ(eval.outpost_knight[White][36], reference.outpost_knight[White][36]);
    EXPECT_EQ(eval.personality.randomness, 50);

    const ChessBoard b = board(MiddleGame);
    // The remainder 0 to 199 shifted down by 100 gives noise from -100 to 99. It depends only on
    // the position key, so the same position gets the same noise.
    const int noise = static_cast<int>(b.key % 200) - 100;
    // At 50 percent, noise and score count half each. The tempo bonus of 10 is taken out before
    // mixing and added back afterwards: a plain score of 30 with noise 40 gives (40 + 20) / 2 + 10
    // = 40.
    EXPECT_EQ(eval.evaluate(b, *pawnHash, -EvalInfinity, EvalInfinity, White), (noise + (plain - 10)) / 2 + 10);
}

TEST_F(PersonalityFile, MissingPersonalityFileRestoresTheDefaults) {
    // Start from a state that is wrong on purpose: without the neutral set and the raised flag, a
    // load that reset nothing could still pass.
    eval.setNeutralParameters();
    eval.personalityActive = true;
    EXPECT_EQ(load(dir.file("absent.txt"), false), (Messages{"WARNING error loading personality file"}));
    // The neutral set has a lazy margin of 325, so 462 shows that the defaults came back.
    EXPECT_EQ(eval.lazyMargin, 462);
    EXPECT_EQ(load("", false), (Messages{"WARNING error loading personality file"}));
    EXPECT_EQ(eval.pieces_score[Queen], EvalScore(1094, 1347));
    EXPECT_TRUE(eval.materialInBoardUnits);
}

TEST_F(PersonalityFile, EvalDataProblemsFallBackToTheDefaults) {
    struct Case {
        const char* evalData;     // content of the eval data file, or null for a missing file
        Messages expectedMiddle;  // log lines between "load personality" and "init personality"
    };
    // A broken eval data file logs its specific cause and then the general error, yet the
    // personality load still succeeds. A bad suffix such as _max and trailing characters as in 12x
    // both reject the file.
    const Case cases[] = {
        {nullptr, {"INFO file not found : '" + dir.file("missing.txt") + "'", "ERROR error loading eval data file"}},
        {"bishop_pair_max=3\n", {"ERROR bad parameter : bishop_pair_max", "ERROR error loading eval data file"}},
        {"psqt_queen_d1_mid=12x\n", {"ERROR bad parameter : psqt_queen_d1_mid", "ERROR error loading eval data file"}},
    };
    for (const Case& c : cases) {
        const std::string data = c.evalData ? write("data.txt", c.evalData) : dir.file("missing.txt");
        // Only the endgame half of the queen is overridden, so the expected (1094, 1400) mixes a
        // default midgame value with the personality's own.
        const std::string file = write("p.txt", "EvalData=" + data + "\nQueenValueEnd=1400\n");
        Messages expected{"INFO load personality " + file};
        expected.insert(expected.end(), c.expectedMiddle.begin(), c.expectedMiddle.end());
        expected.push_back("INFO init personality");
        EXPECT_EQ(load(file), expected);
        // Built-in tables with the personality's own values on top.
        EXPECT_EQ(eval.psqt[makePiece(White, Queen)][3], EvalScore(22, -48));
        EXPECT_EQ(eval.bishop_pair, EvalScore(15, 76));
        EXPECT_EQ(eval.pieces_score[Queen], EvalScore(1094, 1400));
    }
}

TEST_F(PersonalityFile, EvalDataStartsFromTheNeutralSet) {
    const std::string data = write("data.txt", "material_pawn_mid=90\nunknown_key_end=1\npsqt_knight_d4_mid=20\n");
    const std::string file = write("p.txt", "EvalData=" + data + "\n");
    EXPECT_EQ(load(file), (Messages{"INFO load personality " + file, "WARNING unknown parameter : unknown_key",
                                    "INFO init personality"}));
    // The file gives only the midgame half; the endgame half keeps the neutral 100. The unknown
    // key just above caused a warning and did not stop the lines after it.
    EXPECT_EQ(eval.pieces_score[Pawn], EvalScore(90, 100));
    EXPECT_EQ(eval.pieces_score[Knight], EvalScore(325, 325));
    EXPECT_EQ(eval.bishop_pair, EvalScore(50, 50));
    // Squares count from a1 = 0 along the ranks, so d4 is 3 * 8 + 3 = 27.
    EXPECT_EQ(eval.psqt[Knight][27], EvalScore(20, 0));
    EXPECT_EQ(eval.psqt[Knight][28], EvalScore(20, 0));  // e4 mirrors d4
    EXPECT_EQ(eval.doubled_pawn, EvalScore());
    EXPECT_EQ(eval.lazyMargin, 325);
    // The personality's own pawn value follows the eval data, so a file without PawnValueMid does
    // not put the default 68 back over the 90.
    EXPECT_EQ(eval.personality.pawnValueMid, 90);
}

TEST_F(PersonalityFile, ValuesAndTheirErrors) {
    const std::string file = write("p.txt",
                                   "PawnValueMid=abc\n"
                                   "KnightValueMid=300\n"
                                   "KnightValueMid=+320\n"  // the later value wins
                                   "Rook7thRankEnd=30\n"
                                   "PawnIsolatedMid=-7\n"
                                   "PassedPawns=1.5\n"
                                   "EvalData=\n"
                                   "SomethingElse=1\n");
    // A malformed number is logged and its term keeps the default, while the load goes on and
    // succeeds. SomethingElse draws no message, unlike an unknown key in an eval data file.
    EXPECT_EQ(load(file), (Messages{"INFO load personality " + file,
                                    "ERROR wrong integer value in parameter PawnValueMid : abc",
                                    "ERROR wrong integer value in parameter PassedPawns : 1.5",
                                    "INFO init personality"}));
    EXPECT_EQ(eval.pieces_score[Pawn], EvalScore(68, 141));
    EXPECT_EQ(eval.pieces_score[Knight], EvalScore(320, 434));
    EXPECT_EQ(eval.rook_7th, EvalScore(-3, 30));
    EXPECT_EQ(eval.isolated_pawn, EvalScore(-7, -20));
    EXPECT_EQ(eval.personality.passedPawns, 100);
    // The board's material counters keep their fixed units; the evaluation counts in its own.
    EXPECT_FALSE(eval.materialInBoardUnits);
    const ChessBoard b = board(StartFen);
    // The board is set up after the load, yet its sum is 3746 in fixed units; the personality's
    // knight value of 320 does not enter it.
    EXPECT_EQ(b.material[White], 8 * 68 + 2 * 314 + 2 * 330 + 2 * 410 + 1094);
}

TEST_F(PersonalityFile, PieceValuesReachBoardsSetUpBeforeAndAfter) {
    struct Case {
        const char* fen;
        int alpha, beta;
        std::optional<int> withPersonality;   // the score under the personality, where it is known
    };
    // Scores are seen from the side to move: in the second case Black is to move and a knight
    // down, hence -900. Both knight halves are 900, so the phase blend drops out, and the lazy
    // result carries no tempo bonus.
    const Case cases[] = {
        // Far outside the window: the lazy cut returns the material in the personality's values,
        // both halves blended by the phase (20 of 24 without White's queen): (2000 * 20 + 1347 *
        // 4) / 24.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", 0, 1, -1891},
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 500, 501, -900},
        // A lone knight cannot mate, however much it is worth; a rook can.
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", -EvalInfinity, EvalInfinity, 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", -EvalInfinity, EvalInfinity, std::nullopt},
        {MiddleGame, -EvalInfinity, EvalInfinity, std::nullopt},
    };
    ChessEval untouched;
    untouched.setDefaultParameters();
    std::vector<ChessBoard> before;
    // These boards are built under the default values. Matching scores later prove that piece
    // values are read at evaluation time and not frozen into the board.
    for (const Case& c : cases) before.push_back(board(c.fen));

    const std::string file = write("heavy.txt", "KnightValueMid=900\nKnightValueEnd=900\nQueenValueMid=2000\n");
    load(file);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int after = eval.evaluate(board(c.fen), *pawnHash, c.alpha, c.beta, White);
        EXPECT_EQ(eval.evaluate(before[i], *pawnHash, c.alpha, c.beta, White), after) << c.fen;
        if (c.withPersonality) {
            EXPECT_EQ(after, *c.withPersonality) << c.fen;
        }
    }
    // Index 3 is the lone rook, whose exact score is not listed above; keep it in step with the
    // order of the cases.
    EXPECT_NE(eval.evaluate(before[3], *pawnHash, -EvalInfinity, EvalInfinity, White), 0);

    load(dir.file("absent.txt"), false);  // back to the built-in parameters
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(eval.evaluate(before[i], *pawnHash, c.alpha, c.beta, White),
                  untouched.evaluate(board(c.fen), *pawnHash, c.alpha, c.beta, White))
            << c.fen;
    }
}

TEST_F(PersonalityFile, OutpostPercentages) {
    ChessEval reference;
    reference.setDefaultParameters();
    struct Case {
        const char* content;
        int knightPercent;
        int bishopPercent;
    };
    const Case cases[] = {{"OutpostKnight=0\n", 0, 100},
                          {"OutpostKnight=200\n", 200, 100},
                          {"OutpostBishop=50\n", 100, 50}};
    // The cases share one eval, so each load must scale the defaults and not the current tables.
    // Otherwise the zero from the first case would survive the 200 percent of the second.
    for (const Case& c : cases) {
        load(write("p.txt", c.content));
        for (int colour = 0; colour < 2; colour++)
            for (Square s = 0; s < 64; s++) {
                const EvalScore k = reference.outpost_knight[colour][s];
                const EvalScore b = reference.outpost_bishop[colour][s];
                // Each half is multiplied before the integer division, which truncates toward
                // zero: 7 at 50 percent gives 350 / 100 = 3, and -7 gives -3.
                EXPECT_EQ(eval.outpost_knight[colour][s],
                          EvalScore(k.mid * c.knightPercent / 100, k.end * c.knightPercent / 100));
                EXPECT_EQ(eval.outpost_bishop[colour][s],
                          EvalScore(b.mid * c.bishopPercent / 100, b.end * c.bishopPercent / 100));
            }
    }
}

TEST_F(PersonalityFile, GroupPercentagesScaleTheirTerms) {
    const int plain = score(MiddleGame);
    load(write("p.txt", "PassedPawns=100\nPawnShield=100\nKingSafetyOwn=100\nMobilityOpp=100\n"));
    // 100 percent is the identity, so the personality variant must match the plain score exactly,
    // without rounding loss.
    EXPECT_EQ(eval.evaluate(board(MiddleGame), *pawnHash, -EvalInfinity, EvalInfinity, White), plain);
    load(write("p.txt", "PawnShield=0\nMobilityOwn=0\nMobilityOpp=0\n"));
    EXPECT_NE(eval.evaluate(board(MiddleGame), *pawnHash, -EvalInfinity, EvalInfinity, White), plain);
}

// Random files of mixed sense and garbage: a load must never crash, and afterwards the tables
// are whole: the symmetric start position scores exactly the tempo bonus under the plain
// evaluation, and a failed load leaves the built-in parameters.
TEST_F(PersonalityFuzz, RandomFilesNeverLeaveBrokenTables) {
    // The fixed seed makes a failing round repeatable with the same build. Adding or removing an
    // rng() call changes the files of the rounds after it.
    std::mt19937_64 rng(20240611);
    // The list mixes personality keys, eval data keys and names that neither format knows, so
    // either loader also meets keys of the other.
    const std::vector<std::string> keys = {
        "PawnValueMid", "QueenValueEnd", "BishopPairMid", "Rook7thRankEnd", "OutpostKnight", "OutpostBishop",
        "PassedPawns", "PawnShield", "KingSafetyOwn", "KingSafetyOpp", "MobilityOwn", "MobilityOpp", "Randomness",
        "psqt_knight_c3_mid", "material_queen_end", "bishop_pair_mid", "mobility_queen_28_end",
        "eval_pawn_storm_open_1_rank_2_mid", "passed_pawn_base_7_end", "trapped_rook_xyz", "x", "EvalData"};
    const std::vector<std::string> values = {"0",     "1",   "-1",    "100",        "+25", "abc",         "",
                                             "99999", "1.5", "-2147483648", "2147483647", "9999999999", " 7 "};
    auto pick = [&rng](const auto& list) { return list[rng() % list.size()]; };
    auto randomText = [&]() {
        std::string text;
        const int lines = static_cast<int>(rng() % 12);
        for (int i = 0; i < lines; i++) {
            switch (rng() % 4) {
                case 0: {  // random bytes
                    const int n = static_cast<int>(rng() % 40);
                    // The bytes can include line breaks and zeros, so one random line may reach
                    // the parser as several.
                    for (int j = 0; j < n; j++) text += static_cast<char>(rng() % 256);
                    break;
                }
                case 1:
                    text += "# " + pick(values);
                    break;
                default:
                    // About one line in five gets a doubled equals sign, which leaves a stray one
                    // at the start of the value.
                    text += pick(keys) + (rng() % 5 ? "=" : "==") + pick(values);
            }
            text += rng() % 7 ? "\n" : "\r\n";
        }
        return text;
    };

    for (int round = 0; round < 150; round++) {
        const std::string data = write("data.txt", randomText());
        std::string text = randomText();
        // Half the rounds append an eval data line, and a quarter of those name a missing file,
        // which exercises the fallback to the defaults.
        if (rng() % 2) text += "EvalData=" + (rng() % 4 ? data : dir.file("missing.txt")) + "\n";
        const std::string file = write("p.txt", text);

        // Rounds 9, 19 and so on pass the same kind of text straight to the eval data loader, 15
        // of the 150 rounds.
        const bool loaded = round % 10 == 9 ? eval.loadEvalData(file) : eval.loadPersonality(file);
        (void)loaded;
        // Both sides hold mirrored pieces, so every term cancels whatever its value, and only the
        // tempo of 10 remains. A table loaded for one colour alone would break this.
        EXPECT_EQ(score(StartFen), 10) << text;
        EXPECT_EQ(score("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 10) << text;
        // The personality variant runs on any loaded value without overflow or crash.
        eval.evaluate(board(MiddleGame), *pawnHash, -EvalInfinity, EvalInfinity, White);
        // Emptying the hash keeps pawn scores made with this round's terms out of the next round.
        pawnHash->clear();
    }
}
