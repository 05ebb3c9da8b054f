#include "board/output.h"

#include <algorithm>
#include <cstdio>

OutputText& OutputText::vprintf(const char* format, va_list args) {
  if (length_ + 1 >= ROOM) return *this;
  const int n = std::vsnprintf(buffer_ + length_, ROOM - length_, format, args);
  if (n > 0) length_ = std::min(length_ + static_cast<std::size_t>(n), ROOM - 1);
  return *this;
}

OutputText& OutputText::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  return *this;
}

OutputText& OutputText::text(const char* s) { return printf("%s", s); }

void OutputText::write() {
  if (length_ == 0) return;
  flockfile(stdout);
  fwrite_unlocked(buffer_, 1, length_, stdout);
  fflush_unlocked(stdout);
  funlockfile(stdout);
  length_ = 0;
}

void output_printf(const char* format, ...) {
  OutputText out;
  va_list args;
  va_start(args, format);
  out.vprintf(format, args);
  va_end(args);
}
