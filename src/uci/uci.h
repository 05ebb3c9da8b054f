// The command loop's entry points: one line in, handled, and whether to go on reading.
#pragma once

// Cuts `line` into tokens in place and dispatches them; false only after "quit".
bool uci_handlecommand(char* line);

// Dispatches by the first token, skipping unknown words; false only for "quit".
bool uci_handleToken(char** tokens, int count);
