// Cost of one static evaluation beside one make + take back, over the same positions.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "board/fen.h"
#include "eval/evaltests.h"
#include "eval/evaluate.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"

namespace {

// The perft suite's positions: many piece mixes, castling, en passant and promotions.
constexpr const char* PERFT_FENS[] = {
    "8/8/8/8/8/8/8/KNknNnNn w - -",
    "8/4k3/5b2/6b1/7B/8/K7/3B4 b - -",
    "3r4/8/4Rrk1/8/8/2K5/8/5R2 b - -",
    "8/8/2q1k3/8/3Q4/3K4/8/8 w - -",
    "3b4/7b/bN3k2/1N3B2/2N5/2K5/b3N3/5b1b w - -",
    "rrN1n1b1/8/1bk5/2Bn4/3K1n2/8/8/RR2N2B w - -",
    "7N/4b1k1/2b2q2/n6n/4B3/1RR5/1K4N1/B5Q1 w - -",
    "8/p4p2/pk6/2p2PP1/2P3p1/2p5/3PK2P/8 w - -",
    "8/8/8/2k5/2pP4/4K3/8/8 b - d3",
    "8/8/8/3k4/2p1pP2/1Q1N4/1K4B1/8 b - f3",
    "1q2b3/k1P1P1P1/8/8/P7/8/1PK5/8 w - - 0 1",
    "7N/2P1b1k1/P1b2q2/n3p2n/2p1B3/1RP4p/1K2PpN1/B5Q1 w - -",
    "2kr3r/1p1bbp2/p1pn1qpp/Q1Pp3P/N5P1/5BB1/PP1RPP2/2K4R w - -",
    "r3k2r/1ppb1ppp/p1n1pq2/3p4/P1PPn3/3BPN2/PB1Q1PPP/R3K2R w KQkq - 2 12",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "8/6bb/8/8/R1pP2k1/4P3/P7/K7 b - d3",
    "8/2p5/3p4/KP5r/1R2p2k/5P2/3P4/8 w - - 0 1",
    "2r3k1/1q1nbppp/r3p3/3pP3/pPpP4/P1Q2N2/2RN1PPP/2R4K b - b3 0 23",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbqkbnr/pPppppp1/8/8/8/8/1PPPPPpP/RNBQKBNR w KQkq - 0 5",
    "8/2k1r3/3r4/8/8/1R6/2K3R1/8 w - -",
    "8/2k5/b6b/8/8/1B6/2K5/6B1 w - -",
    "8/2k1nn2/8/8/8/8/2K2NN1/8 w - -",
    "8/2k2q2/3q4/8/8/8/1QK3Q1/8 w - -",
    "8/p1k4p/8/8/8/8/2K1P1P1/8 w - -",
    "5nkb/5p1p/Q2B2p1/8/P7/5BKP/6P1/6q1 w - - 4 33",
};

struct Position {
  Board board;
  std::vector<Move> moves;
};

// Keeps the compiler from caching results across calls on an unchanged board.
inline void clobber(const void* p) { asm volatile("" : : "g"(p) : "memory"); }

double now_ns() {
  using namespace std::chrono;
  return static_cast<double>(
      duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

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

template <unsigned color>
long make_takeback_all(Board* b, const std::vector<Move>& moves) {
  for (Move m : moves) {
    makemove_make<color>(b, m);
    clobber(b);
    makemove_takeback<color ^ 1>(b, m);
  }
  return static_cast<long>(moves.size());
}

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
  for (const char* fen : PERFT_FENS) fens.push_back(fen);
  size_t moves = 0;
  for (const char* fen : fens) {
    Position p{parsing_from_fen_text(fen), {}};
    uint32_t list[MAX_MOVES];
    const unsigned n = movegen_generate_all(&p.board, list);
    for (unsigned i = 0; i < n; i++) p.moves.push_back(static_cast<Move>(list[i]));
    moves += n;
    eval_set.push_back(p);
    make_set.push_back(std::move(p));
  }

  // Best of several runs of each, interleaved, so that both see the same machine state.
  long sink = 0;
  double best_eval = 1e18, best_make = 1e18;
  for (int run = 0; run < 7; run++) {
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
