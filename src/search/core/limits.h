// The limits of one search besides its depth and clock: a node budget, a mate to find, the root
// moves to look at, a playing level, and whether its answer waits for the front end (infinite and
// pondering searches answer only after "stop" or "ponderhit").
#pragma once

#include <cstdint>

#include "board/board.h"
#include "movegen/movegen.h"

struct SearchLimits {
  uint64_t nodes = UINT64_MAX;  // all nodes of the search
  int mate = 0;                 // moves; 0 for none
  unsigned root_count = 0;      // 0: every legal root move
  Move root_moves[MAX_MOVES] = {};
  bool hold_answer = false;
  // A playing level (search/core/level.h): the answer is drawn among the best `level_lines` root
  // moves at `level_temperature` with `level_random`; 0 lines for the plain search.
  unsigned level_lines = 0;
  int level_temperature = 0;
  uint64_t level_random = 0;
};

// Set by the front end before it starts a search; the next search takes them and leaves the
// defaults for the one after, so the built-in suites and the EPD runs search without limits.
void search_limits_set(const SearchLimits& limits);
SearchLimits search_limits_take();

// Keeps the root moves of `root` (n of them) that the limits list, in generation order; all when
// they list none. Returns how many are kept.
unsigned search_keep_listed(uint32_t* root, unsigned n, const SearchLimits& limits);

// A held answer: the search, done, waits in search_answer_wait until it is released or the
// limiter's answer deadline (search/core/limiter.h) comes. Returns at once when the answer is
// not held.
void search_answer_wait();

// At the end of a search whose answer is held: lowers the stop flag a limit raised, so that the
// held answer waits for "stop" or "ponderhit", unless a release came first (that "stop" then
// keeps the flag raised, and commands that need an idle engine wait instead of being refused).
void search_answer_lower_limit_stop();

// What releasing found.
enum class HeldAnswer { none, running, waiting };
HeldAnswer search_answer_release();
