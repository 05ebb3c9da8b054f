// The packed move-list entry of both searches (move in the low 16 bits, ordering score in the
// high 16) and the selection step that takes the moves best first.
#pragma once

#include <cstdint>

#include "board/board.h"

inline int16_t entry_score(uint32_t entry) { return static_cast<int16_t>(entry >> 16); }

inline uint32_t with_score(uint32_t entry, int score) {
  return (entry & 0xFFFFu) | (static_cast<uint32_t>(static_cast<uint16_t>(score)) << 16);
}

// Gives each of the `count` entries of `list` its ordering score, `score(move)`: one pass, no
// move made.
template <class Score>
inline void movelist_score(uint32_t* list, unsigned count, Score score) {
  for (unsigned i = 0; i < count; i++)
    list[i] = with_score(list[i], score(static_cast<Move>(list[i])));
}

// Swaps the best-scored of entries k..count-1 into slot k and returns it.
uint32_t movepick_next(uint32_t* list, unsigned k, unsigned count);
