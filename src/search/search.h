// The "Search" option: which search "go" runs.
#pragma once

#include <cstdint>

#include "board/board.h"

enum class SearchType : uint8_t { classic, strong };

// Classic by default; set by the option table, read when a search starts.
extern SearchType configured_search_type;

// The search of `type`, as search_iterative runs it.
Move search_run(SearchType type, const Board* board, uint8_t max_depth, bool report);
