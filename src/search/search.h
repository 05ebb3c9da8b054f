// The search as the front end sees it: which search "go" runs, starting one, its threads and
// what it prints. The rooms behind it: search/core/ (what both searches use), search/classic/
// (the frozen Classic search) and search/strong/ (the playing Strong search).
#pragma once

#include <cstdint>

#include "board/board.h"

enum class SearchType : uint8_t { classic, strong };

// Classic by default; set by the option table, read when a search starts.
extern SearchType configured_search_type;

// The search of `type`, as search_iterative runs it.
Move search_run(SearchType type, const Board* board, uint8_t max_depth, bool report);

// Search threads, the main one included (1..256), for both searches: the helper pool and every
// thread's state. Only between searches. Returns false when the threads could not be had.
bool search_set_threads(int threads);

// Empties what the searches have learnt (the Classic search's killers, the Strong search's
// history), for a search that starts from nothing.
void search_forget();
