// The network evaluation: the trainer's integer scores, accumulators kept along a game against
// ones summed from nothing, colour symmetry, the vector unit against scalar code, and the
// network file reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/castling.h"
#include "board/fen.h"
#include "board/maps.h"
#include "engine_process.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "nnue/embedded.h"
#include "nnue/evaluate.h"
#include "nnue/network.h"

namespace {

// Compares evaluations that must agree exactly, and feeds broken network files to the code that
// loads them. Positions start as FEN text and become boards through board_of; the fixture's rows
// serve both the trainer comparison and the mirror test. The two file tests start from a copy of
// the embedded network's bytes and damage it, one calling the parser directly, the other driving
// an engine through its text commands and reading its output lines. The Chess960 castling switch
// is state outside the boards, so board_of resets it after each parse.
const std::string FIXTURE = std::string(TAVREL_TEST_DATA) + "/nnue_fixture.txt";

// Board from FEN, Chess960 castling read when asked.
Board board_of(const std::string& fen, bool chess960 = false) {
  // The switch lives outside the board, so it is on only around the parse. It goes back to false
  // whatever it was before; otherwise a Chess960 start would change how the next FEN is read.
  castling_set_chess960(chess960);
  Board b = parsing_from_fen_text(fen.c_str());
  castling_set_chess960(false);
  return b;
}

// The same position with the colours exchanged and the board turned top to bottom.
std::string mirrored(const std::string& fen) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t end; (end = fen.find(' ', start)) != std::string::npos; start = end + 1)
    fields.push_back(fen.substr(start, end - start));
  // The loop stores a field only when it meets the space after it, so the last field has to be
  // added here. The ranks below are split the same way.
  fields.push_back(fen.substr(start));
  std::vector<std::string> ranks;
  start = 0;
  for (size_t end; (end = fields[0].find('/', start)) != std::string::npos; start = end + 1)
    ranks.push_back(fields[0].substr(start, end - start));
  ranks.push_back(fields[0].substr(start));
  // Digits, slashes and '-' have no case and come through unchanged, so the same lambda serves
  // ranks and castling rights.
  auto swap_case = [](std::string s) {
    for (char& c : s)
      c = std::isupper(c) ? static_cast<char>(std::tolower(c)) : static_cast<char>(std::toupper(c));
    return s;
  };
  std::string board;
  // Inside the body i runs from the last rank down to 0, which reverses the ranks; the slash is
  // left out only after i = 0, the final one written.
  for (size_t i = ranks.size(); i-- > 0;) board += swap_case(ranks[i]) + (i ? "/" : "");
  std::string out = board + (fields[1] == "w" ? " b " : " w ");
  // Castling rights: White's letters first.
  std::string rights = swap_case(fields[2]);
  // Swapping the case of "KQkq" gives "kqKQ"; moving the capitals forward restores "KQkq". The
  // partition is stable, so the order within each colour is kept.
  std::stable_partition(rights.begin(), rights.end(), [](char c) { return std::isupper(c); });
  out += rights;
  std::string ep = fields[3];
  // Only the rank changes, since the board is turned top to bottom and not left to right: "f6"
  // becomes "f3".
  if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
  out += " " + ep;
  for (size_t i = 4; i < fields.size(); i++) out += " " + fields[i];
  return out;
}

struct FixtureRow {
  std::string fen;
  int score;  // the side to move's view
};

// Each row is "fen;score". A file that cannot be opened yields no rows and leaves *network
// untouched, so callers that depend on the rows must check how many came back.
std::vector<FixtureRow> read_fixture(std::string* network) {
  std::ifstream in(FIXTURE);
  std::vector<FixtureRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    // This has to come before the skip below, because the line naming the network also starts with
    // '#'. The 10 is the length of the prefix.
    if (line.rfind("# network ", 0) == 0) *network = line.substr(10);
    if (line.empty() || line[0] == '#') continue;
    const size_t semi = line.find(';');
    rows.push_back({line.substr(0, semi), std::stoi(line.substr(semi + 1))});
  }
  return rows;
}

