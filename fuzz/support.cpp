#include "support.h"

#include <cstdio>
#include <cstdlib>

#include "board/require.h"

namespace {

[[noreturn]] void throw_fatal() { throw FatalInput{}; }

}  // namespace

void fuzz_init() {
  require_set_handler(throw_fatal);
  // The engine's replies are of no interest and would slow every run down.
  if (!getenv("TAVREL_FUZZ_VERBOSE") && !freopen("/dev/null", "w", stdout)) abort();
}

void fuzz_fail(const char* what, const std::string& input) {
  fprintf(stderr, "fuzz check failed: %s\ninput: '%s'\n", what, input.c_str());
  fflush(stderr);
  abort();
}

std::string fuzz_text(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}
