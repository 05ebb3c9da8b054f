// The Strong search: its exchange evaluation, its clock limit, its root, and its protocol
// behaviour through the engine binary, with the Classic search left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/castling.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "engine_process.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/classic/searchtests.h"
#include "search/core/moveclass.h"
#include "search/core/see.h"
#include "search/core/transpositions.h"
#include "search/search.h"
#include "uci/timemanage.h"

namespace {

constexpr int WAIT_MS = 20000;

bool is_bestmove(const std::string& l) { return l.rfind("bestmove", 0) == 0; }

std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The move of the engine's last "bestmove" line; "" without one.
std::string last_bestmove(const EngineProcess& e) {
  std::string move;
  for (const std::string& l : e.lines)
    if (is_bestmove(l)) {
      std::istringstream in(l);
      std::string word;
      in >> word >> move;
    }
  return move;
}

bool legal_in(const char* fen, const std::string& text) {
  Board board = parsing_from_fen_text(fen);
  const Move move = parsing_move_from_uci(text.c_str());
  return move != MOVE_NONE && parsing_is_valid_move(&board, move);
}

int deepest_info(const EngineProcess& e) {
  int deepest = 0;
  for (const std::string& l : e.lines)
    if (l.rfind("info depth ", 0) == 0 && l.find("currmove") == std::string::npos)
      deepest = std::max(deepest, std::stoi(l.substr(11)));
  return deepest;
}

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const STRONG = "setoption name Search value Strong\n";

// ---- static exchange evaluation ----

TEST(StrongSee, ExchangesAgainstThresholds) {
  const struct {
    const char* fen;
    const char* move;
    int threshold;
    bool expected;
  } rows[] = {
      // An undefended pawn: exactly a pawn.
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 100, true},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 101, false},
      // Pawn for pawn.
      {"4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0, true},
      {"4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 1, false},
      // The queen for a defended pawn.
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 0, false},
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -850, true},
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -849, false},
      // The rook behind the rook makes the recapture lose: Black stops, a pawn up for White.
      {"4k3/3r4/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100, true},
      {"4k3/3r4/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 101, false},
      // Without it, the rook is lost for a pawn.
      {"4k3/3r4/8/3p4/8/8/3R4/4K3 w - - 0 1", "d2d5", -400, true},
      {"4k3/3r4/8/3p4/8/8/3R4/4K3 w - - 0 1", "d2d5", -399, false},
      // En passant wins the pawn; a knight for a pawn when a pawn takes back.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100, true},
      {"4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", -220, true},
      {"4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", -219, false},
      // The king takes only what nothing defends.
      {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", 100, true},
      // A quiet move to an attacked square loses the piece; to a safe one nothing.
      {"4k3/8/8/2p5/8/8/8/1N2K3 w - - 0 1", "b1a3", 0, true},
      {"4k3/8/8/8/1p6/8/8/1N2K3 w - - 0 1", "b1c3", -319, false},
      {"4k3/8/8/8/1p6/8/8/1N2K3 w - - 0 1", "b1c3", -320, true},
      {"4k3/8/8/8/1p6/8/8/1N2K3 w - - 0 1", "b1d2", 0, true},
      // Black to move: the same rules from the other side.
      {"4k3/8/8/3p4/4P3/8/8/4K3 b - - 0 1", "d5e4", 100, true},
      // Promotions and castling count as nothing.
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 0, true},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 1, false},
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0, true},
  };
  for (const auto& r : rows) {
    const Board b = parsing_from_fen_text(r.fen);
    const Move move = parsing_move_from_uci(r.move);
    ASSERT_TRUE(parsing_is_valid_move(&b, move)) << r.fen << " " << r.move;
    EXPECT_EQ(see_at_least(&b, move, r.threshold), r.expected)
        << r.fen << " " << r.move << " " << r.threshold;
  }
}