TEST(Nnue, BuiltInNetworkScoresAsTheTrainer) {
  std::string network;
  const std::vector<FixtureRow> rows = read_fixture(&network);
  ASSERT_GE(rows.size(), 200u);
  // Scores are only comparable for the network they were made with, so a mismatch ends the test
  // here instead of failing on every row.
  ASSERT_EQ(network, nnue_builtin_name()) << "the fixture is of another network";
  for (const FixtureRow& r : rows) {
    const Board b = board_of(r.fen);
    EXPECT_EQ(nnue_evaluate_full(&b), r.score) << r.fen;
  }
}

// A position and its colour-flipped mirror, each from the side to move's view.
TEST(Nnue, MirrorScoresTheSame) {
  std::string network;
  std::vector<std::string> fens = {
      INITIAL_FEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1"};
  for (const FixtureRow& r : read_fixture(&network)) fens.push_back(r.fen);
  for (const std::string& fen : fens) {
    const Board a = board_of(fen), b = board_of(mirrored(fen));
    EXPECT_EQ(nnue_evaluate_full(&a), nnue_evaluate_full(&b)) << fen << " / " << mirrored(fen);
  }
}

// Reads both rows of sums as one contiguous run of 2 * NNUE_HIDDEN values.
bool same_sums(const Accumulator& a, const Accumulator& b) {
  return std::equal(&a.sums[0][0], &a.sums[0][0] + 2 * NNUE_HIDDEN, &b.sums[0][0]);
}

// Random games from positions with castling (standard and Chess960), en passant and
// promotions at hand: at every ply the stack's accumulator, updated from the plies above,
// equals one summed from nothing, and so does its score.
TEST(Nnue, IncrementalAccumulatorsEqualARefresh) {
  struct Start {
    const char* fen;
    bool chess960;
  } starts[] = {
      {INITIAL_FEN, false},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", false},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", false},
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true},
      {"2r1kr2/8/8/8/8/8/8/1R2K1R1 w GBfc - 0 1", true},
  };
  const Network& net = nnue_network();
  // A fixed seed replays the same games on every run, so a failure can be reproduced.
  std::mt19937 rng(12345);
  int checked = 0;
  for (const Start& s : starts) {
    for (int game = 0; game < 12; game++) {
      Board b = board_of(s.fen, s.chess960);
      AccumulatorStack stack;
      nnue_stack_reset(stack);
      std::vector<Move> played;
      // Down and back up at random, evaluating on the way as a search would.
      for (int step = 0; step < 160; step++) {
        const int ply = static_cast<int>(played.size());
        uint32_t list[MAX_MOVES];
        const unsigned n = movegen_generate_all(&b, list);
        // Always goes down from the root, otherwise two times in three, and never beyond ply 40.
        // The steps back up make later moves reuse stack plies that still hold sums from an
        // abandoned line.
        const bool down = n > 0 && ply < 40 && (ply == 0 || rng() % 3 != 0);
        if (down) {
          const Move m = static_cast<Move>(list[rng() % n]);
          makemove_makef(&b, m);
          played.push_back(m);
        } else if (ply > 0) {
          makemove_takebackf(&b, played.back());
          played.pop_back();
          // Taking a move back restores the position but not its maps, so they are rebuilt before
          // the next move generation and evaluation.
          makemove_genmaps(&b);
        }
        const int p = static_cast<int>(played.size());
        // The move has already been played or taken back, so skipping leaves a gap in the stack
        // that a later evaluation has to bridge over more than one ply.
        if (rng() % 4 == 0) continue;  // some plies never evaluate
        // Must run before the comparison: this call brings stack.plies[p] up to date for the
        // current board.
        const int score = nnue_evaluate(&b, stack, p);
        Accumulator fresh;
        nnue_refresh(net, &b, fresh);
        ASSERT_TRUE(same_sums(stack.plies[p], fresh)) << s.fen << " ply " << p;
        ASSERT_EQ(score, nnue_evaluate_full(&b));
        checked++;
      }
    }
  }
  // Six starts of 12 games and 160 steps make 11520 steps, of which about three quarters, some
  // 8640, are evaluated. The bound catches a walk that hardly checks anything.
  EXPECT_GT(checked, 5000);
}

