// The selection step of the move lists.
#include "search/core/movelist.h"

uint32_t movepick_next(uint32_t* list, unsigned k, unsigned count) {
  unsigned best = k;
  int best_score = entry_score(list[k]);
  for (unsigned i = k + 1; i < count; i++) {
    const int s = entry_score(list[i]);
    // Strictly greater, so the earliest of equal scores wins; the swap below may still reorder the
    // rest. Needs k < count, since list[k] is read unconditionally.
    if (s > best_score) {
      best_score = s;
      best = i;
    }
  }
  const uint32_t chosen = list[best];
  list[best] = list[k];
  list[k] = chosen;
  return chosen;
}
