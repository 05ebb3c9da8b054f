// The choice between the Classic and the Strong search.
#include "search/search.h"

#include "search/classic/iterative.h"
#include "search/strong/iterative.h"

SearchType configured_search_type = SearchType::classic;

Move search_run(SearchType type, const Board* board, uint8_t max_depth, bool report) {
  return type == SearchType::strong ? strong_iterative(board, max_depth, report)
                                    : search_iterative(board, max_depth, report);
}
