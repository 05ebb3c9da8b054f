/*
 * Counts the leaves of the legal-move tree by making and taking back moves on a private copy of
 * the board, and checks the counts against a table of known results. A call to perft either walks
 * the tree on the calling thread or, when the pool has helpers and the depth is enough, shares the
 * root moves out through one atomic counter. Both ways end in the same colour-templated recursion,
 * whose last level is counted without writing moves. The suite feeds each table row through perft
 * depth by depth and tallies matches and mismatches.
 */
#include "movegen/perft.h"

#include <atomic>
#include <cstdio>

#include "board/clock.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "board/output.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "threads/pool.h"

// `color` must be the side to move. Every make is paired with a takeback of the same move, so the
// board comes back as it was given. The takeback is instantiated with the other colour, the one to
// move once the move has been made.
template <bool unused, unsigned color>
int64_t perft_templ(Board* board, int depth) {
  // The position itself is the single leaf at depth 0.
  if (depth <= 0) return 1;
  if (depth == 1) return movegen_count<color>(board);  // bulk counting at the last level
  uint32_t list[MAX_MOVES];
  const unsigned n = movegen_generate<color, true>(board, list);
  int64_t total = 0;
  // Gives the same sum as the general loop below, but calls the counter directly instead of
  // recursing once more for each move.
  if (depth == 2) {
    for (unsigned i = 0; i < n; i++) {
      const Move m = static_cast<Move>(list[i]);
      makemove_make<color>(board, m);
      total += movegen_count<color ^ 1>(board);
      makemove_takeback<color ^ 1>(board, m);
    }
    return total;
  }
  for (unsigned i = 0; i < n; i++) {
    const Move m = static_cast<Move>(list[i]);
    makemove_make<color>(board, m);
    total += perft_templ<unused, color ^ 1>(board, depth - 1);
    makemove_takeback<color ^ 1>(board, m);
  }
  return total;
}

// The header only declares the template, so these two are the instantiations other files can link
// against.
template int64_t perft_templ<false, WHITE>(Board*, int);
template int64_t perft_templ<false, BLACK>(Board*, int);

namespace {

// Turns the run-time side to move into a template argument once; below this the colour alternates
// at compile time.
int64_t perft_child(Board* board, int depth) {
  return board->to_move == WHITE ? perft_templ<false, WHITE>(board, depth)
                                 : perft_templ<false, BLACK>(board, depth);
}

// Both times are cut to whole milliseconds before subtracting, so the result counts millisecond
// boundaries crossed: from 1999 to 2000 microseconds gives 1, from 1000 to 1999 gives 0.
int64_t elapsed_ms_since(int64_t start_us) { return clock_now_us() / 1000 - start_us / 1000; }

// Root moves shared out among the calling thread and the helpers: each takes the next move not
// yet taken and counts it on its own copy of the root.
struct RootSplit {
  const Board* root;
  const uint32_t* moves;
  unsigned n;
  int depth;  // below the root moves
  // Index of the next unclaimed root move. It runs past `n`, since each thread stops only on
  // drawing a value that is too large: 20 moves and 3 threads leave it at 23.
  std::atomic<unsigned> next{0};
  // Slot i is written only by the thread that drew i, so no lock is needed. Slots from `n` on stay
  // uninitialised.
  int64_t counts[MAX_MOVES];
};

// Runs on several threads at once, so the root must not change until all of them are done; each
// makes its moves on its own copy.
void count_root_moves(RootSplit& split) {
  Board copy = *split.root;
  for (unsigned i; (i = split.next.fetch_add(1)) < split.n;) {
    const Move m = static_cast<Move>(split.moves[i]);
    makemove_makef(&copy, m);
    split.counts[i] = perft_child(&copy, split.depth);
    makemove_takebackf(&copy, m);
  }
}

// Leaf counts below each of the `n` root moves, in list order.
void root_counts(Board* board, const uint32_t* list, unsigned n, int depth, int64_t* counts) {
  RootSplit split;
  split.root = board;
  split.moves = list;
  split.n = n;
  split.depth = depth;
  const auto job = [&split](int) { count_root_moves(split); };
  pool_start_helpers(PoolJob(job));
  count_root_moves(split);
  pool_wait_helpers();
  for (unsigned i = 0; i < n; i++) counts[i] = split.counts[i];
}

// Helpers pay off from depth 3 on; below it a count takes less than starting them.
constexpr int SPLIT_DEPTH = 3;

}  // namespace

