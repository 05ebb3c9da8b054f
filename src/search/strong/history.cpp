// Quiet-move statistics of the Strong search.
#include "search/strong/history.h"

void strong_history_clear(StrongHistory& h) { h = StrongHistory{}; }
