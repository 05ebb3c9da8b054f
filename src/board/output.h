// Text for standard output that reaches it in one piece: a reply or an info line is collected
// first, then written and flushed under the stream's lock, so lines from the search thread and
// the command thread never split each other.
#pragma once

#include <cstdarg>
#include <cstddef>

class OutputText {
 public:
  OutputText() = default;
  OutputText(const OutputText&) = delete;
  OutputText& operator=(const OutputText&) = delete;
  ~OutputText() { write(); }

  // Appends formatted text; output past the buffer's room is dropped, never written out of it.
  OutputText& printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  OutputText& vprintf(const char* format, va_list args);
  OutputText& text(const char* s);
  // Writes what was collected (if anything) and flushes; the buffer starts again empty.
  void write();

 private:
  static constexpr std::size_t ROOM = 8192;
  char buffer_[ROOM];
  std::size_t length_ = 0;
};

// One whole formatted line (or block) written at once.
void output_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
