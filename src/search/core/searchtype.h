// The two searches, the one "go" runs, and the entries that run either. Only search/search.cpp
// knows both searches and defines these entries; the core launches them without knowing which.
#pragma once

#include <cstdint>

#include "board/board.h"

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
