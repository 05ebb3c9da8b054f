// The front end: the engine it drives and the token table of the line it handles, and the
// command loop's entry points (one line in, handled, and whether to go on reading).
#pragma once

#include <vector>

#include "engine/engine.h"

struct UciEngine {
  Engine engine;
  // One slot per token of the line being handled; grows with the longest line.
  std::vector<char*> curr_tokens;
};

// Cuts `line` into tokens in place and dispatches them; false only after "quit".
bool uci_handlecommand(UciEngine& uci, char* line);

// Dispatches by the first token, skipping unknown words; false only for "quit".
bool uci_handleToken(Engine& engine, char** tokens, int count);
