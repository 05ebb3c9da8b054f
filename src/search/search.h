// The search as the front end sees it, and the only header of search/ that the folders above
// include: which search "go" runs (search/core/searchtype.h), the searcher that runs it in the
// background (search/core/searcher.h) with its limits and limiter, the table, the endgame
// tables, the playing levels, the Strong search's parameters, the built-in search test lists and
// what a search leaves behind. The rooms behind it: search/core/ (what both searches use),
// search/classic/ (the frozen Classic search) and search/strong/ (the playing Strong search).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/classic/searchtests.h"
#include "search/core/async.h"
#include "search/core/draw.h"
#include "search/core/launch.h"
#include "search/core/level.h"
#include "search/core/limiter.h"
#include "search/core/limits.h"
#include "search/core/moveclass.h"
#include "search/core/report.h"
#include "search/core/searcher.h"
#include "search/core/searchstate.h"
#include "search/core/searchtype.h"
#include "search/core/tablebases.h"
#include "search/core/transpositions.h"
#include "search/strong/iterative.h"
#include "search/strong/params.h"

// The Classic search's static move order at `board`: its moves, first to last, with their scores.
void search_print_move_order(const Board* board);
