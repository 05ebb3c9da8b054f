// Cost of one static evaluation beside one make + take back, over the same positions.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench_clock.h"
#include "board/fen.h"
#include "eval/evaltests.h"
#include "eval/evaluate.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"

namespace {

// The moves are generated once in main, so move generation stays outside both timed loops.
struct Position {
  Board board;
  std::vector<Move> moves;
};

// Mean nanoseconds per call over rounds times positions. The scores are added to sink, which main
// prints, so the calls keep a visible result and cannot be dropped as dead code.
double eval_ns(std::vector<Position>& positions, int rounds, long& sink) {
  const double start = now_ns();
  long calls = 0;
  for (int r = 0; r < rounds; r++)
    for (Position& p : positions) {
      clobber(&p.board);
      sink += eval_evaluate(&p.board);
      calls++;
    }
  return (now_ns() - start) / static_cast<double>(calls);
}

// Each move is made from the same board, because the take back restores it before the next one.
// The take back is instantiated with color ^ 1, the opposite of the colour that made the move.
template <unsigned color>
long make_takeback_all(Board* b, const std::vector<Move>& moves) {
  for (Move m : moves) {
    makemove_make<color>(b, m);
    // Forces the board after the move out to memory, so that the make and its take back cannot be
    // folded together.
    clobber(b);
    makemove_takeback<color ^ 1>(b, m);
  }
  return static_cast<long>(moves.size());
}

// The colour is chosen once per position and not once per move, so that branch is spread over the
// position's whole move list. The divisor is the number of moves played, not of positions.
double make_ns(std::vector<Position>& positions, int rounds) {
  const double start = now_ns();
  long pairs = 0;
  for (int r = 0; r < rounds; r++)
    for (Position& p : positions)
      pairs += p.board.to_move == WHITE ? make_takeback_all<WHITE>(&p.board, p.moves)
                                        : make_takeback_all<BLACK>(&p.board, p.moves);
  return (now_ns() - start) / static_cast<double>(pairs);
}

}  // namespace

int main() {
  std::vector<Position> eval_set, make_set;
  std::vector<const char*> fens;
  for (const EvalTestRow& row : eval_test_rows()) fens.push_back(row.fen);
  // The perft suite's positions: many piece mixes, castling, en passant and promotions.
  for (const PerftRow& row : perft_test_rows()) fens.push_back(row.fen);
  size_t moves = 0;
  for (const char* fen : fens) {
    Position p{parsing_from_fen_text(fen), {}};
    uint32_t list[MAX_MOVES];
    const unsigned n = movegen_generate_all(&p.board, list);
    for (unsigned i = 0; i < n; i++) p.moves.push_back(static_cast<Move>(list[i]));
    moves += n;
    // This copy must come before the next line, which moves p's contents away.
    eval_set.push_back(p);
    make_set.push_back(std::move(p));
  }

  // Best of several runs of each, interleaved, so that both see the same machine state.
  long sink = 0;
  // Larger than any real timing, so the first run replaces both values.
  double best_eval = 1e18, best_make = 1e18;
  for (int run = 0; run < 7; run++) {
    // The round counts differ because the units do: 20000 rounds over 63 positions are 1,260,000
    // evaluations, while each of the 700 rounds plays every move of every position. The two minima
    // may come from different runs.
    best_eval = std::min(best_eval, eval_ns(eval_set, 20000, sink));
    best_make = std::min(best_make, make_ns(make_set, 700));
  }

  std::printf("positions                   %zu (31 evaluation tests + 32 perft suite)\n",
              fens.size());
  std::printf("legal moves                 %zu\n", moves);
  std::printf("eval_evaluate               %7.1f ns per call\n", best_eval);
  std::printf("make + take back            %7.1f ns per move\n", best_make);
  std::printf("eval / (make + take back)   %7.2f (target <= 1.00)\n", best_eval / best_make);
  std::printf("(checksum %ld)\n", sink);
  return 0;
}
