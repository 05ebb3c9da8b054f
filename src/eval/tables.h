// The king pawn-shield masks of the evaluation, built before main.
#pragma once

#include "board/bitboards.h"

extern Bitboard oracle_king_pawn_shield[64];
void eval_build_king_pawn_shield();
