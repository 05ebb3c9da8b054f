// Node search, capture search, root search, background search, ordering and the table.
#include "search/search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/keys.h"
#include "board/movetext.h"
#include "eval/evaluate.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/classic/iterative.h"
#include "search/classic/movepick.h"
#include "search/classic/node.h"
#include "search/classic/searchtests.h"
#include "search/classic/threadstate.h"
#include "search/core/async.h"
#include "search/core/limits.h"
#include "search/core/searchstate.h"
#include "search/core/transpositions.h"

namespace {

constexpr int SMALL_TABLE = 65536;  // entries of a 1 MiB table

Board read(const char* fen) { return parsing_from_fen_text(fen); }
Move mv(const char* text) { return parsing_move_from_uci(text); }

std::string text_of(Move m) {
  char out[6];
  return parsing_move_to_text(m, out);
}

// On a copy: a search restores the position but leaves the maps of its last move behind.
int16_t node(const Board& board, uint8_t depth, int16_t alpha, int16_t beta) {
  Board b = board;
  return b.to_move == WHITE ? search_node<WHITE, false>(&b, depth, alpha, beta)
                            : search_node<BLACK, false>(&b, depth, alpha, beta);
}

int16_t qsearch(const Board& board, uint8_t qdepth, int16_t alpha, int16_t beta) {
  Board b = board;
  return b.to_move == WHITE ? quiesce<WHITE>(&b, qdepth, alpha, beta)
                            : quiesce<BLACK>(&b, qdepth, alpha, beta);
}

bool table_has(uint64_t key) {
  return transpositions_entry(transpositions_probe(key)).key == key &&
         transpositions_entry(transpositions_probe(key)).age != 0;
}

// Every test starts from a small empty table, no killers, no contempt and no stop request.
class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(transpositions_resize(1));
    search_forget();
    configured_contempt = 0;
    async_is_stop_command_given.store(false);
  }
  void TearDown() override {
    configured_contempt = 0;
    async_is_stop_command_given.store(false);
  }
};

using Table = Search;
using Ordering = Search;
using Root = Search;
using Background = Search;

// ---- node search: mate, stalemate, draws ----

const char* const FOOLS_MATE = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
const char* const STALEMATE = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

TEST_F(Search, MateScoresCountTheRemainingDepth) {
  for (uint8_t depth : {1, 2, 3, 7}) {
    Board b = read(FOOLS_MATE);
    EXPECT_EQ(node(b, depth, -12345, 12345), -10000 - depth) << int(depth);
    // Stored as exact at the node's depth, without a move.
    const TranspositionEntry& e = transpositions_entry(transpositions_probe(b.key()));
    EXPECT_EQ(e.key, b.key());
    EXPECT_EQ(e.flag, exact);
    EXPECT_EQ(e.depth, depth);
    EXPECT_EQ(e.move, 0);
    transpositions_clear();
  }
  Board b = read(FOOLS_MATE);
  EXPECT_EQ(qsearch(b, 9, -12345, 12345), -9999);
  EXPECT_EQ(qsearch(b, 0, -12345, 12345), -9999);  // in check the capture search goes on
}

TEST_F(Search, StalemateAndRuleDrawsScoreTheContempt) {
  // Contempt 100: the stalemate board has a queen (phase 4), so a draw is worth 100 * 4 / 24.
  const struct {
    int16_t contempt;
    unsigned root;
    int16_t expected;
  } rows[] = {{0, BLACK, 0}, {100, BLACK, -16}, {100, WHITE, 16}, {-100, BLACK, 16}};
  for (const auto& r : rows) {
    configured_contempt = r.contempt;
    Board b = read(STALEMATE);
    b.root_color = r.root;
    EXPECT_EQ(node(b, 4, -12345, 12345), r.expected) << r.contempt << " " << r.root;
    transpositions_clear();  // the stalemate was stored with its score
  }
}

TEST_F(Search, MateComesBeforeTheFiftyMoveRule) {
  // White is mated: the mate stands at any clock. Only a position that is no mate is drawn.
  const struct {
    const char* fen;
    const char* clock;
    int16_t expected;
  } rows[] = {
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - ", "99", -10003},
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - ", "100", -10003},
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - ", "120", -10003},
      // In check with a reply, and not in check at all: drawn.
      {"rnb1kbnr/pppp1ppp/8/4p3/7q/5P2/PPPPP1PP/RNBQKBNR w KQkq - ", "100", 0},
      {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - ", "100", 0},
  };
  for (const auto& r : rows) {
    Board b = read((std::string(r.fen) + r.clock + " 3").c_str());
    EXPECT_EQ(node(b, 3, -12345, 12345), r.expected) << r.fen << r.clock;
    transpositions_clear();
  }
  // A draw by rule stores nothing.
  Board b = read("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 100 3");
  node(b, 3, -12345, 12345);
  EXPECT_FALSE(table_has(b.key()));
}

TEST_F(Search, RepetitionByPlayedMovesIsADrawWhateverTheTableSays) {
  configured_contempt = 100;
  Board b = read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) makemove_makef(&b, mv(m));
  transpositions_put(b.key(), 50, 777, mv("e2e4"), exact);
  b.root_color = WHITE;  // the side to move at the root: a draw is a small loss
  EXPECT_EQ(node(b, 5, -12345, 12345), -100);
  b.root_color = BLACK;
  EXPECT_EQ(node(b, 5, -12345, 12345), 100);
  // Only kings and pawns left: phase 0, contempt has no effect.
  Board p = read("4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1");
  for (const char* m : {"e1d1", "e8d8", "d1e1", "d8e8"}) makemove_makef(&p, mv(m));
  EXPECT_EQ(node(p, 5, -12345, 12345), 0);
}

TEST_F(Search, RepetitionLooksBackTwoToSixteenPliesAcrossTheRingStart) {
  const struct {
    int back;
    bool draw;
  } rows[] = {{2, true}, {4, true}, {8, true}, {16, true}, {18, false}, {3, false}, {1, false}};
  for (const auto& r : rows) {
    Board b = read("r3k3/8/8/8/8/8/8/4K2R w - - 0 1");  // history_index 0: looks wrap to 255...
    ASSERT_EQ(b.history_index, 0);
    b.history[static_cast<uint8_t>(0 - r.back)].key = b.key();
    EXPECT_EQ(search_is_repetition(&b), r.draw) << r.back;
    const int16_t s = node(b, 3, -12345, 12345);
    if (r.draw)
      EXPECT_EQ(s, 0) << r.back;
    else
      EXPECT_NE(s, 0) << r.back;  // a rook each, but White moves first and wins the h-file
    transpositions_clear();
  }
}

