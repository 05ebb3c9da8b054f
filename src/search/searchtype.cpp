// The choice between the Classic and the Strong search.
#include "search/searchtype.h"

#include "search/iterative.h"
#include "search/strong_search.h"

SearchType configured_search_type = SearchType::classic;

Move search_run(SearchType type, const Board* board, uint8_t max_depth, bool report) {
  return type == SearchType::strong ? strong_iterative(board, max_depth, report)
                                    : search_iterative(board, max_depth, report);
}
