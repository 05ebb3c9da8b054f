// The book store: records keyed by position key, filled by the book lines, probed by "go".
#include <cstdarg>
#include <cstdlib>

#include "board/movetext.h"
#include "board/require.h"
#include "book/book.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"

namespace {

constexpr int MOVES_PER_RECORD = 20;
// The book is consulted while fewer than this many moves were played since the set-up.
constexpr int BOOK_PLIES = 11;

OpeningEntry* openings = nullptr;

// Candidate for the board's position, or 0 when the position is not in the book.
Move pick(const Board* board) {
  if (!openings || board->history_index >= BOOK_PLIES) return MOVE_NONE;
  const uint64_t key = board->key();
  for (int i = 0; i < BOOK_RECORDS && openings[i].key != 0; i++) {
    if (openings[i].key != key) continue;
    const int r = rand();
    return openings[i].moves[r % openings[i].count];
  }
  return MOVE_NONE;
}

void add_candidate(uint64_t key, Move move) {
  for (int i = 0; i < BOOK_RECORDS; i++) {
    OpeningEntry& e = openings[i];
    if (e.key == key) {
      require(e.count < MOVES_PER_RECORD, "too many moves for this position, size=%d\n",
              MOVES_PER_RECORD);
      e.moves[e.count++] = move;
      return;
    }
    if (e.key == 0) {
      e.key = key;
      e.moves[0] = move;
      e.count = 1;
      return;
    }
  }
  require(false, "book was full, size=%d\n", BOOK_RECORDS);
}

}  // namespace

void opening_store_open() {
  delete[] openings;
  openings = new OpeningEntry[BOOK_RECORDS]();
}

void opening_store_close() {
  delete[] openings;
  openings = nullptr;
}

bool opening_probe(Board* board, Move* move, Move* ponder) {
  *move = MOVE_NONE;
  *ponder = MOVE_NONE;
  // The lines are standard chess; a Chess960 game finds its own moves from the first.
  if (board->chess960) return false;
  *move = pick(board);
  if (*move == MOVE_NONE) return false;
  // The reply is looked up on a copy, so the caller's board stays byte for byte the same.
  Board after = *board;
  makemove_makef(&after, *move);
  *ponder = pick(&after);
  return true;
}

void opening_moves_to_board(Board* board, ...) {
  va_list texts;
  va_start(texts, board);
  for (const char* text = va_arg(texts, const char*); text; text = va_arg(texts, const char*)) {
    const Move move = parsing_move_from_uci(text);
    require(parsing_is_valid_move(board, move), "illegal move %s\n", text);
    makemove_makef(board, move);
  }
  va_end(texts);
}

void opening_register_multi(const Board* board, ...) {
  va_list texts;
  va_start(texts, board);
  for (const char* text = va_arg(texts, const char*); text; text = va_arg(texts, const char*)) {
    const Board copy = *board;
    const Move move = parsing_move_from_uci(text);
    require(parsing_is_valid_move(&copy, move), "illegal move %s\n", text);
    add_candidate(board->key(), move);
  }
  va_end(texts);
}

const OpeningEntry* opening_record(int index) {
  if (!openings || index < 0 || index >= BOOK_RECORDS) return nullptr;
  return &openings[index];
}