// Knight moves out and back, 1030 plies: every position from the fourth ply on repeats the one
// four plies before, also where the ring's index wraps and the look back crosses it.
TEST_F(Search, RepetitionInAGameLongerThanTheRing) {
  const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  Board b = read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  for (int ply = 1; ply <= 1030; ply++) {
    makemove_makef(&b, mv(cycle[(ply - 1) % 4]));
    ASSERT_EQ(b.history_index, ply % 256);
    EXPECT_EQ(search_is_repetition(&b), ply >= 4) << ply;
  }
  // After a pawn move nothing repeats until the knights have come round again.
  makemove_makef(&b, mv("e2e4"));
  EXPECT_FALSE(search_is_repetition(&b));
  const char* const back[] = {"f6g8", "f3g1", "g8f6", "g1f3"};
  for (int ply = 1; ply <= 16; ply++) {
    makemove_makef(&b, mv(back[(ply - 1) % 4]));
    EXPECT_EQ(search_is_repetition(&b), ply >= 4) << ply;
  }
}

TEST_F(Search, OneReplyKeepsTheDepthAndStoresNothing) {
  // Black's king has one legal move, h8h7.
  const char* fen = "7k/8/8/8/8/8/8/K5R1 b - - 0 1";
  Board b = read(fen);
  uint32_t list[MAX_MOVES];
  ASSERT_EQ((movegen_generate<BLACK, true>(&b, list)), 1u);
  const int16_t forced = node(b, 3, -12345, 12345);
  EXPECT_FALSE(table_has(b.key()));

  transpositions_clear();
  search_forget();
  Board after = read(fen);
  makemove_makef(&after, mv("h8h7"));
  EXPECT_EQ(forced, (-search_node<WHITE, false>(&after, 3, -12345, 12345)));
}

TEST_F(Search, TableCutOffsNeedDepthAndAUsableBound) {
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  const struct {
    uint8_t stored_depth;
    int16_t score;
    uint8_t flag;
    int16_t alpha, beta;
    bool cut;
    int16_t expected;
  } rows[] = {
      {5, 777, exact, -12345, 12345, true, 777},
      {4, 777, exact, -12345, 12345, true, 777},    // equal depth is enough
      {5, -50, upper_bound, -10, 10, true, -10},    // returns alpha, not the stored score
      {5, 300, lower_bound, 100, 200, true, 200},   // returns beta
      {5, 150, lower_bound, 100, 200, false, 0},    // below beta: searched
      {5, 50, upper_bound, 0, 100, false, 0},       // above alpha: searched
      {3, 777, exact, -12345, 12345, false, 0},     // too shallow
      {5, -32768, exact, -12345, 12345, false, 0},  // never returned
  };
  for (const auto& r : rows) {
    transpositions_clear();
    Board b = read(fen);
    transpositions_put(b.key(), r.stored_depth, r.score, mv("f1c4"), r.flag);
    transpositions_set_age(transpositions_probe(b.key()), 5);
    const int16_t s = node(b, 4, r.alpha, r.beta);
    if (r.cut) {
      EXPECT_EQ(s, r.expected) << int(r.stored_depth) << " " << r.score;
      EXPECT_EQ(transpositions_entry(transpositions_probe(b.key())).age, 7);  // refreshed by 2
    } else {
      EXPECT_NE(s, r.score) << int(r.stored_depth) << " " << r.score;
      // The search replaced the entry with its own result.
      EXPECT_EQ(transpositions_entry(transpositions_probe(b.key())).age, 12);
    }
  }
}

TEST_F(Search, ReverseFutilityAtDepthsOneAndTwoOnly) {
  // White is far ahead and not in check, with many legal moves.
  Board b = read("4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1");
  const int e = eval_evaluate(&b);
  ASSERT_GT(e, 1000);
  // A cut costs one node; a search visits the moves.
  auto nodes_of = [&](uint8_t depth, int alpha, int beta, int16_t* score) {
    transpositions_clear();
    const uint64_t before = search_state.node_count.load();
    *score = node(b, depth, static_cast<int16_t>(alpha), static_cast<int16_t>(beta));
    return search_state.node_count.load() - before;
  };
  int16_t s;
  EXPECT_EQ(nodes_of(1, e - 322, e - 321, &s), 1u);
  EXPECT_EQ(s, e - 320);
  EXPECT_EQ(nodes_of(2, e - 512, e - 511, &s), 1u);
  EXPECT_EQ(s, e - 510);
  // At the margin itself there is no cut: s must exceed beta.
  EXPECT_GT(nodes_of(1, e - 321, e - 320, &s), 1u);
  EXPECT_GT(nodes_of(2, e - 511, e - 510, &s), 1u);
  // No margin at depth 3, and none with beta below -9999.
  EXPECT_GT(nodes_of(3, e - 2000, e - 1999, &s), 1u);
  EXPECT_GT(nodes_of(1, -10001, -10000, &s), 1u);
}

TEST_F(Search, QuiescenceStandsPatAndSkipsLosingCaptures) {
  // The queen could take a defended pawn: ordering score below 500, so it is not tried.
  Board b = read("4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1");
  const int16_t e = eval_evaluate(&b);
  EXPECT_EQ(qsearch(b, 9, -12345, 12345), e);
  EXPECT_EQ(qsearch(b, 0, -12345, 12345), e);
  EXPECT_EQ(qsearch(b, 9, -12345, static_cast<int16_t>(e - 10)), e - 10);  // fail-hard at beta
  EXPECT_EQ(qsearch(b, 9, static_cast<int16_t>(e + 10), 12345), e + 10);   // never below alpha
}