// The caller's board is never modified. With `report`, a line for each root move and a total are
// printed; the return value is the same either way.
int64_t perft(const Board* board, int depth, bool report) {
  Board copy = *board;
  const bool split = pool_helpers() > 0 && depth >= SPLIT_DEPTH;
  // No per-move counts are needed here, so the root is handled like any other node.
  if (!report && !split) return perft_child(&copy, depth);

  const int64_t start_us = clock_now_us();
  int64_t total = 0;
  // Without this case the loop below would count 1 for every root move: 20 instead of 1 from the
  // starting position.
  if (depth <= 0) {
    total = 1;
  } else {
    uint32_t list[MAX_MOVES];
    int64_t counts[MAX_MOVES];
    const unsigned n = movegen_generate_all(&copy, list);
    // A split count is complete before the first line is printed; otherwise each move is counted
    // just before its own line.
    if (split) root_counts(&copy, list, n, depth - 1, counts);
    for (unsigned i = 0; i < n; i++) {
      const Move m = static_cast<Move>(list[i]);
      if (!split) {
        makemove_makef(&copy, m);
        counts[i] = perft_child(&copy, depth - 1);
        makemove_takebackf(&copy, m);
      }
      // Written as one line, so that the lines of a search ending meanwhile cannot split it.
      char text[MOVE_TEXT_ROOM];
      if (report)
        output_printf("%s = %ld\n", parsing_move_to_text(m, text), static_cast<long>(counts[i]));
      total += counts[i];
    }
  }
  if (!report) return total;
  OutputText line;
  line.printf("total = %ld", static_cast<long>(total));
  const int64_t elapsed = elapsed_ms_since(start_us);
  // A run under a millisecond can give 0, which must not be a divisor. The rate is leaves per
  // second: 4865609 leaves in 50 ms give 97312180.
  if (elapsed > 0)
    line.printf(" (time = %.3fs mps = %ld)", elapsed / 1000.0,
                static_cast<long>(total * 1000 / elapsed));
  line.printf("\n");
  return total;
}

