// Syzygy tables: the root moves both searches keep, checked against Fathom's own answers, the
// probes of the search, the options' messages and a damaged table.
#include "search/core/tablebases.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/movetext.h"
#include "engine_process.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/core/limits.h"
#include "uci/san.h"

namespace {

// Upper limit in milliseconds for one wait on the engine process. It is generous because a wait
// can cover loading the tables or a whole search.
constexpr int WAIT_MS = 30000;
const std::string TABLES = TAVREL_SYZYGY_TABLES;

// Fathom's answers (its command-line tool): the result for the side to move, the distance to
// zeroing in plies, and the moves a root in the tables keeps: those of the best rank, and of
// winning ones those with the shortest distance to zeroing.
struct Case {
  // Carries the halfmove clock, which counts in the result: the same KBN position is a Win with
  // clock 0 and a CursedWin with clock 90, since 90 + 56 plies passes 100.
  const char* fen;
  // Spelled exactly as Fathom prints it in its WDL tag, because the two are compared as text.
  const char* wdl;
  int dtz;
  // The order matters for CasesAreFathomsAnswers, which compares this string with the moves in the
  // order Fathom lists them. The other tests turn it into a set.
  const char* kept;  // SAN, blank-separated
};

// MultiPvAndSearchmovesWorkOnTheKeptMoves picks its position by index 7, so a new case belongs
// after that entry, or the index must move with it.
const Case CASES[] = {
    {"4k3/8/8/8/8/8/8/4KR2 w - - 0 1", "Win", 27, "Kd2 Ke2 Kf2 Rf6"},
    {"8/8/8/4k3/8/8/3r4/KQ6 w - - 0 1", "Win", 3, "Qe1"},
    {"8/8/8/8/8/4k3/4P3/4K3 w - - 0 1", "Draw", 0, "Kd1 Kf1"},
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "Win", 9, "Kd2 Kf2"},
    {"7k/8/8/8/8/8/8/KBN5 w - - 0 1", "Win", 56, "Kb2"},
    {"8/8/8/8/3Pp3/8/8/K6k b - d3 0 1", "Win", 1, "e3"},
    {"8/8/8/8/8/8/2k5/KQ6 b - - 0 1", "Loss", 12, "Kd2 Kc3"},
    {"8/8/4k3/8/2r5/8/5R2/4K3 w - - 0 1", "Draw", 0,
     "Kd1 Kf1 Kd2 Ke2 Rf1 Ra2 Rb2 Rd2 Re2 Rg2 Rh2 Rf3 Rf8"},
    {"7k/8/8/8/8/8/8/KBN5 w - - 90 1", "CursedWin", 56, "Kb2"},
    {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", "Win", 1, "Qc8"},
    {"8/1k6/8/8/8/8/6p1/K5R1 b - - 0 1", "Loss", 2, "Ka6 Kb6 Kc6 Ka7 Kc7 Ka8 Kb8 Kc8"},
    {"8/8/8/8/8/2k5/2p5/K7 b - - 0 1", "Win", 1, "c1=Q c1=R"},
    {"8/4P3/8/8/8/8/k7/6K1 w - - 0 1", "Win", 1, "e8=Q e8=R"},
    {"1k6/8/1K6/8/8/8/8/3R4 w - - 60 1", "Win", 1, "Rd8"},
    {"8/8/8/8/8/8/R7/1K3k2 w - - 98 1", "CursedWin", 13, "Kc1 Rb2 Rc2 Rd2"},
    {"K7/P1k5/8/8/8/8/8/8 b - - 0 1", "Draw", 0, "Kc8"},
    {"8/8/8/8/4k3/8/2n5/1K1N4 w - - 0 1", "Draw", 0, "Kc1 Ka2 Kb2 Kxc2 Nb2 Nf2 Nc3 Ne3"},
};

// Splits at any run of whitespace, so the newline that fgets leaves on a line disappears and a
// blank text gives an empty vector.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// One WDL file and one DTZ file stand for the whole set; the other tables are not looked for.
bool tables_present() {
  return std::filesystem::exists(TABLES + "/KQvKR.rtbw") &&
         std::filesystem::exists(TABLES + "/KBNvK.rtbz");
}

Board board_of(const char* fen) { return parsing_from_fen_text(fen); }

// The kept moves of a case as UCI text.
std::set<std::string> kept_uci(const Case& c) {
  // SAN can only be read against a position, so the board is set up first and each move is
  // resolved on it.
  const Board board = board_of(c.fen);
  std::set<std::string> out;
  for (const std::string& san : words(c.kept)) {
    // A UCI move has at most five characters, as in e7e8q, plus the terminating zero. The set
    // stores its own strings, so the buffer can be used again for each move.
    char text[8];
    out.insert(parsing_move_to_text(parsing_move_from_san(&board, san.c_str()), text));
  }
  return out;
}

// Returns the first path that can be executed, or an empty string, which the caller takes as a
// reason to skip.
std::string fathom_command() {
  for (const char* path : {"/usr/games/fathom", "/usr/bin/fathom", "/usr/local/bin/fathom"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

// The tables loaded once for the in-process tests; false when this build or machine has none.
bool load_tables() {
  // The static initialiser runs once per process, so the tests share one loaded set and a failure
  // is remembered as well. Callers must go through here before they probe.
  static const bool loaded = [] {
    if (!tables_present()) return false;
    tablebases_set_path(TABLES.c_str());
    return tablebases_loaded();
  }();
  return loaded;
}

// What Fathom's command-line tool says of a position: its result, its distance to zeroing and
// the root rank of each move (SAN).
struct FathomAnswer {
  // Stays empty when the command cannot be started or prints no WDL tag, which then fails the
  // comparison with a case.
  std::string wdl;
  // Starts at -1 because 0 is a real answer, the one for draws.
  int dtz = -1;
  // Kept in the order Fathom prints the moves; kept_by_fathom passes that order on.
  std::vector<std::pair<std::string, int>> ranks;
};

// Runs the tool once and picks the tags and the move list out of its output line by line. If the
// pipe cannot be opened, the answer keeps its defaults.
FathomAnswer ask_fathom(const std::string& fathom, const std::string& fen) {
  FathomAnswer a;
  // The FEN contains blanks, so it is quoted to reach the tool as one argument.
  const std::string command = fathom + " --path=" + TABLES + " \"" + fen + "\" 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return a;
  // Ranks are taken only between the heading of the DTZ list and that of the WDL list, so that
  // moves ranked by the WDL probe do not mix in.
  bool in_dtz_list = false;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) {
    const std::string line = buffer;
    // The opening text is six characters long, so the value starts at index 6. For [WDL "Win"] the
    // closing quote is at 9, and 9 - 6 gives the length 3.
    if (line.rfind("[WDL \"", 0) == 0) a.wdl = line.substr(6, line.find('"', 6) - 6);
    // atoi stops at the closing quote, so the tail of the line need not be cut off.
    if (line.rfind("[DTZ \"", 0) == 0) a.dtz = std::atoi(line.c_str() + 6);
    if (line.find("moves returned from DTZ probe") != std::string::npos) in_dtz_list = true;
    if (line.find("moves returned from WDL probe") != std::string::npos) in_dtz_list = false;
    const std::vector<std::string> w = words(line);
    // A move line has the move as word 0, "rank" as word 1 and the number as word 3; the size test
    // keeps w[3] in range.
    if (in_dtz_list && w.size() >= 4 && w[1] == "rank") a.ranks.push_back({w[0], std::stoi(w[3])});
  }
  pclose(pipe);
  return a;
}

// The moves of the best rank; among wins those of the shortest distance to zeroing, found from
// the positions after them (1 for a move that zeroes or mates).
std::string kept_by_fathom(const std::string& fathom, const Case& c, const FathomAnswer& a) {
  int best = -100000;
  for (const auto& r : a.ranks) best = std::max(best, r.second);
  std::vector<std::pair<std::string, int>> moves;
  for (const auto& r : a.ranks) {
    if (r.second != best) continue;
    // Draws and losses keep 0 here, so all moves of the best rank tie in the second pass and stay.
    // Only wins are narrowed by distance.
    int plies = 0;
    if (best > 0) {
      Board board = board_of(c.fen);
      makemove_makef(&board, parsing_move_from_san(&board, r.first.c_str()));
      char fen[128];
      parsing_to_fen(&board, fen);
      // The " 1" adds the move number that closes a FEN.
      const FathomAnswer after = ask_fathom(fathom, std::string(fen) + " 1");
      // A capture or pawn move resets the clock and counts as 1, whatever the distance after it. A
      // quiet move into a position with distance 26 counts 27: its own ply comes on top.
      plies = board.halfmove_clock == 0 ? 1 : after.dtz + 1;
    }
    moves.push_back({r.first, plies});
  }
  int shortest = 100000;
  for (const auto& m : moves) shortest = std::min(shortest, m.second);
  std::string kept;
  for (const auto& m : moves)
    if (m.second == shortest) kept += (kept.empty() ? "" : " ") + m.first;
  return kept;
}

// Guards the expected values themselves: the other tests rely on CASES, and here the table is
// compared with the tool. It needs both the tool and the tables, otherwise it is skipped.
TEST(Tablebases, CasesAreFathomsAnswers) {
  const std::string fathom = fathom_command();
  if (fathom.empty() || !tables_present()) GTEST_SKIP() << "no fathom command or no tables";
  for (const Case& c : CASES) {
    const FathomAnswer a = ask_fathom(fathom, c.fen);
    EXPECT_EQ(a.wdl, c.wdl) << c.fen;
    EXPECT_EQ(a.dtz, c.dtz) << c.fen;
    EXPECT_EQ(kept_by_fathom(fathom, c, a), c.kept) << c.fen;
  }
}

TEST(Tablebases, RootKeepsTheMovesOfTheBestRank) {
  if (!load_tables()) GTEST_SKIP() << "no tables in this build or on this machine";
  for (const Case& c : CASES) {
    const Board board = board_of(c.fen);
    SearchLimits limits;
    tablebases_rank_root(&board, limits);
    std::set<std::string> kept;
    char text[8];
    // An empty list means that the root is not restricted, so all generated moves count as kept.
    // In the KR against K case where Black loses, all eight king moves hold the same rank; a list
    // of eight and an empty list both pass.
    if (limits.root_count == 0) {
      // The generator takes a board it may change, while the one under test is const.
      Board copy = board;
      uint32_t list[MAX_MOVES];
      const unsigned n = movegen_generate_all(&copy, list);
      for (unsigned i = 0; i < n; i++)
        kept.insert(parsing_move_to_text(static_cast<Move>(list[i]), text));
    }
    for (unsigned i = 0; i < limits.root_count; i++)
      kept.insert(parsing_move_to_text(limits.root_moves[i], text));
    EXPECT_EQ(kept, kept_uci(c)) << c.fen;
    // An empty list would also be left by a root that was never looked up, so the hit counter is
    // checked too.
    EXPECT_GT(tablebases_hits(), 0u) << c.fen;
  }
}

TEST(Tablebases, RootKeepsListedMovesWhenOneHoldsTheResult) {
  if (!load_tables()) GTEST_SKIP() << "no tables in this build or on this machine";
  const Board board = board_of("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  // e3 draws, Kd2 wins: the listed winning move alone is kept.
  SearchLimits limits;
  // A list filled beforehand stands for the moves a user allowed; the ranking may only choose
  // among them.
  limits.root_count = 2;
  limits.root_moves[0] = parsing_move_from_san(&board, "e3");
  limits.root_moves[1] = parsing_move_from_san(&board, "Kd2");
  tablebases_rank_root(&board, limits);
  ASSERT_EQ(limits.root_count, 1u);
  EXPECT_EQ(limits.root_moves[0], parsing_move_from_san(&board, "Kd2"));
  // Only drawing moves listed: the best of them, all draws, stay.
  limits.root_count = 2;
  // The first call cut the list to one move, so the count and both entries are set again.
  limits.root_moves[0] = parsing_move_from_san(&board, "e3");
  limits.root_moves[1] = parsing_move_from_san(&board, "Kd1");
  tablebases_rank_root(&board, limits);
  EXPECT_EQ(limits.root_count, 2u);
}

TEST(Tablebases, ProbeGivesTheResultOfTheSideToMove) {
  if (!load_tables()) GTEST_SKIP() << "no tables in this build or on this machine";
  for (const Case& c : CASES) {
    const Board board = board_of(c.fen);
    // Leaves out the cases with clocks 90, 60 and 98. Both CursedWin cases are among them, so only
    // Win, Loss and Draw remain below and the last branch really means a draw.
    if (board.halfmove_clock != 0) continue;
    const std::string wdl = c.wdl;
    const TableResult want = wdl == "Win"    ? TableResult::win
                             : wdl == "Loss" ? TableResult::loss
                                             : TableResult::draw;
    EXPECT_EQ(tablebases_probe(&board), want) << c.fen;
  }
  // Castling rights keep a position out of the tables.
  const Board castling = board_of("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  EXPECT_EQ(tablebases_probe(&castling), TableResult::none);
  // Used for both positions below; the first must leave the list empty for the second check to
  // mean anything.
  SearchLimits limits;
  tablebases_rank_root(&castling, limits);
  EXPECT_EQ(limits.root_count, 0u);
  // Five pieces are beyond these tables.
  const Board five = board_of("4k3/8/8/8/8/8/3PP3/4K2R w - - 0 1");
  tablebases_rank_root(&five, limits);
  EXPECT_EQ(limits.root_count, 0u);
}

// The condition on which read_until ends a search; only the start of the line counts.
bool is_bestmove(const std::string& l) { return l.rfind("bestmove", 0) == 0; }

// Compares whole words and takes the first match, so "pv" does not hit "multipv" and gives the
// first move of the line. A key that is missing or is the last word gives an empty string.
std::string word_after(const std::string& line, const std::string& key) {
  const std::vector<std::string> w = words(line);
  for (size_t i = 0; i + 1 < w.size(); i++)
    if (w[i] == key) return w[i + 1];
  return "";
}

// Runs each test once per search named by the parameter, with an engine process of its own, so
// options set in one test do not reach the next.
class TablebaseSearch : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!tables_present()) GTEST_SKIP() << "no tables on this machine";
    e.line(std::string("setoption name Search value ") + GetParam());
    e.line("setoption name SyzygyPath value " + TABLES);
    // The answer readyok comes after the options are handled, so their messages are already in
    // e.lines when the loop below looks for a build without table support.
    e.line("isready");
    ASSERT_TRUE(e.read_line("readyok", WAIT_MS));
    for (const std::string& l : e.lines)
      if (l.find("not available in this build") != std::string::npos)
        GTEST_SKIP() << "built without libfathom";
  }
  // The bestmove of a search, with the info lines before it in `info`.
  std::string search(const std::string& fen, const std::string& go,
                     std::vector<std::string>* info = nullptr) {
    // e.lines grows over the whole test, so the start of this search is remembered to leave out
    // the output of earlier ones.
    const size_t from = e.lines.size();
    e.line("position fen " + fen);
    e.line(go);
    // On a timeout the result is a text that is in no set of kept moves, so the caller's
    // comparison fails.
    if (!e.read_until(is_bestmove, WAIT_MS)) return "(none)";
    // The copy ends with the bestmove line itself, which is why callers find the last info line at
    // size() - 2.
    if (info) info->assign(e.lines.begin() + static_cast<long>(from), e.lines.end());
    return word_after(e.lines.back(), "bestmove");
  }
  EngineProcess e;
};

// Two kinds of limit are tried, a fixed depth and a small node budget, since the root moves must
// be restricted under both.
TEST_P(TablebaseSearch, BestMoveKeepsTheResult) {
  for (const Case& c : CASES) {
    const std::set<std::string> kept = kept_uci(c);
    EXPECT_EQ(kept.count(search(c.fen, "go depth 7")), 1u) << c.fen;
    EXPECT_EQ(kept.count(search(c.fen, "go nodes 3000")), 1u) << c.fen;
  }
}

TEST_P(TablebaseSearch, MultiPvAndSearchmovesWorkOnTheKeptMoves) {
  const Case& c = CASES[7];  // KR against KR: thirteen moves hold the draw, four lose
  const std::set<std::string> kept = kept_uci(c);
  e.line("setoption name MultiPV value 3");
  std::vector<std::string> info;
  EXPECT_EQ(kept.count(search(c.fen, "go depth 5", &info)), 1u);
  // Holds the different multipv numbers seen at depth 5. As a set it counts a number once even if
  // its line is printed again, so size 3 means three separate lines.
  std::set<std::string> lines;
  for (const std::string& l : info)
    if (word_after(l, "depth") == "5" && !word_after(l, "multipv").empty()) {
      const std::string first = word_after(l, "pv");
      EXPECT_EQ(kept.count(first), 1u) << l;
      lines.insert(word_after(l, "multipv"));
    }
  EXPECT_EQ(lines.size(), 3u);
  e.line("setoption name MultiPV value 1");
  // Rc2 loses the rook, Rf1 holds: of the two listed, the drawing one is played.
  EXPECT_EQ(search(c.fen, "go depth 6 searchmoves f2c2 f2f1"), "f2f1");
  // Only the losing move listed: it is searched as the user asked.
  EXPECT_EQ(search(c.fen, "go depth 4 searchmoves f2c2"), "f2c2");
}

TEST_P(TablebaseSearch, StandardInfoShowsTbhitsAndADecisiveScore) {
  e.line("setoption name Standard Info value true");
  std::vector<std::string> info;
  search("4k3/8/8/8/8/8/8/4KR2 w - - 0 1", "go depth 6", &info);
  // One info line and the bestmove are the least that size() - 2 needs.
  ASSERT_GE(info.size(), 2u);
  const std::string last = info[info.size() - 2];
  ASSERT_FALSE(word_after(last, "tbhits").empty()) << last;
  EXPECT_GT(std::stoull(word_after(last, "tbhits")), 0u) << last;
  // The word after "score" names the unit, and that unit is in turn the key for the number: "score
  // cp 900" gives cp, then 900.
  const std::string kind = word_after(last, "score");
  const int value = std::stoi(word_after(last, kind));
  EXPECT_TRUE((kind == "cp" && value >= TABLE_SHOWN_BOUND) || (kind == "mate" && value > 0))
      << last;
  // The losing side sees the loss.
  search("8/8/8/8/8/8/2k5/KQ6 b - - 0 1", "go depth 6", &info);
  const std::string lost = info[info.size() - 2];
  const std::string lost_kind = word_after(lost, "score");
  const int lost_value = std::stoi(word_after(lost, lost_kind));
  EXPECT_TRUE((lost_kind == "cp" && lost_value <= -TABLE_SHOWN_BOUND) ||
              (lost_kind == "mate" && lost_value < 0))
      << lost;
  // A drawn root shows 0.
  search("8/8/4k3/8/2r5/8/5R2/4K3 w - - 0 1", "go depth 6", &info);
  EXPECT_EQ(word_after(info[info.size() - 2], "cp"), "0") << info[info.size() - 2];
}

// The generator names each run after its parameter, so a failure shows which search it belongs to.
INSTANTIATE_TEST_SUITE_P(Searches, TablebaseSearch, ::testing::Values("Classic", "Strong"),
                         [](const auto& info) { return std::string(info.param); });

// Every "info string" the engine printed.
std::vector<std::string> info_strings(const EngineProcess& e) {
  std::vector<std::string> out;
  for (const std::string& l : e.lines)
    if (l.rfind("info string", 0) == 0) out.push_back(l);
  return out;
}

TEST(TablebaseOptions, PathMessages) {
  if (!tables_present()) GTEST_SKIP() << "no tables on this machine";
  const std::string empty = testing::TempDir() + "/tavrel-no-tables";
  // The result is not checked, because a folder left by an earlier run serves as well.
  mkdir(empty.c_str(), 0700);
  EngineProcess e;
  e.line("setoption name SyzygyPath value /no/such/folder");
  e.line("setoption name SyzygyPath value " + empty);
  e.line("setoption name SyzygyPath value /no/such/folder:" + TABLES);
  e.line("setoption name SyzygyPath value <empty>");
  e.line("setoption name SyzygyPath value");
  // Ends the process before the messages are read, so the list is complete.
  EXPECT_EQ(e.finish(), 0);
  std::vector<std::string> got = info_strings(e);
  if (!got.empty() && got[0].find("not available in this build") != std::string::npos) {
    EXPECT_EQ(got.size(), 3u);  // once for each path that is not empty
    GTEST_SKIP() << "built without libfathom";
  }
  // The five settings give 2, 2, 2, 1 and 1 messages. In the third a missing folder is reported,
  // yet the folder after the colon is still used. The 35 tables are the 5 with three pieces and
  // the 30 with four.
  const std::vector<std::string> want = {
      "info string Syzygy folder '/no/such/folder' does not exist or cannot be read",
      "info string no Syzygy tables found in '/no/such/folder', playing without",
      "info string Syzygy folder '" + empty + "' holds no tables",
      "info string no Syzygy tables found in '" + empty + "', playing without",
      "info string Syzygy folder '/no/such/folder' does not exist or cannot be read",
      "info string Syzygy tables found: 35 WDL and 35 DTZ, up to 4 pieces",
      "info string Syzygy tables off",
      "info string Syzygy tables off",
  };
  EXPECT_EQ(got, want);
}

TEST(TablebaseOptions, SpinLimitsAndTheProbeLimit) {
  {
    // A value out of range ends the engine with exit code 1, so each of the two checks starts its
    // own process.
    EngineProcess e;
    e.line("setoption name SyzygyProbeDepth value 101");
    EXPECT_EQ(e.finish(), 1);
    EXPECT_EQ(e.lines.back(), "syzygy probe depth was too big 101 vs max 100");
  }
  {
    EngineProcess e;
    e.line("setoption name SyzygyProbeLimit value 8");
    EXPECT_EQ(e.finish(), 1);
    EXPECT_EQ(e.lines.back(), "syzygy probe limit was too big 8 vs max 7");
  }
  // Returns instead of skipping, since the range checks above have already run without tables.
  if (!tables_present()) return;
  // SyzygyProbeLimit 0 keeps every position out of the tables; 3 only the four-piece ones, so
  // that the search probes after the capture of the rook.
  for (const char* limit : {"0", "3"}) {
    EngineProcess e;
    e.line("setoption name Standard Info value true");
    e.line("setoption name SyzygyPath value " + TABLES);
    e.line(std::string("setoption name SyzygyProbeLimit value ") + limit);
    e.line("setoption name Search value Strong");
    e.line("position fen 8/8/8/4k3/8/8/3r4/KQ6 w - - 0 1");
    e.line("go depth 6");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
    const std::string last = e.lines[e.lines.size() - 2];
    if (word_after(last, "tbhits").empty()) GTEST_SKIP() << "built without libfathom";
    if (std::string(limit) == "0")
      EXPECT_EQ(word_after(last, "tbhits"), "0") << last;
    else
      EXPECT_NE(word_after(last, "tbhits"), "0") << last;
  }
}

// Without a path the field is missing altogether, unlike a path with probe limit 0, where "tbhits
// 0" is shown.
TEST(TablebaseOptions, NoPathNoTbhits) {
  EngineProcess e;
  e.line("setoption name Standard Info value true");
  e.line("position fen 8/8/8/4k3/8/8/3r4/KQ6 w - - 0 1");
  e.line("go depth 4");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  for (const std::string& l : e.lines) EXPECT_EQ(l.find("tbhits"), std::string::npos) << l;
}

// A copy of the tables with two files cut: one to a size no table has, one past its header to
// a size the size check lets through, which faults when Fathom reads it.
TEST(TablebaseOptions, DamagedTablesAreLeftOutAndTheSearchGoesOn) {
  if (!tables_present()) GTEST_SKIP() << "no tables on this machine";
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TempDir()) / "tavrel-cut-tables";
  // Clears what a run that stopped early may have left, as a failed ASSERT returns before the
  // removal at the end.
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(TABLES))
    if (entry.path().extension() == ".rtbw" || entry.path().extension() == ".rtbz") {
      fs::copy_file(entry.path(), dir / entry.path().filename());
      // A copy can take over a read-only mode from the installed file, and resizing it would then
      // fail.
      fs::permissions(dir / entry.path().filename(), fs::perms::owner_write, fs::perm_options::add);
    }
  fs::resize_file(dir / "KRvK.rtbw", 1000);
  fs::resize_file(dir / "KQvKR.rtbw", 1040);
  // Halves the file, rounds down to a multiple of 64 and adds 16. A file of 10000 bytes gives
  // 5000, then 4992, then 5008. The 1040 above has the same remainder, 16 * 64 + 16, while 1000
  // leaves 40.
  fs::resize_file(dir / "KQvKR.rtbz", fs::file_size(dir / "KQvKR.rtbz") / 2 / 64 * 64 + 16);
  for (const char* search : {"Classic", "Strong"}) {
    EngineProcess e;
    e.line(std::string("setoption name Search value ") + search);
    e.line("setoption name Threads value 2");
    e.line("setoption name SyzygyPath value " + dir.string());
    e.line("isready");
    ASSERT_TRUE(e.read_line("readyok", WAIT_MS));
    const std::vector<std::string> got = info_strings(e);
    if (!got.empty() && got[0].find("not available in this build") != std::string::npos)
      GTEST_SKIP() << "built without libfathom";
    const std::string cut = "info string Syzygy table " + (dir / "KRvK.rtbw").string() +
                            " is cut short or has a wrong size, left out";
    // Searched for anywhere in the list, so the order of the messages and any others between them
    // do not matter.
    EXPECT_NE(std::find(got.begin(), got.end(), cut), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(),
                        "info string Syzygy table KQvKR.rtbw is damaged, left out"),
              got.end());
    // The first and third positions need the damaged KQvKR, the second the KRvK left out for its
    // size, and the last a table that is whole.
    for (const char* fen : {"8/8/8/4k3/8/8/3r4/KQ6 w - - 0 1", "4k3/8/8/8/8/8/8/4KR2 w - - 0 1",
                            "8/8/8/3k4/8/5r2/8/KQ6 w - - 0 1", "7k/8/8/8/8/8/8/KBN5 w - - 0 1"}) {
      e.line(std::string("position fen ") + fen);
      e.line("go depth 9");
      ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << search << " " << fen;
      EXPECT_NE(e.lines.back(), "bestmove (none)") << fen;
    }
    // The tables that are whole still decide: KBN against K keeps its winning moves.
    e.line("position fen 7k/8/8/8/8/8/8/KBN5 w - - 0 1");
    // Bh7 lets the king take the bishop, and a knight alone cannot win; Kb2 is the move CASES
    // lists for this position.
    e.line("go depth 6 searchmoves b1h7 a1b2");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
    EXPECT_EQ(word_after(e.lines.back(), "bestmove"), "a1b2");
    // Exit code 0 shows that the engine lived through all the searches and ended in the normal
    // way.
    EXPECT_EQ(e.finish(), 0) << search;
  }
  fs::remove_all(dir);
}

}  // namespace
