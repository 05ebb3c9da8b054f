#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/oracle.h"
#include "board/testcounters.h"
#include "eval/evaltests.h"
#include "eval/evaluate.h"
#include "eval/report.h"
#include "eval/tables.h"
#include "eval/terms.h"
#include "movegen/maps.h"

namespace {

class Eval : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    oracle_init_steps();
    eval_build_king_pawn_shield();
    oracle_init_rays_and_keys();
  }
};

int evaluate(const std::string& fen) {
  const Board b = parsing_from_fen_text(fen.c_str());
  return eval_evaluate(&b);
}

EvalTerms terms_of(const std::string& fen) {
  const Board b = parsing_from_fen_text(fen.c_str());
  return eval_terms(&b);
}

// The same position seen from the other side: ranks reversed, colours and side to move swapped.
std::string mirrored(const std::string& fen) {
  std::vector<std::string> f;
  for (size_t i = 0; i < fen.size();) {
    const size_t j = fen.find(' ', i);
    f.push_back(fen.substr(i, j == std::string::npos ? std::string::npos : j - i));
    i = j == std::string::npos ? fen.size() : j + 1;
  }
  auto swap_case = [](std::string s) {
    for (char& c : s) c = std::isupper(c) ? std::tolower(c) : std::toupper(c);
    return s;
  };
  std::vector<std::string> ranks;
  for (size_t i = 0; i <= f[0].size();) {
    const size_t j = std::min(f[0].find('/', i), f[0].size());
    ranks.push_back(swap_case(f[0].substr(i, j - i)));
    i = j + 1;
  }
  std::string out;
  for (size_t r = ranks.size(); r-- > 0;) out += ranks[r] + (r ? "/" : "");
  out += f[1] == "w" ? " b " : " w ";
  out += f[2] == "-" ? "-" : swap_case(f[2]);
  out += " ";
  out += f[3] == "-" ? "-" : std::string{f[3][0], f[3][1] == '3' ? '6' : '3'};
  for (size_t i = 4; i < f.size(); i++) out += " " + f[i];
  return out;
}

// Value of each of the 31 test rows under the evaluation, in table order.
constexpr int ROW_EVALUATION[31] = {0,    -122, 39,  -28, -27, 55, 78,  28,  -269, -32, -58,
                                    30,   -18,  -38, 47,  -26, 33, 8,   147, -29,  36,  135,
                                    -138, -2,   -18, -81, 114, 15, 283, 83,  -28};

TEST_F(Eval, ReferencePositions) {
  const struct {
    const char* fen;
    int score;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0},
      {"8/8/8/8/8/2k5/8/K7 w - - 0 1", -59},
      {"8/8/8/8/8/2k5/8/K7 b - - 0 1", 59},
      {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", 24},
      {"8/8/8/8/8/2k5/P7/K7 w - - 0 1", 24},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPQ/RNBQKBNR w KQkq - 0 1", 844},
  };
  for (const auto& c : cases) EXPECT_EQ(evaluate(c.fen), c.score) << c.fen;
}

TEST_F(Eval, TestRowsGiveTheirKnownValues) {
  const auto rows = eval_test_rows();
  ASSERT_EQ(rows.size(), 31u);
  int passes = 0, distance = 0;
  for (size_t i = 0; i < rows.size(); i++) {
    const int e = evaluate(rows[i].fen);
    EXPECT_EQ(e, ROW_EVALUATION[i]) << rows[i].label;
    passes += e >= rows[i].lower && e <= rows[i].upper;
    distance += std::abs(rows[i].lower + (rows[i].upper - rows[i].lower) / 2 - e);
  }
  EXPECT_EQ(passes, 20);
  EXPECT_EQ(distance, 2896);
}