TEST(StrongSee, CastlingInBothFormsIsNoCapture) {
  const struct {
    bool chess960;
    const char* fen;
    const char* move;
    bool castling, capture;
  } rows[] = {
      {true, "3k4/8/8/8/8/8/8/3K3R w H - 0 1", "d1h1", true, false},
      {true, "3k4/8/8/8/8/8/8/R2K4 w A - 0 1", "d1a1", true, false},
      {true, "5kr1/pppppppp/8/8/8/8/PPPPPPPP/5KR1 w Gg - 0 1", "f1g1", true, false},
      {true, "1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", "g1b1", true, false},
      {false, "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true, false},
      {false, "r3k3/8/8/8/8/8/8/R3K3 b Qq - 0 1", "e8c8", true, false},
      // The king taking the other side's rook is a capture.
      {true, "3k4/8/8/8/8/8/8/3Kr3 w - - 0 1", "d1e1", false, true},
      {false, "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", false, true},
      {false, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", false, true},
      {false, "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1f1", false, false},
  };
  for (const auto& r : rows) {
    castling_set_chess960(r.chess960);
    const Board b = parsing_from_fen_text(r.fen);
    castling_set_chess960(false);
    const Move move = parsing_move_from_uci(r.move);
    ASSERT_TRUE(parsing_is_valid_move(&b, move)) << r.fen << " " << r.move;
    EXPECT_EQ(move_is_castling(b, move), r.castling) << r.fen << " " << r.move;
    EXPECT_EQ(move_is_capture(b, move), r.capture) << r.fen << " " << r.move;
    if (r.castling) {
      // Castling wins nothing, whichever piece stands on the king's target.
      EXPECT_TRUE(see_at_least(&b, move, 0)) << r.fen << " " << r.move;
      EXPECT_FALSE(see_at_least(&b, move, 1)) << r.fen << " " << r.move;
      EXPECT_FALSE(see_at_least(&b, move, 500)) << r.fen << " " << r.move;
    }
  }
}

// ---- the clock's hard limit ----

TEST(StrongAllotment, TwiceWithinTheClock) {
  const struct {
    ClockInput in;
    int64_t allotted;
    int64_t expected;
  } rows[] = {
      {{10000, 100, 24, false, 0}, 375, 750},     // twice
      {{300, 100, 4, false, 0}, 102, 135},        // a fifth of the clock and 3/4 of the increment
      {{2100, 1000, 4, false, 0}, 1210, 1210},    // never less than the allotment
      {{60000, 0, 24, false, 5000}, 1190, 2380},  // the overhead comes off the clock
      {{1000, 0, 24, false, 0}, -1, -1},          // no allotment stays none
      {{1000, 0, 24, false, 0}, 0, 0},
      {{INT64_MAX, INT64_MAX, 24, false, 0}, INT64_MAX / 4, INT64_MAX / 4 * 2},  // no overflow
  };
  for (const auto& r : rows)
    EXPECT_EQ(limiter_stability_hard_limit(r.in, r.allotted), r.expected)
        << r.in.time << "+" << r.in.increment << " " << r.allotted;
}

// ---- the root, in process ----

class StrongRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(transpositions_resize(1));
    configured_contempt = 0;
    configured_search_type = SearchType::classic;
    async_is_stop_command_given.store(false);
  }
  void TearDown() override {
    configured_search_type = SearchType::classic;
    async_is_stop_command_given.store(false);
  }
};

TEST_F(StrongRoot, FindsMatesPromotionsAndTheOnlyGoodCapture) {
  const struct {
    const char* fen;
    uint8_t depth;
    const char* expected;
  } rows[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, "a1a8"},    // back-rank mate
      {"8/8/8/8/8/2K5/1p4R1/2k5 b - - 3 77", 8, "b2b1n"},  // under-promotion with check
      {"8/8/8/3pP3/8/8/k7/4K3 w - d6 0 1", 8, "e5d6"},     // en passant
      {"7k/8/8/8/8/8/5K2/6Q1 w - - 0 1", 12, nullptr},     // a won ending: any legal move
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5Q2/PPPP1PPP/RNB1KBNR b KQkq - 0 3", 6, nullptr},
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 2, nullptr},
  };
  for (const auto& r : rows) {
    const Board b = parsing_from_fen_text(r.fen);
    testing::internal::CaptureStdout();
    const Move m = search_run(SearchType::strong, &b, r.depth, true);
    const std::string out = testing::internal::GetCapturedStdout();
    char text[6];
    if (r.expected) {
      EXPECT_STREQ(parsing_move_to_text(m, text), r.expected) << r.fen << "\n" << out;
    }
    EXPECT_TRUE(parsing_is_valid_move(&b, m)) << r.fen;
    EXPECT_NE(out.find("bestmove " + std::string(parsing_move_to_text(m, text))), std::string::npos)
        << out;
    EXPECT_FALSE(async_is_currently_searching.load());
  }
}

