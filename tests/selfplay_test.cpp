// Self-play: the training record's layout, the random openings, and the datagen and genfens
// commands through the engine binary (determinism, worker count, bad input, a full disk).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "board/fen.h"
#include "engine_process.h"
#include "movegen/movegen.h"
#include "selfplay/openings.h"
#include "selfplay/packed.h"

namespace {

// The process id in the name keeps test processes that run at the same time from sharing a file.
std::string temp_path(const std::string& name) {
  return testing::TempDir() + "tavrel_selfplay_" + std::to_string(getpid()) + "_" + name;
}

// A file that cannot be opened reads as an empty string, so a caller that needs content has to
// check the size itself.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, destroyed at the end of the statement, so the text is flushed and the
// file closed before a caller hands the path to a reader.
void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The engine's lines after running the command-line arguments `args`.
std::vector<std::string> run_args(const std::vector<std::string>& args, int* status = nullptr) {
  EngineProcess e(args);
  const int s = e.finish(120000);
  // The bad-input tests ask for this status and expect 0: a refused command is answered with a
  // message and must not end the engine with an error.
  if (status) *status = s;
  return e.replies();
}

std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

bool has_line_with(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// --- The record ---------------------------------------------------------------------------

struct PackCase {
  const char* fen;  // with both counters, as the record gives it back
  int score;
  PackedResult result;
};

// Each FEN must be spelled exactly as the record writes it, since the test compares text. The
// cases cover en passant squares that a white pawn can really capture on (e5 takes f6, d5 takes
// e6), castling rights that differ by side (Kq), scores out to 32000 either way, a halfmove clock
// of 99, and fullmove 65535, the largest number that two bytes hold.
constexpr PackCase PACK_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 17, DRAWN},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", -45, WHITE_WON},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b Kq - 3 17", 32000, BLACK_WON},
    {"4k3/8/8/8/8/8/8/4K2R w K - 99 200", -32000, DRAWN},
    {"8/8/8/3k4/8/8/8/3K4 b - - 0 65535", 0, WHITE_WON},
    {"rnbqkb1r/pp1p1ppp/5n2/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 4", 1, BLACK_WON},
};

TEST(SelfplayRecord, PacksAndReadsBackThroughFen) {
  for (const PackCase& c : PACK_CASES) {
    SCOPED_TRACE(c.fen);
    const Board board = parsing_from_fen_text(c.fen);
    // The fullmove number is handed to the packer separately from the board, so it is cut from the
    // text after the last space. The substring keeps that space, which stoi skips: "... 3 17"
    // gives 17.
    const int fullmove = std::stoi(std::string(c.fen).substr(std::string(c.fen).rfind(' ')));
    const PackedPosition record = packed_from_board(board, fullmove, c.score, c.result);
    UnpackedPosition back;
    ASSERT_TRUE(packed_read(record, &back));
    EXPECT_EQ(back.fen, c.fen);
    // The score must come back with its sign unchanged whoever is to move: the case with 32000 has
    // Black to move and still reads 32000.
    EXPECT_EQ(back.white_score, c.score);
    EXPECT_EQ(back.result, c.result);
    // Packing the text that was read back must give the same bytes, so the FEN has to carry
    // everything the record stores apart from the score, the result and the move number passed in
    // again.
    const PackedPosition again =
        packed_from_board(parsing_from_fen_text(back.fen.c_str()), fullmove, c.score, c.result);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.bytes), PACKED_SIZE),
              std::string(reinterpret_cast<const char*>(record.bytes), PACKED_SIZE));
  }
}

// Pins the layout byte by byte, which a round trip alone cannot do: a change made to the writer
// and the reader together would still pass there. Files already written depend on these bytes.
TEST(SelfplayRecord, BytesOfTheInitialPosition) {
  const Board board = parsing_from_fen_text(INITIAL_FEN);
  const PackedPosition r = packed_from_board(board, 1, -5, WHITE_WON);
  // Occupied squares are listed from a1 upwards, two to a byte with the lower square in the low
  // four bits: 0x16 is 6 on a1 (a rook that may castle) and 1 on b1 (a knight). Black's codes are
  // White's plus 8, so the rook on a8 is 14 and the knight on b8 is 9, giving 0x9E. The score is
  // two's complement, low byte first: -5 is 0xFFFB, stored as FB FF.
  const uint8_t expected[PACKED_SIZE] = {
      0xFF, 0xFF, 0,    0,    0, 0, 0xFF, 0xFF,  // occupancy, little endian
      0x16, 0x42, 0x25, 0x61,  // a1..h1: castling rook, N, B, Q, K, B, N, castling rook
      0x00, 0x00, 0x00, 0x00,  // eight white pawns
      0x88, 0x88, 0x88, 0x88,  // eight black pawns
      0x9E, 0xCA, 0xAD, 0xE9,  // a8..h8
      64,                      // white to move, no en passant
      0,    1,    0,           // halfmove clock, fullmove number
      0xFB, 0xFF,              // -5
      2,    0};
  for (int i = 0; i < PACKED_SIZE; i++) EXPECT_EQ(r.bytes[i], expected[i]) << "byte " << i;
}

