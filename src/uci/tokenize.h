// Cutting a line into tokens in place, for the command loop and the EPD reader.
#pragma once

#include <cstddef>

enum class TokenForm {
  // Tokens as cut: white space other than the blank stays in them (the line end stays on the
  // last one).
  raw,
  // Tokens of white space only are dropped and the others end at their last non-white
  // character (white space at their start stays part of them): the newline left after a
  // trailing blank would otherwise count as an argument and change what a line means
  // ("go depth 5 ", "setoption name Hash value 64 ", a last move text).
  command,
};

// Splits `line` at blanks (a run of blanks is one separator), like the standard tokeniser,
// writing zero bytes into it; stores at most `slots` tokens (later ones are dropped, so the
// first `slots` are handled) and returns their count.
int uci_tokenize(char* line, char** tokens, int slots, TokenForm form);

// The number of tokens the raw form cuts from `line`: enough slots for either form.
std::size_t uci_count_tokens(const char* line);
