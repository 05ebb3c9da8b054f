// The evaluation test suite: fixed positions checked against target bounds.
#include "eval/evaltests.h"

#include <cstdlib>

#include "board/fen.h"
#include "board/output.h"
#include "eval/evaluate.h"

namespace {

// The bounds are targets for the evaluation; not every row falls inside them.
constexpr EvalTestRow ROWS[] = {
    {"startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0},
    {"pos1", "r1bqkb1r/ppp2ppp/2n1pn2/8/2PPp3/2N1B3/PP3PPP/R2QKBNR w KQkq - 2 6", -150, -10},
    {"pos2", "r7/ppk3p1/2pq1n1p/3p1B2/3P4/2N5/PPP2PPP/1R2R1K1 w - - 0 23", -150, -5},
    {"mateless-1", "8/8/2n1K3/8/8/5k2/8/8 w - - 0 1", -50, 0},
    {"mateless-2", "8/8/2n1K3/8/8/5k2/1n6/8 w - - 0 1", -50, 0},
    {"mateless-3", "8/8/2R1K3/8/8/5k2/1n6/8 w - - 0 1", 0, 100},
    {"rd1-game-1", "1rbqk2r/b1p2ppp/p1np1n2/Pp2p3/3PP3/1BP2N2/1P3PPP/RNBQ1RK1 w k - 1 11", 60, 200},
    {"rd1-game-2", "rnbqr1k1/ppb2ppp/2pp1n2/4p3/NPP5/P2P1NP1/4PPBP/R1BQ1RK1 w - - 1 11", 0, 50},
    {"rd1-game-3", "r1b1kb1r/1p1p1ppp/1q2p3/1p2n3/2P2Bn1/2N1P1PP/PP3P2/R2QKB1R w KQkq - 0 11", -550,
     50},
    {"rd1-game-4", "1rbq1rk1/ppp2pp1/2n4p/2b1p3/8/2PP1NP1/P1Q1PPBP/R1B2RK1 w - - 2 11", -50, 50},
    {"rd2-game-1", "rnbqr1k1/pp2bppp/5n2/2pP4/2P5/P1N5/1P2B1PP/R1BQK1NR w KQ - 3 11", -40, 40},
    {"rd2-game-2", "r1b1kb1r/ppp2pp1/2p5/4Pn1p/8/2N2N1P/PPP2PP1/R1B2RK1 w - - 0 11", 20, 100},
    {"rd2-game-3", "r1bqk2r/pp3pb1/2n2npp/1N1p4/3p3P/5NP1/PP2PPB1/R1BQ1RK1 w kq - 2 11", -50, 50},
    {"rd2-game-4", "r4rk1/1bpqbppp/p1np1n2/1p2p3/4P3/PB1P1N1P/1PP2PP1/RNBQR1K1 w - - 1 11", -50,
     50},
    {"rd3-game-1", "rn1q1rk1/pp3ppp/2p2n2/4N3/Pb1P4/2N2P2/1Pb1PKPP/R1BQ1B1R w - - 1 11", -30, 100},
    {"rd3-game-2", "rnb2rk1/pp2pp1p/3q2p1/2pP4/4P3/2P5/P2Q1PPP/R3KBNR w KQ - 3 11", 10, 100},
    {"rd3-game-3", "rn2k2r/ppp1q1pp/3bpn2/3p4/3P4/3B4/PPP1QPPP/RNB1K2R w KQkq - 0 11", -5, 100},
    {"rd3-game-4", "rn2k2r/p1q1nppp/1p2p3/2ppP3/b2P3P/P1P2N2/2P1BPP1/R1BQK2R w KQkq - 4 11", -5,
     60},
    {"king-safety-1", "7r/1p3p1k/2n1p2p/5p2/1p6/2q1PNQ1/r1P2PPP/2KR1B1R w - - 5 21", -1000, -200},
    {"king-safety-2", "1r4k1/2p1q1p1/2p2p1p/3p3P/p2PnB1R/4PQ2/P1P2PP1/2K5 w - - - -", -600, -100},
    {"king-safety-3", "3r2k1/pp3pp1/2pb1q1p/P2p1b2/3P4/2N1B2r/1PPQBPR1/1R4K1 w - - 2 26", -200, 0},
    {"king-safety-4", "3r2k1/R4Rp1/1p6/1P6/1NK1b3/7r/1P6/8 b - - - -", 0, 200},
    {"king-safety-counter-1", "r2q2k1/5ppp/p2br3/1b5Q/3B1P2/2PR4/P1P3PP/5RK1 w - - 0 1", -400,
     -100},
    {"king-safety-counter-2",
     "rn1q1r1k/pp2nppp/2p1b3/3pp2Q/1b2P3/1BN2N2/PPPP1PPP/R1B2RK1 b - - 7 10", -100, 20},
    {"set-b-1", "1r4k1/4p1p1/4p2p/n7/N2pP2K/P5P1/1PR3P1/8 w - - 0 1", -100, 100},
    {"set-b-2", "r3kb1r/p2b1ppp/2p2n2/2p1N3/8/1PB1PP2/P1PP1P1P/R3K2R w KQkq - - -", -250, -100},
    {"set-b-3", "6k1/p3rp1p/2P5/3K4/8/5BP1/4P3/8 b - - 2 47", 50, 150},
    {"set-b-4", "4r3/1b4r1/1p1kp1p1/1P1pR2p/1K1P1P1P/3BP3/8/R7 w - -", 75, 200},
    {"set-b-5 king safety", "2r1nrk1/pppqbpp1/2np3P/8/3PPN2/P3B3/1PP4Q/2K3RR b - - 0 24", -300, 25},
    {"passer", "r5k1/P2R3p/2p5/6p1/2r5/4B2P/5PK1/8 b - - 0 31", -100, 0},
    {"backwards", "1r3rk1/p2p1ppp/b1nN1n2/1p2p3/1P2P1P1/P4P2/B1PR1B1P/2KR4 b - - 0 1", -300, -75},
};

}  // namespace

// The span points into the constant array above, which lives as long as the program, so callers
// may keep it.
std::span<const EvalTestRow> eval_test_rows() { return ROWS; }

// Each call adds one to total and one to either success or fail, so those two always sum to total.
// A miss is printed and counted but does not end the run.
void test_eval(const char* label, const char* fen, int16_t lower, int16_t upper, EvalTally& tally) {
  const Board board = parsing_from_fen_text(fen);
  char text[128];
  // The printed FEN is written back from the board, so the output shows the position as it was
  // read, which may be spelt differently from the row.
  parsing_to_fen(&board, text);
  OutputText out;
  out.printf("testing %s:\n%s\n", label, text);

  // The score is from the side to move's view, so a row with Black to move has its bounds from
  // Black's side: "passer" at -100..0 expects Black to stand slightly worse.
  const int16_t e = eval_evaluate(&board);
  tally.total += 1;
  // Half the width is added to the lower bound, and an odd width rounds down: -150..-10 gives -150
  // + 70 = -80, while -150..-5 gives -150 + 72 = -78.
  const int16_t mid = static_cast<int16_t>(lower + (upper - lower) / 2);
  // Distance grows for passing tests too: a score of -100 against a middle of -80 adds 20 even
  // though it lies within -150..-10.
  tally.distance += static_cast<int16_t>(std::abs(mid - e));

  out.printf("eval =  %d (<%d, %d>)\n", e, lower, upper);
  // Both comparisons are strict, so a score equal to a bound passes. The start position, with
  // bounds 0 and 0, passes on exactly 0.
  if (e < lower) {
    tally.fail += 1;
    out.printf("FAIL: eval = %d below expected bounds = %d\n", e, lower);
  } else if (e > upper) {
    tally.fail += 1;
    out.printf("FAIL: eval = %d above expected bounds = %d\n", e, upper);
  } else {
    tally.success += 1;
  }
  out.printf("----------------------------------------------\n");
}

// The tally starts from zero on every call, so repeated runs do not add up. With the rows
// unchanged, a smaller total distance means scores nearer the middles of their bounds, even when
// the pass count stays the same.
EvalTally testsuite_eval() {
  EvalTally tally;
  for (const EvalTestRow& row : ROWS) test_eval(row.label, row.fen, row.lower, row.upper, tally);
  // The casts match %ld, since int64_t is not long on every platform.
  output_printf("EVAL TESTS %ld/%ld (total dist = %d) \n", static_cast<long>(tally.success),
                static_cast<long>(tally.total), tally.distance);
  return tally;
}
