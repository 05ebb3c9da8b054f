// The built-in search regression lists: fixed positions, the move to find and the depth.
#include "search/classic/searchtests.h"

#include "board/clock.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "board/output.h"
#include "search/classic/iterative.h"

namespace {

// Checks the search against positions whose best move is known. Each row goes through test_search,
// which sets up the board, searches to the row's depth and compares the move found with the
// expected one. testsuite_search does this for a whole list, counting hits and misses and printing
// the time, and testsuite_bench wraps one such run in a node count and a finer clock. The rows are
// constant, so apart from the printed lines the results leave only through the returned tally.
constexpr SearchTestRow LIST1[] = {
    {"QGA-1", "a4b5", "rnbqkbnr/p3pppp/2p5/1p6/P1pP4/4P3/1P3PPP/RNBQKBNR w KQkq - 0 5", 9},
    {"QGA-2", "d1f3", "rnbqkbnr/p3pppp/8/1p6/2pP4/4P3/1P3PPP/RNBQKBNR w KQkq - 0 6", 9},
    {"WAC.001", "g3g6", "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 9},
    {"WAC.003", "e3g3", "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", 9},
    {"WAC.004", "h6h7", " r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - ", 9},
    {"UP-1", "g2h1n", "3rQB1k/p5b1/2b4p/8/8/1P6/P4KpP/2R2B1R b - - 0 30", 9},
    {"UP-2", "b2b1n", "8/8/8/8/8/2K5/1p4R1/2k5 b - - 3 77", 9},
    {"EP-1", "e4f3", "r3k2r/pbppqpb1/1pn3p1/7p/1N2pPn1/1PP4N/PB1P2PP/2QRKR2 b kq f3 0 1", 9},
    {"EP-2", "e5f6", "r2q1r2/pbpn2p1/1pn1p1k1/4PpN1/3P4/2PQ4/P4PPP/R1B1R1K1 w - f6 0 15", 9},
    {"CAST-1", "e8c8", "r3k1K1/2pq4/3p4/p2Pp1b1/1pP1Pp2/1B3PP1/PP1N4/RNBQ1R2 b q - 0 8", 9},
    {"CAST-2", "e1c1", "r7/p4ppp/B2kpn2/8/8/2P2P2/Pr3P1P/R3K2R w KQ - 0 18", 9},
    {"DEF-2", "c6f3", "2q2rk1/2p3pp/N1b5/p7/1r3nP1/1PQR1P2/1BP5/3K2R1 b - -", 9},
    {"STALE-1", "e2b2", "7k/R7/R3p1Q1/4p3/p3B3/P7/KP2r2q/2B5 b - - 0 1", 10},
    {"MATE#5", "d1e1", "4r3/2R2P1p/1p4pk/p7/5P2/8/1Q3KPP/3q4 b - - 1 35", 10},
    {"PAWNS-1", "a1b1", "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -", 27},
    {"PAWNS-2", "e5f5", "8/8/2p/k1p1K/p1P/P/8/8 w - -", 27},
    {"STUDY-1", "h8g7", "7K/8/k1P5/7p/8/8/8/8 w - - 0 1", 17},
    {"HAKMEM70", "g7g8n", "5B2/6P1/1p6/8/1N6/kP6/2K5/8 w - -", 9},
    {"STUDY-2", "c6c7", "8/8/1KP5/3r4/8/8/8/k7 w - - 0 1", 11},
    {"POS.01", "d6d1", "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - -", 9},
    {"POS.12", "d7f5", "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -", 9},
    {"POS.14", "d1d2", "rnb2r1k/pp2p2p/2pp2p1/q2P1p2/8/1Pb2NP1/PB2PPBP/R2Q1RK1 w - -", 9},
    {"POS.15", "g4g7", "2r3k1/1p2q1pp/2b1pr2/p1pp4/6Q1/1P1PP1R1/P1PN2PP/5RK1 w - -", 9},
    {"POS.16", "d2e4", "r1bqkb1r/4npp1/p1p4p/1p1pP1B1/8/1B6/PPPN1PPP/R2Q1RK1 w kq -", 9},
    {"POS.21", "f5h6", "3rn2k/ppb2rpp/2ppqp2/5N2/2P1P3/1P5Q/PB3PPP/3RR1K1 w - -", 9},
};

// Six of these positions, POS.01, 12, 14, 15, 16 and 21, are also in list 1 at depth 9 and are
// searched here at 11. A label is therefore not unique across the lists; the depth in the failure
// line tells the two apart.
constexpr SearchTestRow LIST2[] = {
    {"POS.01", "d6d1", "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - -", 11},
    {"POS.02", "d4d5", "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -", 13},
    {"POS.03", "f6f5", "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - -", 13},
    {"POS.04", "e5e6", "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq -", 11},
    {"POS.05", "c3d5", "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - -", 13},
    {"POS.06", "g5g6", "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - -", 15},
    {"POS.07", "h5f6", "1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - -", 13},
    {"POS.08", "f4f5", "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -", 15},
    {"POS.09", "f4f5", "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - -", 11},
    {"POS.10", "c6e5", "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - -", 13},
    {"POS.11", "f2f4", "2r1nrk1/p2q1ppp/bp1p4/n1pPp3/P1P1P3/2PBB1N1/4QPPP/R4RK1 w - -", 11},
    {"POS.12", "d7f5", "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -", 11},
    {"POS.13", "b2b4", "r2q1rk1/4bppp/p2p4/2pP4/3pP3/3Q4/PP1B1PPP/R3R1K1 w - -", 11},
    {"POS.14", "d1d2", "rnb2r1k/pp2p2p/2pp2p1/q2P1p2/8/1Pb2NP1/PB2PPBP/R2Q1RK1 w - -", 11},
    {"POS.15", "g4g7", "2r3k1/1p2q1pp/2b1pr2/p1pp4/6Q1/1P1PP1R1/P1PN2PP/5RK1 w - -", 11},
    {"POS.16", "d2e4", "r1bqkb1r/4npp1/p1p4p/1p1pP1B1/8/1B6/PPPN1PPP/R2Q1RK1 w kq -", 11},
    {"POS.17", "h7h5", "r2q1rk1/1ppnbppp/p2p1nb1/3Pp3/2P1P1P1/2N2N1P/PPB1QP2/R1B2RK1 b - -", 11},
    {"POS.18", "c5b3", "r1bq1rk1/pp2ppbp/2np2p1/2n5/P3PP2/N1P2N2/1PB3PP/R1B1QRK1 b - -", 11},
    {"POS.19", "e8e4", "3rr3/2pq2pk/p2p1pnp/8/2QBPP2/1P6/P5PP/4RRK1 b - -", 11},
    {"POS.20", "g3g4", "r4k2/pb2bp1r/1p1qp2p/3pNp2/3P1P2/2N3P1/PPP1Q2P/2KRR3 w - -", 11},
    {"POS.21", "f5h6", "3rn2k/ppb2rpp/2ppqp2/5N2/2P1P3/1P5Q/PB3PPP/3RR1K1 w - -", 11},
    {"POS.22", "b7e4", "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -", 13},
    {"POS.23", "f7f6", "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq -", 11},
    {"POS.24", "f2f4", "r2qnrnk/p2b2b1/1p1p2pp/2pPpp2/1PP1P3/PRNBB3/3QNPPP/5RK1 w - -", 11},
};

// This is the list BENCH_LIST selects, so changing a row or a depth here also changes the node
// count that the bench prints, and earlier figures can no longer be compared with it. Most rows
// stop at depth 11; WAC.002 goes to 18 and WAC.018 to 23.
constexpr SearchTestRow LIST3[] = {
    {"WAC.001", "g3g6", "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 11},
    {"WAC.002", "b3b2", "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - -", 18},
    {"WAC.003", "e3g3", "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", 11},
    {"WAC.004", "h6h7", "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - ", 11},
    {"WAC.005", "c6c4", "5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - -", 11},
    {"WAC.006", "b6b7", "7k/p7/1R5K/6r1/6p1/6P1/8/8 w - -", 11},
    {"WAC.007", "g4e3", "rnbqkb1r/pppp1ppp/8/4P3/6n1/7P/PPPNPPP1/R1BQKBNR b KQkq -", 11},
    {"WAC.008", "e7f7", "r4q1k/p2bR1rp/2p2Q1N/5p2/5p2/2P5/PP3PPP/R5K1 w - -", 11},
    {"WAC.009", "d6h2", "3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - -", 11},
    {"WAC.010", "h4h7", "2br2k1/2q3rn/p2NppQ1/2p1P3/Pp5R/4P3/1P3PPP/3R2K1 w - -", 11},
    {"WAC.011", "f3c6", "r1b1kb1r/3q1ppp/pBp1pn2/8/Np3P2/5B2/PPP3PP/R2Q1RK1 w kq -", 11},
    {"WAC.012", "g4f3", "4k1r1/2p3r1/1pR1p3/3pP2p/3P2qP/P4N2/1PQ4P/5R1K b - -", 11},
    {"WAC.013", "f1f8", "5rk1/pp4p1/2n1p2p/2Npq3/2p5/6P1/P3P1BP/R4Q1K w - -", 11},
    {"WAC.014", "h3h7", "r2rb1k1/pp1q1p1p/2n1p1p1/2bp4/5P2/PP1BPR1Q/1BPN2PP/R5K1 w - -", 11},
    {"WAC.015", "b8b7", "1R6/1brk2p1/4p2p/p1P1Pp2/P7/6P1/1P4P1/2R3K1 w - -", 11},
    {"WAC.016", "e2c3", "r4rk1/ppp2ppp/2n5/2bqp3/8/P2PB3/1PP1NPPP/R2Q1RK1 w - -", 11},
    {"WAC.017", "c4e5", "1k5r/pppbn1pp/4q1r1/1P3p2/2NPp3/1QP5/P4PPP/R1B1R1K1 w - -", 11},
    {"WAC.018", "a8h8", "R7/P4k2/8/8/8/8/r7/6K1 w - -", 23},
    {"WAC.019", "c5c6", "r1b2rk1/ppbn1ppp/4p3/1QP4q/3P4/N4N2/5PPP/R1B2RK1 w - -", 11},
    {"WAC.020", "d7b5", "r2qkb1r/1ppb1ppp/p7/4p3/P1Q1P3/2P5/5PPP/R1B2KNR b kq -", 11},
};

// Depths run from 9 to 21. WAC.002 is the position of list 3 again, three plies deeper. Several
// rows here and above leave out the move counters of the FEN text, so they depend on a parser that
// accepts the short form.
constexpr SearchTestRow LIST4[] = {
    {"set-b-1", "g4f2", "7k/2p5/rp6/5p1p/3RbQnP/6PK/2qB4/3R4 b - - 4 38", 9},
    {"set-b-2", "d4c4", "5q1k/8/1PQp2p1/1p2p2p/3r3P/5BP1/3P4/4K3 b - - 0 40", 11},
    {"set-b-3", "e8d7", "r1bqk2r/pp2b2p/2np4/2pQpp2/2P1P3/5N2/PP2BPPP/R1B2RK1 b kq - 1 11", 10},
    {"set-b-4", "e2f3", "8/r4q1k/2P1QP1b/3p1P2/p7/6RP/P1r1K1B1/5R2 w - - 3 38", 13},
    {"set-b-5", "e4f5", "rn3rk1/pp3ppp/1qp5/3pN3/4B3/2P3P1/PPP2P1P/R1BQ1bK1 w - - 0 13", 13},
    {"WAC.002", "b3b2", "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - -", 21},
    {"SAC-1", "d3h7", "3rr1k1/1pqb1ppp/p7/2bp2P1/3B1P2/P2B1Q2/1PP4P/4RR1K w - - -", 14},
    {"STUDY-3", "d5c6", "8/8/7p/3KNN1k/2p4p/8/3P2p1/8 w - - ", 21},
};

}  // namespace

// The span points into the constant arrays above, so nothing is copied and it stays valid for the
// whole run. An unknown number gives an empty span, which a caller's loop simply passes over.
std::span<const SearchTestRow> search_test_rows(int list) {
  switch (list) {
    case 1:
      return LIST1;
    case 2:
      return LIST2;
    case 3:
      return LIST3;
    case 4:
      return LIST4;
    default:
      return {};
  }
}

// The board is built afresh from the row's text on every call, so one test cannot leave its
// position to the next. It is printed before the search starts, which puts the progress lines
// under the position they belong to.
bool test_search(const SearchTestRow& row, SearchType type) {
  Board board = parsing_from_fen_text(row.fen);
  output_printf("\ntesting %s ...\n", row.label);
  parsing_printboard(&board);
  output_printf("\n");
  // The expected text is parsed without the board, and the two moves are then compared whole. The
  // promotion piece counts as well: for the row expecting g2h1n, a queen promotion on the same
  // squares is a failure.
  const Move want = parsing_move_from_uci(row.expected);
  const Move got = search_run(type, &board, row.depth, true);
  if (got == want) return true;
  // Six characters hold the longest move text, such as g2h1n, with its terminator. Two buffers are
  // needed because both texts are used in the same call.
  char want_text[6], got_text[6];
  output_printf("SEARCH FAIL: '%s' depth=%d (should %s was %s) \n", row.label, row.depth,
                parsing_move_to_text(want, want_text), parsing_move_to_text(got, got_text));
  return false;
}

// Each row adds one to either success or fail and one to total, so total stays the sum of the
// other two. A miss does not end the run; the remaining rows are still searched.
SearchTally testsuite_search(int list, SearchType type) {
  SearchTally tally;
  const int64_t t0 = clock_now_ms();
  for (const SearchTestRow& row : search_test_rows(list)) {
    if (test_search(row, type))
      tally.success++;
    else
      tally.fail++;
    tally.total++;
  }
  OutputText out;
  // Milliseconds become seconds, so 1234 prints as 1.234s. The span covers the printing of boards
  // and progress lines as well as the searches.
  out.printf("time %.3fs\n", static_cast<double>(clock_now_ms() - t0) / 1000.0);
  out.printf("SEARCH TESTS %ld/%ld \n", static_cast<long>(tally.success),
             static_cast<long>(tally.total));
  return tally;
}

// The node counter is read before and after the run and the difference taken, so nodes counted by
// earlier searches do not enter the result. The clock is read separately from the one in
// testsuite_search because the speed needs microseconds.
SearchTally testsuite_bench(SearchType type) {
  const uint64_t before = search_total_nodes();
  const int64_t start = clock_now_us();
  const SearchTally tally = testsuite_search(BENCH_LIST, type);
  const uint64_t nodes = search_total_nodes() - before;
  const int64_t elapsed = clock_now_us() - start;
  // Multiplying before dividing keeps the precision of the whole-number division: 3000000 nodes in
  // 2000000 microseconds give 1500000 per second. An elapsed time of zero or less counts as 1,
  // which avoids a division by zero.
  const uint64_t speed = nodes * 1000000 / static_cast<uint64_t>(elapsed > 0 ? elapsed : 1);
  OutputText out;
  out.printf("Nodes searched: %llu\n", static_cast<unsigned long long>(nodes));
  out.printf("Nodes/second: %llu\n", static_cast<unsigned long long>(speed));
  return tally;
}
