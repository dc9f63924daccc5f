/*
 * Reduces the evaluation of training positions to a linear model, so that new parameter values can
 * be scored without running the evaluation again. For each position a Prober raises one entry at a
 * time, measures how far the score moves and stores the resulting count as a term. modelEvaluation
 * later adds the terms, weighted by game phase, to the base score. evaluateSamples takes the
 * direct way and runs the real evaluation for given values. Both divide the samples among threads,
 * each with an evaluation of its own, and join the results in thread order.
 */
#include "tune/eval_trace.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "eval/pawn_hash.h"
#include "tune/parallel_blocks.h"

namespace Tovrin {

namespace {

// Large enough that the evaluation's integer divisions (at most a few units) cannot hide a count
// even where the blend gives an entry its smallest weight, 1/32 of it.
constexpr int Probe = 512;

// Where an entry shows up in a position: it can only count when one of these holds.
struct EntryUse {
    std::vector<std::pair<int, int>> squares;  // (piece code, square): the entry is that piece there
    int pieceType = 0;                         // a piece of this type on the board (mobility)
    bool always = false;
};

// One thread's evaluation with its own tables, to which the tracer adds the probe directly.
class Prober {
public:
    // The order matters: the values have to be in place and the tables derived before findCopies
    // compares cells. The copies point into this object's own eval, so a Prober must not be copied
    // or moved; its users hold it by pointer.
    explicit Prober(const std::vector<int>& values) : pawnHash(std::make_unique<ChessPawnHash>()) {
        eval.setDefaultParameters();
        writeParameterValues(eval, values);
        findCopies();
    }

    // Traces one position; false when its evaluation does not depend on the entries.
    bool trace(const ChessBoard& board, TracedPosition& position, std::vector<TraceTerm>& terms, long long& inexact) {
        const int phaseSum = board.phaseWeight[White] + board.phaseWeight[Black];
        int scale = 32;
        if (phaseSum < EndgamePhaseLimit) {
            const EndgameVerdict verdict = evaluateEndgame(eval, board);
            // An exact verdict replaces the normal evaluation, so no entry could move the score
            // and there is nothing to trace.
            if (verdict.exact) return false;
            scale = verdict.scale;
        }
        const int phase = std::min(phaseSum, MaxPhase);
        // The two weights say how much of an entry's middle and end values reaches the score. At
        // half of MaxPhase with a scale of 16, weightMid is 0.5 and weightEnd is 0.5 * 0.5 = 0.25.
        position.weightMid = static_cast<float>(phase) / MaxPhase;
        position.weightEnd = static_cast<float>(scale) / 32.0f * static_cast<float>(MaxPhase - phase) / MaxPhase;
        const double weight = static_cast<double>(position.weightMid) + position.weightEnd;
        // With phase 0 and scale 0 neither half counts, and the division below would be by zero.
        if (weight <= 0) return false;

        const int base = evaluateFresh(board);
        position.base = static_cast<float>(base);
        position.first = static_cast<uint32_t>(terms.size());
        for (size_t i = 0; i < copies.size(); i++) {
            if (!used(i, board)) continue;
            // Both halves move by the same amount, so the score changes by count * Probe * weight.
            // With a weight of 0.75 an entry used twice moves it by 2 * 512 * 0.75 = 768, and
            // dividing by 384 gives back 2. The opposite shift must follow before the next entry
            // is probed.
            shift(i, Probe);
            const int probed = evaluateFresh(board);
            shift(i, -Probe);
            const double exact = (probed - base) / (Probe * weight);
            const double count = std::round(exact);
            // Integer divisions in the evaluation leave small deviations, which rounding removes.
            // A larger one, such as 1.4, is still stored as 1 but reported as inexact, because the
            // entry did not act linearly there.
            if (std::abs(exact - count) > 0.3) inexact++;
            // The score is from White's side, so counts can be negative, and an entry used equally
            // by both sides cancels to 0 and needs no term.
            if (count != 0) terms.push_back({static_cast<uint16_t>(i), static_cast<int16_t>(count)});
        }
        position.count = static_cast<uint32_t>(terms.size()) - position.first;
        return true;
    }

private:
    // The pawn hash would hand back pawn terms computed before the probe: every evaluation
    // here recomputes them.
    int evaluateFresh(const ChessBoard& board) {
        // The complement differs from the key in every bit, so the stored slot cannot match and
        // the pawn terms are computed with the shifted values.
        if (board.pawnKey != 0) pawnHash->slot(board.pawnKey).key = ~board.pawnKey;
        return whiteEvaluation(eval, board, *pawnHash);
    }

    void shift(size_t entry, int delta) {
        for (EvalScore* s : copies[entry]) {
            s->mid += delta;
            s->end += delta;
        }
    }

    bool used(size_t entry, const ChessBoard& board) const {
        const EntryUse& use = uses[entry];
        if (use.always) return true;
        if (use.pieceType != 0) return (board.pieces(Black, use.pieceType) | board.pieces(White, use.pieceType)) != 0;
        for (const auto& [code, square] : use.squares)
            if (board.pieceOn(square) == code) return true;
        return false;
    }