TEST_F(Search, QuiescenceTriesQueenPromotionsAndEveryEvasion) {
  const struct {
    const char* fen;
    uint8_t qdepth;
    uint64_t nodes;
  } rows[] = {
      // e8=Q (900) is tried, e8=N (275) is not: the node and the queen's.
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", 9, 2},
      // In check at qdepth 0 all three evasions (Kxe2, Kd1, Kf1) are still searched.
      {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", 0, 4},
      {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", 9, 4},
  };
  for (const auto& r : rows) {
    const Board b = read(r.fen);
    const uint64_t before = search_state.node_count.load();
    const int16_t s = qsearch(b, r.qdepth, -12345, 12345);
    EXPECT_EQ(search_state.node_count.load() - before, r.nodes) << r.fen;
    if (r.qdepth == 9 && r.nodes == 2) {
      EXPECT_GT(s, eval_evaluate(&b) + 500);
    }
  }
}

TEST_F(Search, LateMoveReductionRule) {
  const struct {
    const char* fen;
    const char* move;
    bool reducible;
  } rows[] = {
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1c3", true},  // quiet knight move
      {"4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4c5", true},
      {"4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4f6", false},  // gives check
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a4", true},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", false},     // gives check
      {"4k3/8/8/3p4/8/2N5/8/4K3 w - - 0 1", "c3d5", false},  // capture
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", true},     // pawn from its second rank
      {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", "e3e4", true},     // and from its third
      {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", false},    // advanced pawn
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8q", false},    // promotion
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", false},  // en passant from the fifth
      {"4k3/3p4/8/8/8/8/8/4K3 b - - 0 1", "d7d5", true},     // Black: seventh rank
      {"4k3/8/3p4/8/8/8/8/4K3 b - - 0 1", "d6d5", true},     // sixth
      {"4k3/8/8/3p4/8/8/8/4K3 b - - 0 1", "d5d4", false},    // fifth
      {"4k3/8/2n5/8/8/8/8/4K3 b - - 0 1", "c6b4", true},
      {"4k3/8/2n5/8/8/8/8/4K3 b - - 0 1", "c6d4", true},
  };
  for (const auto& r : rows) {
    Board b = read(r.fen);
    const Move m = mv(r.move);
    ASSERT_TRUE(parsing_is_valid_move(&b, m)) << r.move;
    const unsigned mover = b.piece_on[move_from(m)];
    const bool to_was_empty = b.piece_on[move_to(m)] == NO_PIECE;
    makemove_makef(&b, m);
    const bool got = b.to_move == BLACK ? search_is_reducible<WHITE>(&b, m, to_was_empty, mover)
                                        : search_is_reducible<BLACK>(&b, m, to_was_empty, mover);
    EXPECT_EQ(got, r.reducible) << r.fen << " " << r.move;
  }
}

TEST_F(Search, NullMoveDepthAndMaterial) {
  const struct {
    const char* fen;
    uint8_t depth;
    bool allow_null;
    int null_depth;  // depth of the entry the null-move search left, -1 for none
  } rows[] = {
      // Shallow enough that no line of real moves reaches the same position to store it again.
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5, true, 1},      // 5 - 3 - 5 / 5
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 4, true, 1},      // 4 - 3 - 4 / 5
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5, false, -1},    // not allowed at this node
      {"4k3/8/8/8/8/8/4P3/2B1K3 w - - 0 1", 5, true, -1},  // bishop and pawn: 420, too little
  };
  for (const auto& r : rows) {
    transpositions_clear();
    Board b = read(r.fen);
    const uint64_t null_key = b.key() ^ hashes[HASH_BLACK_TO_MOVE];
    r.allow_null ? search_node<WHITE, true>(&b, r.depth, -12345, 12345)
                 : search_node<WHITE, false>(&b, r.depth, -12345, 12345);
    const TranspositionEntry& e = transpositions_entry(transpositions_probe(null_key));
    if (r.null_depth < 0) {
      EXPECT_NE(e.key, null_key) << r.fen;
    } else {
      ASSERT_EQ(e.key, null_key) << r.fen;
      EXPECT_EQ(e.depth, r.null_depth) << r.fen;
    }
  }
}

TEST_F(Search, StopFlagEndsANodeBeforeItsSecondMove) {
  Board b = read("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  async_is_stop_command_given.store(true);
  EXPECT_EQ(node(b, 6, -12345, 12345), 0);
  // With a null window the zeros of stopped children cause cut-offs on the way back up; with
  // the stop raised those results are not trusted: nothing is stored and no killer is set.
  node(b, 6, -1, 0);
  testing::internal::CaptureStdout();
  transpositions_print_status();
  EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 23), "entries = 0/65536 (0%)\n");
  for (int ply = 0; ply < 256; ply++)
    EXPECT_EQ(classic_threads.main().movepick_killer1[ply], 0) << ply;
}

// ---- the table ----

// A key whose natural slot in a 1 MiB table is `slot`, distinct by `n`.
uint64_t key_at(uint32_t slot, uint64_t n) { return slot + n * SMALL_TABLE; }

TEST_F(Table, StoreAndProbeWalkTheWindow) {
  ASSERT_EQ(transpositions_size(), SMALL_TABLE);
  const uint64_t a = key_at(100, 1), b = key_at(100, 2);
  EXPECT_EQ(transpositions_probe(a), 100);  // empty natural slot
  transpositions_put(a, 3, 11, 1, exact);
  transpositions_put(b, 3, 22, 2, exact);
  EXPECT_EQ(transpositions_probe(a), 100);
  EXPECT_EQ(transpositions_probe(b), 101);
  // A store of a key already in the window overwrites it in place.
  transpositions_put(b, 4, 33, 3, lower_bound);
  EXPECT_EQ(transpositions_probe(b), 101);
  const TranspositionEntry& e = transpositions_entry(101);
  EXPECT_EQ(e.score, 33);
  EXPECT_EQ(e.depth, 4);
  EXPECT_EQ(e.flag, lower_bound);
  EXPECT_EQ(e.age, 12);
  EXPECT_EQ(transpositions_entry(102).age, 0);
  // A low-age slot earlier in the window takes the new copy; the old one stays behind.
  transpositions_set_age(100, 3);
  transpositions_put(b, 5, 44, 4, exact);
  EXPECT_EQ(transpositions_entry(100).key, b);
  EXPECT_EQ(transpositions_entry(101).key, b);
  EXPECT_EQ(transpositions_probe(b), 100);
}

TEST_F(Table, NaturalSlotIsTheKeyModuloTheSize) {
  std::mt19937_64 random(12345);
  for (int megabytes : {1, 3, 7, 24, 1000}) {
    ASSERT_TRUE(transpositions_resize(megabytes));
    const uint64_t size = transpositions_size();
    std::vector<uint64_t> keys = {0,
                                  1,
                                  size - 1,
                                  size,
                                  size + 1,
                                  ~uint64_t{0},
                                  ~uint64_t{0} - 1,
                                  size * (~uint64_t{0} / size),
                                  size * (~uint64_t{0} / size) - 1};
    for (int i = 0; i < 2000; i++) keys.push_back(random());
    for (uint64_t k : keys)  // an empty table: the walk stops at the natural slot
      ASSERT_EQ(static_cast<uint64_t>(transpositions_probe(k)), k % size) << megabytes << " " << k;
  }
}

