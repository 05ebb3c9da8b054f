// Whole numbers in the words of the self-play commands.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>

// `text` is a whole number in min..max, digits only (no sign), stored in `value`; else false.
inline bool selfplay_read_number(const char* text, uint64_t min, uint64_t max, uint64_t* value) {
  if (!text || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = strtoull(text, &end, 10);
  if (errno || *end || v < min || v > max) return false;
  *value = v;
  return true;
}
