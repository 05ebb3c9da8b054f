// The built-in search test lists.
#pragma once

#include <cstdint>

void test_search(const char* label, const char* expected, const char* fen, uint8_t depth);
// Lists 1 to 4; any other number runs nothing and prints the summary with 0/0.
void testsuite_search(int list);
