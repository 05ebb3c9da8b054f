// Draws by rule.
#include "search/core/draw.h"

#include "movegen/movegen.h"

int16_t configured_contempt = 0;

bool search_is_checkmate(const Board* board) {
  // Without a check, having no legal move is stalemate, so this returns before counting moves.
  if (!in_check(*board)) return false;
  return (board->to_move == WHITE ? movegen_count<WHITE>(board) : movegen_count<BLACK>(board)) == 0;
}