TEST_F(Table, FullWindowSpillsIntoTheSeventeenthSlot) {
  for (uint64_t n = 1; n <= 16; n++) transpositions_put(key_at(200, n), 1, 0, 0, exact);
  const uint64_t late = key_at(200, 17);
  EXPECT_EQ(transpositions_probe(late), 216);
  transpositions_put(late, 1, 5, 7, exact);
  EXPECT_EQ(transpositions_probe(late), 216);
  EXPECT_EQ(transpositions_entry(216).key, late);
  // All window slots at age 4 or more: the 17th slot is overwritten whatever it holds.
  const uint64_t later = key_at(200, 18);
  transpositions_put(later, 1, 6, 8, exact);
  EXPECT_EQ(transpositions_entry(216).key, later);
  EXPECT_EQ(transpositions_probe(later), 216);
  EXPECT_NE(transpositions_entry(transpositions_probe(late)).key, late);
}

TEST_F(Table, WindowWrapsAtTheEndOfTheTable) {
  const uint32_t s = SMALL_TABLE - 3;
  for (uint64_t n = 1; n <= 5; n++) transpositions_put(key_at(s, n), 1, 0, 0, exact);
  EXPECT_EQ(transpositions_probe(key_at(s, 3)), SMALL_TABLE - 1);
  EXPECT_EQ(transpositions_probe(key_at(s, 4)), 0);
  EXPECT_EQ(transpositions_probe(key_at(s, 5)), 1);
  EXPECT_EQ(transpositions_probe(key_at(s, 6)), 2);  // first empty slot
}

TEST_F(Table, AgesFallWithEachPassAndAFoundEntryRevives) {
  const uint64_t k = key_at(300, 1);
  transpositions_put(k, 2, 9, 1, exact);
  for (int pass = 1; pass <= 12; pass++) {
    transpositions_clean();
    EXPECT_EQ(transpositions_entry(300).age, 12 - pass);
  }
  // Empty now, but still found by its key; the refresh brings it back at age 2.
  ASSERT_EQ(transpositions_probe(k), 300);
  const std::optional<TranspositionEntry> e = transpositions_lookup(k);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->age, 2);
  EXPECT_EQ(e->key, k);
  EXPECT_EQ(e->move, 1);
  EXPECT_EQ(e->score, 9);
  // Refreshes add 2 while the age is at most 11, so it never passes 13.
  for (int i = 0; i < 10; i++) transpositions_lookup(k);
  EXPECT_EQ(transpositions_entry(300).age, 12);
  transpositions_set_age(300, 11);
  EXPECT_EQ(transpositions_lookup(k)->age, 13);
  EXPECT_EQ(transpositions_lookup(k)->age, 13);
  EXPECT_EQ(transpositions_entry(300).age, 13);
}

TEST_F(Table, MaintenanceMovesEntriesBackTowardTheirSlot) {
  const uint64_t a = key_at(400, 1), b = key_at(400, 2), c = key_at(400, 3);
  transpositions_put(a, 1, 1, 1, exact);  // slot 400
  transpositions_put(b, 1, 2, 2, exact);  // slot 401
  transpositions_put(c, 1, 3, 3, exact);  // slot 402
  transpositions_set_age(400, 1);         // empties in the next pass
  transpositions_clean();
  EXPECT_EQ(transpositions_entry(400).key, b);
  EXPECT_EQ(transpositions_entry(400).age, 11);
  EXPECT_EQ(transpositions_entry(401).key, c);
  EXPECT_EQ(transpositions_entry(401).age, 11);
  EXPECT_EQ(transpositions_entry(402).age, 0);
  EXPECT_EQ(transpositions_entry(402).key, c);  // an emptied slot keeps its fields
  EXPECT_EQ(transpositions_probe(b), 400);
  EXPECT_EQ(transpositions_probe(c), 401);
}

TEST_F(Table, EveryStoreCountsTowardTheNextPass) {
  // A pass runs on the (size / 24)-th store since the last one.
  const int freq = SMALL_TABLE / 24;
  transpositions_put(key_at(10, 1), 1, 0, 0, exact);
  for (int i = 1; i < freq - 1; i++) transpositions_put(key_at(1000 + i, 1), 1, 0, 0, exact);
  EXPECT_EQ(transpositions_entry(10).age, 12);
  transpositions_put(key_at(20, 1), 1, 0, 0, exact);  // the freq-th store: pass first
  EXPECT_EQ(transpositions_entry(10).age, 11);
  EXPECT_EQ(transpositions_entry(20).age, 12);
}

// Up to the default size a maintenance step is the pass over the whole table, first slot to
// last, as the search and "go" have always run it.
TEST_F(Table, DefaultSizeIsSweptWholeInOneStep) {
  ASSERT_TRUE(transpositions_resize(TT_DEFAULT_MB));
  const uint64_t size = transpositions_size();
  transpositions_put(size, 1, 0, 0, exact);             // slot 0
  transpositions_put(2 * size - 1, 1, 0, 0, exact);     // the last slot
  transpositions_put(size + size / 2, 1, 0, 0, exact);  // the middle
  for (uint8_t age : {11, 10}) {
    transpositions_clean_slice();
    for (uint64_t slot : {uint64_t{0}, size - 1, size / 2})
      EXPECT_EQ(transpositions_entry(static_cast<int>(slot)).age, age) << slot;
  }
}

// A larger table is swept in equal slices, one per step, at a step every size / 24 / slices
// stores: the whole table as often as before, but no step longer than a default table's pass.
TEST_F(Table, LargerTablesAreSweptInSlices) {
  constexpr int MB = 513;  // five slices
  ASSERT_TRUE(transpositions_resize(MB));
  const int64_t size = transpositions_size();
  const int64_t slice = (size + 4) / 5;
  const int64_t slots[] = {0, slice - 1, slice, 4 * slice, size - 1};
  for (int64_t s : slots) transpositions_put(static_cast<uint64_t>(size + s), 1, 0, 0, exact);
  auto ages = [&] {
    std::vector<int> a;
    for (int64_t s : slots) a.push_back(transpositions_entry(static_cast<int>(s)).age);
    return a;
  };
  transpositions_clean_slice();
  EXPECT_EQ(ages(), (std::vector<int>{11, 11, 12, 12, 12}));
  transpositions_clean_slice();
  EXPECT_EQ(ages(), (std::vector<int>{11, 11, 11, 12, 12}));
  transpositions_clean_slice();
  transpositions_clean_slice();
  transpositions_clean_slice();
  EXPECT_EQ(ages(), (std::vector<int>{11, 11, 11, 11, 11}));
  transpositions_clean();  // every slice once more
  EXPECT_EQ(ages(), (std::vector<int>{10, 10, 10, 10, 10}));

  // The step comes with the (size / 24 / 5)-th store since the last one and takes the first
  // slice again.
  const int freq = static_cast<int>(size / 24 / 5);
  const uint64_t other = static_cast<uint64_t>(2 * size + 2 * slice);
  for (int i = 1; i < freq; i++) transpositions_put(other, 1, 0, 0, exact);
  EXPECT_EQ(ages(), (std::vector<int>{10, 10, 10, 10, 10}));
  transpositions_put(other, 1, 0, 0, exact);
  EXPECT_EQ(ages(), (std::vector<int>{9, 9, 10, 10, 10}));
}

