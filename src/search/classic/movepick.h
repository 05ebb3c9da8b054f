// Move ordering: static scores, lazy selection and killer moves per absolute ply.
#pragma once

#include <cstdint>

#include "board/board.h"

template <unsigned color>
void movepick_annotate(const Board* board, uint32_t* list, unsigned count, uint16_t tt_move);

// Swaps the best-scored of entries k..count-1 into slot k and returns it.
uint32_t movepick_next(uint32_t* list, unsigned k, unsigned count);

void movepick_store_killer(const Board* board, uint16_t move, uint16_t tt_move);
void movepick_print_order(const Board* board);
