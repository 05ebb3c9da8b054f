// The term-by-term evaluation report.
#include "eval/report.h"

#include <cstdio>

#include "eval/terms.h"

namespace {

constexpr int16_t UNSET = -32768;

struct Row {
  const char* topic;
  int16_t white_mg, white_eg, black_mg, black_eg;
  int16_t diff_mg = UNSET, diff_eg = UNSET;
};

int16_t s16(int v) { return static_cast<int16_t>(v); }

void print_row(const Row& r, int16_t diff_mg, int16_t diff_eg) {
  std::printf("|%-16s|%8d / %8d|%8d / %8d|%8d / %8d |\n", r.topic, r.white_mg, r.white_eg,
              r.black_mg, r.black_eg, diff_mg, diff_eg);
}

const char* const RULE =
    "|----------------+-------------------+-------------------+--------------------|";

}  // namespace

void eval_print_report(const Board* board) {
  const EvalTerms t = eval_terms(board);
  const EvalSideTerms& w = t.side[WHITE];
  const EvalSideTerms& b = t.side[BLACK];
  const int16_t activity = s16(static_cast<int16_t>(w.activity - b.activity) / 2);
  const int16_t threats = s16(w.threats - b.threats);
  const int16_t protect = s16(2 * (w.protected_pawns - b.protected_pawns));
  const int16_t doubled = s16(8 * (b.doubled - w.doubled));
  const int16_t backward = b.backward - w.backward;
  const int16_t isolated = b.isolated - w.isolated;
  const int16_t passers = w.passers - b.passers;
  const int wb = w.bishop_pair, bb = b.bishop_pair;
  const int wr = w.rook_pair, br = b.rook_pair;

  // Each side's own value in its columns; the three pawn faults show as negative counts.
  const Row rows[] = {
      {"material", w.material, w.material, b.material, b.material},
      {"psqt", w.psqt_mg, w.psqt_eg, b.psqt_mg, b.psqt_eg, s16(w.psqt_mg - b.psqt_mg),
       s16(w.psqt_eg - b.psqt_eg)},
      {"activity", w.activity, w.activity, b.activity, b.activity, activity, activity},
      {"threats", w.threats, w.threats, b.threats, b.threats, threats, threats},
      {"king shield", s16(w.shield), 0, s16(b.shield), 0},
      {"king safe", s16(-w.danger_penalty), 0, s16(-b.danger_penalty), 0},
      {"king open", s16(w.open_file), 0, s16(b.open_file), 0},
      {"protected", s16(w.protected_pawns), s16(w.protected_pawns), s16(b.protected_pawns),
       s16(b.protected_pawns), protect, protect},
      {"passers", s16(w.passers), s16(w.passers), s16(b.passers), s16(b.passers), s16(12 * passers),
       s16(16 * passers)},
      {"doubled", s16(-w.doubled), s16(-w.doubled), s16(-b.doubled), s16(-b.doubled), doubled,
       doubled},
      {"backward", s16(-w.backward), s16(-w.backward), s16(-b.backward), s16(-b.backward),
       s16(8 * backward), s16(12 * backward)},
      {"isolated", s16(-w.isolated), s16(-w.isolated), s16(-b.isolated), s16(-b.isolated),
       s16(8 * isolated), s16(12 * isolated)},
      {"bishop pair", s16(20 * wb), s16(50 * wb), s16(20 * bb), s16(50 * bb), s16(20 * (wb - bb)),
       s16(50 * (wb - bb))},
      {"rook pair", 0, s16(-25 * wr), 0, s16(-25 * br), UNSET, s16(-25 * wr + 25 * br)},
  };

  std::printf("|topic           |white mg / eg      |black mg / eg      |diff mg  / eg       |\n");
  std::printf("%s\n", RULE);
  Row total{"total", 0, 0, 0, 0, 0, 0};
  for (const Row& r : rows) {
    const int16_t dmg = r.diff_mg == UNSET ? s16(r.white_mg - r.black_mg) : r.diff_mg;
    const int16_t deg = r.diff_eg == UNSET ? s16(r.white_eg - r.black_eg) : r.diff_eg;
    print_row(r, dmg, deg);
    total.white_mg = s16(total.white_mg + r.white_mg);
    total.white_eg = s16(total.white_eg + r.white_eg);
    total.black_mg = s16(total.black_mg + r.black_mg);
    total.black_eg = s16(total.black_eg + r.black_eg);
    total.diff_mg = s16(total.diff_mg + dmg);
    total.diff_eg = s16(total.diff_eg + deg);
  }
  std::printf("%s\n", RULE);
  print_row(total, total.diff_mg, total.diff_eg);

  std::printf("\ngame phase = %d/%d", t.phase, 24);
  std::printf("\nstatic cp eval white = %d\n", eval_white_score(t));
  std::fflush(stdout);
}