// Several threads zero a large table: nothing of it is left, from the first slot to the last.
TEST_F(Table, ClearAndResizeZeroEveryPartOfALargeTable) {
  constexpr int MB = 513;
  ASSERT_TRUE(transpositions_resize(MB));
  const int64_t size = transpositions_size();
  std::vector<int64_t> slots;
  for (int64_t s = 0; s < size; s += 999983) slots.push_back(s);
  slots.push_back(size / 2 - 1);
  slots.push_back(size / 2);
  slots.push_back(size - 1);
  for (int round = 0; round < 2; round++) {
    for (int64_t s : slots) transpositions_put(static_cast<uint64_t>(size + s), 7, 1, 1, exact);
    for (int64_t s : slots) ASSERT_EQ(transpositions_entry(static_cast<int>(s)).age, 12);
    if (round == 0)
      transpositions_clear();
    else
      ASSERT_TRUE(transpositions_resize(MB));
    for (int64_t s : slots) {
      const TranspositionEntry& e = transpositions_entry(static_cast<int>(s));
      EXPECT_EQ(e.key | e.move | e.score | e.flag | e.depth | e.age, 0u) << s << " " << round;
    }
  }
}

TEST_F(Table, ClearAndResize) {
  transpositions_put(key_at(5, 1), 1, 0, 0, exact);
  transpositions_clear();
  EXPECT_EQ(transpositions_entry(5).age, 0);
  EXPECT_EQ(transpositions_entry(5).key, 0u);
  ASSERT_TRUE(transpositions_resize(3));
  EXPECT_EQ(transpositions_size(), 3 * 65536);
  EXPECT_FALSE(transpositions_resize(0));
  EXPECT_FALSE(transpositions_resize(32767));
  EXPECT_EQ(transpositions_size(), 3 * 65536);
}

TEST_F(Table, StatusOfEmptyAndFilledTables) {
  testing::internal::CaptureStdout();
  transpositions_print_status();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "entries = 0/65536 (0%)\nnatural = 0/0 (0%)\naverage offset = 0, largest = 0\n"
            "average age = 0\n");
  transpositions_put(key_at(50, 1), 1, 0, 0, exact);
  transpositions_put(key_at(50, 2), 1, 0, 0, exact);
  transpositions_put(key_at(50, 3), 1, 0, 0, exact);
  transpositions_set_age(50, 6);
  testing::internal::CaptureStdout();
  transpositions_print_status();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "entries = 3/65536 (0%)\nnatural = 1/3 (0%)\naverage offset = 1, largest = 2\n"
            "average age = 10\n");
}

TEST_F(Table, LineAndRowPrintouts) {
  transpositions_put(key_at(2, 0), 7, -15, mv("e7e8q"), exact);
  testing::internal::CaptureStdout();
  transpositions_print_line(2);
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      "[ A N | i:      2 | nat:      2 | age:      12 | d:  7 |  | hash:                    2] "
      "e7e8q eval -15\n");
  testing::internal::CaptureStdout();
  transpositions_print_row(key_at(2, 0), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> indexes;
  for (size_t p = out.find("i: "); p != std::string::npos; p = out.find("i: ", p + 1))
    indexes.push_back(std::to_string(std::stol(out.substr(p + 3, 7))));
  EXPECT_EQ(indexes,
            (std::vector<std::string>{"65534", "65535", "0", "1", "2", "3", "4", "5", "6"}));
  EXPECT_NE(out.find("*\n[ A N | i:      2"), std::string::npos);
  EXPECT_NE(out.find("eval -15\n*\n"), std::string::npos);
  // An empty slot prints move 0 as "a1a1".
  EXPECT_NE(out.find("[     | i:      3 | nat:      0 | age:       0 | d:  0 |  | hash: "
                     "                   0] a1a1 eval 0\n"),
            std::string::npos);
}

// ---- ordering ----

// Ordering scores of the legal moves, by move text.
std::vector<std::pair<std::string, int>> scores(const Board& b, Move tt = 0) {
  uint32_t list[MAX_MOVES];
  unsigned n;
  if (b.to_move == WHITE) {
    n = movegen_generate<WHITE, true>(&b, list);
    movepick_annotate<WHITE>(&b, list, n, tt);
  } else {
    n = movegen_generate<BLACK, true>(&b, list);
    movepick_annotate<BLACK>(&b, list, n, tt);
  }
  std::vector<std::pair<std::string, int>> out;
  for (unsigned i = 0; i < n; i++)
    out.emplace_back(text_of(static_cast<Move>(list[i])), static_cast<int16_t>(list[i] >> 16));
  return out;
}

int score_of(const Board& b, const char* move, Move tt = 0) {
  for (const auto& [text, s] : scores(b, tt))
    if (text == move) return s;
  ADD_FAILURE() << move << " is not legal";
  return 0;
}

TEST_F(Ordering, StaticScores) {
  const struct {
    const char* fen;
    const char* move;
    int expected;
  } rows[] = {
      // Pawn takes pawn: d5 20 - e4 18, less 6, plus 100 + 510.
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 606},
      // En passant: d6 25 - e5 20, plus 610.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 615},
      // Promotions from the seventh rank (40) to the eighth (0).
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8q", 900},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8n", 275},
      {"r7/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8q", 850},  // the rook watches e8
      {"r7/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8n", 225},
      // Quiet queen moves: d1 0 -> d4 12; d5 12 attacked by the e6 pawn: less 470.
      {"4k3/8/4p3/8/8/8/8/3QK3 w - - 0 1", "d1d4", 12},
      {"4k3/8/4p3/8/8/8/8/3QK3 w - - 0 1", "d1d5", 12 - 470},
      // Queen takes a defended pawn: 12 - 0 - 470 - 58 + 100 + 510, below the 500 threshold.
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 94},
      // Black uses the mirrored table: e7 pawn to e5 is 18 - (-3).
      {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "e7e5", 21},
  };
  for (const auto& r : rows) EXPECT_EQ(score_of(read(r.fen), r.move), r.expected) << r.fen;
}