TEST(Nnue, VectorUnitAndScalarAgree) {
  std::mt19937 rng(7);
  // The built-in weights, then weights at their extremes, where 16-bit products wrap.
  std::unique_ptr<Network> wild(new Network(nnue_network()));
  // Covers the whole 16-bit range, -32768 to 32767. The cast to int comes before the subtraction
  // because the generator's values are unsigned.
  for (int16_t& w : wild->output_weights)
    w = static_cast<int16_t>(static_cast<int>(rng() % 65536) - 32768);
  for (const Network* net : {&nnue_network(), static_cast<const Network*>(wild.get())}) {
    for (int trial = 0; trial < 2000; trial++) {
      alignas(64) int16_t us[NNUE_HIDDEN], them[NNUE_HIDDEN];
      // Every third trial draws from the full 16-bit range; the others stay within -150 to 449.
      const int span = trial % 3 == 0 ? 65536 : 600;
      for (int i = 0; i < NNUE_HIDDEN; i++) {
        us[i] =
            static_cast<int16_t>(static_cast<int>(rng() % span) - (span == 65536 ? 32768 : 150));
        them[i] =
            static_cast<int16_t>(static_cast<int>(rng() % span) - (span == 65536 ? 32768 : 150));
      }
      ASSERT_EQ(nnue_output(*net, us, them), nnue_output_scalar(*net, us, them));
    }
  }
}

std::vector<unsigned char> builtin_bytes() {
  const unsigned char* p = nnue_embedded_data();
  return std::vector<unsigned char>(p, p + nnue_embedded_size());
}

