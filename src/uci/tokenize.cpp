#include "uci/tokenize.h"

namespace {

// The white-space class of the default locale; bytes of 128 and above never count.
bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int uci_tokenize(char* line, char** tokens, int slots) {
  int count = 0;
  char* p = line;
  while (*p && count < slots) {
    while (is_white(*p)) p++;
    if (!*p) break;
    tokens[count++] = p;
    while (*p && !is_white(*p)) p++;
    if (*p) *p++ = '\0';
  }
  return count;
}

std::size_t uci_count_tokens(const char* line) {
  std::size_t count = 0;
  for (const char* p = line; *p;) {
    while (is_white(*p)) p++;
    if (!*p) break;
    count++;
    while (*p && !is_white(*p)) p++;
  }
  return count;
}
