// Cutting a line into tokens in place, for the command loop and the EPD reader.
#pragma once

#include <cstddef>

// Splits `line` at white space (blanks, tabs, line ends, vertical tabs and form feeds; a run of
// them is one separator), writing zero bytes into it; stores at most `slots` tokens (later ones
// are dropped, so the first `slots` are handled) and returns their count. No token holds white
// space, so the line end never counts as an argument ("go depth 5 ", a last move text).
int uci_tokenize(char* line, char** tokens, int slots);

// The number of tokens `uci_tokenize` cuts from `line` when given enough slots.
std::size_t uci_count_tokens(const char* line);
