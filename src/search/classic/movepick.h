// Move ordering: static scores, lazy selection and killer moves per absolute ply.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/core/movelist.h"

// Ordering bonus of the table move over every static move score.
constexpr int TT_MOVE_BONUS = 2000;

template <unsigned color>
void movepick_annotate(const Board* board, uint32_t* list, unsigned count, uint16_t tt_move);

void movepick_store_killer(const Board* board, uint16_t move, uint16_t tt_move);
void movepick_print_order(const Board* board);