    // The table cells that deriveTables copies from each entry, found by changing the entry and
    // looking at what follows it; and where each entry can count.
    void findCopies() {
        // A block of table cells seen as one flat array, so that a single loop can compare tables
        // of different shapes.
        struct Span {
            EvalScore* first;
            int size;
            int kind;  // 0 psqt [code][square], 1 knight outposts, 2 bishop outposts, 3 other
        };
        const Span spans[] = {{&eval.psqt[0][0], 16 * 64, 0},
                              {&eval.outpost_knight[0][0], 2 * 64, 1},
                              {&eval.outpost_bishop[0][0], 2 * 64, 2},
                              {&eval.passed_file[0], 8, 3}};
        copies.assign(eval.parameters.size(), {});
        uses.assign(eval.parameters.size(), {});
        for (size_t i = 0; i < eval.parameters.size(); i++) {
            EvalScore* entry = eval.parameters[i].entry;
            const EvalScore saved = *entry;
            std::vector<EvalScore> before;
            for (const Span& span : spans) before.insert(before.end(), span.first, span.first + span.size);
            // Changing only the middle half is enough to reveal the copies, since the comparison
            // below looks at that half alone.
            entry->mid += 1;
            eval.deriveTables();
            size_t k = 0;
            bool inSpan = false;
            for (const Span& span : spans)
                for (int j = 0; j < span.size; j++, k++) {
                    EvalScore* cell = span.first + j;
                    // An unchanged cell does not follow the entry. The entry's own cell is
                    // accepted in any case, so an entry lying inside a table is always among its
                    // own copies.
                    if (cell->mid == before[k].mid && cell != entry) continue;
                    inSpan = true;
                    copies[i].push_back(cell);
                    // The flat index is split back into row and square: j = 200 is piece code 3 on
                    // square 8. In the outpost tables the row is the colour, so j = 70 is colour 1
                    // on square 6.
                    if (span.kind == 0) uses[i].squares.push_back({j / 64, j % 64});
                    if (span.kind == 1) uses[i].squares.push_back({makePiece(j / 64, Knight), j % 64});
                    if (span.kind == 2) uses[i].squares.push_back({makePiece(j / 64, Bishop), j % 64});
                    if (span.kind == 3) uses[i].always = true;
                }
            *entry = saved;
            // The tables are derived again from the restored entry; otherwise the next entry would
            // be compared with cells still carrying this one's change.
            eval.deriveTables();
            // No listed table changed, so the evaluation is taken to read the entry itself. A
            // mobility entry matters only with its piece on the board; anything else is probed in
            // every position.
            if (!inSpan) {
                copies[i].push_back(entry);
                uses[i].pieceType = mobilityPieceType(entry);
                uses[i].always = uses[i].pieceType == 0;
            }
        }
    }

    // The entry is identified by its address inside one of the mobility arrays. The result 0 means
    // that it lies in none of them, which callers rely on as "no piece type".
    int mobilityPieceType(const EvalScore* entry) const {
        auto within = [entry](const EvalScore* first, size_t size) { return entry >= first && entry < first + size; };
        if (within(eval.mobility_knight, std::size(eval.mobility_knight))) return Knight;
        if (within(eval.mobility_bishop, std::size(eval.mobility_bishop))) return Bishop;
        if (within(eval.mobility_rook, std::size(eval.mobility_rook))) return Rook;
        if (within(eval.mobility_queen, std::size(eval.mobility_queen))) return Queen;
        return 0;
    }