TEST_F(StrongRoot, WithoutMovesReportsOnceAndBestmoveNone) {
  const struct {
    const char* fen;
    const char* score;
  } rows[] = {{"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "-10000"},
              {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "0"}};
  for (const auto& r : rows) {
    const Board b = parsing_from_fen_text(r.fen);
    testing::internal::CaptureStdout();
    EXPECT_EQ(search_run(SearchType::strong, &b, 5, true), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("info depth 1 score cp " + std::string(r.score) + " nodes 1 ", 0), 0u)
        << out;
    EXPECT_NE(out.find(" pv none\nbestmove none\n"), std::string::npos) << out;
  }
}

TEST_F(StrongRoot, ARaisedStopStillGivesALegalMove) {
  const Board b = parsing_from_fen_text(START);
  async_is_stop_command_given.store(true);
  testing::internal::CaptureStdout();
  const Move m = search_run(SearchType::strong, &b, 20, true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(parsing_is_valid_move(&b, m)) << out;
  EXPECT_FALSE(async_is_stop_command_given.load());
}

// The search lists run Classic unless Strong is asked for, whatever the option says.
TEST_F(StrongRoot, ListRowsRunTheSearchTheyAreGiven) {
  const SearchTestRow row = {"fork", "e3d5", "r3k3/8/2p5/3p4/8/4N3/8/4K2R w - - 0 1", 6};
  auto nodes_of = [&](SearchType type) {
    transpositions_clear();
    search_forget();
    const uint64_t before = search_total_nodes();
    testing::internal::CaptureStdout();
    test_search(row, type);
    testing::internal::GetCapturedStdout();
    return search_total_nodes() - before;
  };
  const uint64_t classic = nodes_of(SearchType::classic);
  configured_search_type = SearchType::strong;
  EXPECT_EQ(nodes_of(SearchType::classic), classic);
  const uint64_t strong = nodes_of(SearchType::strong);
  EXPECT_GT(strong, 0u);
  EXPECT_NE(strong, classic);
  configured_search_type = SearchType::classic;
  EXPECT_EQ(nodes_of(SearchType::strong), strong);
}

// ---- through the engine ----

TEST(StrongUci, OptionListedAndSet) {
  EngineProcess e;
  EXPECT_EQ(run_engine(e, "uci\n"), 0);
  const std::vector<std::string> r = e.replies();
  EXPECT_NE(std::find(r.begin(), r.end(),
                      "option name Search type combo default Classic var Classic var Strong"),
            r.end());
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back(), "uciok");

  const struct {
    const char* line;
    const char* reply;  // nullptr: nothing
  } cases[] = {
      {"setoption name Search value Strong", nullptr},
      {"setoption name Search value Classic", nullptr},
      {"setoption name Search value strong", nullptr},  // values match without regard to case
      {"setoption name Search value Stron", "info string unknown Search 'Stron', kept"},
      {"setoption name Search value Strongest", "info string unknown Search 'Strongest', kept"},
      {"setoption name Search value Strong Classic", "unknown option 'Search'"},
      {"setoption name Search type value Strong", "unknown option 'Search'"},
  };
  for (const auto& c : cases) {
    EngineProcess p;
    EXPECT_EQ(run_engine(p, std::string(c.line) + "\nisready\n"), 0) << c.line;
    std::vector<std::string> expected;
    if (c.reply) expected.push_back(c.reply);
    expected.push_back("readyok");
    EXPECT_EQ(p.replies(), expected) << c.line;
  }
}

// A value that is refused leaves the option as it was: Strong stays Strong.
TEST(StrongUci, RefusedValueKeepsTheSearch) {
  EngineProcess classic, strong;
  const std::string go = "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\ngo depth 6\n";
  classic.send("setoption name Search value Strongest\n" + go);
  strong.send(std::string(STRONG) + "setoption name Search value Classical\n" + go);
  for (EngineProcess* e : {&classic, &strong}) {
    ASSERT_TRUE(e->read_until(is_bestmove, WAIT_MS));
    e->line("quit");
    EXPECT_EQ(e->finish(), 0);
  }
  EXPECT_EQ(classic.count_prefix("info depth 6 score cp 10005 "), 1u) << join(classic.lines);
  // Strong scores the mate from the root: a mate in one ply is 10000 - 1.
  EXPECT_EQ(strong.count_prefix("info depth 6 score cp 9999 "), 1u) << join(strong.lines);
}

TEST(StrongUci, GoFormsEndWithALegalMove) {
  const struct {
    const char* fen;
    const char* go;
    int depth;  // the deepest report, 0: any
  } cases[] = {
      {START, "go depth 1", 1},
      {START, "go depth 7", 7},
      {"r3k2r/pp3ppp/2n5/3q4/3P4/2N5/PP3PPP/R2QK2R w KQkq - 0 1", "go depth 9", 9},
      {"8/8/8/8/8/2K5/1p4R1/2k5 b - - 3 77", "go depth 2", 2},
      {START, "go wtime 40 btime 40", 3},  // a short clock: depth 3
      {START, "go movetime 200", 0},
      {START, "go movetime 0", 0},
      {START, "go", 0},
      {START, "go wtime 2000 btime 2000 winc 50 binc 50", 0},
      {"8/8/4k3/8/2P5/8/4K3/8 w - - 0 1", "go wtime 500 btime 500", 0},
      {START, "go wtime 1000 winc 600", 0},
  };
  for (const auto& c : cases) {
    EngineProcess e;
    e.send(std::string(STRONG) + "position fen " + c.fen + "\n" + c.go + "\n");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << c.go << "\n" << join(e.lines);
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(e.count_prefix("bestmove"), 1u) << c.go;
    EXPECT_TRUE(legal_in(c.fen, last_bestmove(e))) << c.fen << " " << c.go << "\n" << join(e.lines);
    if (c.depth) {
      EXPECT_EQ(deepest_info(e), c.depth) << c.go;
    }
  }
}

TEST(StrongUci, InfiniteUntilStop) {
  EngineProcess e;
  e.send(std::string(STRONG) + "go infinite\n");
  e.line("isready");
  ASSERT_TRUE(e.read_line("readyok"));
  EXPECT_FALSE(e.read_until(is_bestmove, 300));
  e.line("stop");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  EXPECT_TRUE(legal_in(START, last_bestmove(e))) << join(e.lines);
  // At once after the start, before a single iteration ends.
  e.line("go infinite");
  e.line("stop");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(e.count_prefix("bestmove"), 2u);
  EXPECT_TRUE(legal_in(START, last_bestmove(e))) << join(e.lines);
}

TEST(StrongUci, PonderThenPonderhit) {
  EngineProcess e;
  e.send(std::string(STRONG) + "setoption name Ponder value true\n");
  e.line("position startpos moves e2e4");
  e.line("go ponder wtime 2000 btime 2000");
  e.line("isready");
  ASSERT_TRUE(e.read_line("readyok"));
  EXPECT_FALSE(e.read_until(is_bestmove, 300));  // pondering has no timer
  e.line("ponderhit");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  const char* after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  EXPECT_TRUE(legal_in(after_e4, last_bestmove(e))) << join(e.lines);
  // Stopped while pondering: a legal move too, and the next clocked search still ends.
  e.line("go ponder wtime 60000 btime 60000");
  e.line("stop");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  EXPECT_TRUE(legal_in(after_e4, last_bestmove(e))) << join(e.lines);
  e.line("ponderhit");
  e.line("go wtime 2000 btime 2000");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(e.count_prefix("bestmove"), 3u);
  EXPECT_EQ(e.count_prefix("info string - time management BUG"), 0u);
}

// "bench strong" prints its own total; a word other than "strong", or none, runs Classic.
TEST(StrongUci, BenchStrongPrintsItsNodes) {
  EngineProcess e;
  EXPECT_EQ(run_engine(e, "bench strong\ntest s 7 strong\ntest s 7\n", 60000), 0);
  const std::vector<std::string> r = e.replies();
  size_t nodes = 0;
  for (const std::string& l : r)
    if (l.rfind("Nodes searched: ", 0) == 0) nodes = std::stoull(l.substr(16));
  EXPECT_GT(nodes, 0u) << join(r);
  EXPECT_NE(nodes, 17653723u);
  EXPECT_EQ(e.count_prefix("SEARCH TESTS "), 3u) << join(r);
  EXPECT_EQ(e.count_prefix("SEARCH TESTS 0/0 "), 2u) << join(r);
}

// The nodes of every report of a search ("info depth D score cp S nodes N ...") after the first
// iteration's, which ends whole whatever the budget; -1 without.
std::vector<long long> info_nodes(const EngineProcess& e) {
  std::vector<long long> nodes;
  for (const std::string& l : e.lines) {
    if (l.rfind("info depth ", 0) != 0 || l.rfind("info depth 1 ", 0) == 0) continue;
    const size_t at = l.find(" nodes ");
    nodes.push_back(at == std::string::npos ? -1 : std::stoll(l.substr(at + 7)));
  }
  return nodes;
}

// "go nodes N" ends the search within its budget (once its first iteration is whole), on a legal
// move, with no depth to stop it.
TEST(StrongUci, NodeBudgetEndsTheSearch) {
  const struct {
    const char* fen;
    long long nodes;
  } cases[] = {
      {START, 1},
      {START, 500},
      {START, 20000},
      {"r3k2r/pp3ppp/2n5/3q4/3P4/2N5/PP3PPP/R2QK2R w KQkq - 0 1", 50000},
      {"8/8/4k3/8/2P5/8/4K3/8 w - - 0 1", 100000},
  };
  for (const auto& c : cases) {
    EngineProcess e;
    e.send(std::string(STRONG) + "position fen " + c.fen + "\ngo nodes " + std::to_string(c.nodes) +
           "\n");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << c.nodes << "\n" << join(e.lines);
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(e.count_prefix("bestmove"), 1u);
    EXPECT_TRUE(legal_in(c.fen, last_bestmove(e))) << c.nodes << "\n" << join(e.lines);
    for (const long long n : info_nodes(e)) EXPECT_LE(n, c.nodes) << join(e.lines);
  }
  // A larger budget reaches deeper.
  EngineProcess small, large;
  for (EngineProcess* e : {&small, &large}) {
    e->send(std::string(STRONG) + (e == &small ? "go nodes 2000\n" : "go nodes 200000\n"));
    ASSERT_TRUE(e->read_until(is_bestmove, WAIT_MS));
    e->line("quit");
    EXPECT_EQ(e->finish(), 0);
  }
  EXPECT_LT(deepest_info(small), deepest_info(large)) << join(small.lines) << join(large.lines);
}

// The first move of the last info line before each "bestmove", and the bestmove's.
std::vector<std::pair<std::string, std::string>> answers_and_lines(const EngineProcess& e) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string head;
  for (const std::string& l : e.lines) {
    const size_t at = l.find(" pv ");
    if (l.rfind("info depth ", 0) == 0 && at != std::string::npos &&
        l.find(" multipv ") == std::string::npos)
      head = l.substr(at + 4, l.find(' ', at + 4) - at - 4);
    if (l.rfind("info depth ", 0) == 0 && l.find(" multipv 1 ") != std::string::npos)
      head = l.substr(at + 4, l.find(' ', at + 4) - at - 4);
    if (is_bestmove(l)) {
      std::istringstream in(l);
      std::string word, move;
      in >> word >> move;
      pairs.emplace_back(move, head);
      head.clear();
    }
  }
  return pairs;
}

