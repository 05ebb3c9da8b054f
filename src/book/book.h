// The built-in opening book, keyed by position key.
#pragma once

#include <cstdint>

#include "board/board.h"

struct OpeningEntry {
  uint64_t key;
  uint16_t moves[20];
  uint8_t count;
};

constexpr int BOOK_RECORDS = 50;

// Switching on allocates and loads the book and calls srand(time); switching off releases it.
void opening_set_enabled(bool on);
bool opening_is_enabled();
void opening_release();

// Book move for the position (0 when none); with a hit, also the ponder move (0 when none).
// The board is unchanged afterwards.
bool opening_probe(Board* board, Move* move, Move* ponder);

// The store's records: opened empty (the book lines fill it), closed when the book is off.
void opening_store_open();
void opening_store_close();

// Null-terminated lists of move texts.
void opening_moves_to_board(Board* board, ...);
void opening_register_multi(const Board* board, ...);

// Loaders of the content (book lines).
void opening_whitebook();
void opening_blackbook();

// Read access for diagnostics and tests: the record at `index` (0..49) or nullptr when off.
const OpeningEntry* opening_record(int index);
