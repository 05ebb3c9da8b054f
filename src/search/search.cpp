// The choice between the Classic and the Strong search, and what is set for both.
#include "search/search.h"

#include "search/classic/iterative.h"
#include "search/classic/movepick.h"
#include "search/classic/threadstate.h"
#include "search/core/searchstate.h"
#include "search/strong/iterative.h"
#include "search/strong/threadstate.h"

// search_run does not read this; its caller passes the type.
SearchType configured_search_type = SearchType::classic;

Move search_run(SearchType type, const Board* board, uint8_t max_depth, bool report) {
  return type == SearchType::strong ? strong_iterative(board, max_depth, report)
                                    : search_iterative(board, max_depth, report);
}

// Both searches' thread states must match the shared thread count, which is read back because it
// may differ from the number asked for. If either cannot be resized, all three go back to one
// thread and the result is false.
bool search_set_threads(int threads) {
  const bool made = search_states_resize(threads);
  const int count = search_thread_count();
  if (classic_threads.resize(count) && strong_threads.resize(count)) return made;
  search_states_resize(1);
  classic_threads.resize(1);
  strong_threads.resize(1);
  return false;
}

// Clears what both searches have learned, whichever one is configured.
void search_forget() {
  classic_forget();
  strong_forget();
}

void search_print_move_order(const Board* board) { movepick_print_order(board); }