// A stop or a limit that comes before the first iteration ends waits for it: the answer is the
// move that iteration chose (d1d8 mates), with its line.
TEST(StrongUci, FirstIterationEndsWhole) {
  const char* const MATE = "6k1/5ppp/8/8/8/8/q4PPP/3R2K1 w - - 0 1";
  const struct {
    const char* options;
    const char* fen;
    const char* go;
    const char* best;  // nullptr: the first move of the last line
  } cases[] = {
      {"", MATE, "go infinite\nstop", "d1d8"},
      {"", MATE, "go nodes 1", "d1d8"},
      {"", MATE, "go nodes 10", "d1d8"},
      {"", MATE, "go depth 0", "d1d8"},
      {"", MATE, "go movetime 0", "d1d8"},
      {"", MATE, "go wtime 1 btime 1", "d1d8"},
      {"setoption name Threads value 3\n", MATE, "go nodes 1", "d1d8"},
      {"setoption name MultiPV value 3\n", MATE, "go nodes 1", "d1d8"},
      {"", START, "go nodes 1", nullptr},
      {"", START, "go depth 0", nullptr},
      {"", START, "go infinite\nstop", nullptr},
      {"setoption name Standard Info value true\n", START, "go nodes 1", nullptr},
  };
  for (const auto& c : cases) {
    EngineProcess e;
    e.send(std::string(STRONG) + c.options + "position fen " + c.fen + "\n" + c.go + "\n");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << c.go << "\n" << join(e.lines);
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(e.count_prefix("bestmove"), 1u);
    const auto pairs = answers_and_lines(e);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, pairs[0].second) << c.options << c.go << "\n" << join(e.lines);
    if (c.best) {
      EXPECT_EQ(pairs[0].first, c.best) << c.options << c.go << "\n" << join(e.lines);
    }
    EXPECT_TRUE(legal_in(c.fen, pairs[0].first)) << c.go << "\n" << join(e.lines);
  }
}