TEST(SelfplayRecord, RefusesWhatNoBoardGives) {
  const PackedPosition good = packed_from_board(parsing_from_fen_text(INITIAL_FEN), 1, 0, DRAWN);
  UnpackedPosition out;
  // Each entry spoils one byte of a good record. In turn: a last byte that is not 0; result 3, one
  // above WHITE_WON; 65 in the byte where 64 means no en passant; code 7 on a1 with a pawn code on
  // b1; and a full third rank, which makes 32 + 8 = 40 occupied squares when 16 bytes of piece
  // codes have room for 32.
  const struct {
    int byte;
    uint8_t value;
  } faults[] = {{31, 1}, {30, 3}, {24, 65}, {8, 0x07}, {2, 0xFF}};
  for (const auto& f : faults) {
    PackedPosition bad = good;
    bad.bytes[f.byte] = f.value;
    EXPECT_FALSE(packed_read(bad, &out)) << "byte " << f.byte;
  }
}

// --- Openings -----------------------------------------------------------------------------

TEST(SelfplayOpenings, RandomPliesAreLegalAndFollowTheSeed) {
  const OpeningSet none;
  std::set<std::string> seen;
  for (uint64_t index = 0; index < 20; index++) {
    // Two generators built from the same seed and index must lead to the same opening. The seed
    // stays 5 throughout, so the index alone has to make the openings differ.
    SelfplayRandom a(5, index), b(5, index);
    Opening x, y;
    // An attempt may fail, but it has to fail for both generators alike. Failed attempts are
    // skipped.
    const bool made = openings_random(none, a, 8, &x);
    ASSERT_EQ(made, openings_random(none, b, 8, &y));
    if (!made) continue;
    const std::string fen = openings_fen(x.board, x.fullmove);
    EXPECT_EQ(fen, openings_fen(y.board, y.fullmove));
    // Eight plies are four full moves, so a game that starts at move 1 stands at move 5.
    EXPECT_EQ(x.fullmove, 5);
    const char* problem = nullptr;
    // strtok writes terminators into its input, so it works on a copy. The pointers in parts point
    // into that copy, which must live until the parser returns.
    std::string copy = fen;
    std::vector<char*> parts;
    for (char* t = strtok(copy.data(), " "); t; t = strtok(nullptr, " ")) parts.push_back(t);
    parsing_from_fen_parts(parts.data(), static_cast<int>(parts.size()), &problem);
    EXPECT_EQ(problem, nullptr) << fen;
    seen.insert(fen);
  }
  // Leaves room for two of the twenty to be failed attempts or repeats.
  EXPECT_GE(seen.size(), 18u);
}

