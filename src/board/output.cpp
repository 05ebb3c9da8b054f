/*
 * Collects formatted pieces in one buffer and, when a piece does not fit, locks stdout, sends the
 * buffer, then the piece, and keeps the lock until write.
 */
#include "board/output.h"

#include <cstdio>

OutputText& OutputText::vprintf(const char* format, va_list args) {
  va_list again;
  // The vsnprintf call uses up args, so the second formatting below needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(buffer_ + length_, ROOM - length_, format, args);
  // The terminator needs a byte too: an empty buffer takes 8191 characters, and 8192 spill.
  if (n >= 0 && length_ + static_cast<std::size_t>(n) < ROOM) {
    length_ += static_cast<std::size_t>(n);
  } else if (n >= 0) {
    if (!spilling_) {
      flockfile(stdout);
      spilling_ = true;
    }
    fwrite_unlocked(buffer_, 1, length_, stdout);
    length_ = 0;
    std::vfprintf(stdout, format, again);
  }
  va_end(again);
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
  // After a spill the buffer may be empty, yet the lock must still be released.
  if (length_ == 0 && !spilling_) return;
  if (!spilling_) flockfile(stdout);
  fwrite_unlocked(buffer_, 1, length_, stdout);
  fflush_unlocked(stdout);
  funlockfile(stdout);
  length_ = 0;
  spilling_ = false;
}

void output_printf(const char* format, ...) {
  OutputText out;
  va_list args;
  va_start(args, format);
  out.vprintf(format, args);
  va_end(args);
}