// Every fault of a network file named, on the bytes alone.
TEST(Nnue, ReaderNamesEachFault) {
  const std::vector<unsigned char> good = builtin_bytes();
  // Fatal on purpose: the cases below index and cut these bytes at fixed offsets.
  ASSERT_EQ(good.size(), NNUE_FILE_BYTES);
  std::unique_ptr<Network> net(new Network);
  EXPECT_EQ(nnue_parse(good.data(), good.size(), *net), "");
  // Damages one byte of a fresh copy, so each case carries a single fault and good stays intact
  // for the next.
  auto with = [&](size_t at, unsigned char value) {
    std::vector<unsigned char> b = good;
    b[at] = value;
    return b;
  };
  // Numbers are stored low byte first: hidden is 256, so setting its low byte at offset 16 to 1
  // reads as 257. A file of 20 bytes is reported as lacking a header, while one cut right after
  // the header counts as truncated.
  struct Case {
    std::vector<unsigned char> bytes;
    const char* says;
  } cases[] = {
      {{}, "the file is empty"},
      {std::vector<unsigned char>(good.begin(), good.begin() + 20), "no TVNNUE01 header"},
      {with(0, 'X'), "no TVNNUE01 header"},
      {with(8, 2), "format version 2"},
      {with(16, 1), "hidden 257"},
      {with(20, 0), "QA 0"},
      {std::vector<unsigned char>(good.begin(), good.end() - 1), "truncated"},
      {std::vector<unsigned char>(good.begin(), good.begin() + NNUE_HEADER_BYTES), "truncated"},
  };
  for (const Case& c : cases) {
    const std::string error = nnue_parse(c.bytes.data(), c.bytes.size(), *net);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::vector<unsigned char> longer = good;
  longer.push_back(0);
  EXPECT_NE(nnue_parse(longer.data(), longer.size(), *net).find("longer than a network"),
            std::string::npos);
}

// The EvalFile option: each bad file is named in an info string and the network in use stays,
// scores and all; a good file is taken, and the built-in name brings the built-in one back.
TEST(Nnue, EvalFileKeepsTheNetworkOnBadFiles) {
  const std::string dir = testing::TempDir();
  const std::vector<unsigned char> good = builtin_bytes();
  auto write = [&](const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = dir + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  };
  std::vector<unsigned char> other = good;
  // The length and header stay valid, so the file must load, yet its score differs from the
  // built-in one.
  other[NNUE_FILE_BYTES - 1] ^= 0x08;  // another output bias: another score
  std::vector<unsigned char> wrong = good;
  // The input count is stored low byte first from offset 12, and 768 is 0x0300, so clearing byte
  // 13 leaves 0 inputs.
  wrong[13] = 0;  // 768 inputs no more
  // The order matters: entry i is matched below with infos[i] and scores[i + 1].
  const struct {
    std::string value;
    const char* says;
  } bad[] = {
      {dir + "/no-such-network.nnue", "cannot open"},
      {write("empty.nnue", {}), "the file is empty"},
      {write("truncated.nnue", std::vector<unsigned char>(good.begin(), good.begin() + 1000)),
       "truncated"},
      {write("wrong.nnue", wrong), "inputs"},
      {write("text.nnue", {'h', 'e', 'l', 'l', 'o', '\n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           0,   0,   0,   0,   0,   0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       "no TVNNUE01 header"},
      {dir, "cannot read"},
      {"", "no file named"},
  };
  const std::string other_path = write("other.nnue", other);
  EngineProcess e;
  // The position is set once and never changed before the last eval, so any difference between the
  // scores comes from the network.
  std::string input = "position startpos moves e2e4\neval\n";
  for (const auto& b : bad) input += "setoption name EvalFile value " + b.value + "\neval\n";
  input += "setoption name EvalFile value " + other_path + "\neval\n";
  input += "setoption name EvalFile value " + std::string(nnue_builtin_name()) + "\neval\n";
  input += "setoption name Search value Strong\ngo depth 6\n";
  ASSERT_EQ(run_engine(e, input), 0);
  std::vector<std::string> scores, infos;
  for (const std::string& l : e.lines) {
    if (l.rfind("network cp eval white = ", 0) == 0) scores.push_back(l);
    if (l.rfind("info string EvalFile", 0) == 0) infos.push_back(l);
  }
  // One eval before any option, one after each bad value, one after the good file and one after
  // the return to the built-in name: 7 + 3 = 10. Each of the 9 option commands gives one info
  // line.
  ASSERT_EQ(scores.size(), std::size(bad) + 3);
  ASSERT_EQ(infos.size(), std::size(bad) + 2);
  const std::string builtin = std::string(" (") + nnue_builtin_name() + ")";
  EXPECT_NE(scores[0].find(builtin), std::string::npos) << scores[0];
  for (size_t i = 0; i < std::size(bad); i++) {
    // Compares whole lines, so both the score and the network name printed after it must be
    // unchanged.
    EXPECT_EQ(scores[i + 1], scores[0]) << bad[i].value;
    EXPECT_NE(infos[i].find(bad[i].says), std::string::npos) << infos[i];
    EXPECT_NE(infos[i].find("kept"), std::string::npos) << infos[i];
  }
  EXPECT_NE(scores[std::size(bad) + 1].find(other_path), std::string::npos);
  // Cuts off the network name in brackets; without this the two lines would differ by name alone
  // and prove nothing about the score.
  auto number = [](const std::string& l) { return l.substr(0, l.find(" (")); };
  EXPECT_NE(number(scores[std::size(bad) + 1]), number(scores[0]));
  EXPECT_EQ(scores[std::size(bad) + 2], scores[0]);
  // The engine still completes a search after all the network changes, and answers it exactly
  // once.
  EXPECT_EQ(e.count_prefix("bestmove "), 1u);
}

}  // namespace
