// Iterative deepening with UCI progress lines.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/output.h"
#include "search/core/limits.h"

struct SearchResult {
  uint16_t move = 0;
  uint16_t ponder = 0;
  int16_t score = -32768;
  int64_t time = 0;
};

// The "Standard Info" option: info lines as GUIs read them (search-wide counts, seldepth,
// mate scores, hashfull, time) and "bestmove 0000" when there is no move.
extern bool search_standard_info;

// The "MultiPV" option: how many best root moves each iteration finds and prints.
extern int search_multipv;

// Searches to `max_depth` under the limits the front end set last (search/core/limits.h).
Move search_iterative(const Board* board, uint8_t max_depth, bool report);

// One info line (for MultiPV line `multipv`, 0 without MultiPV) and the result it gives:
// `mate_plies` is the plies to the mate of a mate score (-1 for none), which Standard Info
// prints as "score mate N". The variation is `pv` (`pv_length` moves from `move`) when the
// search kept one, else the table's line; the ponder move is its second move.
template <unsigned color, bool always_true>
void search_set_results(SearchResult& result, Board* board, uint8_t depth, int16_t score,
                        uint16_t move, int64_t start, unsigned multipv = 0, int mate_plies = -1,
                        const Move* pv = nullptr, unsigned pv_length = 0);

// The table's move in the position after `move`, when it is legal there (the ponder move); 0
// without one. Refreshes that entry.
template <unsigned color>
Move search_reply_move(Board* board, Move move);

// Appends the variation from `move` along the table's moves, `depth` moves at most.
void parsing_printpv(OutputText& out, Board* board, uint16_t move, uint8_t depth);

// One thread's search of the root, for one side to move: `helper` 0 is the main search, which
// reports when `report`; 1.. are the pool's threads, which search until stopped.
using RootIterate = Move (*)(Board* copy, uint8_t max_depth, bool report,
                             const SearchLimits& limits, int helper);
// The start of either search: takes the limits the front end set, starts every helper on its
// own copy of `board` and runs the main search on this thread. Returns the main search's move;
// the search flags are cleared once it has printed its answer.
Move search_launch(const Board* board, uint8_t max_depth, bool report, RootIterate white,
                   RootIterate black);

// The end of a search on its main thread, for either search: every helper stopped, a held
// answer released, the clocked mode cleared and the stop flag raised, so that the front end
// waits for the answer line. Returns the helpers' nodes. Afterwards nothing may touch the
// table or the threads: the front end may change them as soon as the answer is out.
uint64_t search_end(const SearchLimits& limits);
// The "bestmove" line; "bestmove 0000" without a move when Standard Info is on.
void search_print_bestmove(Move move, Move ponder);

// Nodes counted by every search of this process, for benchmarks.
uint64_t search_total_nodes();
// Adds the nodes of a search that keeps its own count (the Strong search).
void search_add_total_nodes(uint64_t nodes);
