#include "board/require.h"

#include <cstdarg>
#include <cstdlib>

#include "board/output.h"

namespace {
FatalHandler fatal_handler = nullptr;
}

void require_set_handler(FatalHandler handler) { fatal_handler = handler; }

void require(bool condition, const char* format, ...) {
  if (condition) return;
  {
    OutputText out;
    va_list args;
    va_start(args, format);
    out.vprintf(format, args);
    va_end(args);
  }
  if (fatal_handler) fatal_handler();
  exit(1);
}
