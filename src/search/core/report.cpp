// The search's reports: the info lines, their variations and the answer line.
#include "search/core/report.h"

#include <algorithm>

#include "board/clock.h"
#include "board/maps.h"
#include "board/movetext.h"
#include "board/output.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/core/draw.h"
#include "search/core/score.h"
#include "search/core/searchstate.h"
#include "search/core/tablebases.h"
#include "search/core/transpositions.h"

bool search_standard_info = false;
int search_multipv = 1;

void search_print_bestmove(Move move, Move ponder) {
  if (search_standard_info && move == 0)
    output_printf("bestmove 0000\n");
  else
    parsing_printbestmove(move, ponder);
}

// The table move of the position after `move`, refreshing that entry; 0 without a hit.
template <unsigned color>
Move search_reply_move(Board* board, Move move) {
  if (move == 0) return 0;
  makemove_make<color>(board, move);
  const std::optional<TranspositionEntry> e = transpositions_lookup(board->key());
  // Another thread's store or a key collision may leave a move that is not legal here.
  const Move reply = e && e->move != 0 && parsing_is_valid_move(board, e->move) ? e->move : 0;
  makemove_takeback<color ^ 1>(board, move);
  makemove_genmaps(board);
  return reply;
}

template Move search_reply_move<WHITE>(Board*, Move);
template Move search_reply_move<BLACK>(Board*, Move);

namespace {

// The game ends here by the fifty-move rule or a third occurrence of the position (the game's
// moves before the root count): a variation stops at the move that reaches it.
bool game_ends(const Board* board) {
  if (board->halfmove_clock >= FIFTY_MOVE_PLIES) return true;
  const uint64_t key = board->key();
  int seen = 1;
  for (int back = 2; back <= board->halfmove_clock && back < HISTORY_SIZE; back += 2)
    if (board->history[static_cast<uint8_t>(board->history_index - back)].key == key && ++seen == 3)
      return true;
  return false;
}

// The variation from `move` along the table's moves, `depth` moves at most. The engine's own
// lines end in a blank when the last move printed has a table reply (`blank_after_last`);
// Standard Info lines do not, and stop where the game ends.
void walk_pv(OutputText& out, Board* board, Move move, uint8_t depth, bool blank_after_last) {
  char text[6];
  out.text(parsing_move_to_text(move, text));
  if (depth <= 1 && !blank_after_last) return;
  makemove_makef(board, move);
  if (!blank_after_last && game_ends(board)) {
    makemove_takebackf(board, move);
    return;
  }
  if (const std::optional<TranspositionEntry> e = transpositions_lookup(board->key())) {
    // The walk trusts the key; a move that is not legal here would come from a collision.
    if (e->move != 0 && parsing_is_valid_move(board, e->move)) {
      out.text(" ");
      if (depth > 1)
        walk_pv(out, board, e->move, static_cast<uint8_t>(depth - 1), blank_after_last);
    }
  }
  makemove_takebackf(board, move);
}

// The variation a search kept from `board`, blank between moves, up to where the game ends.
void print_moves(OutputText& out, const Board* board, const Move* pv, unsigned length) {
  char text[MOVE_TEXT_ROOM];
  Board b = *board;
  for (unsigned i = 0; i < length; i++) {
    if (i > 0) out.text(" ");
    out.text(parsing_move_to_text(pv[i], text));
    makemove_makef(&b, pv[i]);
    if (game_ends(&b)) return;
  }
}

// "info depth D seldepth S score cp X|mate N nodes N nps N hashfull H time T pv ...", the
// counts those of the whole search so far; a root without moves has no "pv".
void print_standard_info(OutputText& out, Board* board, uint8_t depth, int16_t score, Move move,
                         unsigned multipv, int mate_plies, const Move* pv, unsigned pv_length) {
  const uint64_t nodes = search_nodes();
  const int64_t elapsed = clock_now_ms() - search_state.search_start;
  out.printf("info depth %d seldepth %d ", depth, std::max<int>(depth, search_state.seldepth));
  if (multipv != 0) out.printf("multipv %u ", multipv);
  if (mate_plies > 0)
    out.printf("score mate %d", score > 0 ? (mate_plies + 1) / 2 : -((mate_plies + 1) / 2));
  else if (move == 0 && score == MATED)
    out.printf("score mate 0");
  else
    out.printf("score cp %d", tablebases_shown_score(move, score));
  out.printf(" nodes %llu nps %llu hashfull %d time %lld", static_cast<unsigned long long>(nodes),
             static_cast<unsigned long long>(nodes * 1000 /
                                             static_cast<uint64_t>(elapsed > 0 ? elapsed : 1)),
             transpositions_hashfull(), static_cast<long long>(elapsed));
  if (tablebases_loaded())
    out.printf(" tbhits %llu", static_cast<unsigned long long>(tablebases_hits()));
  if (move == 0) return;
  out.text(" pv ");
  if (pv)
    print_moves(out, board, pv, pv_length);
  else
    walk_pv(out, board, move, depth, false);
}

}  // namespace

template <unsigned color, bool always_true>
void search_set_results(SearchResult& result, Board* board, uint8_t depth, int16_t score,
                        uint16_t move, int64_t start_ms, unsigned multipv, int mate_plies,
                        const Move* pv, unsigned pv_length) {
  const int64_t now = clock_now_ms();
  const int64_t elapsed = now - start_ms;
  const uint64_t nodes = search_reported_nodes();
  const uint64_t nps = ((nodes | 1) / ((static_cast<uint64_t>(elapsed) & ~uint64_t{1}) | 1)) * 1000;
  // Collected whole, so the command thread's replies ("readyok") never land inside it.
  OutputText out;
  if (search_standard_info) {
    print_standard_info(out, board, depth, score, move, multipv, mate_plies, pv, pv_length);
  } else {
    out.printf("info depth %d ", depth);
    if (multipv != 0) out.printf("multipv %u ", multipv);
    out.printf("score cp %d nodes %llu nps %llu pv ", score, static_cast<unsigned long long>(nodes),
               static_cast<unsigned long long>(nps));
    if (pv)
      print_moves(out, board, pv, pv_length);
    else
      parsing_printpv(out, board, move, depth);
  }
  out.text("\n");
  out.write();
  result.move = move;
  result.ponder = pv && pv_length >= 2 ? pv[1] : search_reply_move<color>(board, move);
  result.score = score;
  result.time = elapsed;
}

template void search_set_results<WHITE, true>(SearchResult&, Board*, uint8_t, int16_t, uint16_t,
                                              int64_t, unsigned, int, const Move*, unsigned);
template void search_set_results<BLACK, true>(SearchResult&, Board*, uint8_t, int16_t, uint16_t,
                                              int64_t, unsigned, int, const Move*, unsigned);

void parsing_printpv(OutputText& out, Board* board, uint16_t move, uint8_t depth) {
  if (depth == 0) return;
  if (move == 0) {
    out.text("none");
    return;
  }
  walk_pv(out, board, move, depth, true);
}
