// Score values shared by the root, the node search and the move ordering.
#pragma once

#include <cstdint>

// Outside every real score: the root's full window.
constexpr int16_t INFINITE = 12345;
// Mated at the node itself; the node search adds the remaining depth so nearer mates score lower.
constexpr int16_t MATED = -10000;
// In check in the capture search with no reply that saves the king.
constexpr int16_t MATED_IN_QUIESCENCE = -9999;
// The Classic search's mate scores: a mate found by the node search or the capture search.
inline bool is_mate_score(int score) {
  return score >= -MATED_IN_QUIESCENCE || score <= MATED_IN_QUIESCENCE;
}
// No score: an empty table entry, or a bound the node search does not trust.
constexpr int16_t NO_SCORE = -32768;
// Ordering bonus of the table move over every static move score.
constexpr int TT_MOVE_BONUS = 2000;
// Plies of the capture search under a node of depth 0.
constexpr uint8_t QUIESCENCE_PLIES = 9;

// Scores are kept in int and stored as int16_t; the narrowing is meant.
inline int16_t s16(int v) { return static_cast<int16_t>(v); }
