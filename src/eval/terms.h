// The evaluation broken into each side's share of every term, for the report and the tests.
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr int16_t ACTIVITYVALUE[6] = {2, 1, 2, 4, 4, 3};

// [attacker][victim]; the king column is never read.
constexpr int16_t THREAT_TABLE[6][6] = {{0, 0, 2, 3, 3, 4},       // King
                                        {0, 0, 10, 6, 6, 4},      // Queen
                                        {0, 24, 0, 6, 6, 4},      // Rook
                                        {0, 26, 24, 12, 12, 4},   // Bishop
                                        {0, 26, 24, 12, 12, 4},   // Knight
                                        {0, 28, 26, 24, 24, 0}};  // Pawn

// What one unit of a term (a count, or a side's value) is worth in the middlegame and in the
// endgame. Each term enters the score as its weight times White's count minus Black's.
struct EvalWeight {
  int mg, eg;
};
constexpr EvalWeight UNIT_WEIGHT{1, 1};  // material, activity, threats
constexpr EvalWeight KING_WEIGHT{1, 0};  // shield, safety and open file: middlegame only
constexpr EvalWeight PROTECTED_WEIGHT{2, 2};
constexpr EvalWeight PASSER_WEIGHT{12, 16};
constexpr EvalWeight DOUBLED_WEIGHT{-8, -8};
constexpr EvalWeight BACKWARD_WEIGHT{-8, -12};
constexpr EvalWeight ISOLATED_WEIGHT{-8, -12};
constexpr EvalWeight BISHOP_PAIR_WEIGHT{20, 50};
constexpr EvalWeight ROOK_PAIR_WEIGHT{0, -25};

// The activity difference counts half: the 16-bit difference halved toward zero.
constexpr int activity_difference(int16_t white, int16_t black) {
  return static_cast<int16_t>(white - black) / 2;
}

// One side's values, each on that side's own scale (a good shield is positive for both).
struct EvalSideTerms {
  int16_t material;
  int16_t psqt_mg;
  int16_t psqt_eg;
  int16_t activity;
  int16_t threats;
  int king_defence;    // own attack-list hits on the own king zone
  int king_attack;     // own attack-list hits on the enemy king zone
  int shield_count;    // shield pawns, a king in the corner, own minors beside the king
  int shield;          // SHIELD_VALUE of the shield count
  int danger_penalty;  // from the enemy's hits, own defence and the shield; subtracted
  int open_file;       // OPEN_FILE_VALUE of the pawns on the file ahead of the king
  int protected_pawns;
  int passers;  // a passer defended by a pawn counts twice
  int doubled;
  int backward;
  int isolated;
  bool bishop_pair;
  bool rook_pair;
};

struct EvalTerms {
  EvalSideTerms side[2];
  int16_t material;  // the drawish-endgame corrected difference
  uint8_t phase;     // both phase counters, 8-bit sum
  int16_t score;     // the tapered score from White's view
};

// Every term of the evaluation for both sides, with the score they give; needs current maps
// and sums. The evaluation itself, keeping what it computes.
EvalTerms eval_terms(const Board* board);
// The same with the scalar counting code (see eval_evaluate_scalar).
EvalTerms eval_terms_scalar(const Board* board);
