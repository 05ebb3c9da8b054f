// What a search prints: the info lines of its iterations, their variations and the answer line,
// the same for either search.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/output.h"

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

// The "bestmove" line; "bestmove 0000" without a move when Standard Info is on.
void search_print_bestmove(Move move, Move ponder);
