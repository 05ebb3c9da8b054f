// The network's evaluation: the two accumulators of a position, kept per ply of a search and
// brought up to date lazily, when a node evaluates, from the nearest one already computed.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "nnue/network.h"

// The first layer's sums for both perspectives (index: the perspective's colour) and the pieces
// of the position they were summed for.
struct alignas(64) Accumulator {
  int16_t sums[2][NNUE_HIDDEN] = {};
  uint64_t pieces[2][6] = {};  // by colour and Board piece code
  bool valid = false;
};

// One accumulator per ply of a search, owned by its thread.
constexpr int NNUE_STACK_PLIES = 132;
struct AccumulatorStack {
  Accumulator plies[NNUE_STACK_PLIES];
};

// Marks every ply's accumulator as unknown: at the start of a search (the network may have
// changed since the last).
void nnue_stack_reset(AccumulatorStack& stack);

// The score of `board` from the side to move's view, with the accumulator of `ply` (below
// NNUE_STACK_PLIES) made current from itself, the ply above or the one above that, whichever
// needs the fewest changes, or from nothing.
int nnue_evaluate(const Board* board, AccumulatorStack& stack, int ply);

// The score computed from nothing, with no stack: for reports and tests.
int nnue_evaluate_full(const Board* board);

// Sums `board`'s accumulator from nothing, and brings `from`'s to `board` by its piece changes.
void nnue_refresh(const Network& net, const Board* board, Accumulator& acc);
void nnue_update(const Network& net, const Board* board, const Accumulator& from, Accumulator& acc);

// The output layer from a pair of accumulators, the side to move's first.
int nnue_output(const Network& net, const int16_t* us, const int16_t* them);
// The same without the vector unit; where the build has AVX2 nnue_output counts in it, and the
// two agree on every input.
int nnue_output_scalar(const Network& net, const int16_t* us, const int16_t* them);
bool nnue_output_in_vector_unit();