namespace {

// Rows hold at most eight depths. The two "carnage" rows are one position with the colours swapped
// and so share their counts; a mismatch in just one of them points to colour-dependent code.
constexpr PerftRow ROWS[] = {
    {"king and knights",
     "8/8/8/8/8/8/8/KNknNnNn w - -",
     {11, 97, 1223, 12956, 172980, 2131736, 30372864, 400749102}},
    {"king and bishops",
     "8/4k3/5b2/6b1/7B/8/K7/3B4 b - -",
     {20, 281, 5264, 83927, 1643419, 28323482, 555907709}},
    {"king and rooks",
     "3r4/8/4Rrk1/8/8/2K5/8/5R2 b - -",
     {21, 560, 12318, 321441, 7574907, 194127344}},
    {"king and queens",
     "8/8/2q1k3/8/3Q4/3K4/8/8 w - -",
     {27, 488, 9364, 186469, 3613112, 71282116}},
    {"knight bishop mix",
     "3b4/7b/bN3k2/1N3B2/2N5/2K5/b3N3/5b1b w - -",
     {39, 1073, 37230, 1133543, 36427345}},
    {"knight bishop rook mix",
     "rrN1n1b1/8/1bk5/2Bn4/3K1n2/8/8/RR2N2B w - -",
     {30, 800, 23877, 695332, 21871950, 677864932}},
    {"knight bishop rook queen mix",
     "7N/4b1k1/2b2q2/n6n/4B3/1RR5/1K4N1/B5Q1 w - -",
     {38, 1311, 50378, 1873719, 76806199}},
    {"king and pawns",
     "8/p4p2/pk6/2p2PP1/2P3p1/2p5/3PK2P/8 w - -",
     {13, 116, 1324, 12971, 136902, 1435651, 14445736, 161693685}},
    {"pinned pawns",
     "8/8/8/2k5/2pP4/4K3/8/8 b - d3",
     {7, 46, 333, 2615, 19301, 144498, 1070695, 7970196}},
    {"pinned pawns 2",
     "8/8/8/3k4/2p1pP2/1Q1N4/1K4B1/8 b - f3",
     {6, 171, 1197, 33411, 229529, 6543487, 45516045}},
    {"many promotions",
     "1q2b3/k1P1P1P1/8/8/P7/8/1PK5/8 w - - 0 1",
     {21, 371, 6868, 143159, 2885103, 65006419}},
    {"supermix",
     "7N/2P1b1k1/P1b2q2/n3p2n/2p1B3/1RP4p/1K2PpN1/B5Q1 w - -",
     {39, 1537, 57922, 2414933, 89885954}},
    {"slav mix",
     "2kr3r/1p1bbp2/p1pn1qpp/Q1Pp3P/N5P1/5BB1/PP1RPP2/2K4R w - -",
     {40, 1263, 48539, 1564456, 60833544}},
    {"castling opportunities",
     "r3k2r/1ppb1ppp/p1n1pq2/3p4/P1PPn3/3BPN2/PB1Q1PPP/R3K2R w KQkq - 2 12",
     {37, 1724, 63031, 2831006, 102716627}},
    {"startpos",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     {20, 400, 8902, 197281, 4865609}},
    {"e2e4 e7e5",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6",
     {29, 835, 24825, 728887, 22273312}},
    {"kiwi",
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
     {48, 2039, 97862, 4085603, 193690690}},
    {"enpassant pinned",
     "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
     {14, 191, 2812, 43238, 674624, 11030083, 178633661}},
    {"enpassant pinned 2",
     "8/6bb/8/8/R1pP2k1/4P3/P7/K7 b - d3",
     {21, 206, 4135, 53486, 1045344, 14963066}},
    {"enpassant pinned 3",
     "8/2p5/3p4/KP5r/1R2p2k/5P2/3P4/8 w - - 0 1",
     {13, 193, 2577, 42483, 613076, 10609291}},
    {"enpassant 2",
     "2r3k1/1q1nbppp/r3p3/3pP3/pPpP4/P1Q2N2/2RN1PPP/2R4K b - b3 0 23",
     {46, 1356, 56661, 1803336, 72293225}},
    {"carnage",
     "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
     {6, 264, 9467, 422333, 15833292}},
    {"carnage inversed",
     "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
     {6, 264, 9467, 422333, 15833292}},
    {"bugsy",
     "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
     {44, 1486, 62379, 2103487, 89941194}},
    {"altsy",
     "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
     {46, 2079, 89890, 3894594, 164075551}},
    {"promo",
     "rnbqkbnr/pPppppp1/8/8/8/8/1PPPPPpP/RNBQKBNR w KQkq - 0 5",
     {31, 957, 28885, 919300, 29394458}},
    {"king and rooks 2", "8/2k1r3/3r4/8/8/1R6/2K3R1/8 w - -", {29, 792, 21085, 558207, 14687292}},
    {"king and bishops 2",
     "8/2k5/b6b/8/8/1B6/2K5/6B1 w - -",
     {18, 337, 6620, 123940, 2470048, 46688664}},
    {"king and knights 2", "8/2k1nn2/8/8/8/8/2K2NN1/8 w - -", {18, 359, 6176, 114053, 1911342}},
    {"king and queens 2", "8/2k2q2/3q4/8/8/8/1QK3Q1/8 w - -", {40, 1478, 46412, 1572567}},
    {"king and pawns 2",
     "8/p1k4p/8/8/8/8/2K1P1P1/8 w - -",
     {12, 144, 1535, 16290, 162078, 1611733, 15412327}},
    {"xray", "5nkb/5p1p/Q2B2p1/8/P7/5BKP/6P1/6q1 w - - 4 33", {35, 1024, 31389, 934526, 28882969}},
};

// Each depth is counted afresh from the same board, and a mismatch does not stop the deeper ones.
void test_perft(const PerftRow& row, PerftTally& tally) {
  const Board board = parsing_from_fen_text(row.fen);
  const int64_t start_us = clock_now_us();
  output_printf("perft '%s' %s \n", row.label, row.fen);
  int depth = 1;
  for (int64_t expected : row.counts) {
    // A 0 ends the row, so a position without legal moves cannot be listed with its true count. A
    // row with all eight depths ends with the array.
    if (expected <= 0) break;
    // The line is written whole once its count is known.
    OutputText line;
    line.printf("  (%d) %ld / ", depth, static_cast<long>(expected));
    const int64_t got = perft(&board, depth, false);
    // The tally counts depths checked, not rows.
    tally.total += 1;
    if (got == expected) {
      line.printf("%ld ok\n", static_cast<long>(expected));
      tally.success += 1;
    } else {
      line.printf("%ld fail!\n", static_cast<long>(got));
      tally.fail += 1;
    }
    depth++;
  }
  output_printf("-> time = %.3fs\n", elapsed_ms_since(start_us) / 1000.0);
}

}  // namespace

std::span<const PerftRow> perft_test_rows() { return ROWS; }

PerftTally testsuite_perft() {
  PerftTally tally;
  const int64_t start_us = clock_now_us();
  output_printf("running perft suite 1 ...\n");
  for (const PerftRow& row : ROWS) test_perft(row, tally);
  OutputText out;
  out.printf("-> total time = %.3fs\n", elapsed_ms_since(start_us) / 1000.0);
  if (tally.success == tally.total)
    out.printf("all test ok %ld/%ld \n", static_cast<long>(tally.success),
               static_cast<long>(tally.total));
  else
    out.printf("some tests failed %ld/%ld !! \n", static_cast<long>(tally.success),
               static_cast<long>(tally.total));
  return tally;
}
