// The term-by-term evaluation report.
#include "eval/report.h"

#include "board/output.h"
#include "eval/terms.h"

namespace {

// One printed line. The differences are stored on their own because they cannot always be had by
// subtracting the side columns: counted rows show plain counts beside a weighted difference, and
// the activity difference is halved.
struct Row {
  const char* topic;
  int16_t white_mg, white_eg, black_mg, black_eg;
  int16_t diff_mg, diff_eg;
};

// Every computed value passes through here because a braced Row does not accept a plain int for a
// 16-bit field. A value outside the 16-bit range would wrap.
int16_t narrow_score(int v) { return static_cast<int16_t>(v); }

// A term as the score weighs it: each side's weighted value, then the weighted difference.
Row weighted(const char* topic, int white, int black, EvalWeight w) {
  // The bishop pair flag arrives as 0 or 1, so a pair for White alone gives 20 / 50, 0 / 0 and a
  // difference of 20 / 50.
  return {topic,
          narrow_score(w.mg * white),
          narrow_score(w.eg * white),
          narrow_score(w.mg * black),
          narrow_score(w.eg * black),
          narrow_score(w.mg * (white - black)),
          narrow_score(w.eg * (white - black))};
}

// A pawn count: each side's plain count, negative for a fault (a term of negative weight),
// then the weighted difference.
Row counted(const char* topic, int white, int black, EvalWeight w) {
  // The middlegame weight alone decides the sign. Two doubled white pawns against one black print
  // as -2 and -1, with a difference of -8 * (2 - 1) = -8.
  const int sign = w.mg < 0 ? -1 : 1;
  return {topic,
          narrow_score(sign * white),
          narrow_score(sign * white),
          narrow_score(sign * black),
          narrow_score(sign * black),
          narrow_score(w.mg * (white - black)),
          narrow_score(w.eg * (white - black))};
}

// Two 8-wide numbers and " / " make 19 characters, matching the dashes in RULE; the last column
// has one more for its trailing space. Change the widths, RULE and the heading together.
void print_row(OutputText& out, const Row& r) {
  out.printf("|%-16s|%8d / %8d|%8d / %8d|%8d / %8d |\n", r.topic, r.white_mg, r.white_eg,
             r.black_mg, r.black_eg, r.diff_mg, r.diff_eg);
}

const char* const RULE =
    "|----------------+-------------------+-------------------+--------------------|";

}  // namespace

void eval_print_report(const Board* board) {
  const EvalTerms t = eval_terms(board);
  const EvalSideTerms& w = t.side[WHITE];
  const EvalSideTerms& b = t.side[BLACK];
  // Halving is toward zero, so 7 against 4 gives 1, not 3. The same value serves both the
  // middlegame and the endgame column.
  const int16_t activity = narrow_score(activity_difference(w.activity, b.activity));

  // The material row shows the raw material; the drawish-endgame correction reaches only the
  // score in the last line.
  const Row rows[] = {
      weighted("material", w.material, b.material, UNIT_WEIGHT),
      {"psqt", w.psqt_mg, w.psqt_eg, b.psqt_mg, b.psqt_eg, narrow_score(w.psqt_mg - b.psqt_mg),
       narrow_score(w.psqt_eg - b.psqt_eg)},
      {"activity", w.activity, w.activity, b.activity, b.activity, activity, activity},
      weighted("threats", w.threats, b.threats, UNIT_WEIGHT),
      weighted("king shield", w.shield, b.shield, KING_WEIGHT),
      weighted("king safe", -w.danger_penalty, -b.danger_penalty, KING_WEIGHT),
      weighted("king open", w.open_file, b.open_file, KING_WEIGHT),
      counted("protected", w.protected_pawns, b.protected_pawns, PROTECTED_WEIGHT),
      counted("passers", w.passers, b.passers, PASSER_WEIGHT),
      counted("doubled", w.doubled, b.doubled, DOUBLED_WEIGHT),
      counted("backward", w.backward, b.backward, BACKWARD_WEIGHT),
      counted("isolated", w.isolated, b.isolated, ISOLATED_WEIGHT),
      weighted("bishop pair", w.bishop_pair, b.bishop_pair, BISHOP_PAIR_WEIGHT),
      weighted("rook pair", w.rook_pair, b.rook_pair, ROOK_PAIR_WEIGHT),
  };

  OutputText out;
  out.printf("|topic           |white mg / eg      |black mg / eg      |diff mg  / eg       |\n");
  out.printf("%s\n", RULE);
  Row total{"total", 0, 0, 0, 0, 0, 0};
  for (const Row& r : rows) {
    print_row(out, r);
    // Counted rows add plain counts to the side totals but weighted values to the differences: two
    // white passers against none add 2 to White's totals, yet 24 and 32 to the differences.
    total.white_mg = narrow_score(total.white_mg + r.white_mg);
    total.white_eg = narrow_score(total.white_eg + r.white_eg);
    total.black_mg = narrow_score(total.black_mg + r.black_mg);
    total.black_eg = narrow_score(total.black_eg + r.black_eg);
    total.diff_mg = narrow_score(total.diff_mg + r.diff_mg);
    total.diff_eg = narrow_score(total.diff_eg + r.diff_eg);
  }
  out.printf("%s\n", RULE);
  print_row(out, total);

  out.printf("\ngame phase = %d/%d", t.phase, 24);
  // This score is already tapered and uses the corrected material, so it need not equal either
  // total above.
  out.printf("\nstatic cp eval white = %d\n", t.score);
}
