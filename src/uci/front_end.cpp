// The check that no search runs.
#include "uci/front_end.h"

#include "board/output.h"

bool uci_require_idle(Engine& engine, const char* word) {
  if (!engine.searcher.searching()) return true;
  if (engine.searcher.stopping()) {
    // The search is already on its way out; waiting keeps a quick "stop" then "position"
    // from a GUI in order.
    engine.searcher.stop_and_wait();
    return true;
  }
  output_printf("info string %s ignored: search running\n", word);
  return false;
}