TEST_F(Ordering, TableMoveAndKillerBonuses) {
  const Board b = read("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  EXPECT_EQ(score_of(b, "e4d5", mv("e4d5")), 606 + 2000);
  EXPECT_EQ(score_of(b, "e1d1"), score_of(b, "e1d1", 0));
  const int quiet = score_of(b, "e1d1");
  classic_threads.main().movepick_killer1[b.history_index] = mv("e1d1");
  classic_threads.main().movepick_killer2[b.history_index] = mv("e4d5");
  EXPECT_EQ(score_of(b, "e1d1"), quiet + 400);
  EXPECT_EQ(score_of(b, "e4d5"), 606 + 400);  // a capture killer gets both
  // The table move gets its bonus and no killer bonus on top.
  EXPECT_EQ(score_of(b, "e1d1", mv("e1d1")), quiet + 2000);
  // Killers belong to their ply index only.
  classic_threads.main().movepick_killer1[b.history_index] = 0;
  classic_threads.main().movepick_killer2[b.history_index] = 0;
  classic_threads.main().movepick_killer1[static_cast<uint8_t>(b.history_index + 1)] = mv("e1d1");
  EXPECT_EQ(score_of(b, "e1d1"), quiet);
}

TEST_F(Ordering, SelectionTakesTheHighestFirstAndKeepsListOrderOnTies) {
  auto entry = [](Move m, int s) {
    return uint32_t{m} | (static_cast<uint32_t>(static_cast<uint16_t>(s)) << 16);
  };
  uint32_t list[] = {entry(1, 5), entry(2, 7), entry(3, 7), entry(4, -300), entry(5, 6)};
  std::vector<Move> order;
  for (unsigned k = 0; k < 5; k++) order.push_back(static_cast<Move>(movepick_next(list, k, 5)));
  EXPECT_EQ(order, (std::vector<Move>{2, 3, 5, 1, 4}));
}

TEST_F(Ordering, KillerUpdate) {
  const Board b = read("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  const uint8_t ply = b.history_index;
  movepick_store_killer(&b, 10, 0);
  EXPECT_EQ(classic_threads.main().movepick_killer1[ply], 10);
  EXPECT_EQ(classic_threads.main().movepick_killer2[ply], 0);
  movepick_store_killer(&b, 20, 0);
  EXPECT_EQ(classic_threads.main().movepick_killer1[ply], 20);
  EXPECT_EQ(classic_threads.main().movepick_killer2[ply], 10);
  movepick_store_killer(&b, 20, 0);  // already first: nothing changes
  EXPECT_EQ(classic_threads.main().movepick_killer1[ply], 20);
  EXPECT_EQ(classic_threads.main().movepick_killer2[ply], 10);
  movepick_store_killer(&b, 30, 30);  // the table move is never a killer
  EXPECT_EQ(classic_threads.main().movepick_killer1[ply], 20);
  EXPECT_EQ(classic_threads.main().movepick_killer2[ply], 10);
}

TEST_F(Ordering, MoveorderPrintout) {
  classic_threads.main().movepick_killer1[0] = mv("e1d1");  // the printout ignores killers
  testing::internal::CaptureStdout();
  const Board b = read("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  movepick_print_order(&b);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "e4d5 p [value = 606] [capture = p]\n");
  EXPECT_NE(out.find("e1d1 k [value = "), std::string::npos);
  EXPECT_EQ(out.find("[capture", out.find('\n')), std::string::npos);
  // Promotions carry their piece letter.
  testing::internal::CaptureStdout();
  const Board promoting = read("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  movepick_print_order(&promoting);
  const std::string promotions = testing::internal::GetCapturedStdout();
  for (const char* line :
       {"a7a8q p [value = ", "a7a8r p [value = ", "a7a8b p [value = ", "a7a8n p [value = "})
    EXPECT_NE(promotions.find(line), std::string::npos) << line;
  // No legal move: nothing printed.
  testing::internal::CaptureStdout();
  const Board mated = read(FOOLS_MATE);
  movepick_print_order(&mated);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// ---- the root ----

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t p; (p = out.find('\n', start)) != std::string::npos; start = p + 1)
    lines.push_back(out.substr(start, p - start));
  return lines;
}

// "info depth D score cp S nodes N" without the speed and the variation.
std::string head_of(const std::string& line) { return line.substr(0, line.find(" nps")); }

TEST_F(Root, RootWithoutMovesReportsEveryDepthAndBestmoveNone) {
  const struct {
    const char* fen;
    const char* score;
  } rows[] = {{FOOLS_MATE, "-10000"}, {STALEMATE, "0"}};
  for (const auto& r : rows) {
    const Board b = read(r.fen);
    testing::internal::CaptureStdout();
    EXPECT_EQ(search_iterative(&b, 3, true), 0);
    const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 4u);
    for (int d = 1; d <= 3; d++) {
      const std::string want =
          "info depth " + std::to_string(d) + " score cp " + r.score + " nodes 1";
      EXPECT_EQ(head_of(lines[d - 1]), want);
      EXPECT_EQ(lines[d - 1].substr(lines[d - 1].size() - 8), " pv none");
    }
    EXPECT_EQ(lines[3], "bestmove none");
    EXPECT_FALSE(async_is_currently_searching.load());
  }
}

TEST_F(Root, FindsMatesAndPromotions) {
  const struct {
    const char* fen;
    uint8_t depth;
    const char* expected;
  } rows[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, "a1a8"},     // back-rank mate
      {"8/8/8/8/8/2K5/1p4R1/2k5 b - - 3 77", 6, "b2b1n"},   // under-promotion with check
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 1, "e5d6"},     // depth 1: capture order
      {"r3k2r/8/8/8/8/8/8/1R2K2R b kq - 0 1", 4, nullptr},  // any legal move
  };
  for (const auto& r : rows) {
    transpositions_clear();
    const Board b = read(r.fen);
    const Move got = search_iterative(&b, r.depth, false);
    EXPECT_TRUE(parsing_is_valid_move(&b, got)) << r.fen;
    if (r.expected) {
      EXPECT_EQ(text_of(got), r.expected) << r.fen;
    }
  }
}

