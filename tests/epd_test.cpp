/*
 * Checks how moves in SAN are read, first by calling the parser in this process and then by
 * running the engine binary over EPD files. The helpers build a board from a FEN, parse the move
 * against it, and return either coordinate text or the message of the check that failed.
 * In-process refusals are turned into exceptions so the test program survives them. The benchmark
 * tests pass files on the command line and compare the output after the banner; fatal input ends
 * the engine, so each such case gets its own process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/movetext.h"
#include "board/require.h"
#include "engine_process.h"
#include "uci/san.h"

namespace {

// Serves both as the argument and inside the expected output, because the engine prints the path
// as it was given.
const std::string FOUR = std::string(TAVREL_TEST_DATA) + "/four_positions.epd";

std::string text(Move m) {
  // Room for the longest text, a promotion such as "e7e8q", and its terminating zero.
  char out[6];
  return parsing_move_to_text(m, out);
}

Move san(const char* fen, const char* move) {
  const Board b = parsing_from_fen_text(fen);
  return parsing_move_from_san(&b, move);
}

// Message of the fatal check that reading `move` raises, or "(read)" when it reads.
std::string san_failure(const char* fen, const char* move) {
  // The board is read before the handler is installed, so a bad FEN cannot pass for a refused
  // move.
  const Board b = parsing_from_fen_text(fen);
  // Throwing is what carries control out of the parser and back to this function when a check
  // fails.
  require_set_handler([] { throw std::runtime_error("fatal"); });
  testing::internal::CaptureStdout();
  bool fired = false;
  try {
    parsing_move_from_san(&b, move);
  } catch (const std::runtime_error&) {
    fired = true;
  }
  // The catch above lets both outcomes reach this line, so the capture is ended and the handler
  // reset before the next case runs.
  const std::string out = testing::internal::GetCapturedStdout();
  require_set_handler(nullptr);
  return fired ? out : "(read)";
}

constexpr const char* START = INITIAL_FEN;
// Gives Black the move, for pawn directions and castling squares on the eighth rank.
constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

// Among several candidates the lowest square wins, counting from a1 = 0: for "Nd7" the knight on
// f6 (45) comes before the one on b8 (57). The "x" is not held against the board, as "Rxe2" onto
// an empty square shows.
TEST(San, Reads) {
  struct Case {
    const char* fen;
    const char* san;
    const char* uci;
  } cases[] = {
      {START, "Nf3", "g1f3"},
      {START, "Nf3;", "g1f3"},
      {START, "Nf3+!?", "g1f3"},
      {START, "e4", "e2e4"},
      {START, "e3", "e2e3"},
      {START, "Pe4", "e2e4"},
      {START, "Nc3", "b1c3"},
      {START, "g1f3", "g1f3"},
      {START, "Ng1f3", "g1f3"},
      {AFTER_E4, "e5", "e7e5"},
      {AFTER_E4, "e6", "e7e6"},
      {AFTER_E4, "Nf6", "g8f6"},
      // e4 takes the pawn on e3 when there is one, else the one on e2.
      {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", "e4", "e3e4"},
      {"4k3/4p3/4p3/8/8/8/8/4K3 b - - 0 1", "e5", "e6e5"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "exd5", "e4d5"},
      {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "cxd5", "c4d5"},
      {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "xd5", "c4d5"},  // the lower candidate
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6"},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=Q+", "e7e8q"},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=N", "e7e8n"},
      {"3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1", "exd8=Q", "e7d8q"},
      {"3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1", "exd8=R#", "e7d8r"},
      {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a1=B", "a2a1b"},
      {"rn2k3/8/5n2/8/8/8/8/4K3 b - - 0 1", "Nbd7", "b8d7"},
      {"rn2k3/8/5n2/8/8/8/8/4K3 b - - 0 1", "Nfd7", "f6d7"},
      {"rn2k3/8/5n2/8/8/8/8/4K3 b - - 0 1", "Nd7", "f6d7"},  // the lowest-numbered square
      {"7k/8/8/8/8/4R3/8/K3R3 w - - 0 1", "R1e2", "e1e2"},
      {"7k/8/8/8/8/4R3/8/K3R3 w - - 0 1", "R3e2", "e3e2"},
      {"7k/8/8/8/8/4R3/8/K3R3 w - - 0 1", "Re2", "e1e2"},
      {"7k/8/8/8/8/4R3/8/K3R3 w - - 0 1", "Rxe2", "e1e2"},
      {"4k3/8/8/8/8/8/8/Q3K2B w - - 0 1", "Qd4", "a1d4"},
      {"4k3/8/8/8/8/8/8/Q3K2B w - - 0 1", "Bd5", "h1d5"},
      {"4k3/8/8/8/8/8/8/Q3K2B w - - 0 1", "Kd2", "e1d2"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O+", "e8g8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", "e8c8"},
      {AFTER_E4, "O-O", "e8g8"},  // castling is not tested
  };
  for (const Case& c : cases) EXPECT_EQ(text(san(c.fen, c.san)), c.uci) << c.san;
  // The raw value is the from square plus 64 times the to square, with no extra mark for castling:
  // e1 is 4 and c1 is 2, so 2 * 64 + 4 = 132.
  EXPECT_EQ(san(START, "O-O-O"), 132);
  // Likewise e8 is 60 and g8 is 62, so 62 * 64 + 60 = 4028. The bishop and knight still between
  // king and rook do not matter.
  EXPECT_EQ(san(AFTER_E4, "O-O"), 4028);
}

// The length limit lies between "exd8=R#", whose seven characters are read above, and the eight of
// "exd8=Q+;" here. Messages are compared whole, so the newline that ends some of them counts.
TEST(San, Refuses) {
  struct Case {
    const char* fen;
    const char* san;
    const char* message;
  } cases[] = {
      {START, "exd8=Q+;", "san parse error: move string was too long"},
      {START, "Nf3xxxxx", "san parse error: move string was too long"},
      {START, "Nf3e5d4", "san parse error\n"},
      {START, "N", "illegal uci square: "},
      {START, "Nf", "illegal uci square: f"},
      {START, "+", "illegal uci square: "},
      {START, "e5", "san parse error\n"},   // no pawn one or two squares behind
      {START, "Nf4", "san parse error\n"},  // no knight attacks f4
      {START, "Ke2", "san parse error\n"},  // own pawn there
      {START, "e2", "san parse error\n"},   // no pawn can reach its own second rank
      {START, "e1", "san parse error\n"},
      {AFTER_E4, "e7", "san parse error\n"},
      {START, "exd3", "san parse error\n"},
      {START, "3e4", "san parse error\n"},  // the rank restriction leaves no pawn
      {START, "e2e5", "san parse error\n"},
      {START, "2e4e", "san parse error\n"},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8", "san parse error\n"},  // must promote
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=K", "san parse error\n"},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=X", "san parse error\n"},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=", "san parse error\n"},
      // The lowest knight is pinned: the ambiguity resolves to an illegal move.
      {"4k3/8/8/8/8/8/2N3N1/1K6 w - - 0 1", "Ne3", "(read)"},
      {"4k3/8/8/8/8/3b4/2N3N1/1K6 w - - 0 1", "Ne3", "san parse error\n"},
      {"4k3/8/8/8/8/3b4/2N3N1/1K6 w - - 0 1", "Nge3", "(read)"},
  };
  for (const Case& c : cases) EXPECT_EQ(san_failure(c.fen, c.san), c.message) << c.san;
}

// --- The benchmark through the engine binary --------------------------------------------------

std::string temp_file(const std::string& name, const std::string& content) {
  const std::string path = testing::TempDir() + "tavrel_" + name + ".epd";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before an engine opens it. Reusing a name overwrites the earlier file.
  std::ofstream(path) << content;
  return path;
}

TEST(Epd, OneRound) {
  // The arguments are milliseconds, rounds, then files.
  EngineProcess e({"--epd", "50", "1", FOUR});
  EXPECT_EQ(e.finish(), 0);
  const std::vector<std::string> r = e.replies();
  // Must stop the test on failure, since the lines below index up to r[6].
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0], "ms = 50");
  EXPECT_EQ(r[1], "rounds = 1");
  EXPECT_EQ(r[2], "starting round 1 ...");
  EXPECT_EQ(r[3], "file " + FOUR + " : 1011 = 3 / 4");
  // One digit for each position, 1 when solved: 1011 has three ones among four digits, hence 3 /
  // 4.
  EXPECT_EQ(r[4], "round score 3 / 4 ");
  EXPECT_EQ(r[5], "TOTAL EPD TEST 3 / 4 ");
  // The elapsed time varies between runs, so only the two ends of this line are checked.
  EXPECT_EQ(r[6].rfind("time ", 0), 0u);
  EXPECT_EQ(r[6].back(), 's');
}

// A round adds up its files, 3 / 4 and 1 / 1 giving 4 / 5. The total over two rounds stays 4 / 5
// rather than growing to 8 / 10.
TEST(Epd, RoundsAndFilesAverage) {
  const std::string one = temp_file("one", "4k3/8/8/3q4/8/8/8/3RK3 w - - bm Rxd5;\n");
  EngineProcess e({"--epd", "20", "2", FOUR, one});
  EXPECT_EQ(e.finish(), 0);
  const std::vector<std::string> expected = {
      "ms = 20",
      "rounds = 2",
      "starting round 1 ...",
      "file " + FOUR + " : 1011 = 3 / 4",
      "file " + one + " : 1 = 1 / 1",
      "round score 4 / 5 ",
      "starting round 2 ...",
      "file " + FOUR + " : 1011 = 3 / 4",
      "file " + one + " : 1 = 1 / 1",
      "round score 4 / 5 ",
      "TOTAL EPD TEST 4 / 5 ",
  };
  std::vector<std::string> r = e.replies();
  ASSERT_EQ(r.size(), expected.size() + 1);
  // Drops the closing time line, which accounts for the extra one in the size check.
  r.pop_back();
  EXPECT_EQ(r, expected);
}

TEST(Epd, NoTimeEndsPromptly) {
  for (const char* ms : {"0", "-100"}) {
    EngineProcess e({"--epd", ms, "3", FOUR});
    // An engine still running after ten seconds is killed and finish returns -1, which fails this
    // check.
    EXPECT_EQ(e.finish(10000), 0) << ms;
    EXPECT_EQ(e.count_prefix("round score "), 3u) << ms;
    EXPECT_EQ(e.count_prefix("TOTAL EPD TEST "), 1u) << ms;
  }
}

TEST(Epd, FatalInput) {
  // The second newline makes an empty second line. The digit for the solved first line is already
  // printed by then, so the message follows it directly as "1FEN".
  const std::string empty_line =
      temp_file("empty_line", "4k3/8/8/3q4/8/8/8/3RK3 w - - bm Rxd5;\n\n");
  // "exd8=Q+;" has eight characters with its semicolon, one more than the parser takes.
  const std::string too_long = temp_file("too_long", "3r4/4P3/8/8/8/8/k7/4K3 w - - bm exd8=Q+;\n");
  const std::string no_move = temp_file("no_move", "4k3/8/8/3q4/8/8/8/3RK3 w - - bm\n");
  // White has no knight here, so no piece can make the move.
  const std::string bad_move = temp_file("bad_move", "4k3/8/8/3q4/8/8/8/3RK3 w - - bm Nf3;\n");
  const std::string long_line = temp_file(
      "long_line", "4k3/8/8/3q4/8/8/8/3RK3 w - - bm Rxd5; id \"" + std::string(300, 'x') + "\";\n");
  struct Case {
    std::vector<std::string> args;
    // Held without a newline, because EngineProcess splits the output at newlines and also keeps
    // an unfinished last line.
    std::string last_line;
    const char* name;
  } cases[] = {
      {{"--epd"}, "illegal argument", "no arguments"},
      {{"--epd", "10", "1"}, "illegal argument", "no file"},
      {{"--epd", "10", "0", FOUR}, "illegal argument", "no round"},
      {{"--epd", "10", "x", FOUR}, "illegal argument", "rounds not a number"},
      {{"--epd", "10", "1", "/nonexistent/x.epd"},
       "file /nonexistent/x.epd : file /nonexistent/x.epd not found",
       "missing file"},
      {{"--epd", "10", "1", empty_line},
       "file " + empty_line + " : 1FEN was not comprised of at least 4 parts",
       "empty line"},
      {{"--epd", "10", "1", too_long},
       "file " + too_long + " : san parse error: move string was too long",
       "long move text"},
      {{"--epd", "10", "1", no_move},
       "file " + no_move + " : epd line without a move after its fields: '" +
           "4k3/8/8/3q4/8/8/8/3RK3 w - - bm'",
       "no move"},
      {{"--epd", "10", "1", bad_move}, "file " + bad_move + " : san parse error", "bad move"},
      // The rest of a long line is read as a line of its own, without four FEN fields.
      {{"--epd", "10", "1", long_line},
       "file " + long_line + " : 1FEN was not comprised of at least 4 parts",
       "long line"},
  };
  for (const Case& c : cases) {
    EngineProcess e(c.args);
    EXPECT_EQ(e.finish(), 1) << c.name;
    // Guards the call to back() below.
    ASSERT_FALSE(e.lines.empty()) << c.name;
    EXPECT_EQ(e.lines.back(), c.last_line) << c.name;
  }
  // Zero rounds are refused only after both numbers have been echoed, so the whole reply is
  // compared here; the exit status was covered by the table.
  EngineProcess e({"--epd", "10", "0", FOUR});
  e.finish();
  const std::vector<std::string> expected = {"ms = 10", "rounds = 0", "illegal argument"};
  EXPECT_EQ(e.replies(), expected);
}

}  // namespace
