// Cost of one network evaluation as the Strong search makes it (a move made, the child's
// accumulators brought from the parent's, the output layer, the move taken back) beside the
// hand-written evaluation over the same moves, and beside a refresh from nothing.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_clock.h"
#include "board/fen.h"
#include "eval/evaltests.h"
#include "eval/evaluate.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "nnue/evaluate.h"

namespace {

struct Position {
  Board board;
  std::vector<Move> moves;
};

enum class Work { none, classic, network, refresh };

// Every move of every position made, evaluated (or not) and taken back; ns per move.
template <unsigned color>
long run_moves(Position& p, AccumulatorStack& stack, Work work, long& sink) {
  Board* b = &p.board;
  for (Move m : p.moves) {
    makemove_make<color>(b, m);
    clobber(b);
    if (work == Work::classic) sink += eval_evaluate(b);
    if (work == Work::network) sink += nnue_evaluate(b, stack, 1);
    if (work == Work::refresh) sink += nnue_evaluate_full(b);
    makemove_takeback<color ^ 1>(b, m);
  }
  return static_cast<long>(p.moves.size());
}

double per_move(std::vector<Position>& positions, AccumulatorStack& stack, Work work, int rounds,
                long& sink) {
  const double start = now_ns();
  long calls = 0;
  for (int r = 0; r < rounds; r++)
    for (Position& p : positions) {
      // The parent's accumulators are current, as at a node that has evaluated.
      nnue_stack_reset(stack);
      sink += nnue_evaluate(&p.board, stack, 0);
      calls += p.board.to_move == WHITE ? run_moves<WHITE>(p, stack, work, sink)
                                        : run_moves<BLACK>(p, stack, work, sink);
    }
  return (now_ns() - start) / static_cast<double>(calls);
}

}  // namespace

int main() {
  std::vector<Position> positions;
  for (const EvalTestRow& row : eval_test_rows())
    positions.push_back({parsing_from_fen_text(row.fen), {}});
  for (const PerftRow& row : perft_test_rows())
    positions.push_back({parsing_from_fen_text(row.fen), {}});
  size_t moves = 0;
  for (Position& p : positions) {
    uint32_t list[MAX_MOVES];
    const unsigned n = movegen_generate_all(&p.board, list);
    for (unsigned i = 0; i < n; i++) p.moves.push_back(static_cast<Move>(list[i]));
    moves += n;
  }
  std::unique_ptr<AccumulatorStack> stack(new AccumulatorStack);
  long sink = 0;
  double best[4] = {1e18, 1e18, 1e18, 1e18};
  for (int run = 0; run < 7; run++)
    for (int w = 0; w < 4; w++)
      best[w] = std::min(best[w], per_move(positions, *stack, static_cast<Work>(w), 300, sink));
  std::printf("positions                        %zu, legal moves %zu\n", positions.size(), moves);
  std::printf("make + take back                 %7.1f ns per move\n", best[0]);
  std::printf("hand-written evaluation          %7.1f ns per call\n", best[1] - best[0]);
  std::printf("network, updated from the parent %7.1f ns per call (%s output layer)\n",
              best[2] - best[0], nnue_output_in_vector_unit() ? "AVX2" : "scalar");
  std::printf("network, summed from nothing     %7.1f ns per call\n", best[3] - best[0]);
  std::printf("(checksum %ld)\n", sink);
  return 0;
}
