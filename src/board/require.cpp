#include "board/require.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "board/output.h"

namespace {
FatalHandler fatal_handler = nullptr;
}

void require_set_handler(FatalHandler handler) { fatal_handler = handler; }

void require(bool condition, const char* format, ...) {
  if (condition) return;
  // Search threads may still run. Holding the stream until the end keeps their lines from
  // following the message, and ending without destructors or exit handlers keeps what they
  // use alive.
  if (!fatal_handler) flockfile(stdout);
  {
    OutputText out;
    va_list args;
    va_start(args, format);
    out.vprintf(format, args);
    va_end(args);
  }
  if (fatal_handler) fatal_handler();
  fflush(stdout);
  _exit(1);
}