// The words after " pv " of an info line.
std::vector<std::string> pv_of(const std::string& line) {
  std::vector<std::string> moves;
  const size_t at = line.find(" pv ");
  if (at == std::string::npos) return moves;
  std::istringstream in(line.substr(at + 4));
  for (std::string m; in >> m;) moves.push_back(m);
  return moves;
}

// Plays `pv` from `fen`: the number of moves that were legal in turn; `end` is the position
// reached.
size_t legal_prefix(const char* fen, const std::vector<std::string>& pv, Board* end) {
  *end = parsing_from_fen_text(fen);
  size_t n = 0;
  for (; n < pv.size(); n++) {
    const Move move = parsing_move_from_uci(pv[n].c_str());
    if (move == MOVE_NONE || !parsing_is_valid_move(end, move)) break;
    makemove_makef(end, move);
  }
  return n;
}

// The principal variation is the one the search found, whole, with helpers beside it too: every
// move legal, as long as half the depth unless the game ends there, and the ponder move its
// second move.
TEST(StrongUci, PrincipalVariationsAreWhole) {
  const char* const MIDDLE = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";
  const struct {
    const char* options;
    const char* fen;
    const char* go;
  } cases[] = {
      {"", START, "go depth 12"},
      {"setoption name Threads value 4\n", START, "go depth 14"},
      {"setoption name Threads value 4\nsetoption name MultiPV value 3\n", MIDDLE, "go depth 12"},
      {"setoption name MultiPV value 3\nsetoption name Standard Info value true\n", MIDDLE,
       "go depth 11"},
      {"setoption name Threads value 3\n", "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", "go depth 8"},
  };
  for (const auto& c : cases) {
    EngineProcess e;
    e.send(std::string(STRONG) + c.options + "position fen " + c.fen + "\n" + c.go + "\n");
    ASSERT_TRUE(e.read_until(is_bestmove, 60000)) << c.go << "\n" << join(e.lines);
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    std::vector<std::string> last;
    for (const std::string& l : e.lines) {
      if (l.rfind("info depth ", 0) != 0 || l.find(" pv ") == std::string::npos) continue;
      const int depth = std::stoi(l.substr(11));
      const std::vector<std::string> pv = pv_of(l);
      Board end;
      ASSERT_EQ(legal_prefix(c.fen, pv, &end), pv.size()) << c.options << l;
      uint32_t list[MAX_MOVES];
      const bool over = movegen_generate_all(&end, list) == 0 || end.halfmove_clock >= 100;
      if (!over) {
        EXPECT_GE(static_cast<int>(pv.size()), depth / 2) << c.options << l;
      }
      if (l.find(" multipv ") == std::string::npos || l.find(" multipv 1 ") != std::string::npos)
        last = pv;
    }
    ASSERT_GE(last.size(), 2u) << join(e.lines);
    EXPECT_EQ(e.lines.back(), "bestmove " + last[0] + " ponder " + last[1]) << join(e.lines);
  }
}