TEST_F(Eval, SuiteSummaryLine) {
  testing::internal::CaptureStdout();
  testsuite_eval();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string last = "EVAL TESTS 20/31 (total dist = 2896) \n";
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
  EXPECT_EQ(test_counters.fail, 11);
  size_t fails = 0;
  for (size_t p = out.find("\nFAIL: "); p != std::string::npos; p = out.find("\nFAIL: ", p + 1))
    fails++;
  EXPECT_EQ(fails, 11u);
  // The first row's block, byte for byte.
  EXPECT_TRUE(out.starts_with(
      "testing startpos:\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0\n"
      "eval =  0 (<0, 0>)\n----------------------------------------------\ntesting pos1:\n"));
  EXPECT_NE(out.find("eval =  39 (<-150, -5>)\nFAIL: eval = 39 above expected bounds = -5\n"),
            std::string::npos);
  EXPECT_NE(out.find("eval =  -26 (<10, 100>)\nFAIL: eval = -26 below expected bounds = 10\n"),
            std::string::npos);
}

TEST_F(Eval, DrawishEndgames) {
  const struct {
    int white, black, result;
  } cases[] = {
      {0, 100, -60},   {100, 0, 60},    {0, 315, -20},  {0, 320, -20},   {315, 0, 20},
      {320, 0, 20},    {0, 630, -20},   {630, 0, 20},   {315, 630, -20}, {320, 635, -20},
      {315, 640, -20}, {640, 320, 20},  {635, 315, 20}, {315, 510, -20}, {510, 320, 20},
      {510, 825, -20}, {830, 510, 20},  {0, 635, -635}, {640, 0, 640},   {0, 200, -200},
      {100, 100, 0},   {510, 510, 0},   {0, 0, 0},      {320, 320, 0},   {510, 630, -120},
      {940, 510, 430}, {4030, 4030, 0}, {830, 0, 830},  {0, 510, -510},  {200, 0, 200},
  };
  for (const auto& c : cases) {
    const int16_t d = static_cast<int16_t>(c.white - c.black);
    EXPECT_EQ(adjust_for_drawish_endgames(c.white, c.black, d), c.result)
        << c.white << " v " << c.black;
  }
  const int16_t totals[] = {0,   100, 200, 315, 320, 415, 420, 510,  610,  630,
                            635, 640, 730, 825, 830, 835, 940, 1020, 1450, 4030};
  for (int16_t a : totals)
    for (int16_t b : totals)
      EXPECT_EQ(adjust_for_drawish_endgames(a, b, a - b), -adjust_for_drawish_endgames(b, a, b - a))
          << a << " v " << b;
}

TEST_F(Eval, MaterialTermOfBareEndings) {
  const struct {
    const char* fen;
    int material;
  } cases[] = {
      {"8/8/8/8/8/2k5/8/K7 w - - 0 1", 0},     {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", 20},
      {"3nk3/8/8/8/8/8/8/4K3 w - - 0 1", -20}, {"3nk3/8/8/8/8/8/8/3RK3 w - - 0 1", 20},
      {"8/8/8/8/8/2k5/P7/K7 w - - 0 1", 60},   {"k7/p7/2K5/8/8/8/8/8 w - - 0 1", -60},
  };
  for (const auto& c : cases) EXPECT_EQ(terms_of(c.fen).material, c.material) << c.fen;
}

// Mirroring the board top to bottom and swapping the side to move keeps the score, except
// that the shield masks of kings on ranks 2, 3, 6 and 7 differ on purpose between the halves.
TEST_F(Eval, ColourFlipKeepsTheScore) {
  std::vector<std::string> fens = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPQ/RNBQKBNR w KQkq - 0 1",
      "8/8/8/8/8/2k5/P7/K7 w - - 0 1",
  };
  for (const EvalTestRow& r : eval_test_rows()) fens.push_back(r.fen);
  int compared = 0;
  for (const std::string& fen : fens) {
    const Board b = parsing_from_fen_text(fen.c_str());
    const unsigned wr = king_square(b.sides[WHITE]) / 8, br = king_square(b.sides[BLACK]) / 8;
    if ((wr != 0 && wr != 3 && wr != 4 && wr != 7) || (br != 0 && br != 3 && br != 4 && br != 7))
      continue;
    compared++;
    const std::string m = mirrored(fen);
    EXPECT_EQ(evaluate(m), eval_evaluate(&b)) << fen << " / " << m;
  }
  EXPECT_GE(compared, 20);
}