TEST(SelfplayOpenings, BookFiles) {
  const std::string good = temp_path("good.epd");
  // The comment and the blank line must not count as positions. The second position has EPD
  // operations where the counters would stand, so its move number falls back to 1.
  write_text(good,
             "# two positions\n\n"
             "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\n"
             "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Bb5; id \"x\";\n");
  OpeningSet set;
  std::string problem;
  ASSERT_TRUE(openings_load(good.c_str(), &set, &problem)) << problem;
  ASSERT_EQ(set.fens.size(), 2u);
  EXPECT_EQ(set.fullmoves[0], 2);
  EXPECT_EQ(set.fullmoves[1], 1);
  SelfplayRandom random(1, 0);
  Opening o;
  ASSERT_TRUE(openings_random(set, random, 0, &o));
  // With zero plies the opening is a book position as it stands. Which of the two is drawn does
  // not matter, since both texts begin with "r".
  EXPECT_TRUE(openings_fen(o.board, o.fullmove).rfind("r", 0) == 0);

  // Line numbers in the messages start at 1; symbol.epd has a good first line to show that the
  // count moves on. In mate.epd the queen on b7, guarded by its king, mates the king on a8.
  const struct {
    const char* name;
    const char* text;
    const char* problem;
  } bad[] = {
      {"empty.epd", "# nothing\n", "holds no position"},
      {"short.epd", "8/8/8/8 w\n", "line 1: fewer than 4 FEN fields"},
      {"symbol.epd",
       "4k3/8/8/8/8/8/8/4K3 w - -\nrnbqkbnr/ppxppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -\n",
       "line 2: not a FEN position"},
      {"kings.epd", "8/8/8/8/8/8/8/8 w - -\n", "line 1:"},
      {"mate.epd", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1\n", "line 1: no legal move"},
  };
  for (const auto& b : bad) {
    const std::string path = temp_path(b.name);
    write_text(path, b.text);
    EXPECT_FALSE(openings_load(path.c_str(), &set, &problem)) << b.name;
    EXPECT_NE(problem.find(b.problem), std::string::npos) << b.name << ": " << problem;
    std::remove(path.c_str());
  }
  EXPECT_FALSE(openings_load(temp_path("missing.epd").c_str(), &set, &problem));
  EXPECT_NE(problem.find("cannot read"), std::string::npos) << problem;
  std::remove(good.c_str());
}

// --- datagen ------------------------------------------------------------------------------

std::string datagen(const std::string& out, const std::string& settings,
                    std::vector<std::string>* lines = nullptr) {
  const std::vector<std::string> got = run_args({"datagen " + settings + " out " + out, "quit"});
  if (lines) *lines = got;
  const std::string bytes = read_bytes(out);
  // Several runs share one path. Removing the file here means a later run that writes nothing
  // yields an empty string, not the bytes of the run before.
  std::remove(out.c_str());
  return bytes;
}

TEST(SelfplayDatagen, SameSeedSameFileWhateverTheWorkers) {
  const std::string out = temp_path("games.bin");
  std::vector<std::string> lines;
  const std::string first = datagen(out, "games 2 threads 2 nodes 300 seed 11", &lines);
  // Without this check, runs that all wrote nothing would pass the equality checks below.
  ASSERT_GT(first.size(), 0u) << join(lines);
  ASSERT_EQ(first.size() % PACKED_SIZE, 0u);
  EXPECT_TRUE(has_line_with(lines, "info string datagen done games 2/2 positions " +
                                       std::to_string(first.size() / PACKED_SIZE)))
      << join(lines);
  EXPECT_EQ(datagen(out, "games 2 threads 2 nodes 300 seed 11"), first);
  // One worker must give the same bytes as two, so neither the content nor the order of the games
  // may depend on which worker finishes first.
  EXPECT_EQ(datagen(out, "games 2 threads 1 nodes 300 seed 11"), first);
  EXPECT_NE(datagen(out, "games 2 threads 2 nodes 300 seed 12"), first);
  // The network is the default evaluation; the hand-written one plays other games, the same
  // each time.
  EXPECT_EQ(datagen(out, "games 2 threads 2 nodes 300 seed 11 eval network"), first);
  const std::string hand = datagen(out, "games 2 threads 2 nodes 300 seed 11 eval hand");
  EXPECT_NE(hand, first);
  EXPECT_EQ(datagen(out, "games 2 threads 1 nodes 300 seed 11 eval hand"), hand);
  for (size_t i = 0; i < first.size(); i += PACKED_SIZE) {
    PackedPosition r;
    std::copy(first.begin() + static_cast<long>(i), first.begin() + static_cast<long>(i) + 32,
              r.bytes);
    UnpackedPosition u;
    ASSERT_TRUE(packed_read(r, &u)) << "record " << i / PACKED_SIZE;
    EXPECT_LT(std::abs(u.white_score), 1000);
    const Board b = parsing_from_fen_text(u.fen.c_str());
    // Positions with the side to move in check must not reach the file.
    EXPECT_FALSE(in_check(b)) << u.fen;
    // The move number is the last FEN field. Eight plies from move 1 end at move 5, so a 4 or less
    // would be a position from the random part of the game.
    EXPECT_GT(std::stoi(u.fen.substr(u.fen.rfind(' '))), 4) << "random plies kept: " << u.fen;
  }
}

TEST(SelfplayDatagen, BadInputGetsAMessage) {
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"datagen games 2 out /nonexistent-dir/x.bin", "cannot write /nonexistent-dir/x.bin"},
      {"datagen games 0 out x.bin", "bad games 0"},
      {"datagen games 2 nodes lots out x.bin", "bad nodes lots"},
      {"datagen games 2", "games and out are needed"},
      {"datagen games 2 out x.bin colour red", "unknown word colour"},
      {"datagen games 2 out x.bin eval classic", "bad eval classic"},
      {"datagen games 2 out x.bin book /nonexistent-dir/book.epd", "cannot read"},
  };
  // The quit that follows each bad command must still be reached, hence the expected status of 0
  // along with the message.
  for (const auto& c : cases) {
    int status = 0;
    const std::vector<std::string> lines = run_args({c.command, "quit"}, &status);
    EXPECT_EQ(status, 0) << c.command;
    EXPECT_TRUE(has_line_with(lines, std::string("info string datagen: ") + c.message))
        << c.command << "\n"
        << join(lines);
  }
}

