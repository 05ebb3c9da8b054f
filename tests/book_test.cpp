/*
 * Tests the opening book: records found by position key, each with candidate moves from which a
 * probe draws one at random, plus a ponder move from the record of the position that follows. The
 * book, its switch and the fatal handler are shared by the whole process. The Book fixture
 * therefore switches the book on before each test and off after it, which empties the store and
 * drops what a test registered.
 */
#include "book/book.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/movetext.h"
#include "board/require.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"

namespace {

constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// opening_moves_to_board takes a list ended by nullptr, so a line whose length is known only at
// run time goes in move by move.
Board after(const std::vector<const char*>& moves) {
  Board b = parsing_from_fen_text(INITIAL);
  for (const char* m : moves) opening_moves_to_board(&b, m, nullptr);
  return b;
}

std::string text(Move m) {
  char out[6];
  return m ? parsing_move_to_text(m, out) : "-";
}

// Key 0 marks a free record. Needs the book on, since opening_record gives null while it is off.
int used_records() {
  int n = 0;
  for (int i = 0; i < BOOK_RECORDS; i++) n += opening_record(i)->key != 0;
  return n;
}

// Book on for the test, off afterwards, so every test starts from the start-up state.
class Book : public testing::Test {
 protected:
  void SetUp() override { opening_set_enabled(true); }
  void TearDown() override {
    opening_set_enabled(false);
    require_set_handler(nullptr);
  }
};

// The fatal check unwinds instead of ending the test binary; returns the message printed.
std::string fatal_message_of(void (*action)()) {
  require_set_handler([] { throw std::runtime_error("fatal"); });
  testing::internal::CaptureStdout();
  bool fired = false;
  try {
    action();
  } catch (const std::runtime_error&) {
    fired = true;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  require_set_handler(nullptr);
  // The text in brackets matches no expected message, so a check that never fired cannot pass for
  // one that printed nothing.
  return fired ? out : "(no fatal check)";
}

TEST_F(Book, HoldsTwentySevenRecordsInTableOrder) {
  EXPECT_EQ(used_records(), 27);
  for (int i = 27; i < BOOK_RECORDS; i++) {
    const OpeningEntry* e = opening_record(i);
    EXPECT_EQ(e->key, 0u);
    EXPECT_EQ(e->count, 0);
  }
  std::set<uint64_t> keys;
  for (int i = 0; i < 27; i++) keys.insert(opening_record(i)->key);
  EXPECT_EQ(keys.size(), 27u);
  EXPECT_EQ(opening_record(0)->key, after({}).key());
  EXPECT_EQ(opening_record(9)->key, after({"e2e4", "d7d5"}).key());
  EXPECT_EQ(opening_record(10)->key, after({"e2e4"}).key());
  EXPECT_EQ(opening_record(26)->key, after({"b2b4"}).key());
  EXPECT_EQ(opening_record(-1), nullptr);
  EXPECT_EQ(opening_record(BOOK_RECORDS), nullptr);
}

TEST_F(Book, InitialPositionCandidates) {
  const OpeningEntry* e = opening_record(0);
  // Repeating a move is how it gets its weight: d2d4 stands five times among the 11 entries and is
  // drawn 5 times in 11 on average.
  ASSERT_EQ(e->count, 11);
  std::vector<std::string> moves;
  for (int i = 0; i < e->count; i++) moves.push_back(text(e->moves[i]));
  const std::vector<std::string> expected = {"d2d4", "d2d4", "d2d4", "d2d4", "d2d4", "e2e4",
                                             "e2e4", "e2e4", "g1f3", "c2c4", "g2g3"};
  EXPECT_EQ(moves, expected);
}

TEST_F(Book, EveryStoredMoveIsLegalWhereItStands) {
  // Replaying each row's moves finds its record; every candidate is legal there.
  const std::vector<std::vector<const char*>> rows = {
      {},
      {"d2d4", "g8f6"},
      {"d2d4", "d7d5"},
      {"d2d4", "e7e6"},
      {"e2e4", "c7c5"},
      {"e2e4", "c7c5", "g1f3", "d7d6"},
      {"e2e4", "e7e5"},
      {"e2e4", "e7e6"},
      {"e2e4", "c7c6"},
      {"e2e4", "d7d5"},
      {"e2e4"},
      {"e2e4", "c7c5", "g1f3"},
      {"e2e4", "c7c5", "g1f3", "d7d6", "d2d4"},
      {"e2e4", "e7e5", "g1f3"},
      {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"},
      {"d2d4"},
      {"d2d4", "d7d5", "c2c4"},
      {"d2d4", "g8f6", "g1f3"},
      {"c2c4"},
      {"c2c4", "c7c5", "b1c3"},
      {"c2c4", "c7c5", "g1f3"},
      {"g2g3"},
      {"f2f4"},
      {"e2e3"},
      {"b1c3"},
      {"g1f3"},
      {"b2b4"},
  };
  ASSERT_EQ(rows.size(), 27u);
  // Row r must be record r, so a line added to the book goes in at the same index here. The first
  // ten rows have White to move, hence the 10 below.
  for (size_t r = 0; r < rows.size(); r++) {
    const Board b = after(rows[r]);
    const OpeningEntry* e = opening_record(static_cast<int>(r));
    ASSERT_EQ(e->key, b.key()) << r;
    EXPECT_EQ(b.to_move, r < 10 ? WHITE : BLACK) << r;
    for (int i = 0; i < e->count; i++) {
      EXPECT_NE(e->moves[i], MOVE_NONE);
      EXPECT_TRUE(parsing_is_valid_move(&b, e->moves[i])) << r << " " << text(e->moves[i]);
    }
  }
}

TEST_F(Book, WeightedChoiceWithPonderReply) {
  const std::map<std::string, std::set<std::string>> replies = {
      {"d2d4", {"d7d5", "g8f6"}},
      {"e2e4", {"c7c5", "e7e5"}},
      {"g1f3", {"d7d5", "g8f6", "g7g6", "c7c5", "e7e6", "c7c6"}},
      {"c2c4", {"g8f6", "c7c5", "e7e6", "e7e5", "c7c6"}},
      {"g2g3", {"d7d5", "g8f6", "g7g6", "e7e5"}},
  };
  srand(20261222);
  Board b = after({});
  std::map<std::string, int> seen;
  const int trials = 11000;
  for (int i = 0; i < trials; i++) {
    Move move = MOVE_NONE, ponder = MOVE_NONE;
    ASSERT_TRUE(opening_probe(&b, &move, &ponder));
    const std::string m = text(move), p = text(ponder);
    seen[m]++;
    // Must stop the test on an unknown move, because replies.at would throw on it.
    ASSERT_TRUE(replies.count(m)) << m;
    EXPECT_TRUE(replies.at(m).count(p)) << m << " " << p;
  }
  // 5, 3, 1, 1 and 1 in 11; the bounds are about five standard deviations wide.
  EXPECT_NEAR(seen["d2d4"], 5000, 260);
  // The expected count is 11000 * 3 / 11 = 3000, with a standard deviation of sqrt(3000 * 8 / 11),
  // about 47; five of them make roughly 234.
  EXPECT_NEAR(seen["e2e4"], 3000, 240);
  EXPECT_NEAR(seen["g1f3"], 1000, 160);
  EXPECT_NEAR(seen["c2c4"], 1000, 160);
  EXPECT_NEAR(seen["g2g3"], 1000, 160);
}

TEST_F(Book, ProbeLeavesTheBoardAsItWas) {
  for (const std::vector<const char*>& moves :
       std::vector<std::vector<const char*>>{{}, {"e2e4"}, {"e2e4", "c7c5", "g1f3", "d7d6"}}) {
    Board b = after(moves);
    const Board before = b;
    for (int i = 0; i < 50; i++) {
      Move move, ponder;
      ASSERT_TRUE(opening_probe(&b, &move, &ponder));
      // The ponder reply belongs to the position after the drawn move, and repeated probes let
      // different moves be drawn. Comparing bytes covers the history and maps too, not just the
      // pieces.
      ASSERT_EQ(memcmp(&b, &before, sizeof(Board)), 0);
    }
  }
}

TEST_F(Book, LookupIsByKey) {
  struct Case {
    std::vector<const char*> moves;
    std::set<std::string> answers;  // empty: not in the book
  } cases[] = {
      {{"g1f3", "g8f6", "d2d4"}, {"g7g6", "c7c5"}},  // row 18 by another move order
      {{"g1f3", "d7d5", "d2d4"}, {}},
      {{"a2a3"}, {}},
      {{"e2e4", "c7c5", "g1f3", "d7d6", "d2d4"}, {"c5d4", "g8f6"}},
  };
  // The first case ends with the double step d2d4 and still meets the record, because no black
  // pawn can take en passant and so no such square enters the key. Thirty draws check that answers
  // given are allowed, not that each allowed one comes up.
  for (const Case& c : cases) {
    Board b = after(c.moves);
    for (int i = 0; i < 30; i++) {
      Move move, ponder;
      const bool hit = opening_probe(&b, &move, &ponder);
      EXPECT_EQ(hit, !c.answers.empty());
      if (hit) {
        EXPECT_TRUE(c.answers.count(text(move))) << text(move);
      }
    }
  }
}

TEST_F(Book, PositionSetUpFromFenIsFound) {
  Board b = parsing_from_fen_text("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  // Half-moves are counted from the position set up, so the book is consulted here although White
  // has already moved.
  EXPECT_EQ(b.history_index, 0);
  Move move, ponder;
  ASSERT_TRUE(opening_probe(&b, &move, &ponder));
  EXPECT_TRUE(text(move) == "c7c5" || text(move) == "e7e5") << text(move);
}

TEST_F(Book, ConsultedOnlyForTheFirstTenMoves) {
  // The knights go out and back in four half-moves, which restores the initial position and its
  // key while the history grows by 4. So the limit can be tested on positions the book holds.
  const std::vector<const char*> cycle = {"b1c3", "b8c6", "c3b1", "c6b8"};
  auto with_cycles = [&](int cycles, std::vector<const char*> tail) {
    std::vector<const char*> moves;
    for (int i = 0; i < cycles; i++) moves.insert(moves.end(), cycle.begin(), cycle.end());
    moves.insert(moves.end(), tail.begin(), tail.end());
    return after(moves);
  };
  Move move, ponder;
  // history 8: the initial position is answered.
  Board b = with_cycles(2, {});
  ASSERT_EQ(b.history_index, 8);
  EXPECT_TRUE(opening_probe(&b, &move, &ponder));
  // history 10: answered, but the reply's position lies at 11 and gives no ponder move.
  b = with_cycles(2, {"e2e4", "e7e5"});
  ASSERT_TRUE(opening_probe(&b, &move, &ponder));
  EXPECT_EQ(text(move), "g1f3");
  EXPECT_EQ(ponder, MOVE_NONE);
  // history 11: a book position that is no longer consulted.
  b = with_cycles(2, {"e2e4", "e7e5", "g1f3"});
  EXPECT_FALSE(opening_probe(&b, &move, &ponder));
  // A miss clears the move, so the g1f3 found by the probe above is not left standing.
  EXPECT_EQ(move, MOVE_NONE);
  // The same position at history 7 is.
  b = with_cycles(1, {"e2e4", "e7e5", "g1f3"});
  EXPECT_TRUE(opening_probe(&b, &move, &ponder));
  // history 12: the initial position again, past the limit.
  b = with_cycles(3, {});
  EXPECT_FALSE(opening_probe(&b, &move, &ponder));
}

TEST_F(Book, SwitchingOnTwiceLoadsOnceAndOffEmpties) {
  // SetUp has switched the book on already. A second load would add the candidates again and take
  // the initial position past its 11.
  opening_set_enabled(true);
  EXPECT_TRUE(opening_is_enabled());
  EXPECT_EQ(used_records(), 27);
  EXPECT_EQ(opening_record(0)->count, 11);
  opening_set_enabled(false);
  EXPECT_FALSE(opening_is_enabled());
  EXPECT_EQ(opening_record(0), nullptr);
  Board b = after({});
  Move move, ponder;
  EXPECT_FALSE(opening_probe(&b, &move, &ponder));
  opening_set_enabled(false);
  opening_set_enabled(true);
  EXPECT_EQ(used_records(), 27);
  EXPECT_EQ(opening_record(0)->count, 11);
  EXPECT_TRUE(opening_probe(&b, &move, &ponder));
}

TEST_F(Book, RegistrationFailures) {
  EXPECT_EQ(fatal_message_of([] {
              const Board b = after({});
              opening_register_multi(&b, "e2e5", nullptr);
            }),
            "illegal move e2e5\n");
  EXPECT_EQ(fatal_message_of([] {
              Board b = after({});
              opening_moves_to_board(&b, "e2e4", "e2e4", nullptr);
            }),
            "illegal move e2e4\n");
  // The initial position holds 11 candidates: the 10th more is one too many.
  EXPECT_EQ(fatal_message_of([] {
              const Board b = after({});
              // A repeated move takes a place of its own, so nine bring the record to 11 + 9 = 20
              // and h2h3 is the one refused.
              for (int i = 0; i < 9; i++) opening_register_multi(&b, "a2a3", nullptr);
              opening_register_multi(&b, "h2h3", nullptr);
            }),
            "too many moves for this position, size=20\n");
  EXPECT_EQ(opening_record(0)->count, 20);
}

TEST_F(Book, FullStore) {
  // Static so that the lambda can reach it without a capture, as fatal_message_of takes a plain
  // function pointer.
  static int added;
  added = 0;
  EXPECT_EQ(fatal_message_of([] {
              // Positions after two half-moves, most of them not in the book.
              Board root = after({});
              uint32_t first[MAX_MOVES], second[MAX_MOVES];
              const unsigned n = movegen_generate_all(&root, first);
              for (unsigned i = 0; i < n; i++) {
                Board b1 = root;
                makemove_makef(&b1, static_cast<Move>(first[i]));
                const unsigned m = movegen_generate_all(&b1, second);
                for (unsigned j = 0; j < m; j++) {
                  Board b2 = b1;
                  makemove_makef(&b2, static_cast<Move>(second[j]));
                  uint32_t reply[MAX_MOVES];
                  movegen_generate_all(&b2, reply);
                  char t[6];
                  // The first legal reply will do, and one always exists, since no side can be
                  // mated after two half-moves.
                  parsing_move_to_text(static_cast<Move>(reply[0]), t);
                  const int before = used_records();
                  opening_register_multi(&b2, t, nullptr);
                  // Grows only when a new key took a record; a position already in the book just
                  // gains a candidate. The failing call throws before this line, so it is not
                  // counted: 27 + 23 = 50.
                  added += used_records() - before;
                }
              }
            }),
            "book was full, size=50\n");
  EXPECT_EQ(added, 23);
  EXPECT_EQ(used_records(), 50);
}

// Runs without the fixture, so it sees the start-up state, or the same state as left by TearDown
// in Book.
TEST(BookOff, StartsSwitchedOff) {
  EXPECT_FALSE(opening_is_enabled());
  EXPECT_EQ(opening_record(0), nullptr);
  Board b = after({});
  // Starting from 1 shows that a probe with the book off writes MOVE_NONE itself.
  Move move = 1, ponder = 1;
  EXPECT_FALSE(opening_probe(&b, &move, &ponder));
  EXPECT_EQ(move, MOVE_NONE);
  EXPECT_EQ(ponder, MOVE_NONE);
}

}  // namespace
