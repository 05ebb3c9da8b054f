// The built-in search test lists.
#pragma once

#include <cstdint>
#include <span>

#include "search/core/searchtype.h"

// Outcome of one list: rows whose best move was found, missed, and run.
struct SearchTally {
  int64_t fail = 0;
  int64_t success = 0;
  int64_t total = 0;
};

struct SearchTestRow {
  const char* label;
  const char* expected;  // the move to find, in UCI text
  const char* fen;
  uint8_t depth;
};

// The list "bench" runs.
constexpr int BENCH_LIST = 3;

// Lists 1 to 4; any other number has no rows.
std::span<const SearchTestRow> search_test_rows(int list);

// Searches the row's position to its depth with the progress lines; true when the move is found.
bool test_search(const SearchTestRow& row, SearchType type = SearchType::classic);

// Runs a list with its lines, then its time and "SEARCH TESTS solved/total"; returns the tally.
// Any other number than 1 to 4 runs nothing and prints the summary with 0/0.
SearchTally testsuite_search(int list, SearchType type = SearchType::classic);

// "bench": list 3 as testsuite_search runs it, then "Nodes searched: N", the nodes of all its
// searches, and "Nodes/second: N", their speed, as the last two lines.
SearchTally testsuite_bench(SearchType type = SearchType::classic);
