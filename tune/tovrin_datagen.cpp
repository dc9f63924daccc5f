// Plays the engine against itself and writes the quiet positions of its games, each labelled
// with the game's result and the search's score, one "FEN;result;score" line per position (result
// 1, 0.5 or 0 and the score in centipawns, both from White's point of view).
// scripts/make_training_data.sh runs it in chunks.
//
//   tovrin-datagen --out FILE [--games N] [--seed S] [--nodes N] [--hash MB] [--epd FILE]...
//
// Openings: the standard start position followed by 8 random plies or, for about one game in
// four when EPD files are given, one of their positions followed by 4 random plies. The same
// arguments always give the same file.
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/config.h"
#include "core/bitboard.h"
#include "eval/kpk_bitbase.h"
#include "tune/self_play.h"

using namespace Tovrin;

namespace {

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

int usage() {
    std::fprintf(stderr,
                 "usage: tovrin-datagen --out FILE [--games N] [--seed S] [--nodes N] [--hash MB] [--epd FILE]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outName;
    int games = 100;
    uint64_t seed = 1;
    SelfPlaySettings settings;
    std::vector<std::string> epdFiles;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (arg == "--out") {
            outName = value;
        } else if (arg == "--epd") {
            epdFiles.push_back(value);
        } else if (!isIntegerText(value) || textToInt(value) < 1) {
            return usage();
        } else if (arg == "--games") {
            games = textToInt(value);
        } else if (arg == "--seed") {
            seed = static_cast<uint64_t>(textToInt(value));
        } else if (arg == "--nodes") {
            settings.nodesPerMove = static_cast<uint64_t>(textToInt(value));
        } else if (arg == "--hash") {
            settings.hashMb = textToInt(value);
        } else {
            return usage();
        }
    }
    if (outName.empty()) return usage();

    std::vector<std::string> epdOpenings;
    for (const std::string& name : epdFiles) {
        std::ifstream in(name);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", name.c_str());
            return 1;
        }
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) epdOpenings.push_back(line);  // the board reads an EPD line as a FEN
    }

    std::ofstream out(outName, std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", outName.c_str());
        return 1;
    }

    initSliderTables();
    kpkBitbase();
    ChessSelfPlay selfPlay(settings);
    std::mt19937_64 random(seed);
    long long positions = 0, dropped = 0;
    int played = 0;
    while (played < games) {
        const bool fromEpd = !epdOpenings.empty() && random() % 4 == 0;
        const std::string opening = fromEpd ? epdOpenings[random() % epdOpenings.size()] : StartFen;
        const PlayedGame game = selfPlay.playGame(opening, fromEpd ? 4 : 8, random);
        if (!game.played) {
            dropped++;
            continue;
        }
        played++;
        const char* result = game.whiteResult == 1.0 ? "1" : game.whiteResult == 0.0 ? "0" : "0.5";
        for (const RecordedPosition& p : game.positions) out << p.fen << ';' << result << ';' << p.whiteScore << '\n';
        positions += static_cast<long long>(game.positions.size());
        if (played % 50 == 0 || played == games)
            std::fprintf(stderr, "games %d positions %lld dropped openings %lld\n", played, positions, dropped);
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "error writing %s\n", outName.c_str());
        return 1;
    }
    std::printf("games %d positions %lld\n", played, positions);
    return 0;
}
