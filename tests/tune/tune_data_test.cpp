// Training data lines and the validation split.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/app_test_helpers.h"
#include "tune/training_data.h"

using namespace Tovrin;

// Training data is tested in three steps: parsing one line, choosing lines for validation by their
// number, and reading a whole file, where both results come together in one set. A line is a FEN,
// a result and an optional score, separated by ";".
TEST(TrainingData, LinesAreReadOrRejected) {
    struct Case {
        const char* line;
        bool ok;
        float result;
        // The defaults let rows without a score leave out both fields.
        bool hasScore = false;
        int score = 0;
    };
    // A trailing carriage return is accepted. A second ";" demands a whole number after it, so
    // "1;" and "1;3.5" are refused although the result itself is good.
    const Case cases[] = {
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1;1", true, 1.0f},
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1;0.5", true, 0.5f},
        {"8/8/8/4k3/8/8/8/4K3 b - - 3 40;0\r", true, 0.0f},
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1;1;35", true, 1.0f, true, 35},
        {"8/8/8/4k3/8/8/8/4K3 b - - 3 40;0;-1200\r", true, 0.0f, true, -1200},
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1;1-0", false, 0},
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1;", false, 0},
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1", false, 0},
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1;1;", false, 0},
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1;1;3.5", false, 0},
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1;1;31990", false, 0},  // a mate score
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1;2;35", false, 0},
        {";1", false, 0},
    };
    for (const Case& c : cases) {
        TrainingSample sample;
        EXPECT_EQ(parseTrainingLine(c.line, sample), c.ok) << c.line;
        // What a rejected line leaves in the sample is not checked.
        if (!c.ok) continue;
        EXPECT_EQ(sample.result, c.result) << c.line;
        EXPECT_EQ(sample.hasScore, c.hasScore) << c.line;
        EXPECT_EQ(sample.score, c.score) << c.line;
        EXPECT_EQ(sample.fen.find(';'), std::string::npos) << c.line;
    }
}

TEST(TrainingData, ValidationTakesWholeBlocksOfLines) {
    int validationBlocks = 0;
    const int blocks = 4000;
    for (int b = 0; b < blocks; b++) {
        const uint64_t first = static_cast<uint64_t>(b) * ValidationBlockLines;
        const bool chosen = inValidationSplit(first, 1, 5);
        // The first line, the last line and one in between must share one answer, so that a block
        // is never divided between the two sets.
        EXPECT_EQ(inValidationSplit(first + ValidationBlockLines - 1, 1, 5), chosen);
        EXPECT_EQ(inValidationSplit(first + 777, 1, 5), chosen);
        validationBlocks += chosen;
    }
    // 5 percent of 4000 blocks is 200, and the tolerance of 40 allows 160 to 240.
    EXPECT_NEAR(validationBlocks, blocks * 5 / 100, blocks / 100);
    // Another seed chooses other blocks.
    int same = 0;
    for (int b = 0; b < blocks; b++)
        same += inValidationSplit(b * ValidationBlockLines, 1, 5) && inValidationSplit(b * ValidationBlockLines, 2, 5);
    // Two independent choices of 5 percent would share about 10 of the 4000 blocks, far below this
    // limit of about 100.
    EXPECT_LT(same, validationBlocks / 2);
}

TEST(TrainingData, FileGivesGamesSplitAndRejectedLines) {
    TovrinTest::TempDir dir;
    const std::string name = dir.file("data.txt");
    {
        // The stream is closed at the end of this block, so the whole text is in the file before
        // it is read.
        std::ofstream out(name);
        out << "# games 12\n";
        for (int i = 0; i < 5000; i++) out << "8/8/8/4k3/8/8/8/4K3 w - - 0 " << i + 1 << ";0.5\n";
        out << "broken line\n";
    }
    TrainingSet set;
    ASSERT_TRUE(readTrainingSet(name, 1, 50, set));
    EXPECT_EQ(set.games, 12);
    EXPECT_EQ(set.rejectedLines, 1);
    // Only the sum is fixed, since the seed decides which blocks go where. The header and the
    // broken line belong to neither set.
    EXPECT_EQ(set.training.size() + set.validation.size(), 5000u);
    EXPECT_FALSE(readTrainingSet(dir.file("absent.txt"), 1, 5, set));
}