// Nine queens and more: the static score stays below the mate scores, so the mate is found.
TEST_F(Root, MateInOneAmongManyQueens) {
  const char* const fens[] = {
      "1N1Q1Q2/2Q5/1R6/QQ1K1B2/Q1Q5/3RQ2B/4Q3/4N2k w - - 0 1",
      "8/3k4/3B4/Q1Q3Q1/5Q2/Q2K1Q2/1QQ5/1Q6 w - - 0 1",
      "4Q2Q/Q3Q3/8/8/Q6Q/Q1Q1Q3/8/2K2k2 w - - 0 1",
      "1Q1Q4/8/QK5Q/5Q2/1Q3Q1B/1QQ4R/8/6k1 w - - 0 1",
      "4n2K/4q3/3rq2b/q1q5/qq1k1b2/1r6/2q5/1n1q1q2 b - - 0 1",
      "6K1/8/1qq4r/1q3q1b/5q2/qk5q/8/1q1q4 b - - 0 1",
  };
  for (const char* fen : fens) {
    transpositions_clear();
    const Board b = read(fen);
    EXPECT_LE(std::abs(eval_evaluate(&b)), EVAL_LIMIT) << fen;
    const Move got = search_iterative(&b, 4, false);
    ASSERT_TRUE(parsing_is_valid_move(&b, got)) << fen;
    Board after = b;
    makemove_makef(&after, got);
    uint32_t replies[MAX_MOVES];
    EXPECT_TRUE(in_check(after)) << fen << " " << text_of(got);
    EXPECT_EQ(movegen_generate_all(&after, replies), 0u) << fen << " " << text_of(got);
  }
}

TEST_F(Root, ReportLinesPonderAndMateScore) {
  const Board b = read("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  testing::internal::CaptureStdout();
  EXPECT_EQ(text_of(search_iterative(&b, 4, true)), "a1a8");
  const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 5u);
  for (int d = 1; d <= 4; d++)
    EXPECT_EQ(lines[d - 1].rfind("info depth " + std::to_string(d) + " score cp ", 0), 0u);
  // Mated right after the root move, at remaining depth 3.
  EXPECT_EQ(lines[3].find("info depth 4 score cp 10003 "), 0u);
  EXPECT_NE(lines[3].find(" pv a1a8"), std::string::npos);
  EXPECT_EQ(lines[4], "bestmove a1a8");  // the mated position has no table move
}

TEST_F(Root, InfoLineWalksTheTableForTheVariationAndThePonderMove) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  Board b = read(start);
  Board after = read(start);
  makemove_makef(&after, mv("e2e4"));
  transpositions_put(after.key(), 3, 0, mv("e7e5"), exact);
  makemove_makef(&after, mv("e7e5"));
  transpositions_put(after.key(), 2, 0, mv("g1f3"), exact);
  const struct {
    uint8_t depth;
    const char* pv;  // a space follows a move whenever its position has a table move
  } rows[] = {{1, "e2e4 "}, {2, "e2e4 e7e5 "}, {3, "e2e4 e7e5 g1f3"}, {4, "e2e4 e7e5 g1f3"}};
  for (const auto& r : rows) {
    SearchResult result;
    search_state.node_count.store(12345);
    testing::internal::CaptureStdout();
    // Start time 0: the elapsed time is the clock itself, so the speed comes out as 0.
    search_set_results<WHITE, true>(result, &b, r.depth, 42, mv("e2e4"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "info depth " + std::to_string(r.depth) +
                                                          " score cp 42 nodes 12345 nps 0 pv " +
                                                          r.pv + "\n");
    EXPECT_EQ(text_of(result.move), "e2e4");
    EXPECT_EQ(text_of(result.ponder), "e7e5");
    EXPECT_EQ(result.score, 42);
    EXPECT_GT(result.time, 0);
  }
  EXPECT_EQ(b.key(), read(start).key());  // the walk took its moves back
  // No entry after the move: no ponder move.
  SearchResult result;
  testing::internal::CaptureStdout();
  search_set_results<WHITE, true>(result, &b, 2, 0, mv("d2d4"), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(" pv d2d4\n"), std::string::npos);
  EXPECT_EQ(result.ponder, 0);
}

TEST_F(Root, FiftyMoveRuleHoldsAfterTakingBackPawnMovesAndCaptures) {
  // One ply from the fifty-move draw: only a pawn move keeps the won game. Every depth must see
  // it, which needs the clock restored exactly when the search takes its moves back.
  for (uint8_t depth = 2; depth <= 8; depth++) {
    transpositions_clear();
    Board b = parsing_from_fen_text("8/8/4k3/8/8/8/P7/R3K3 w - - 99 80");
    const std::string got = text_of(search_iterative(&b, depth, false));
    EXPECT_TRUE(got == "a2a3" || got == "a2a4") << int(depth) << " " << got;
  }
}

TEST_F(Root, NodeLimitCountsEveryIterationAndStopsWithinOnePercent) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  for (const char* fen : fens)
    for (uint64_t limit : {uint64_t{10000}, uint64_t{100000}, uint64_t{1000000}}) {
      transpositions_clear();
      SearchLimits limits;
      limits.nodes = limit;
      search_limits_set(limits);
      Board b = parsing_from_fen_text(fen);
      const Move got = search_iterative(&b, 128, false);
      EXPECT_NE(got, 0);
      const uint64_t total = search_state.nodes_before;
      EXPECT_GE(total, limit) << fen;
      EXPECT_LE(total, limit + limit / 100) << fen << " " << limit;
      EXPECT_FALSE(async_is_stop_command_given.load());
    }
  // The limits were the one search's: the next one runs to its depth.
  Board b = parsing_from_fen_text(fens[0]);
  search_iterative(&b, 5, false);
  EXPECT_EQ(search_state.node_limit, UINT64_MAX);
}

