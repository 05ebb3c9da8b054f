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

  // Appends formatted text. Text longer than the buffer stays whole too: from the first
  // overflow on, the stream's lock is held and the text goes straight to the stream.
  OutputText& printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  OutputText& vprintf(const char* format, va_list args);
  OutputText& text(const char* s);
  // Writes what was collected (if anything), flushes and releases the stream.
  void write();

 private:
  static constexpr std::size_t ROOM = 8192;
  char buffer_[ROOM];
  std::size_t length_ = 0;
  bool spilling_ = false;  // the stream's lock is held, the buffer goes out as it fills
};

// One whole formatted line (or block) written at once.
void output_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
