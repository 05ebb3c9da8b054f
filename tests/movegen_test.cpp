#include "movegen/movegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/checks.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/maps.h"
#include "board/movetext.h"
#include "eval/evaluate.h"
#include "fatal_output.h"
#include "movegen/makemove.h"
#include "movegen/perft.h"

namespace {

Board read(const char* fen) { return parsing_from_fen_text(fen); }

std::vector<std::string> moves_of(const Board& b, bool all = true) {
  uint32_t list[MAX_MOVES] = {};
  unsigned n;
  if (b.to_move == WHITE)
    n = all ? movegen_generate<WHITE, true>(&b, list) : movegen_generate<WHITE, false>(&b, list);
  else
    n = all ? movegen_generate<BLACK, true>(&b, list) : movegen_generate<BLACK, false>(&b, list);
  std::vector<std::string> out;
  for (unsigned i = 0; i < n; i++) {
    char text[6];
    out.push_back(parsing_move_to_text(static_cast<Move>(list[i] & 0xFFFF), text));
  }
  return out;
}

using Moves = std::vector<std::string>;

TEST(Generation, FixedOrder) {
  const struct {
    const char* fen;
    bool all;
    Moves expected;
  } rows[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       true,
       {"a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4", "g2g4", "h2h4", "a2a3", "b2b3",
        "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3", "b1a3", "b1c3", "g1f3", "g1h3"}},
      // Check by a rook: the bishop blocks, the king may not step along the rook's line.
      {"k3r3/8/8/8/8/8/8/4KB2 w - - 0 1", true, {"f1e2", "e1d1", "e1d2", "e1f2"}},
      // Promotions come as queen, knight, rook, bishop; the quiescence set keeps queen and knight.
      {"k7/4P3/8/8/8/8/8/K7 w - - 0 1",
       true,
       {"e7e8q", "e7e8n", "e7e8r", "e7e8b", "a1b1", "a1a2", "a1b2"}},
      {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", false, {"e7e8q", "e7e8n"}},
      // Black mirrors: captures towards the h-file side first, then pushes, then knights.
      {"4k3/8/8/8/8/2p5/1P1P4/4K1n1 b - - 0 1",
       true,
       {"c3d2", "c3b2", "c3c2", "g1e2", "g1f3", "g1h3", "e8d7", "e8e7", "e8f7", "e8d8", "e8f8"}},
      // Quiescence set out of check: captures (every piece of a capturing promotion) only.
      {"1n2k3/P7/8/8/8/8/8/R3K2R w KQ - 0 1",
       false,
       {"a7b8q", "a7b8n", "a7b8r", "a7b8b", "a7a8q", "a7a8n"}},
  };
  for (const auto& r : rows) EXPECT_EQ(moves_of(read(r.fen), r.all), r.expected) << r.fen;
}

TEST(Generation, DoubleCheckLeavesOnlyKingMoves) {
  for (const std::string& m : moves_of(read("4k3/8/8/8/8/5n2/8/r3K2R w K - 0 1")))
    EXPECT_EQ(m.substr(0, 2), "e1") << m;
}

TEST(Generation, EnPassantThatWouldExposeTheKing) {
  auto has = [](const Board& b, const char* m) {
    const Moves ms = moves_of(b);
    return std::find(ms.begin(), ms.end(), m) != ms.end();
  };
  // King, both pawns and a rook on one rank: taking en passant uncovers the king.
  EXPECT_FALSE(has(read("7k/8/8/KPp4r/8/8/8/8 w - c6 0 1"), "b5c6"));
  EXPECT_TRUE(has(read("7k/8/7r/KPp5/8/8/8/8 w - c6 0 1"), "b5c6"));
  // The taken pawn alone shields the king on a diagonal.
  EXPECT_FALSE(has(read("8/8/8/1k6/2Pp4/8/8/5BK1 b - c3 0 1"), "d4c3"));
}

TEST(Generation, CastlingThroughAttackedSquares) {
  auto castles = [](const char* fen) {
    Moves out;
    for (const std::string& m : moves_of(read(fen)))
      if (m == "e1g1" || m == "e1c1") out.push_back(m);
    return out;
  };
  EXPECT_EQ(castles("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"), (Moves{"e1c1", "e1g1"}));
  EXPECT_EQ(castles("4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1"), (Moves{"e1c1"}));
  EXPECT_EQ(castles("1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"), (Moves{"e1c1", "e1g1"}));
  EXPECT_EQ(castles("4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1"), (Moves{}));
  EXPECT_EQ(castles("4k3/8/8/8/8/8/8/R3K2R w - - 0 1"), (Moves{}));
}

TEST(Generation, OnlyLegalMove) {
  const Board one = read("k7/8/1K6/8/8/8/8/2R5 b - - 0 1");
  EXPECT_EQ(getOnlyLegalMove(&one), parsing_move_from_uci("a8b8"));
  const Board two = read("k7/8/2Q5/8/8/8/8/7K b - - 0 1");
  EXPECT_EQ(moves_of(two).size(), 2u);
  EXPECT_EQ(getOnlyLegalMove(&two), 0);
  for (const char* none : {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "k7/2Q5/8/8/8/8/8/7K b - - 0 1"}) {
    const Board b = read(none);
    EXPECT_EQ(moves_of(b).size(), 0u) << none;
    EXPECT_EQ(getOnlyLegalMove(&b), 0) << none;
  }
}

// Everything make changes and take back must restore, maps rebuilt on both sides.
void expect_same(const Board& a, const Board& b, const std::string& what) {
  EXPECT_EQ(0, memcmp(a.piece_on, b.piece_on, sizeof a.piece_on)) << what;
  EXPECT_EQ(a.to_move, b.to_move) << what;
  EXPECT_EQ(a.history_index, b.history_index) << what;
  EXPECT_EQ(a.halfmove_clock, b.halfmove_clock) << what;
  EXPECT_EQ(a.key(), b.key()) << what;
  EXPECT_EQ(a.current().castling, b.current().castling) << what;
  EXPECT_EQ(a.current().en_passant, b.current().en_passant) << what;
  for (int c = 0; c < 2; c++) {
    const Side &x = a.sides[c], &y = b.sides[c];
    EXPECT_EQ(0, memcmp(x.pieces, y.pieces, sizeof x.pieces)) << what;
    EXPECT_EQ(x.occupied, y.occupied) << what;
    EXPECT_EQ(x.attacks, y.attacks) << what;
    EXPECT_EQ(x.material, y.material) << what;
    EXPECT_EQ(x.phase, y.phase) << what;
    EXPECT_EQ(x.psqt_mg, y.psqt_mg) << what;
    EXPECT_EQ(x.psqt_eg, y.psqt_eg) << what;
    ASSERT_EQ(x.attack_count, y.attack_count) << what;
    for (int i = 0; i < x.attack_count; i++) {
      EXPECT_EQ(x.attack_list[i].piece, y.attack_list[i].piece) << what;
      EXPECT_EQ(x.attack_list[i].targets, y.attack_list[i].targets) << what;
    }
  }
}

std::string fault_of(const Board& b) {
  const char* fault = board_fault(b);
  return fault ? fault : "";
}

// Walks the tree two plies deep: after each make the board equals the same position read
// fresh from its FEN (keys, sums, maps, halfmove clock) and is sound, and each take back leaves
// a sound record that, maps rebuilt, is the board it started from.
void walk(Board& b, int depth, const std::string& line) {
  uint32_t list[MAX_MOVES] = {};
  const unsigned n = movegen_generate_all(&b, list);
  EXPECT_EQ(n, b.to_move == WHITE ? movegen_count<WHITE>(&b) : movegen_count<BLACK>(&b)) << line;
  const Board before = b;
  for (unsigned i = 0; i < n; i++) {
    const Move m = static_cast<Move>(list[i]);
    char text[6];
    const std::string here = line + " " + parsing_move_to_text(m, text);
    makemove_makef(&b, m);
    char fen[100];
    parsing_to_fen(&b, fen);
    Board fresh = parsing_from_fen_text(fen);
    fresh.history_index = b.history_index;
    fresh.history[fresh.history_index] = fresh.history[0];
    fresh.history[fresh.history_index].captured = b.current().captured;
    expect_same(b, fresh, here + " (" + fen + ")");
    EXPECT_EQ(b.key(), compute_key(b)) << here;
    EXPECT_EQ("", fault_of(b)) << here;
    EXPECT_TRUE(maps_current(b)) << here;
    if (depth > 1) walk(b, depth - 1, here);
    makemove_takebackf(&b, m);
    EXPECT_EQ("", fault_of(b)) << here << " taken back";
    // Take back leaves the child's maps: every move changes an occupancy.
    EXPECT_FALSE(maps_current(b)) << here << " taken back";
    makemove_genmaps(&b);
    expect_same(b, before, here + " taken back");
    if (testing::Test::HasFailure()) return;
  }
}

TEST(MakeTakeback, EveryMoveOfTheSuitePositionsTwoPliesDeep) {
  for (const char* fen : {
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
           "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
           "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
           "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
           "rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6",
           "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
           "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
       }) {
    Board b = read(fen);
    walk(b, 2, fen);
  }
}

// A game of 1100 plies (random legal moves, never into a position without replies): the ring
// holds the keys of the last 256 positions, and 255 take backs restore each of them in turn,
// across the index's wrap from 0 to 255.
TEST(MakeTakeback, LongGameKeepsTheLastRingOfPositions) {
  constexpr int PLIES = 1100;
  std::mt19937 pick(20240607);
  Board b = read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  std::vector<Board> states{b};
  std::vector<Move> moves;
  for (int ply = 0; ply < PLIES; ply++) {
    uint32_t list[MAX_MOVES] = {};
    const unsigned n = movegen_generate_all(&b, list);
    ASSERT_GT(n, 0u) << ply;
    Move chosen = MOVE_NONE;
    for (unsigned tries = 0; tries < n && chosen == MOVE_NONE; tries++) {
      const Move m = static_cast<Move>(list[(pick() + tries) % n]);
      Board next = b;
      makemove_makef(&next, m);
      uint32_t replies[MAX_MOVES];
      if (movegen_generate_all(&next, replies) > 0) chosen = m;
    }
    ASSERT_NE(chosen, MOVE_NONE) << ply;
    makemove_makef(&b, chosen);
    moves.push_back(chosen);
    states.push_back(b);
  }
  ASSERT_EQ(b.history_index, PLIES % 256);
  for (int back = 0; back < 256; back++)
    EXPECT_EQ(b.history[static_cast<uint8_t>(b.history_index - back)].key,
              states[PLIES - back].key())
        << back;
  for (int back = 1; back < 256; back++) {
    makemove_takebackf(&b, moves[PLIES - back]);
    makemove_genmaps(&b);
    expect_same(b, states[PLIES - back], "taken back to ply " + std::to_string(PLIES - back));
    if (testing::Test::HasFailure()) return;
  }
}

TEST(MakeTakeback, HalfmoveClock) {
  Board b = read("4k3/8/8/8/8/8/4P3/4K1N1 w - - 7 1");
  makemove_makef(&b, parsing_move_from_uci("g1f3"));
  EXPECT_EQ(b.halfmove_clock, 8);
  makemove_takebackf(&b, parsing_move_from_uci("g1f3"));
  EXPECT_EQ(b.halfmove_clock, 7);
  makemove_genmaps(&b);
  makemove_makef(&b, parsing_move_from_uci("e2e4"));
  EXPECT_EQ(b.halfmove_clock, 0);
}

TEST(MakeTakeback, HalfmoveClockIsRestoredExactly) {
  // Pawn moves, captures, promotions, en passant and castling reset the clock; taking any of
  // them back brings back the clock as it was.
  const struct {
    const char* fen;
    const char* move;
  } cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K1N1 w - - 37 60", "e2e4"},
      {"4k3/8/8/8/8/8/4P3/4K1N1 w - - 37 60", "e2e3"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 52 70", "e4d5"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 b - - 52 70", "d5e4"},
      {"4k3/8/8/3p4/8/2N5/8/4K3 w - - 52 70", "c3d5"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 12 40", "a7b8q"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 12 40", "a7a8n"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 40", "e5d6"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 99 80", "e1g1"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 99 80", "a1a2"},
  };
  for (const auto& c : cases) {
    Board b = read(c.fen);
    const int32_t before = b.halfmove_clock;
    const Move m = parsing_move_from_uci(c.move);
    ASSERT_TRUE(parsing_is_valid_move(&b, m)) << c.fen << " " << c.move;
    makemove_makef(&b, m);
    makemove_takebackf(&b, m);
    EXPECT_EQ(b.halfmove_clock, before) << c.fen << " " << c.move;
  }
  // Two plies deep, inside a line: each take back restores its own clock.
  Board b = read("4k3/8/8/8/8/8/4P3/4K1N1 w - - 90 60");
  makemove_makef(&b, parsing_move_from_uci("g1f3"));
  makemove_makef(&b, parsing_move_from_uci("e8d7"));
  makemove_makef(&b, parsing_move_from_uci("e2e4"));
  EXPECT_EQ(b.halfmove_clock, 0);
  makemove_takebackf(&b, parsing_move_from_uci("e2e4"));
  EXPECT_EQ(b.halfmove_clock, 92);
  makemove_genmaps(&b);
  makemove_takebackf(&b, parsing_move_from_uci("e8d7"));
  EXPECT_EQ(b.halfmove_clock, 91);
  makemove_genmaps(&b);
  makemove_takebackf(&b, parsing_move_from_uci("g1f3"));
  EXPECT_EQ(b.halfmove_clock, 90);
}

TEST(MakeTakebackDeath, NullMoveIsRefused) {
  Board b = read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EXIT(fatal_on_stderr([&] { makemove_makef(&b, MOVE_NONE); }), testing::ExitedWithCode(1),
              "invalid move");
}

// Where asserts are on (the sanitizer build), generating or evaluating over the maps a take
// back left, and making a move on a record whose sums are off, stop the program.
TEST(MakeTakebackDeath, DebugBuildsStopAtStaleMapsAndUnsoundRecords) {
#ifdef NDEBUG
  GTEST_SKIP() << "asserts are off in this build";
#else
  Board b = read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const Move e2e4 = parsing_move_from_uci("e2e4");
  makemove_makef(&b, e2e4);
  makemove_takebackf(&b, e2e4);
  uint32_t list[MAX_MOVES];
  EXPECT_DEATH(movegen_generate_all(&b, list), "maps_current");
  EXPECT_DEATH(eval_evaluate(&b), "maps_current");
  makemove_genmaps(&b);
  EXPECT_EQ(movegen_generate_all(&b, list), 20u);
  b.sides[WHITE].material++;
  EXPECT_DEATH(makemove_makef(&b, e2e4), "board_fault");
#endif
}

TEST(Perft, KnownCounts) {
  const struct {
    const char* fen;
    int depth;
    int64_t leaves;
  } rows[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 3, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, 20},
  };
  for (const auto& r : rows) {
    const Board b = read(r.fen);
    EXPECT_EQ(perft(&b, r.depth, false), r.leaves) << r.fen;
  }
}

TEST(Perft, SuiteRowsAtTheirFirstThreeDepths) {
  // The suite itself runs on the optimised build only; its first depths are quick anywhere.
  const auto rows = perft_test_rows();
  ASSERT_EQ(rows.size(), 32u);
  int depths = 0;
  for (const PerftRow& row : rows) {
    const Board b = read(row.fen);
    for (int d = 1; d <= 8 && row.counts[d - 1] > 0; d++) {
      depths++;
      if (d <= 3) {
        EXPECT_EQ(perft(&b, d, false), row.counts[d - 1]) << row.label << " " << d;
      }
    }
  }
  EXPECT_EQ(depths, 183);
}

}  // namespace
