// The search as the front end sees it: which search "go" runs, the background search that runs
// it (search/core/async.h) with its limits (search/core/limits.h), its threads, its options and
// what it leaves behind. The rooms behind it: search/core/ (what both searches use),
// search/classic/ (the frozen Classic search) and search/strong/ (the playing Strong search).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/core/async.h"
#include "search/core/draw.h"
#include "search/core/launch.h"
#include "search/core/limits.h"
#include "search/core/report.h"
#include "search/core/searchstate.h"

enum class SearchType : uint8_t { classic, strong };

// Classic by default; set by the option table, read when a search starts.
extern SearchType configured_search_type;

// The search of `type` on this thread: searches a copy of `board` to `max_depth` or until
// stopped, under the limits the front end set last, prints the progress lines and "bestmove"
// when `report`, and returns the best move (0 only without legal moves).
Move search_run(SearchType type, const Board* board, uint8_t max_depth, bool report);

// Search threads, the main one included (1..256), for both searches: the helper pool and every
// thread's state. Only between searches. Returns false when the threads could not be had.
bool search_set_threads(int threads);

// Empties what the searches have learnt (the Classic search's killers, the Strong search's
// history), for a search that starts from nothing.
void search_forget();

// Whether the Strong search evaluates with the network (nnue/) rather than the hand-written
// formula (eval/). Set only between searches.
extern bool strong_uses_network;

// The score behind the last move the Strong search returned, for the side to move at its root:
// the last whole iteration's (MATE - n for a mate in n plies, -MATE when mated, 0 in
// stalemate). Read on the thread that ran that search, after it returned.
int strong_last_score();
