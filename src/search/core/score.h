// Score values both searches share: the full window, the mate scale and the empty score.
#pragma once

#include <cstdint>

// Outside every real score: the root's full window.
constexpr int16_t INFINITE = 12345;
// Mate: the side to move is mated at the node itself at -MATE. Each search counts its mate
// scores from there in its own way (search/classic/node.h, search/strong/node.h).
constexpr int16_t MATE = 10000;
constexpr int16_t MATED = -MATE;
// No score: an empty table entry, or a bound the node search does not trust.
constexpr int16_t NO_SCORE = -32768;

// Scores are kept in int and stored as int16_t; the narrowing is meant.
inline int16_t narrow_score(int v) { return static_cast<int16_t>(v); }
