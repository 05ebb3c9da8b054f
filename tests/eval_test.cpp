/*
 * Checks the chess evaluation against fixed scores, printed reports and an independent second
 * implementation. Small helpers turn FEN text into a board, a score, a set of terms or a captured
 * report, and the early tests compare these with literal values. The reference namespace then
 * recomputes the terms square by square, and a long random-game test holds the fast and scalar
 * paths to it. Scores come in two views, that of the side to move and that of White, so many tests
 * convert the sign before comparing. The reference takes material totals and attack lists from the
 * board, so the comparison covers the evaluation and not the making of those inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/maps.h"
#include "board/piece_values.h"
#include "eval/evaltests.h"
#include "eval/evaluate.h"
#include "eval/report.h"
#include "eval/tables.h"
#include "eval/terms.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"

namespace {

// Holds no state: each test builds its own boards, so the tests do not depend on their order.
class Eval : public testing::Test {};

// The score is from the side to move: the lone kings on a1 and c3 give -59 with White to move and
// 59 with Black to move.
int evaluate(const std::string& fen) {
  const Board b = parsing_from_fen_text(fen.c_str());
  return eval_evaluate(&b);
}

// Unlike evaluate, the score inside these terms is White's view whoever is to move; the per-side
// entries are indexed by colour.
EvalTerms terms_of(const std::string& fen) {
  const Board b = parsing_from_fen_text(fen.c_str());
  return eval_terms(&b);
}

// The same position seen from the other side: ranks reversed, colours and side to move swapped.
std::string mirrored(const std::string& fen) {
  // Splits the FEN at its spaces. The code below reads fields 0 to 3 without a check, so at least
  // four must be present; the move counters may be missing.
  std::vector<std::string> f;
  for (size_t i = 0; i < fen.size();) {
    const size_t j = fen.find(' ', i);
    f.push_back(fen.substr(i, j == std::string::npos ? std::string::npos : j - i));
    i = j == std::string::npos ? fen.size() : j + 1;
  }
  // Digits pass through unchanged, so the counts of empty squares survive. Castling rights "KQkq"
  // come out as "kqKQ".
  auto swap_case = [](std::string s) {
    for (char& c : s) c = std::isupper(c) ? std::tolower(c) : std::toupper(c);
    return s;
  };
  std::vector<std::string> ranks;
  // The last rank has no slash after it, so find returns npos there. Clamping to the size makes i
  // one more than the size and ends the loop; with a raw npos, j + 1 would wrap to 0 and the loop
  // would start again.
  for (size_t i = 0; i <= f[0].size();) {
    const size_t j = std::min(f[0].find('/', i), f[0].size());
    ranks.push_back(swap_case(f[0].substr(i, j - i)));
    i = j + 1;
  }
  std::string out;
  // r is already decremented inside the body, so the ranks are written from last to first and the
  // one at index 0 gets no slash.
  for (size_t r = ranks.size(); r-- > 0;) out += ranks[r] + (r ? "/" : "");
  out += f[1] == "w" ? " b " : " w ";
  out += f[2] == "-" ? "-" : swap_case(f[2]);
  out += " ";
  // The en passant square keeps its file and moves between ranks 3 and 6: e6 becomes e3.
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
  // An assertion rather than an expectation, because the loop indexes ROW_EVALUATION by row and
  // must not run past its 31 entries.
  ASSERT_EQ(rows.size(), 31u);
  int passes = 0, distance = 0;
  for (size_t i = 0; i < rows.size(); i++) {
    const int e = evaluate(rows[i].fen);
    EXPECT_EQ(e, ROW_EVALUATION[i]) << rows[i].label;
    const Board b = parsing_from_fen_text(rows[i].fen);
    // The scalar path is held to the same table as the default one, so a difference between the
    // two shows up by row label.
    EXPECT_EQ(eval_evaluate_scalar(&b), ROW_EVALUATION[i]) << rows[i].label;
    passes += e >= rows[i].lower && e <= rows[i].upper;
    // Distance is measured from the middle of the bounds, even for a row that passes. For bounds
    // -150 to -5 and a score of 39, the middle is -150 + 145 / 2 = -78 and the distance 117.
    distance += std::abs(rows[i].lower + (rows[i].upper - rows[i].lower) / 2 - e);
  }
  EXPECT_EQ(passes, 20);
  EXPECT_EQ(distance, 2896);
}

TEST_F(Eval, SuiteSummaryLine) {
  testing::internal::CaptureStdout();
  const EvalTally tally = testsuite_eval();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string last = "EVAL TESTS 20/31 (total dist = 2896) \n";
  // Stops here if the output is shorter than the expected ending, since the unsigned subtraction
  // in the next line would wrap and substr would throw.
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
  EXPECT_EQ(tally.fail, 11);
  EXPECT_EQ(tally.success, 20);
  EXPECT_EQ(tally.total, 31);
  EXPECT_EQ(tally.distance, 2896);
  size_t fails = 0;
  // The leading newline counts only lines that begin with FAIL, and searching on from p + 1 finds
  // the next one without meeting the same match again.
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

// Pairs are White's and Black's material totals. A lone pawn is worth 60 instead of 100, listed
// drawish pairs give a flat 20 to the stronger side, and other pairs keep the plain difference:
// 630 against 0 gives 20, but 635 against 0 stays 635.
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
  // Swapping the two sides must negate the result for all 400 pairs of these totals. The pairs
  // with a equal to b are included, and for them the rule can hold only if the result is 0.
  const int16_t totals[] = {0,   100, 200, 315, 320, 415, 420, 510,  610,  630,
                            635, 640, 730, 825, 830, 835, 940, 1020, 1450, 4030};
  for (int16_t a : totals)
    for (int16_t b : totals)
      EXPECT_EQ(adjust_for_drawish_endgames(a, b, a - b), -adjust_for_drawish_endgames(b, a, b - a))
          << a << " v " << b;
}

// The material term is the corrected figure, not the raw difference: a rook against a knight gives
// 20, and a lone pawn 60.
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
    // Ranks are numbered from 0 here, so these are the kings on ranks 1, 4, 5 and 8, where the
    // shield mask is symmetric between the halves. One king elsewhere is enough to skip the
    // position.
    if ((wr != 0 && wr != 3 && wr != 4 && wr != 7) || (br != 0 && br != 3 && br != 4 && br != 7))
      continue;
    compared++;
    const std::string m = mirrored(fen);
    // No sign change is needed: the mirrored position also swaps the side to move, and both scores
    // are from that side's view.
    EXPECT_EQ(evaluate(m), eval_evaluate(&b)) << fen << " / " << m;
  }
  // Guards against the skip above emptying the test: of the 36 positions at least 20 must really
  // be compared.
  EXPECT_GE(compared, 20);
}

// Bit n stands for square n, with a1 as 0. For a king on a1 the mask 0x10302 holds bits 1, 8, 9
// and 16: b1, a2, b2 and a3. The halves differ at g2 and g7: square 14 has f2, h2, f3, g3 and h3,
// while square 54 also has g5, two ranks ahead. The mask depends on the king's square alone, not
// on its colour.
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
  // These values index the got array below, so the enumerators and the entries of got must keep
  // the same order.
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

// The full opening set makes 24 and the extra queen adds 4, giving 28. The endgame weight 24 -
// phase is then -4, so the taper extrapolates past the middlegame score. Pawns and kings add
// nothing, hence 0 in the second position.
TEST_F(Eval, TaperUsesThePhaseUnclamped) {
  EXPECT_EQ(terms_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPQ/RNBQKBNR w KQkq - 0 1").phase, 28);
  EXPECT_EQ(terms_of("4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1").phase, 0);
}

// Promoted queens on one side: far more than the opening material, the score held at the limit
// by both counting paths and in the report's last line.
TEST_F(Eval, HugeMaterialStaysWithinTheLimit) {
  const char* const fens[] = {
      "1N1Q1Q2/2Q5/1R6/QQ1K1B2/Q1Q5/3RQ2B/4Q3/4N2k w - - 0 1",
      "N6Q/4QBQN/5R2/1k5B/3QK2Q/2Q5/Q7/4Q2Q w - - 0 1",
      "QQNQ4/3Q4/1K1Q1RQ1/3Q4/8/1QB1k3/2Q5/8 b - - 0 1",
  };
  for (const char* fen : fens) {
    for (const std::string& f : {std::string(fen), mirrored(fen)}) {
      const Board b = parsing_from_fen_text(f.c_str());
      // One of the positions has Black to move and mirroring swaps the side, so the score is
      // turned to White's view before it is compared with a signed limit.
      const int white_view = b.to_move == WHITE ? 1 : -1;
      // This compares the text, not pointers. The original has the queens on White's side and
      // expects the positive limit; its mirror gives them to Black and expects the negative one.
      const int expected = f == fen ? EVAL_LIMIT : -EVAL_LIMIT;
      EXPECT_EQ(eval_evaluate(&b) * white_view, expected) << f;
      EXPECT_EQ(eval_evaluate_scalar(&b) * white_view, expected) << f;
      EXPECT_EQ(eval_terms(&b).score, expected) << f;
      EXPECT_GT(eval_terms(&b).phase, 24) << f;
    }
  }
}

// The board is parsed before the capture starts, so the returned text holds only what the report
// prints. Captures of standard output cannot be nested, so this must not be called while another
// is open.
std::string report_of(const std::string& fen) {
  const Board b = parsing_from_fen_text(fen.c_str());
  testing::internal::CaptureStdout();
  eval_print_report(&b);
  return testing::internal::GetCapturedStdout();
}

TEST_F(Eval, ReportOfTheStartPosition) {
  // The side totals can be added up from the rows: in the middlegame 4030 - 56 + 90 + 15 + 5 + 20
  // = 4104, in the endgame 4030 + 48 + 90 + 50 - 25 = 4193.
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

// Every row checked by hand: the king safety of both sides, the lone passer, the raw material
// in the rows and the corrected material (60, not 100) only in the final line.
TEST_F(Eval, ReportOfKingAndPawnAgainstKing) {
  // Side columns show plain counts or values, while the difference column applies the weights: one
  // passer becomes 12 / 16, and activity 7 - 24 = -17 is halved towards zero to -8. So 51 and -101
  // do not subtract to 165. With phase 0 only the endgame counts: 64 less the 40 taken off the
  // pawn's material gives 24.
  const std::string expected =
      "|topic           |white mg / eg      |black mg / eg      |diff mg  / eg       |\n"
      "|----------------+-------------------+-------------------+--------------------|\n"
      "|material        |     100 /      100|       0 /        0|     100 /      100 |\n"
      "|psqt            |      18 /      -22|     -40 /       10|      58 /      -32 |\n"
      "|activity        |       7 /        7|      24 /       24|      -8 /       -8 |\n"
      "|threats         |       0 /        0|       0 /        0|       0 /        0 |\n"
      "|king shield     |       0 /        0|     -40 /        0|      40 /        0 |\n"
      "|king safe       |     -64 /        0|     -25 /        0|     -39 /        0 |\n"
      "|king open       |     -10 /        0|     -20 /        0|      10 /        0 |\n"
      "|protected       |       0 /        0|       0 /        0|       0 /        0 |\n"
      "|passers         |       1 /        1|       0 /        0|      12 /       16 |\n"
      "|doubled         |       0 /        0|       0 /        0|       0 /        0 |\n"
      "|backward        |       0 /        0|       0 /        0|       0 /        0 |\n"
      "|isolated        |      -1 /       -1|       0 /        0|      -8 /      -12 |\n"
      "|bishop pair     |       0 /        0|       0 /        0|       0 /        0 |\n"
      "|rook pair       |       0 /        0|       0 /        0|       0 /        0 |\n"
      "|----------------+-------------------+-------------------+--------------------|\n"
      "|total           |      51 /       85|    -101 /       34|     165 /       64 |\n"
      "\n"
      "game phase = 0/24\n"
      "static cp eval white = 24\n";
  EXPECT_EQ(report_of("8/8/8/8/8/2k5/P7/K7 w - - 0 1"), expected);
  EXPECT_EQ(report_of("8/8/8/8/8/2k5/P7/K7 b - - 0 1"), expected);
}

std::string final_line(const std::string& report) {
  const size_t p = report.rfind("static cp eval white = ");
  // With no such line the result is an empty string, so the caller's comparison fails with a
  // readable message instead of substr throwing.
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
  // The two positions differ only in the side to move, so the whole reports must match and not
  // just their last lines.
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

// A square-by-square evaluation, written for clarity rather than speed, to check the
// bitboard version against on many positions.
namespace reference {

struct Sq {
  int file, rank;  // 0..7
};
bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }
// The board check comes before the shift, so callers may pass neighbouring files or ranks that lie
// off the edge and simply get false.
bool has(Bitboard b, int f, int r) { return on_board(f, r) && (b & bit(unsigned(r * 8 + f))); }

// Takes White's total as a and Black's as b, and returns White's view. Both directions of each
// listed pair are tried, so the flat 20 takes the sign of the stronger side.
int16_t drawish(int a, int b) {
  auto in = [](int m, std::initializer_list<int> set) {
    for (int x : set)
      if (m == x) return true;
    return false;
  };
  const int d = static_cast<int16_t>(a - b);
  if (a == 0 && b == 100) return static_cast<int16_t>(d + 40);
  if (a == 100 && b == 0) return static_cast<int16_t>(d - 40);
  const struct {
    std::initializer_list<int> strong, weak;
  } holds[] = {{{315, 320}, {0}},
               {{630}, {0}},
               {{630, 635, 640}, {315, 320}},
               {{510}, {315, 320}},
               {{825, 830}, {510}}};
  for (const auto& h : holds) {
    if (in(a, h.strong) && in(b, h.weak)) return 20;
    if (in(b, h.strong) && in(a, h.weak)) return -20;
  }
  return static_cast<int16_t>(d);
}

// Holds one side's counts and values before white_score weights and subtracts them. The name hides
// the board's own Side inside this namespace, which is why side_terms writes ::Side. The penalty
// needs both sides' attacks, so side_terms leaves it at 0 and white_score fills it in.
struct Side {
  int activity, threats, defence, attack, shield_count, shield, penalty, open_file;
  int protected_pawns, passers, doubled, backward, isolated;
  bool bishop_pair, rook_pair;
  int psqt_mg, psqt_eg;
};

int shield_value(int n) { return n <= 0 ? -40 : n == 1 ? -20 : n == 2 ? 0 : n == 3 ? 10 : 15; }

// The pawn-shield squares of a king on (f, r), by the rule of the masks.
bool in_shield(int kf, int kr, int f, int r) {
  if (r == kr) return f == kf - 1 || f == kf + 1;
  // On the lower four ranks the shield lies above the king, on the upper four below it, whatever
  // the colour. The extra square two ranks ahead exists for rank index 0 only in the lower half,
  // but for indices 5 to 7 in the upper half.
  if (kr <= 3) return (r == kr + 1 && std::abs(f - kf) <= 1) || (kr == 0 && r == 2 && f == kf);
  return (r == kr - 1 && std::abs(f - kf) <= 1) || (kr >= 5 && r == kr - 2 && f == kf);
}

// Collects one side's terms from the board's bitboards and attack lists. A king must be present,
// since shield, corner and open-file terms are all measured from its square.
Side side_terms(const Board& b, unsigned c) {
  const ::Side& own = b.sides[c];
  const ::Side& opp = b.sides[c ^ 1];
  const Bitboard empty = ~(own.occupied | opp.occupied);
  // Entry 0 of each attack list is used as the king's, so a zone is the king's square plus the
  // squares it attacks. This depends on the order in which the lists are filled.
  const Bitboard own_zone = own.pieces[KING] | own.attack_list[0].targets;
  const Bitboard opp_zone = opp.pieces[KING] | opp.attack_list[0].targets;
  Side s{};
  int16_t activity = 0, threats = 0;
  for (unsigned i = 0; i < own.attack_count; i++) {
    const AttackEntry& e = own.attack_list[i];
    const Bitboard free = e.targets & empty;
    // An empty attacked square counts once, again inside c3 to f6, and a third time on d4, e4, d5
    // or e5. A king on c3 with empty neighbours gets 8 + 3 + 1 = 12 before the piece's weight. The
    // sum is narrowed to 16 bits after each entry.
    activity =
        static_cast<int16_t>(activity + (popcount(free) + popcount(free & 0x00003C3C3C3C0000ull) +
                                         popcount(free & 0x0000001818000000ull)) *
                                            ACTIVITYVALUE[e.piece]);
    int t = 0;
    for (unsigned v = QUEEN; v <= PAWN; v++)
      t += THREAT_TABLE[e.piece][v] * popcount(e.targets & opp.pieces[v]);
    threats = static_cast<int16_t>(threats + t);
    // Hits are counted per attacker, so a zone square reached by two pieces counts twice. The
    // king's own targets belong to its zone and count as defence too.
    s.defence += popcount(e.targets & own_zone);
    s.attack += popcount(e.targets & opp_zone);
  }
  s.activity = activity;
  s.threats = threats;

  const int ksq = static_cast<int>(msb(own.pieces[KING]));
  const int kf = ksq % 8, kr = ksq / 8;
  // One step towards promotion for this colour; multiplying rank differences by it lets the same
  // pawn rules serve both sides.
  const int forward = c == WHITE ? 1 : -1;
  for (int r = 0; r < 8; r++)
    for (int f = 0; f < 8; f++) {
      const bool adjacent = std::max(std::abs(f - kf), std::abs(r - kr)) == 1;
      if (has(own.pieces[PAWN], f, r) && in_shield(kf, kr, f, r)) s.shield_count++;
      if (adjacent && (has(own.pieces[BISHOP], f, r) || has(own.pieces[KNIGHT], f, r)))
        s.shield_count++;
    }
  if ((kf == 0 || kf == 7) && (kr == 0 || kr == 7)) s.shield_count++;
  s.shield = shield_value(s.shield_count);

  int on_file = 0;
  // Counts pawns of both colours, but only those ahead of the king on its file. A king on its last
  // rank has nothing ahead and gets -20 like one on an empty file.
  for (int r = kr + forward; r >= 0 && r < 8; r += forward)
    on_file += has(own.pieces[PAWN] | opp.pieces[PAWN], kf, r);
  s.open_file = on_file == 0 ? -20 : on_file == 1 ? -10 : 0;

  const Bitboard mine = own.pieces[PAWN], theirs = opp.pieces[PAWN];
  for (int r = 0; r < 8; r++)
    for (int f = 0; f < 8; f++) {
      if (!has(mine, f, r)) continue;
      const bool defended = has(mine, f - 1, r - forward) || has(mine, f + 1, r - forward);
      s.protected_pawns += defended;
      bool passed = true, shares_file = false, neighbour = false, supported = false;
      for (int rr = 0; rr < 8; rr++) {
        for (int ff = f - 1; ff <= f + 1; ff++)
          if ((rr - r) * forward > 0 && has(theirs, ff, rr)) passed = false;
        shares_file |= rr != r && has(mine, f, rr);
        neighbour |= has(mine, f - 1, rr) || has(mine, f + 1, rr);
        // Positive when the other pawn is behind this one as its side sees it. A level neighbour
        // gives 0 and is no support, since it cannot guard the stop square.
        const int behind = (r - rr) * forward;
        supported |= behind >= 1 && behind <= 6 && (has(mine, f - 1, rr) || has(mine, f + 1, rr));
      }
      // A defended passer counts 2. With white pawns on c4 and d5, d5 gives 2 and c4 gives 1,
      // which makes 3.
      s.passers += passed ? 1 + defended : 0;
      s.doubled += shares_file;
      s.isolated += !neighbour;
      const int stop = r + forward;
      // An enemy pawn that attacks the stop square stands one rank beyond it on a neighbouring
      // file: for a white pawn on d4 the stop is d5 and the attackers stand on c6 or e6.
      const bool stop_hit =
          has(theirs, f - 1, stop + forward) || has(theirs, f + 1, stop + forward);
      s.backward += stop_hit && !supported;
    }

  s.bishop_pair = popcount(own.pieces[BISHOP]) >= 2;
  s.rook_pair = popcount(own.pieces[ROOK]) >= 2;
  for (unsigned p = 0; p < 6; p++)
    for (unsigned sq = 0; sq < 64; sq++)
      if (own.pieces[p] & bit(sq)) {
        // Flipping the rank bits lets Black read White's tables: e8, square 60, becomes e1, square
        // 4. Both sides' sums are therefore from their own view and are subtracted later.
        const unsigned t = c == WHITE ? sq : sq ^ 56;
        s.psqt_mg += WHITE_MG_PIECETABLE[p][t];
        s.psqt_eg += WHITE_EG_PIECETABLE[p][t];
      }
  return s;
}

// Positive danger is squared, while negative danger becomes a bonus of half its size: 8 gives 64
// and -11 gives -5.
int penalty(int danger) { return danger > 0 ? danger * danger : -((-danger) / 2); }

// White's view.
int white_score(const Board& b, Side& w, Side& k, int& phase) {
  w = side_terms(b, WHITE);
  k = side_terms(b, BLACK);
  auto danger = [](const Side& own, const Side& opp) {
    // For the white king on a1 with a pawn on a2 against a king on c3: one hit on the zone, three
    // defended squares and a shield count of 2 give 2 + 10 - 3 - 1 = 8, hence the 64 in the
    // report.
    return 2 * opp.attack + 10 - own.defence - (own.shield_count - 1) * (own.shield_count - 1);
  };
  w.penalty = penalty(danger(w, k));
  k.penalty = penalty(danger(k, w));
  const int m = drawish(b.sides[WHITE].material, b.sides[BLACK].material);
  const int at = (w.threats - k.threats) + static_cast<int16_t>(w.activity - k.activity) / 2;
  const int both =
      m + at + 2 * (w.protected_pawns - k.protected_pawns) + 8 * (k.doubled - w.doubled);
  // Faults are taken as Black's less White's, so that a weak pawn lowers its owner's score; the
  // doubled pawns above follow the same order.
  const int faults = (k.backward - w.backward) + (k.isolated - w.isolated);
  int mg = both + (w.psqt_mg - k.psqt_mg) + (w.shield - k.shield) - w.penalty + k.penalty +
           (w.open_file - k.open_file) + 12 * (w.passers - k.passers) + 8 * faults +
           20 * (w.bishop_pair - k.bishop_pair);
  // Shield, king danger and open file are left out here and the rook pair appears only here, so
  // king safety fades as pieces leave the board.
  int eg = both + (w.psqt_eg - k.psqt_eg) + 16 * (w.passers - k.passers) + 12 * faults +
           50 * (w.bishop_pair - k.bishop_pair) - 25 * (w.rook_pair - k.rook_pair);
  mg = static_cast<int16_t>(mg);
  eg = static_cast<int16_t>(eg);
  phase = 0;
  for (unsigned c = 0; c < 2; c++)
    for (unsigned p = 0; p < 6; p++) phase += EVAL_PHASE[p] * popcount(b.sides[c].pieces[p]);
  // Only the low eight bits of the phase are kept. Values from 25 to 255 stay as they are and make
  // the endgame weight below negative.
  phase &= 255;
  return static_cast<int16_t>((mg * phase + eg * (24 - phase)) / 24);
}

}  // namespace reference

// Deterministic random games from varied starts: every term and the score agree with the
// square-by-square version at every position reached, for the vector counting and for the
// scalar counting alike. Where the build has no AVX2 the two are the same code, and each is
// still held against the square-by-square version.
TEST_F(Eval, AgreesWithTheSquareBySquareVersion) {
  RecordProperty("counting", eval_counts_in_vector_unit() ? "vector and scalar" : "scalar");
  std::vector<std::string> starts = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "1q2b3/k1P1P1P1/8/8/P7/8/1PK5/8 w - - 0 1",
      "8/p4p2/pk6/2p2PP1/2P3p1/2p5/3PK2P/8 w - -",
  };
  for (const EvalTestRow& r : eval_test_rows()) starts.push_back(r.fen);
  const struct {
    const char* name;
    EvalTerms (*terms)(const Board*);
    int16_t (*evaluate)(const Board*);
  } paths[] = {{"fast", eval_terms, eval_evaluate},
               {"scalar", eval_terms_scalar, eval_evaluate_scalar}};
  // A fixed seed makes each run play the same games. The state must not be 0, because these shifts
  // and xors would then return 0 for ever.
  uint64_t rng = 0x9E3779B97F4A7C15ull;
  auto next = [&rng] {
    rng ^= rng << 13;
    rng ^= rng >> 7;
    rng ^= rng << 17;
    return rng;
  };
  long checked = 0;
  for (int game = 0; game < 120; game++) {
    // The 36 starts are reused in turn over 120 games. The generator runs on between games, so a
    // repeated start need not lead to the same moves.
    Board b = parsing_from_fen_text(starts[static_cast<size_t>(game) % starts.size()].c_str());
    for (int ply = 0; ply < 100; ply++) {
      reference::Side w, k;
      int phase;
      const int white = reference::white_score(b, w, k, phase);
      const int expected = b.to_move == WHITE ? white : -white;
      char fen[128];
      parsing_to_fen(&b, fen);
      for (const auto& path : paths) {
        const EvalTerms t = path.terms(&b);
        const reference::Side* ref[2] = {&w, &k};
        for (unsigned c = 0; c < 2; c++) {
          const EvalSideTerms& s = t.side[c];
          const reference::Side& r = *ref[c];
          // The entries of got and want must stay in the same order, since a failure names the
          // term only by its index. The shield value is not among them; an error there shows in
          // the score check below.
          const int got[] = {s.activity,     s.threats,        s.king_defence, s.king_attack,
                             s.shield_count, s.danger_penalty, s.open_file,    s.protected_pawns,
                             s.passers,      s.doubled,        s.backward,     s.isolated,
                             s.bishop_pair,  s.rook_pair,      s.psqt_mg,      s.psqt_eg};
          const int want[] = {r.activity,     r.threats,   r.defence,   r.attack,
                              r.shield_count, r.penalty,   r.open_file, r.protected_pawns,
                              r.passers,      r.doubled,   r.backward,  r.isolated,
                              r.bishop_pair,  r.rook_pair, r.psqt_mg,   r.psqt_eg};
          for (size_t i = 0; i < std::size(got); i++)
            ASSERT_EQ(got[i], want[i])
                << path.name << " " << fen << " colour " << c << " term " << i;
        }
        ASSERT_EQ(t.phase, phase) << path.name << " " << fen;
        ASSERT_EQ(t.score, static_cast<int16_t>(white)) << path.name << " " << fen;
        ASSERT_EQ(path.evaluate(&b), static_cast<int16_t>(expected)) << path.name << " " << fen;
      }
      checked++;
      uint32_t list[MAX_MOVES];
      const unsigned n = movegen_generate_all(&b, list);
      // The position has already been checked and counted at this point, so final positions with
      // no moves or an expired clock are covered too.
      if (n == 0 || b.halfmove_clock >= 100) break;
      makemove_makef(&b, static_cast<Move>(list[next() % n]));
    }
  }
  // At most 12000 positions are possible; the lower bound catches games that end so early that the
  // comparison means little.
  EXPECT_GT(checked, 5000);
}

// The reader refuses kingless boards; the evaluation must stay defined on one anyway.
TEST_F(Eval, BoardWithoutAKingStaysDefined) {
  Board b = parsing_from_fen_text("4k3/8/8/8/8/8/3P4/3NK3 w - - 0 1");
  // The king is taken out of both the piece bitboard and piece_on so that they agree, and
  // makemove_genmaps is called before the changed board is scored.
  b.sides[WHITE].pieces[KING] = 0;
  b.piece_on[4] = NO_PIECE;
  makemove_genmaps(&b);
  const int16_t first = eval_evaluate(&b);
  // No particular value is expected: the test asks only that scoring returns and gives the same
  // answer twice, first without White's king and then without either.
  EXPECT_EQ(eval_evaluate(&b), first);
  b.sides[BLACK].pieces[KING] = 0;
  b.piece_on[60] = NO_PIECE;
  makemove_genmaps(&b);
  EXPECT_EQ(eval_evaluate(&b), eval_evaluate(&b));
}

}  // namespace
