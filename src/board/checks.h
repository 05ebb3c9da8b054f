// The invariants of a Board record, checked in debug builds, tests and the fuzz targets.
#pragma once

#include "board/board.h"

// The first fault of the record, or nullptr: the pieces (no square taken twice, the square
// table agreeing with the bitboards, one king a side), the material, phase and piece-square
// sums against a recount, and the position key against compute_key. The derived maps are
// maps_current's (board/board.h).
const char* board_fault(const Board& board);