// A variation stops at the move that ends the game by a third occurrence of a position or the
// fifty-move rule: for the Strong search always, for the Classic one with Standard Info. The
// game's moves before the root count.
TEST(StrongUci, PrincipalVariationsStopWhereTheGameEnds) {
  const std::string shuffle = "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1";
  const char* const ROOK = "8/8/4k3/8/8/4K3/8/R7 w - - 0 1";
  const char* const ROOK_96 = "8/8/4k3/8/8/4K3/8/R7 w - - 96 120";
  const char* const INFO = "setoption name Standard Info value true\n";
  // The table first filled by a search of the same position without the game before it, whose
  // moves lead on past the end.
  const struct {
    const char* options;
    const char* first_fen;
    const char* fen;
    std::string moves;
    const char* go;
  } cases[] = {
      {STRONG, START, START, shuffle, "go depth 10"},
      {STRONG, START, START, shuffle + " f6g8 g1f3 g8f6", "go depth 10"},
      {INFO, START, START, shuffle, "go depth 8"},
      {INFO, START, START, shuffle + " f6g8 g1f3", "go depth 8"},
      {STRONG, ROOK, ROOK_96, "", "go depth 10"},
      {INFO, ROOK, ROOK_96, "", "go depth 9"},
      {"setoption name Standard Info value true\nsetoption name MultiPV value 3\n", ROOK, ROOK_96,
       "", "go depth 9"},
      {"setoption name Search value Strong\nsetoption name Threads value 3\n", ROOK, ROOK_96, "",
       "go depth 12"},
  };
  for (const auto& c : cases) {
    EngineProcess e;
    const std::string position =
        std::string("position fen ") + c.fen + (c.moves.empty() ? "" : " moves " + c.moves) + "\n";
    e.send(std::string(c.options) + "position fen " + c.first_fen + "\n" + c.go + "\n");
    ASSERT_TRUE(e.read_until(is_bestmove, 60000)) << c.go << "\n" << join(e.lines);
    const size_t first = e.lines.size();
    e.send(position + c.go + "\n");
    ASSERT_TRUE(e.read_until(is_bestmove, 60000)) << c.go << "\n" << join(e.lines);
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    std::istringstream game(c.moves);
    std::vector<std::string> before;
    for (std::string m; game >> m;) before.push_back(m);
    size_t lines = 0;
    for (size_t k = first; k < e.lines.size(); k++) {
      const std::string& l = e.lines[k];
      if (l.rfind("info depth ", 0) != 0 || l.find(" pv ") == std::string::npos) continue;
      lines++;
      const std::vector<std::string> pv = pv_of(l);
      Board b = parsing_from_fen_text(c.fen);
      std::vector<uint64_t> keys = {b.key()};
      std::vector<std::string> all = before;
      all.insert(all.end(), pv.begin(), pv.end());
      for (size_t i = 0; i < all.size(); i++) {
        const Move move = parsing_move_from_uci(all[i].c_str());
        ASSERT_TRUE(parsing_is_valid_move(&b, move)) << l;
        makemove_makef(&b, move);
        keys.push_back(b.key());
        const bool over =
            b.halfmove_clock >= 100 || std::count(keys.begin(), keys.end(), b.key()) >= 3;
        if (over && i >= before.size()) {
          EXPECT_EQ(i + 1, all.size()) << c.options << position << l;
          break;
        }
      }
    }
    EXPECT_GT(lines, 0u);
  }
}

