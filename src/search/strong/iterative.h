// The Strong search's root: iterative deepening with aspiration windows and a time use that
// follows the stability of the best move.
#pragma once

#include <cstdint>

#include "board/board.h"

// search_run's Strong search (search/search.h).
Move strong_iterative(const Board* board, uint8_t max_depth, bool report);
