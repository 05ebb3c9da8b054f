// The front end's state and its life: allocation, release, and the idle check.
#include "uci/engine_state.h"

#include "board/output.h"
#include "movegen/makemove.h"
#include "search/core/async.h"

Board* curr_board = nullptr;
int64_t curr_plies = 0;
std::vector<char*> curr_tokens;
SearchHandle currmove;

int64_t configured_overhead = 0;
bool is_ponder_enabled = false;

void uci_allocate() { curr_board = new Board{}; }

void uci_release() {
  delete curr_board;
  curr_board = nullptr;
  curr_tokens = std::vector<char*>{};
}

void uci_set_position(const Board& board) {
  *curr_board = board;
  curr_plies = 0;
}

void uci_play_move(Move move) {
  makemove_makef(curr_board, move);
  curr_plies++;
}

void uci_stop_search_and_wait() { search_async_stop_and_wait(); }

bool uci_require_idle(const char* word) {
  if (!async_is_currently_searching.load()) return true;
  if (async_is_stop_command_given.load()) {
    // The search is already on its way out; waiting keeps a quick "stop" then "position"
    // from a GUI in order.
    search_async_stop_and_wait();
    return true;
  }
  output_printf("info string %s ignored: search running\n", word);
  return false;
}