// "go mate N" stops at the first iteration that proves a mate in N moves or fewer.
TEST(StrongUci, MateLimitStopsAtTheMate) {
  const struct {
    const char* fen;
    const char* go;
    const char* best;
    int deepest;  // the last iteration reported
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go mate 1", "a1a8", 1},
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go mate 3", "a1a8", 1},
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go depth 4", "a1a8", 4},
  };
  for (const auto& c : cases) {
    EngineProcess e;
    e.send(std::string(STRONG) + "position fen " + c.fen + "\n" + c.go + "\n");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << c.go << "\n" << join(e.lines);
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(last_bestmove(e), c.best) << c.go << "\n" << join(e.lines);
    EXPECT_EQ(deepest_info(e), c.deepest) << c.go << "\n" << join(e.lines);
  }
}

// "go searchmoves" keeps the root to the listed moves: the answer and every line's first move
// are among them, even where another move wins (Nxd5 takes the queen).
TEST(StrongUci, SearchmovesKeepsToTheListedMoves) {
  const char* const QUEEN = "r3k2r/pp3ppp/2n5/3q4/3P4/2N5/PP3PPP/R2QK2R w KQkq - 0 1";
  const struct {
    const char* fen;
    const char* go;
    std::vector<std::string> listed;
  } cases[] = {
      {START, "go depth 6 searchmoves a2a3 h2h4", {"a2a3", "h2h4"}},
      {START, "go depth 5 searchmoves g1h3", {"g1h3"}},
      {QUEEN, "go depth 6 searchmoves a2a3 b2b3", {"a2a3", "b2b3"}},
      {QUEEN, "go depth 6 searchmoves c3d5", {"c3d5"}},
      {QUEEN, "go nodes 3000 searchmoves h2h3", {"h2h3"}},
  };
  for (const auto& c : cases) {
    EngineProcess e;
    e.send(std::string(STRONG) + "position fen " + c.fen + "\n" + c.go + "\n");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << c.go << "\n" << join(e.lines);
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    const std::string best = last_bestmove(e);
    EXPECT_NE(std::find(c.listed.begin(), c.listed.end(), best), c.listed.end()) << c.go << "\n"
                                                                                 << join(e.lines);
    for (const std::string& l : e.lines) {
      const size_t at = l.find(" pv ");
      if (l.rfind("info depth ", 0) != 0 || at == std::string::npos) continue;
      const std::string first = l.substr(at + 4, 4);
      EXPECT_NE(std::find(c.listed.begin(), c.listed.end(), first), c.listed.end()) << l;
    }
  }
}

