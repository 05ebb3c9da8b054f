// The MultiPV option driven through the engine process: the k best root moves per iteration.
#include <gtest/gtest.h>

#include <map>
// GCC 12 reports a false "maybe uninitialized" inside libstdc++'s regex in the sanitizer build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

constexpr int WAIT_MS = 20000;

// Matches at position 0 only, so a line that merely mentions the word further on does not count,
// while one with a trailing ponder move does.
bool is_bestmove(const std::string& l) { return l.rfind("bestmove", 0) == 0; }

// One "info depth D [seldepth S] multipv I score cp X ... pv M..." line, read.
struct Line {
  // Zero means the field was not seen; read_line accepts a line only when both depth and multipv
  // end up above it.
  int depth = 0;
  int multipv = 0;
  int score = 0;
  std::vector<std::string> pv;
};

// Returns true only for info lines that carry a depth and a multipv number, so one-line output and
// other info text are left out. The Line passed in must be fresh: fields are not reset and pv is
// appended to.
bool read_line(const std::string& text, Line* line) {
  std::istringstream in(text);
  std::string word;
  in >> word;
  if (word != "info") return false;
  std::vector<std::string> words;
  while (in >> word) words.push_back(word);
  bool seen_pv = false;
  for (size_t i = 0; i < words.size(); i++) {
    // Tested before the keywords: once "pv" has been met, every remaining word is a move.
    if (seen_pv) {
      line->pv.push_back(words[i]);
    } else if (words[i] == "pv") {
      seen_pv = true;
    } else if (i + 1 < words.size()) {
      // A keyword's value is the word after it, hence the bound on i + 1. std::stoi throws if that
      // word is not a number.
      if (words[i] == "depth") line->depth = std::stoi(words[i + 1]);
      if (words[i] == "multipv") line->multipv = std::stoi(words[i + 1]);
      if (words[i] == "score" && words[i + 1] == "cp" && i + 2 < words.size())
        line->score = std::stoi(words[i + 2]);
      if (words[i] == "score" && words[i + 1] == "mate" && i + 2 < words.size()) {
        const int m = std::stoi(words[i + 2]);
        // Puts mates on the same scale as centipawns so that lines can be compared. A quicker mate
        // ranks higher (mate 1 gives 99999, mate 3 gives 99997), and a later loss ranks above an
        // early one (mate -5 gives -99995, mate -2 gives -99998).
        line->score = m > 0 ? 100000 - m : -100000 - m;
      }
    }
  }
  return line->depth > 0 && line->multipv > 0;
}

// What one engine run printed. The map is ordered by depth, so its last entry is the deepest
// iteration; ponder stays empty when the bestmove line names none.
struct Search {
  std::map<int, std::vector<Line>> by_depth;  // the lines of each depth, as printed
  std::vector<std::string> replies;
  std::string best, ponder;
};

// The search every test runs, Classic or Strong.
std::string search_option(const std::string& search) {
  return "setoption name Search value " + search;
}

// Each call starts its own engine process, so no option set by one run reaches another. The search
// type is set before the given commands, which must end in a "go" that finishes by itself, since
// quit is sent only after the wait for bestmove. The checks are EXPECT because ASSERT cannot be
// used in a function that returns a value.
Search run(const std::string& search, const std::vector<std::string>& commands) {
  EngineProcess e;
  e.line(search_option(search));
  for (const std::string& c : commands) e.line(c);
  EXPECT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  Search s;
  s.replies = e.replies();
  for (const std::string& l : s.replies) {
    Line line;
    // Lines gather in print order, so a depth printed twice would show up as too many lines in
    // expect_lines.
    if (read_line(l, &line)) s.by_depth[line.depth].push_back(line);
    if (is_bestmove(l)) {
      std::istringstream in(l);
      std::string word;
      in >> word >> s.best;
      if (in >> word && word == "ponder") in >> s.ponder;
    }
  }
  return s;
}

// Every depth has `count` lines numbered 1..count, distinct moves, scores best first; bestmove
// and ponder are line 1's of the last depth (the ponder move only without helpers, which may
// rewrite the table between the line and the answer).
void expect_lines(const Search& s, size_t count, int last_depth, const char* name,
                  bool ponder = true) {
  // An ASSERT here leaves only this helper; the calling test goes on to its next case.
  ASSERT_FALSE(s.by_depth.empty()) << name;
  EXPECT_EQ(s.by_depth.rbegin()->first, last_depth) << name;
  for (const auto& [depth, lines] : s.by_depth) {
    ASSERT_EQ(lines.size(), count) << name << " depth " << depth;
    std::set<std::string> moves;
    for (size_t i = 0; i < lines.size(); i++) {
      EXPECT_EQ(lines[i].multipv, static_cast<int>(i + 1)) << name << " depth " << depth;
      ASSERT_FALSE(lines[i].pv.empty()) << name;
      moves.insert(lines[i].pv[0]);
      if (i > 0) {
        // Equal scores are allowed, as different moves may be worth the same.
        EXPECT_GE(lines[i - 1].score, lines[i].score) << name << " depth " << depth;
      }
    }
    EXPECT_EQ(moves.size(), count) << name << " depth " << depth;
  }
  const Line& first = s.by_depth.rbegin()->second.front();
  EXPECT_EQ(s.best, first.pv[0]) << name;
  if (ponder && first.pv.size() > 1) {
    EXPECT_EQ(s.ponder, first.pv[1]) << name;
  }
}

