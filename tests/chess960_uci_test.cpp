// The UCI_Chess960 option through the command loop.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine_process.h"

namespace {

constexpr int WAIT_MS = 10000;
const std::string ON = "setoption name UCI_Chess960 value true\n";
const std::string OFF = "setoption name UCI_Chess960 value false\n";

std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

bool is_bestmove(const std::string& l) { return l.rfind("bestmove", 0) == 0; }

// The lines of the output that start with `prefix`.
std::vector<std::string> with_prefix(const std::vector<std::string>& lines,
                                     const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

std::vector<std::string> fens_after(const std::string& commands) {
  EngineProcess e;
  run_engine(e, commands);
  return with_prefix(e.lines, "fen: ");
}

TEST(Chess960Uci, PositionsAndTheirFens) {
  const struct {
    std::string commands;
    std::vector<std::string> fens;
  } cases[] = {
      // Off: as ever. On: Shredder-FEN letters, read in either form.
      {"position startpos\nd\n", {"fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0"}},
      {ON + "position startpos\nd\n",
       {"fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0"}},
      {ON + "position fen rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1\nd\n",
       {"fen: rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0"}},
      {ON + "position fen 4k3/8/8/8/8/8/8/4K1RR w G - 0 1\nd\n",
       {"fen: 4k3/8/8/8/8/8/8/4K1RR w G - 0"}},
      // Castling is the king taking its rook; the king's two-square step is no move then.
      {ON + "position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1 moves e1h1 e8a8\nd\n",
       {"fen: 2kr3r/8/8/8/8/8/8/R4RK1 w - - 2"}},
      {ON + "position fen 5kr1/pppppppp/8/8/8/8/PPPPPPPP/5KR1 w Gg - 0 1 moves f1g1\nd\n",
       {"fen: 5kr1/pppppppp/8/8/8/8/PPPPPPPP/5RK1 b g - 1"}},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8\nd\n",
       {"fen: 2kr3r/8/8/8/8/8/8/R4RK1 w - - 2"}},
      // Switching the option re-reads the current position's rights in the new mode.
      {ON + "position startpos\n" + OFF + "d\n",
       {"fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0"}},
      {"position startpos\n" + ON + "d\n",
       {"fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0"}},
      {ON + "position fen 4k3/8/8/8/8/8/8/RR2K2R w HB - 0 1\n" + OFF + "d\n",
       {"fen: 4k3/8/8/8/8/8/8/RR2K2R w K - 0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(fens_after(c.commands), c.fens) << c.commands;
}

TEST(Chess960Uci, CastlingTextsOfTheOtherModeAreIllegal) {
  EngineProcess on;
  run_engine(on, ON + "position startpos moves g1f3 g8f6 e2e3 e7e6 f1e2 f8e7 e1g1\nd\n");
  EXPECT_EQ(on.count_prefix("info string illegal move: e1g1"), 1u) << join(on.lines);
  EngineProcess off;
  run_engine(off, "position startpos moves g1f3 g8f6 e2e3 e7e6 f1e2 f8e7 e1h1\nd\n");
  EXPECT_EQ(off.count_prefix("info string illegal move: e1h1"), 1u) << join(off.lines);
}

TEST(Chess960Uci, SearchFindsTheCastlingMate) {
  // Only castling brings the rook to d1 past its own king.
  const std::string mate = "position fen 2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1\n";
  EngineProcess e;
  e.send(ON + mate + "go depth 3\n");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(with_prefix(e.lines, "bestmove"), std::vector<std::string>{"bestmove b1a1"});
  EXPECT_EQ(e.count_prefix("info depth 1 score cp 9999"), 1u) << join(e.lines);
}

// The search lines without their speed figures, castling written king-takes-rook.
std::vector<std::string> search_lines(const std::string& commands, bool castling_to_rook) {
  EngineProcess e;
  e.send(commands);
  EXPECT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  std::vector<std::string> out;
  for (std::string l : e.replies()) {
    if (l.rfind("info depth", 0) != 0 && !is_bestmove(l)) continue;
    const size_t nps = l.find(" nps ");
    if (nps != std::string::npos) l.erase(nps, l.find(' ', nps + 5) - nps);
    if (castling_to_rook)
      for (const auto& [king, rook] : {std::pair{"e1g1", "e1h1"}, std::pair{"e1c1", "e1a1"},
                                       std::pair{"e8g8", "e8h8"}, std::pair{"e8c8", "e8a8"}})
        for (size_t at; (at = l.find(king)) != std::string::npos;) l.replace(at, 4, rook);
    out.push_back(l);
  }
  return out;
}

// Castling is ordered, reduced and stored like the standard king step, so a standard position
// is searched node for node alike. (Killers are shared by move word between the positions of
// one ply, so where a rook or queen may step from e1 to g1 or h1 the two can part.)
TEST(Chess960Uci, StandardPositionsAreSearchedAsInStandardChess) {
  for (const char* fen : {
           "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 5",
           "r3k2r/pppq1ppp/2n1b3/3p4/3P4/2N1B3/PPPQ1PPP/R3K2R b KQkq - 0 1",
       }) {
    const std::string go = std::string("position fen ") + fen + "\ngo depth 8\n";
    const std::vector<std::string> standard = search_lines(go, true);
    EXPECT_EQ(standard.size(), 9u) << fen;
    EXPECT_EQ(search_lines(ON + go, false), standard) << fen;
  }
}

TEST(Chess960Uci, PonderAndPonderhit) {
  EngineProcess e;
  e.send(ON +
         "setoption name Ponder value true\nposition fen "
         "r3k2r/pppq1ppp/2n1b3/8/8/2N1B3/PPPQ1PPP/R3K2R w HAha - 0 1\n");
  e.line("go ponder wtime 2000 btime 2000");
  e.line("ponderhit");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(e.count_prefix("bestmove"), 1u) << join(e.lines);
}

TEST(Chess960Uci, DiagnosticsShowCastlingAsTheKingTakingItsRook) {
  EngineProcess e;
  run_engine(e, ON + "position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1\nperft 1\nmoveorder\n");
  EXPECT_EQ(e.count_prefix("e1a1 = 1"), 1u) << join(e.lines);
  EXPECT_EQ(e.count_prefix("e1h1 = 1"), 1u) << join(e.lines);
  EXPECT_EQ(e.count_prefix("total = 26"), 1u) << join(e.lines);
  // The king takes no piece in castling.
  const std::vector<std::string> order = with_prefix(e.lines, "e1h1 k [value = ");
  ASSERT_EQ(order.size(), 1u) << join(e.lines);
  EXPECT_EQ(order[0].find("capture"), std::string::npos) << order[0];
}

TEST(Chess960Uci, NoBookInChess960) {
  const std::string book =
      "setoption name OwnBook value true\nposition startpos moves e2e4 e7e5 g1f3 b8c6 f1b5\n";
  EngineProcess standard;
  standard.send(book + "go depth 2\n");
  ASSERT_TRUE(standard.read_until(is_bestmove, WAIT_MS));
  standard.line("quit");
  EXPECT_EQ(standard.finish(), 0);
  EXPECT_EQ(standard.count_prefix("info depth"), 0u);  // answered from the book
  EngineProcess c;
  c.send(ON + book + "go depth 2\n");
  ASSERT_TRUE(c.read_until(is_bestmove, WAIT_MS));
  c.line("quit");
  EXPECT_EQ(c.finish(), 0);
  EXPECT_EQ(c.count_prefix("info depth 2"), 1u) << join(c.lines);
}

TEST(Chess960Uci, OptionIsRefusedWhileSearching) {
  EngineProcess e;
  e.line("go infinite");
  e.line("isready");
  ASSERT_TRUE(e.read_line("readyok"));
  e.send(ON);
  ASSERT_TRUE(e.read_prefix("info string setoption ignored: search running"));
  e.line("stop");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("d");
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(
      with_prefix(e.lines, "fen: "),
      std::vector<std::string>{"fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0"});
}

}  // namespace
