// The node search and the capture search.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"

extern std::atomic<uint64_t> node_count;
extern int16_t configured_contempt;  // -250..250

template <unsigned color, bool allow_null>
int16_t search_node(Board* board, uint8_t depth, int16_t alpha, int16_t beta);

template <unsigned color>
int16_t quiesce(Board* board, uint8_t qdepth, int16_t alpha, int16_t beta);
