#include "uci/tokenize.h"

#include <cstring>

namespace {

// The white-space class of the default locale; bytes of 128 and above never count.
bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_blank(const char* token) {
  for (; *token; token++)
    if (!is_white(*token)) return false;
  return true;
}

// Ends the token after its last non-white character.
void trim_token(char* token) {
  char* first = token;
  while (*first && is_white(*first)) first++;
  if (!*first) return;
  char* last = first + strlen(first) - 1;
  while (last > first && is_white(*last)) last--;
  last[1] = '\0';
}

}  // namespace

int uci_tokenize(char* line, char** tokens, int slots, TokenForm form) {
  int count = 0;
  char* p = line;
  while (*p && count < slots) {
    while (*p == ' ') p++;
    if (!*p) break;
    char* token = p;
    while (*p && *p != ' ') p++;
    if (*p) *p++ = '\0';
    if (form == TokenForm::raw || !is_blank(token)) tokens[count++] = token;
  }
  if (form == TokenForm::command)
    for (int i = 0; i < count; i++) trim_token(tokens[i]);
  return count;
}

std::size_t uci_count_tokens(const char* line) {
  std::size_t count = 0;
  for (const char* p = line; *p;) {
    while (*p == ' ') p++;
    if (!*p) break;
    count++;
    while (*p && *p != ' ') p++;
  }
  return count;
}
