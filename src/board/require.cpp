#include "board/require.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
FatalHandler fatal_handler = nullptr;
}

void require_set_handler(FatalHandler handler) { fatal_handler = handler; }

void require(bool condition, const char* format, ...) {
  if (condition) return;
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  fflush(stdout);
  if (fatal_handler) fatal_handler();
  exit(1);
}