    ChessEval eval;
    std::unique_ptr<ChessPawnHash> pawnHash;
    // Both vectors are indexed like eval.parameters, and that index is also the entry number
    // stored in a term.
    std::vector<std::vector<EvalScore*>> copies;
    std::vector<EntryUse> uses;
};

// One thread's share of the trace. Each position's first index counts from the start of this
// block's own terms until the blocks are joined.
struct TraceBlock {
    std::vector<TracedPosition> positions;
    std::vector<TraceTerm> terms;
    long long skipped = 0;
    long long inexact = 0;
};

}  // namespace

// Entry i has its middle value at 2 * i and its end value at 2 * i + 1; the writer and the model
// below depend on this layout.
std::vector<int> readParameterValues(const ChessEval& eval) {
    std::vector<int> values;
    values.reserve(eval.parameters.size() * 2);
    for (const EvalParameter& p : eval.parameters) {
        values.push_back(p.entry->mid);
        values.push_back(p.entry->end);
    }
    return values;
}

void writeParameterValues(ChessEval& eval, const std::vector<int>& values) {
    // A vector that is too short leaves the remaining entries unchanged. The tables must be
    // derived afterwards, or the evaluation would go on using cells copied from the old values.
    for (size_t i = 0; i < eval.parameters.size() && 2 * i + 1 < values.size(); i++)
        *eval.parameters[i].entry = EvalScore(values[2 * i], values[2 * i + 1]);
    eval.deriveTables();
}

int whiteEvaluation(const ChessEval& eval, const ChessBoard& board, ChessPawnHash& pawnHash) {
    const int score = eval.evaluate<false>(board, pawnHash, -EvalInfinity, EvalInfinity, White);
    // The evaluation scores for the side to move, so -30 with Black to move becomes +30 for White.
    return board.sideToMove == White ? score : -score;
}

EvalTrace traceEvaluation(const std::vector<TrainingSample>& samples, const std::vector<int>& values, int threads) {
    threads = std::max(threads, 1);
    // Each thread probes its own copy of the evaluation: the probes change its entries.
    std::vector<std::unique_ptr<Prober>> probers;
    for (int t = 0; t < threads; t++) probers.push_back(std::make_unique<Prober>(values));

    std::vector<TraceBlock> blocks(static_cast<size_t>(threads));
    // Each thread writes only to the block and the prober with its own index, so no locking is
    // needed.
    forEachBlock(samples.size(), threads, [&](size_t t, size_t first, size_t last) {
        TraceBlock& block = blocks[t];
        ChessBoard board;
        for (size_t i = first; i < last; i++) {
            TracedPosition position;
            position.result = samples[i].result;
            // The order matters: a board is tested only after its text was read, and traced only
            // if it is playable. trace returns false before it adds a term, so a skipped sample
            // leaves none behind.
            if (!board.setFen(samples[i].fen) || !board.isPlayable() ||
                !probers[t]->trace(board, position, block.terms, block.inexact)) {
                block.skipped++;
                continue;
            }
            block.positions.push_back(position);
        }
    });

    // Joined in thread order: the same trace whatever the number of threads.
    EvalTrace trace;
    // The model measures changes from these values, so they have to be the ones the probers were
    // built with.
    trace.origin = values;
    for (TraceBlock& block : blocks) {
        const uint32_t offset = static_cast<uint32_t>(trace.terms.size());
        for (TracedPosition& p : block.positions) {
            // Turns the index within the block into one within the joined list: after 1000 earlier
            // terms, a first of 5 becomes 1005. The offset is taken before this block's terms are
            // appended.
            p.first += offset;
            trace.positions.push_back(p);
        }
        trace.terms.insert(trace.terms.end(), block.terms.begin(), block.terms.end());
        trace.skipped += block.skipped;
        trace.inexact += block.inexact;
    }
    return trace;
}

void evaluateSamples(const std::vector<TrainingSample>& samples, const std::vector<int>& values, int threads,
                     std::vector<float>& evals, std::vector<float>& results) {
    threads = std::max(threads, 1);
    std::vector<std::unique_ptr<ChessEval>> evaluations;
    for (int t = 0; t < threads; t++) {
        evaluations.push_back(std::make_unique<ChessEval>());
        evaluations.back()->setDefaultParameters();
        writeParameterValues(*evaluations.back(), values);
    }
    std::vector<std::vector<float>> blockEvals(static_cast<size_t>(threads)), blockResults(static_cast<size_t>(threads));
    forEachBlock(samples.size(), threads, [&](size_t t, size_t first, size_t last) {
        // The values stay fixed here, so cached pawn terms remain valid from one position to the
        // next and need no clearing, unlike in the tracer.
        auto pawnHash = std::make_unique<ChessPawnHash>();
        ChessBoard board;
        for (size_t i = first; i < last; i++) {
            if (!board.setFen(samples[i].fen) || !board.isPlayable()) continue;
            // Evaluation and result are added together, so equal indexes belong to the same
            // sample. Unusable samples are left out, which means an index need not match the one
            // in the input.
            blockEvals[t].push_back(static_cast<float>(whiteEvaluation(*evaluations[t], board, *pawnHash)));
            blockResults[t].push_back(samples[i].result);
        }
    });
    evals.clear();
    results.clear();
    for (size_t t = 0; t < blockEvals.size(); t++) {
        evals.insert(evals.end(), blockEvals[t].begin(), blockEvals[t].end());
        results.insert(results.end(), blockResults[t].begin(), blockResults[t].end());
    }
}

// With values equal to the trace's origin every difference is 0 and the base comes back. A term
// with count 2 and weights 0.5 and 0.25, whose values rose by 4 and 8, adds 2 * (2 + 2) = 8.
double modelEvaluation(const EvalTrace& trace, const TracedPosition& position, const double* values) {
    double value = position.base;
    const TraceTerm* term = trace.terms.data() + position.first;
    for (uint32_t j = 0; j < position.count; j++, term++) {
        const size_t i = 2 * size_t{term->entry};
        value += term->count * (position.weightMid * (values[i] - trace.origin[i]) +
                                position.weightEnd * (values[i + 1] - trace.origin[i + 1]));
    }
    return value;
}

}  // namespace Tovrin
