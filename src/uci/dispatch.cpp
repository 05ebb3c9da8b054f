// Cutting command lines into tokens and running the handler of the first word.
#include <cstdio>
#include <cstring>

#include "search/async.h"
#include "uci/frontend.h"
#include "uci/uci.h"

Board* curr_board = nullptr;
char** curr_tokens = nullptr;
SearchHandle currmove;

namespace {

// The white-space class of the default locale; bytes of 128 and above never count.
bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Ends the token after its last non-white character; white space at its start stays part of it.
void trim_token(char* token) {
  char* first = token;
  while (*first && is_white(*first)) first++;
  if (!*first) return;
  char* last = first + strlen(first) - 1;
  while (last > first && is_white(*last)) last--;
  last[1] = '\0';
}

bool is_blank(const char* token) {
  for (; *token; token++)
    if (!is_white(*token)) return false;
  return true;
}

// Splits at blanks only, like the standard tokeniser, and keeps no token of white space only:
// the newline left after a trailing blank would otherwise count as an argument and change what
// a line means ("go depth 5 ", "setoption name Hash value 64 ", a last move text). The table
// has TOKEN_SLOTS entries: later tokens are dropped so that the first TOKEN_SLOTS are handled.
int tokenize(char* line, char** tokens) {
  int count = 0;
  char* p = line;
  while (*p && count < TOKEN_SLOTS) {
    while (*p == ' ') p++;
    if (!*p) break;
    char* token = p;
    while (*p && *p != ' ') p++;
    if (*p) *p++ = '\0';
    if (!is_blank(token)) tokens[count++] = token;
  }
  return count;
}

}  // namespace

void uci_allocate() {
  curr_board = new Board{};
  curr_tokens = new char*[TOKEN_SLOTS]();
}

void uci_release() {
  delete curr_board;
  curr_board = nullptr;
  delete[] curr_tokens;
  curr_tokens = nullptr;
}

void uci_stop_search_and_wait() { search_async_stop_and_wait(); }

bool uci_require_idle(const char* word) {
  if (!async_is_currently_searching.load()) return true;
  if (async_is_stop_command_given.load()) {
    // The search is already on its way out; waiting keeps a quick "stop" then "position"
    // from a GUI in order.
    search_async_stop_and_wait();
    return true;
  }
  printf("info string %s ignored: search running\n", word);
  fflush(stdout);
  return false;
}

bool uci_handlecommand(char* line) {
  const int count = tokenize(line, curr_tokens);
  if (count == 0) return true;
  for (int i = 0; i < count; i++) trim_token(curr_tokens[i]);
  return uci_handleToken(curr_tokens, count);
}

bool uci_handleToken(char** tokens, int count) {
  // Unknown words are skipped one by one; the rest of the line is a command of its own.
  for (; count > 0; tokens++, count--) {
    const char* w = tokens[0];
    if (!strcmp(w, "quit")) return false;
    if (!strcmp(w, "uci")) {
      uci_cmd_uci();
    } else if (!strcmp(w, "isready")) {
      uci_cmd_isready();
    } else if (!strcmp(w, "ucinewgame")) {
      uci_cmd_ucinewgame();
    } else if (!strcmp(w, "setoption")) {
      uci_cmd_setoption(tokens, count);
    } else if (!strcmp(w, "position")) {
      uci_position(tokens + 1, count - 1);
    } else if (!strcmp(w, "go")) {
      uci_cmd_go(tokens, count);
    } else if (!strcmp(w, "stop")) {
      uci_cmd_stop();
    } else if (!strcmp(w, "ponderhit")) {
      uci_cmd_ponderhit();
    } else if (!strcmp(w, "d")) {
      uci_cmd_d();
    } else if (!strcmp(w, "info")) {
      uci_cmd_info();
    } else if (!strcmp(w, "do")) {
      uci_cmd_do(tokens, count);
    } else if (!strcmp(w, "perft")) {
      uci_cmd_perft(tokens, count);
    } else if (!strcmp(w, "test")) {
      uci_cmd_test(tokens, count);
    } else if (!strcmp(w, "bench")) {
      uci_cmd_bench();
    } else if (!strcmp(w, "tt")) {
      uci_cmd_tt(tokens, count);
    } else if (!strcmp(w, "eval")) {
      uci_cmd_eval();
    } else if (!strcmp(w, "moveorder")) {
      uci_cmd_moveorder();
    } else if (!strcmp(w, "pf")) {
      uci_cmd_pf(tokens, count);
    } else {
      continue;
    }
    return true;
  }
  return true;
}