// A file size limit fails the writes as a full disk does: what is written stays whole records
// of whole games.
TEST(SelfplayDatagen, FullDiskKeepsWholeRecords) {
  const std::string out = temp_path("full.bin");
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 4000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // A child process inherits the limit when it is created, so the limit has to be set before this
  // line and can be lifted right after it. The test's own writes are then not limited.
  EngineProcess e({"datagen games 4 threads 2 nodes 300 seed 3 out " + out, "quit"});
  setrlimit(RLIMIT_FSIZE, &old);
  // Writing past the limit raises SIGXFSZ, which by default ends the process; status 0 requires
  // the engine to survive that and report the failed write.
  EXPECT_EQ(e.finish(120000), 0);
  EXPECT_TRUE(has_line_with(e.lines, "info string datagen: cannot write")) << join(e.lines);
  EXPECT_TRUE(has_line_with(e.lines, "info string datagen stopped")) << join(e.lines);
  const std::string bytes = read_bytes(out);
  EXPECT_EQ(bytes.size() % PACKED_SIZE, 0u);
  EXPECT_LE(bytes.size(), 4000u);
  std::remove(out.c_str());
  // One part file for each of the two workers. Removing a file that is not there just returns an
  // error, which is ignored.
  for (int w = 0; w < 2; w++) std::remove((out + ".part" + std::to_string(w)).c_str());
}

// --- genfens ------------------------------------------------------------------------------

std::vector<std::string> genfens(const std::string& args) {
  std::vector<std::string> fens;
  // The prefix is 20 characters long, so substr(20) leaves the bare FEN. Error lines have a colon
  // after "genfens" and do not match.
  for (const std::string& l : run_args({"genfens " + args, "quit"}))
    if (l.rfind("info string genfens ", 0) == 0) fens.push_back(l.substr(20));
  return fens;
}

TEST(SelfplayGenfens, CountLegalAndSeeded) {
  const std::vector<std::string> first = genfens("6 seed 1 book None");
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 6u);
  for (const std::string& fen : first) {
    std::string copy = fen;
    std::vector<char*> parts;
    for (char* t = strtok(copy.data(), " "); t; t = strtok(nullptr, " ")) parts.push_back(t);
    // Both counters must be present, giving six fields; the parser's verdict alone would not show
    // that.
    EXPECT_EQ(parts.size(), 6u) << fen;
    const char* problem = nullptr;
    Board b = parsing_from_fen_parts(parts.data(), static_cast<int>(parts.size()), &problem);
    ASSERT_EQ(problem, nullptr) << fen;
    uint32_t moves[MAX_MOVES];
    EXPECT_GT(movegen_generate_all(&b, moves), 0u) << fen;
  }
  EXPECT_EQ(genfens("6 seed 1 book None"), first);
  // As a testing client passes them: an option first, extra words after the book.
  EXPECT_EQ(
      run_args({"setoption name Hash value 4", "genfens 6 seed 1 book None extra words", "quit"})
          .size(),
      6u);
  EXPECT_NE(genfens("6 seed 2 book None"), first);
}

TEST(SelfplayGenfens, FromABook) {
  const std::string book = temp_path("book.epd");
  // White is to move at move 2. The number rises after Black's move, so the second ply makes it 3
  // and a third ply leaves it there.
  write_text(book, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\n");
  const std::vector<std::string> fens = genfens("3 seed 9 book " + book);
  std::remove(book.c_str());
  ASSERT_EQ(fens.size(), 3u);
  // Two or three plies from move 2 reach move 3; eight from the initial position would reach 5.
  for (const std::string& fen : fens) EXPECT_TRUE(fen.ends_with(" 3")) << fen;
}

TEST(SelfplayGenfens, BadArgumentsGetAMessage) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"genfens", "bad count (none)"},
      {"genfens ten seed 1 book None", "bad count ten"},
      {"genfens 0 seed 1 book None", "bad count 0"},
      {"genfens 3 seed -4 book None", "bad seed -4"},
      {"genfens 3 book None", "no seed"},
      {"genfens 3 seed 1 colour red book None", "unknown word colour"},
      {"genfens 3 seed 1 book /nonexistent-dir/book.epd", "cannot read /nonexistent-dir/book.epd"},
  };
  for (const auto& c : cases) {
    int status = 0;
    const std::vector<std::string> lines = run_args({c.args, "quit"}, &status);
    EXPECT_EQ(status, 0) << c.args;
    EXPECT_TRUE(has_line_with(lines, std::string("info string genfens: ") + c.message))
        << c.args << "\n"
        << join(lines);
    // The space after "genfens" matches FEN lines but not the message, which has a colon there: a
    // refused command must not print any position.
    EXPECT_FALSE(has_line_with(lines, "info string genfens ")) << c.args;
  }
}

}  // namespace
