// Iterative deepening with UCI progress lines.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/core/launch.h"
#include "search/core/report.h"

// search_run's Classic search (search/core/searchtype.h).
Move search_iterative(const Board* board, uint8_t max_depth, bool report);