// An infinite search that has reached its depth still answers only after "stop".
TEST(StrongUci, InfiniteHoldsAFinishedSearchUntilStop) {
  EngineProcess e;
  e.send(std::string(STRONG) + "go depth 3 infinite\n");
  EXPECT_FALSE(e.read_until(is_bestmove, 500)) << join(e.lines);
  EXPECT_EQ(deepest_info(e), 3);
  e.line("stop");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(e.count_prefix("bestmove"), 1u);
  EXPECT_TRUE(legal_in(START, last_bestmove(e))) << join(e.lines);
}

// The score ("cp 9995", "mate 3") of the last report before each "bestmove".
std::vector<std::string> answered_scores(const EngineProcess& e) {
  std::vector<std::string> scores;
  std::string last;
  for (const std::string& l : e.lines) {
    const size_t at = l.find(" score ");
    if (l.rfind("info depth ", 0) == 0 && at != std::string::npos) {
      const size_t value = l.find(' ', at + 7);
      last = l.substr(at + 7, l.find(' ', value + 1) - at - 7);
    }
    if (is_bestmove(l)) scores.push_back(last);
  }
  return scores;
}

// The two searches share the table but count mates differently (from the depth left, from the
// node): after one has left a mate in it, the other gives the score it gives alone.
TEST(StrongUci, SwitchingSearchLeavesEachItsOwnMates) {
  const struct {
    const char* fen;
    int depth_first, depth_second;
  } cases[] = {
      {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 8, 6},
      {"2k5/8/8/2K5/8/8/8/7Q w - - 0 1", 12, 9},
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 6, 4},
  };
  for (const auto& c : cases)
    for (const char* first : {"Classic", "Strong"}) {
      const char* second = std::strcmp(first, "Classic") == 0 ? "Strong" : "Classic";
      const std::string position = std::string("position fen ") + c.fen + "\n";
      const std::string go = "go depth " + std::to_string(c.depth_second) + "\n";
      EngineProcess alone, both;
      alone.send(position + "setoption name Search value " + second + "\n" + go);
      ASSERT_TRUE(alone.read_until(is_bestmove, WAIT_MS));
      both.send(position + "setoption name Search value " + first + "\ngo depth " +
                std::to_string(c.depth_first) + "\n");
      ASSERT_TRUE(both.read_until(is_bestmove, WAIT_MS));
      both.send(std::string("setoption name Search value ") + second + "\n" + go);
      ASSERT_TRUE(both.read_until(is_bestmove, WAIT_MS));
      for (EngineProcess* e : {&alone, &both}) {
        e->line("quit");
        EXPECT_EQ(e->finish(), 0);
      }
      const std::vector<std::string> a = answered_scores(alone), b = answered_scores(both);
      ASSERT_EQ(a.size(), 1u);
      ASSERT_EQ(b.size(), 2u);
      EXPECT_EQ(b[1], a[0]) << c.fen << ": " << first << " then " << second << "\n"
                            << join(both.lines) << join(alone.lines);
    }
}

// With Standard Info the lines carry seldepth, hashfull and time; no move answers "0000".
TEST(StrongUci, StandardInfoLines) {
  EngineProcess e;
  e.send(std::string(STRONG) + "setoption name Standard Info value true\ngo depth 5\n");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  // A mate found reads "score mate N", its moves counted from its score.
  e.line("position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
  e.line("go depth 3");
  ASSERT_TRUE(e.read_line("bestmove a1a8", WAIT_MS)) << join(e.lines);
  e.line("position fen r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 0 1");
  e.line("go depth 4");
  ASSERT_TRUE(e.read_line("bestmove f3f7", WAIT_MS)) << join(e.lines);
  e.line("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
  e.line("go depth 3");
  ASSERT_TRUE(e.read_line("bestmove 0000", WAIT_MS)) << join(e.lines);
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(e.count_prefix("info depth 5 seldepth "), 1u) << join(e.lines);
  for (const std::string& l : e.lines)
    if (l.rfind("info depth ", 0) == 0) {
      EXPECT_NE(l.find(" seldepth "), std::string::npos) << l;
      EXPECT_NE(l.find(" hashfull "), std::string::npos) << l;
      EXPECT_NE(l.find(" time "), std::string::npos) << l;
    }
  EXPECT_EQ(e.count_prefix("info depth 3 seldepth 3 score mate 1 "), 2u) << join(e.lines);
  EXPECT_EQ(e.count_prefix("info depth 4 seldepth 4 score mate 1 "), 1u) << join(e.lines);
  EXPECT_EQ(e.count_prefix("info depth 1 seldepth 1 score mate 0 "), 1u) << join(e.lines);
}

}  // namespace
