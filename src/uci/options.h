// The engine's options, one row each: the "uci" reply lists the rows and "setoption" finds its
// row by name, so an option is added by adding its row (and its field to engine/options.h).
#pragma once

#include "board/output.h"
#include "engine/engine.h"

// Appends the "option name ..." lines of every row, in table order, with the defaults.
void uci_options_print(OutputText& out);

// "setoption name <name> value <value>" with its tokens (the command word first, at least four
// of them): the row whose name the tokens after "name" spell, with one token before the value
// ("value"), is set; with no such row prints "unknown option '<first word>'". Names and check
// values are read without regard to case. A string's value is every token after "value",
// joined by single blanks; none, or "<empty>", is the empty text. A spin value out of its range
// ends the program with a message; a combo value not among its values gets a message and
// changes nothing.
void uci_options_set(Engine& engine, char** tokens, int count);

// The tokens after "name" spell a string option and "value", with no value after it.
bool uci_options_names_string(char** tokens, int count);

// "setoption name <name>" (at least three tokens): when the tokens after "name" spell a button,
// presses it (refused while a search runs, as other table commands) and returns true.
bool uci_options_press(Engine& engine, char** tokens, int count);

#ifdef TAVREL_TUNE
// "spsa" in the tuning build: the Strong search's numbers as OpenBench's SPSA input takes them,
// one line each, with their current values.
void uci_options_print_spsa();
#endif