TEST_F(Root, ListedRootMovesOnly) {
  SearchLimits limits;
  limits.root_moves[0] = parsing_move_from_uci("h2h3");
  limits.root_moves[1] = parsing_move_from_uci("a2a3");
  limits.root_count = 2;
  search_limits_set(limits);
  Board b = parsing_from_fen_text("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const std::string got = text_of(search_iterative(&b, 5, false));
  EXPECT_TRUE(got == "h2h3" || got == "a2a3") << got;
  // The restricted root writes no root entry that a later full search would trust.
  EXPECT_FALSE(table_has(b.key()));
}

TEST_F(Root, TableMoveThatIsNotLegalAfterTheBestMoveIsNoPonderMove) {
  // An entry torn by another thread or a key collision may hold any move: here one of White's.
  const Board start = read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  for (const char* reply : {"e2e4", "e7e4", "g1f3"}) {
    Board b = start;
    Board after = start;
    makemove_makef(&after, mv("d2d4"));
    transpositions_clear();
    transpositions_put(after.key(), 3, 0, mv(reply), exact);
    SearchResult result;
    testing::internal::CaptureStdout();
    search_set_results<WHITE, true>(result, &b, 3, 0, mv("d2d4"), 0);
    const std::string line = testing::internal::GetCapturedStdout();
    // The variation walk leaves the move out as well.
    EXPECT_NE(line.find(" pv d2d4\n"), std::string::npos) << reply << ": " << line;
    EXPECT_EQ(result.ponder, 0) << reply;
  }
}

TEST_F(Root, ExactDeepEntryAnswersTheRootUnlessItRepeats) {
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  const Board b = read(fen);
  transpositions_put(b.key(), 10, 55, mv("a2a3"), exact);
  testing::internal::CaptureStdout();
  EXPECT_EQ(text_of(search_iterative(&b, 4, true)), "a2a3");
  const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1].find("info depth 2 score cp 55 nodes 1 "), 0u);
  EXPECT_EQ(lines[3].find("info depth 4 score cp 55 nodes 1 "), 0u);
  // A root whose key occurred 4 plies back is searched instead.
  Board r = read(fen);
  r.history[static_cast<uint8_t>(r.history_index - 4)].key = r.key();
  transpositions_clear();
  transpositions_put(r.key(), 10, 55, mv("a2a3"), exact);
  EXPECT_NE(text_of(search_iterative(&r, 4, false)), "a2a3");
}

TEST_F(Root, LeftoverStopEndsTheSearchInItsSecondIteration) {
  const Board b = read("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  async_is_stop_command_given.store(true);
  testing::internal::CaptureStdout();
  const Move got = search_iterative(&b, 20, true);
  const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_TRUE(parsing_is_valid_move(&b, got));
  ASSERT_EQ(lines.size(), 2u);  // depth 1 and bestmove: the depth-2 iteration was abandoned
  EXPECT_EQ(lines[0].find("info depth 1 "), 0u);
  EXPECT_EQ(lines[1], "bestmove " + text_of(got));
  EXPECT_FALSE(async_is_stop_command_given.load());  // the end of the search clears it
}

TEST_F(Root, SameStartSameMovesAndNodes) {
  const Board b = read("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  Move first = 0;
  uint64_t first_nodes = 0;
  for (int run = 0; run < 2; run++) {
    SetUp();
    const Move got = search_iterative(&b, 6, false);
    if (run == 0) {
      first = got;
      first_nodes = search_state.node_count.load();
    } else {
      EXPECT_EQ(got, first);
      EXPECT_EQ(search_state.node_count.load(), first_nodes);
    }
  }
}

// ---- the built-in lists ----

TEST(SearchLists, RowsAreLegalPositionsWithALegalMoveToFind) {
  const struct {
    int list;
    size_t rows;
  } lists[] = {{0, 0}, {1, 25}, {2, 24}, {3, 20}, {4, 8}, {5, 0}, {-1, 0}};
  for (const auto& l : lists) {
    const std::span<const SearchTestRow> rows = search_test_rows(l.list);
    ASSERT_EQ(rows.size(), l.rows) << l.list;
    for (const SearchTestRow& row : rows) {
      const Board b = read(row.fen);
      EXPECT_TRUE(parsing_is_valid_move(&b, mv(row.expected))) << row.label;
      EXPECT_GT(row.depth, 1) << row.label;
    }
  }
  EXPECT_EQ(search_test_rows(BENCH_LIST).size(), 20u);
}

TEST_F(Root, ListRowReportsAMissedMove) {
  const struct {
    const char* expected;
    bool found;
    const char* last_line;
  } rows[] = {{"a1a8", true, "bestmove a1a8"},
              {"a1a7", false, "SEARCH FAIL: 'back rank' depth=3 (should a1a7 was a1a8) "}};
  for (const auto& r : rows) {
    SetUp();
    const SearchTestRow row = {"back rank", r.expected, "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3};
    testing::internal::CaptureStdout();
    EXPECT_EQ(test_search(row), r.found) << r.expected;
    const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "testing back rank ...");
    EXPECT_EQ(lines.back(), r.last_line);
  }
}

TEST_F(Root, UnknownListRunsNothingAndReturnsAnEmptyTally) {
  testing::internal::CaptureStdout();
  const SearchTally tally = testsuite_search(7);
  const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_EQ(tally.total, 0);
  EXPECT_EQ(tally.success, 0);
  EXPECT_EQ(tally.fail, 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("time 0.0", 0), 0u);
  EXPECT_EQ(lines[1], "SEARCH TESTS 0/0 ");
}

// ---- the background search ----

TEST_F(Background, SecondStartIsRefusedAndStopEndsTheSearch) {
  const Board b = read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  SearchHandle running = search_async_depth(&b, 128, false);
  ASSERT_TRUE(async_is_currently_searching.load());
  SearchHandle refused = search_async_depth(&b, 128, false);
  ASSERT_EQ(refused.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(refused.get(), 0);
  EXPECT_FALSE(async_is_stop_command_given.load());
  search_async_stop();
  const Move got = running.get();
  EXPECT_TRUE(parsing_is_valid_move(&b, got));
  EXPECT_FALSE(async_is_currently_searching.load());
  EXPECT_FALSE(async_is_stop_command_given.load());
}

TEST_F(Background, DroppingTheHandleOfARunningSearchDoesNotWait) {
  const Board b = read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  { SearchHandle h = search_async_depth(&b, 128, false); }  // would wait for ever if it blocked
  SearchHandle replaced = search_async_depth(&b, 128, false);
  replaced = search_ready_handle(0);
  search_async_stop_and_wait();
  EXPECT_FALSE(async_is_currently_searching.load());
}

TEST_F(Background, EarlierStopRequestIsClearedByTheNextStart) {
  const Board b = read("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  const Move direct = search_iterative(&b, 5, false);
  const uint64_t direct_nodes = search_state.node_count.load();
  SetUp();
  async_is_stop_command_given.store(true);
  const Move background = search_async_depth(&b, 5, false).get();
  EXPECT_EQ(background, direct);
  EXPECT_EQ(search_state.node_count.load(),
            direct_nodes);  // ran to depth 5, as the direct search did
  // No legal move: the handle holds 0.
  const Board mated = read(FOOLS_MATE);
  EXPECT_EQ(search_async_depth(&mated, 3, false).get(), 0);
}

}  // namespace