// The lines without their clock readings (nps, and time with Standard Info).
std::vector<std::string> without_clock(const std::vector<std::string>& lines) {
  // The leading space goes with the field: "nodes 500 nps 81000 pv e2e4" becomes "nodes 500 pv
  // e2e4".
  static const std::regex nps(R"( (nps|time) \d+)");
  std::vector<std::string> out;
  for (const std::string& l : lines) out.push_back(std::regex_replace(l, nps, ""));
  return out;
}

// Each behaviour holds for both searches.
class MultiPV : public ::testing::TestWithParam<const char*> {};

TEST_P(MultiPV, LinesAreOrderedDistinctAndLeadToTheBestMove) {
  struct Case {
    const char* name;
    const char* position;
    int lines;
  };
  // Each position has more legal moves than the lines asked for, so the option alone decides the
  // count.
  const Case cases[] = {
      {"start, 3 lines", "position startpos", 3},
      {"start, 5 lines", "position startpos", 5},
      {"middlegame, 4 lines",
       "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 4},
      {"black to move, 2 lines", "position startpos moves e2e4", 2},
  };
  for (const Case& c : cases) {
    const Search s = run(GetParam(), {"setoption name MultiPV value " + std::to_string(c.lines),
                                      c.position, "go depth 6"});
    expect_lines(s, static_cast<size_t>(c.lines), 6, c.name);
  }
}

// The expected count is the smaller of the option and the number of root moves: option 5 with two
// legal replies gives 2 lines, option 2 with four searchmoves gives 2 as well.
TEST_P(MultiPV, LineCountIsAtMostTheRootMoves) {
  struct Case {
    const char* name;
    const char* position;
    const char* go;
    int option;
    std::set<std::string> moves;  // the root moves the lines must be
    size_t lines;
    int depth;
  };
  // In the "one legal move" row the rook on b8 covers g8 and the knight on e6 covers g7, which
  // leaves h8h7.
  const Case cases[] = {
      // Black in check from the rook with two king moves.
      {"two legal moves",
       "position fen 7k/8/8/8/8/8/8/R6K w - - 0 1 moves a1a8",
       "go depth 5",
       5,
       {"h8g7", "h8h7"},
       2,
       5},
      {"searchmoves below the option",
       "position startpos",
       "go depth 5 searchmoves a2a3 h2h3",
       3,
       {"a2a3", "h2h3"},
       2,
       5},
      {"option below searchmoves",
       "position startpos",
       "go depth 5 searchmoves a2a3 b2b3 g1f3 e2e4",
       2,
       {"a2a3", "b2b3", "g1f3", "e2e4"},
       2,
       5},
      {"one legal move",
       "position fen 7k/8/4N3/8/8/8/8/1R5K w - - 0 1 moves b1b8",
       "go depth 4",
       3,
       {"h8h7"},
       1,
       4},
      {"one move listed", "position startpos", "go depth 4 searchmoves g1f3", 3, {"g1f3"}, 1, 4},
  };
  for (const Case& c : cases) {
    const Search s = run(
        GetParam(), {"setoption name MultiPV value " + std::to_string(c.option), c.position, c.go});
    expect_lines(s, c.lines, c.depth, c.name);
    // expect_lines has already shown the moves distinct, so where the count equals the size of the
    // set, this proves that every listed move got a line.
    for (const auto& [depth, lines] : s.by_depth)
      for (const Line& l : lines) EXPECT_EQ(c.moves.count(l.pv[0]), 1u) << c.name << l.pv[0];
  }
}

TEST_P(MultiPV, OneLineIsTheSearchWithoutTheOption) {
  for (const char* position :
       {"position startpos",
        "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"}) {
    const Search plain = run(GetParam(), {position, "go depth 6"});
    const Search one = run(GetParam(), {"setoption name MultiPV value 1", position, "go depth 6"});
    // Keeps the comparison below from passing on two nearly empty outputs.
    EXPECT_GT(plain.replies.size(), 6u);
    // Compares the whole output in order, so a difference in any field but the clock readings
    // fails.
    EXPECT_EQ(without_clock(one.replies), without_clock(plain.replies)) << position;
    EXPECT_TRUE(plain.by_depth.empty()) << "no multipv field with one line";
  }
}

TEST_P(MultiPV, RootWithoutMovesPrintsAsWithOneLine) {
  for (const char* position : {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",     // stalemate
                               "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"}) {  // mate
    for (const char* info : {"false", "true"}) {
      const std::string standard = std::string("setoption name Standard Info value ") + info;
      const Search one = run(GetParam(), {standard, position, "go depth 4"});
      const Search three =
          run(GetParam(), {standard, "setoption name MultiPV value 3", position, "go depth 4"});
      // With no root move there is nothing to number, so asking for three lines must change
      // nothing, in either info format.
      EXPECT_EQ(without_clock(three.replies), without_clock(one.replies)) << position;
      EXPECT_TRUE(three.by_depth.empty());
    }
  }
}

TEST_P(MultiPV, StandardInfoPutsMultipvAfterSeldepth) {
  const Search s =
      run(GetParam(), {"setoption name Standard Info value true", "setoption name MultiPV value 3",
                       "position startpos", "go depth 5"});
  expect_lines(s, 3, 5, "standard info");
  // regex_match must cover the whole line, which fixes the order of the fields as well as their
  // presence. Only cp scores fit the pattern, not mates.
  static const std::regex form(
      "info depth [0-9]+ seldepth [0-9]+ multipv [1-3] score cp -?[0-9]+ nodes [0-9]+ nps "
      "[0-9]+ hashfull [0-9]+ time [0-9]+ pv( [a-h][1-8][a-h][1-8][qrbn]?)+");
  size_t matched = 0;
  for (const std::string& l : s.replies)
    if (l.find(" multipv ") != std::string::npos) {
      EXPECT_TRUE(std::regex_match(l, form)) << l;
      matched++;
    }
  // Three lines for each of the depths 1 to 5.
  EXPECT_EQ(matched, 15u);
}

TEST_P(MultiPV, RefusedWhileSearchingAndOutOfRange) {
  // Drives the process directly, because run waits for a bestmove and "go infinite" gives none
  // until it is told to stop.
  EngineProcess e;
  e.line(search_option(GetParam()));
  e.line("position startpos");
  e.line("go infinite");
  e.line("setoption name MultiPV value 3");
  e.line("isready");
  // The readyok arrives before stop is sent, so the setoption ahead of it was handled while the
  // search was still on.
  ASSERT_TRUE(e.read_until([](const std::string& l) { return l == "readyok"; }, WAIT_MS));
  e.line("stop");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  // A second search shows that the refused value was not kept and applied later.
  e.line("go depth 3");
  ASSERT_TRUE(
      e.read_until([](const std::string& l) { return l.rfind("info depth 3", 0) == 0; }, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(e.count_prefix("info string setoption ignored"), 1u);
  for (const std::string& l : e.lines) EXPECT_EQ(l.find("multipv"), std::string::npos) << l;
}

TEST_P(MultiPV, WorksWithHelperThreads) {
  const Search s =
      run(GetParam(), {"setoption name Threads value 2", "setoption name MultiPV value 3",
                       "position startpos", "go depth 7"});
  expect_lines(s, 3, 7, "two threads", false);
  // Here there are more threads than root moves, and the option of 4 is still cut to the two
  // searchmoves.
  const Search few =
      run(GetParam(), {"setoption name Threads value 3", "setoption name MultiPV value 4",
                       "position startpos", "go depth 6 searchmoves e2e4 d2d4"});
  expect_lines(few, 2, 6, "three threads, searchmoves", false);
}

TEST_P(MultiPV, NodeLimitAndStopPrintWholeIterationsOnly) {
  // A node limit can end the search inside an iteration, so the last depth is not known beforehand
  // and expect_lines, which needs it, is not used.
  const Search nodes =
      run(GetParam(), {"setoption name MultiPV value 3", "position startpos", "go nodes 20000"});
  ASSERT_FALSE(nodes.by_depth.empty());
  for (const auto& [depth, lines] : nodes.by_depth) EXPECT_EQ(lines.size(), 3u) << depth;
  EXPECT_EQ(nodes.best, nodes.by_depth.rbegin()->second[0].pv[0]);

  EngineProcess e;
  e.line(search_option(GetParam()));
  e.line("setoption name MultiPV value 3");
  e.line("position startpos");
  e.line("go infinite");
  // Waits for the third line of depth 5, so at least one full set is out before the stop. The
  // prefix fits the format without Standard Info, where no seldepth stands between depth and
  // multipv.
  ASSERT_TRUE(e.read_until(
      [](const std::string& l) { return l.rfind("info depth 5 multipv 3", 0) == 0; }, WAIT_MS));
  e.line("stop");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  std::map<int, std::vector<Line>> by_depth;
  for (const std::string& l : e.replies()) {
    Line line;
    if (read_line(l, &line)) by_depth[line.depth].push_back(line);
  }
  for (const auto& [depth, lines] : by_depth) EXPECT_EQ(lines.size(), 3u) << depth;
  const std::string& best = e.lines.back();
  // Compared as a prefix because a ponder move may follow. Taking the last line of the output also
  // checks that nothing is printed after bestmove.
  EXPECT_EQ(best.rfind("bestmove " + by_depth.rbegin()->second[0].pv[0], 0), 0u) << best;
}

INSTANTIATE_TEST_SUITE_P(Searches, MultiPV, ::testing::Values("Classic", "Strong"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Names the instances after the search, Classic or Strong, instead of
                           // by index.
                           return std::string(info.param);
                         });

}  // namespace