TEST_F(Eval, KingShieldMasks) {
  const struct {
    unsigned sq;
    Bitboard mask;
  } cases[] = {{0, 0x0000000000010302ull},  {4, 0x0000000000103828ull},
               {6, 0x000000000040E0A0ull},  {14, 0x0000000000E0A000ull},
               {28, 0x0000003828000000ull}, {32, 0x0000000203000000ull},
               {54, 0x00A0E04000000000ull}, {62, 0xA0E0400000000000ull},
               {63, 0x40C0800000000000ull}, {56, 0x0203010000000000ull}};
  for (const auto& c : cases) EXPECT_EQ(oracle_king_pawn_shield[c.sq], c.mask) << c.sq;
}

// Single terms in small positions, each side's own count.
TEST_F(Eval, PawnAndKingTerms) {
  enum Field { DOUBLED, BACKWARD, ISOLATED, PASSERS, PROTECTED, SHIELD_COUNT, OPEN_FILE };
  const struct {
    const char* fen;
    Field field;
    unsigned color;
    int value;
  } cases[] = {
      // Three pawns on one file: all doubled, all isolated.
      {"4k3/8/8/8/4P3/4P3/4P3/4K3 w - - 0 1", DOUBLED, WHITE, 3},
      {"4k3/8/8/8/4P3/4P3/4P3/4K3 w - - 0 1", ISOLATED, WHITE, 3},
      // Stop square d5 hit by the c6 pawn; the e4 neighbour is level, so it does not support.
      {"4k3/8/2p5/8/3PP3/8/8/4K3 w - - 0 1", BACKWARD, WHITE, 1},
      // With the neighbour one rank behind, it does.
      {"4k3/8/2p5/8/3P4/4P3/8/4K3 w - - 0 1", BACKWARD, WHITE, 0},
      {"4k3/8/8/2p5/8/1P6/8/4K3 w - - 0 1", BACKWARD, BLACK, 1},
      // A passer defended by a pawn counts twice; the a-pawn faces nothing on a or b.
      {"4k3/8/8/3P4/2P5/8/8/4K3 w - - 0 1", PASSERS, WHITE, 3},
      {"4k3/8/1p6/8/P7/8/8/4K3 w - - 0 1", PASSERS, WHITE, 0},
      {"4k3/8/8/3P4/2P5/8/8/4K3 w - - 0 1", PROTECTED, WHITE, 1},
      // Corner king: one point for the corner, a2 and b2 in the mask, the knight beside it.
      {"4k3/8/8/8/8/8/PP6/KN6 w - - 0 1", SHIELD_COUNT, WHITE, 4},
      // A pawn outside the mask (a3 for a king on b1 is not in it) gives nothing.
      {"4k3/8/8/8/8/P7/8/1K6 w - - 0 1", SHIELD_COUNT, WHITE, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", OPEN_FILE, WHITE, -20},
      {"4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", OPEN_FILE, WHITE, -10},
      {"4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1", OPEN_FILE, BLACK, 0},
  };
  for (const auto& c : cases) {
    const EvalSideTerms& s = terms_of(c.fen).side[c.color];
    const int got[] = {s.doubled,         s.backward,     s.isolated, s.passers,
                       s.protected_pawns, s.shield_count, s.open_file};
    EXPECT_EQ(got[c.field], c.value) << c.fen << " field " << c.field;
  }
}

TEST_F(Eval, TaperUsesThePhaseUnclamped) {
  EXPECT_EQ(terms_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPQ/RNBQKBNR w KQkq - 0 1").phase, 28);
  EXPECT_EQ(terms_of("4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1").phase, 0);
}

std::string report_of(const std::string& fen) {
  const Board b = parsing_from_fen_text(fen.c_str());
  testing::internal::CaptureStdout();
  eval_print_report(&b);
  return testing::internal::GetCapturedStdout();
}

TEST_F(Eval, ReportOfTheStartPosition) {
  const std::string expected =
      "|topic           |white mg / eg      |black mg / eg      |diff mg  / eg       |\n"
      "|----------------+-------------------+-------------------+--------------------|\n"
      "|material        |    4030 /     4030|    4030 /     4030|       0 /        0 |\n"
      "|psqt            |     -56 /       48|     -56 /       48|       0 /        0 |\n"
      "|activity        |      90 /       90|      90 /       90|       0 /        0 |\n"
      "|threats         |       0 /        0|       0 /        0|       0 /        0 |\n"
      "|king shield     |      15 /        0|      15 /        0|       0 /        0 |\n"
      "|king safe       |       5 /        0|       5 /        0|       0 /        0 |\n"
      "|king open       |       0 /        0|       0 /        0|       0 /        0 |\n"
      "|protected       |       0 /        0|       0 /        0|       0 /        0 |\n"
      "|passers         |       0 /        0|       0 /        0|       0 /        0 |\n"
      "|doubled         |       0 /        0|       0 /        0|       0 /        0 |\n"
      "|backward        |       0 /        0|       0 /        0|       0 /        0 |\n"
      "|isolated        |       0 /        0|       0 /        0|       0 /        0 |\n"
      "|bishop pair     |      20 /       50|      20 /       50|       0 /        0 |\n"
      "|rook pair       |       0 /      -25|       0 /      -25|       0 /        0 |\n"
      "|----------------+-------------------+-------------------+--------------------|\n"
      "|total           |    4104 /     4193|    4104 /     4193|       0 /        0 |\n"
      "\n"
      "game phase = 24/24\n"
      "static cp eval white = 0\n";
  EXPECT_EQ(report_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), expected);
}

std::string final_line(const std::string& report) {
  const size_t p = report.rfind("static cp eval white = ");
  return p == std::string::npos ? "" : report.substr(p);
}

TEST_F(Eval, ReportIsAlwaysFromWhitesView) {
  for (const EvalTestRow& r : eval_test_rows()) {
    const Board b = parsing_from_fen_text(r.fen);
    const int white = b.to_move == WHITE ? eval_evaluate(&b) : -eval_evaluate(&b);
    const std::string report = report_of(r.fen);
    EXPECT_EQ(final_line(report), "static cp eval white = " + std::to_string(white) + "\n")
        << r.label;
  }
  const std::string w =
      report_of("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
  const std::string b =
      report_of("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -");
  EXPECT_EQ(w, b);
}

// The material row stays raw; the corrected material only reaches the final line.
TEST_F(Eval, ReportOfKnightAgainstBareKing) {
  const std::string report = report_of("4k3/8/8/8/8/8/8/3NK3 w - - 0 1");
  EXPECT_NE(
      report.find(
          "|material        |     315 /      315|       0 /        0|     315 /      315 |\n"),
      std::string::npos);
  EXPECT_EQ(final_line(report), "static cp eval white = 24\n");
  EXPECT_NE(report.find("game phase = 1/24\n"), std::string::npos);
}

// The reader refuses kingless boards; the evaluation must stay defined on one anyway.
TEST_F(Eval, BoardWithoutAKingStaysDefined) {
  Board b = parsing_from_fen_text("4k3/8/8/8/8/8/3P4/3NK3 w - - 0 1");
  b.sides[WHITE].pieces[KING] = 0;
  b.piece_on[4] = NO_PIECE;
  makemove_genmaps(&b);
  const int16_t first = eval_evaluate(&b);
  EXPECT_EQ(eval_evaluate(&b), first);
  b.sides[BLACK].pieces[KING] = 0;
  b.piece_on[60] = NO_PIECE;
  makemove_genmaps(&b);
  EXPECT_EQ(eval_evaluate(&b), eval_evaluate(&b));
}

}  // namespace
