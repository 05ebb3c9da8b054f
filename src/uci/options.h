// The engine's options, one row each: the "uci" reply lists the rows and "setoption" finds its
// row by name, so an option is added by adding its row.
#pragma once

#include "board/output.h"

enum class OptionType { check, spin, button, combo, string };

struct Option {
  const char* name;  // words separated by single blanks ("Move Overhead")
  OptionType type;
  long default_value;  // check: 0 for false, 1 for true
  long min, max;       // spin only
  // combo: the values, separated by single blanks; default_value indexes them.
  // string: the default text ("" is shown as "<empty>").
  const char* values;
  // Applies the value text of "setoption" (nullptr for a button); a spin value out of
  // [min, max] is fatal, a combo value not among its values gets a message and changes nothing.
  void (*set)(const Option& row, const char* value);
};

// Appends the "option name ..." lines of every row, in table order.
void uci_options_print(OutputText& out);

// "setoption name <name> value <value>" with its tokens (the command word first, at least four
// of them): the row whose name the tokens after "name" spell, with one token before the value
// ("value"), is set; with no such row prints "unknown option '<first word>'". Names and check
// values are read without regard to case. A string's value is every token after "value",
// joined by single blanks; none, or "<empty>", is the empty text.
void uci_options_set(char** tokens, int count);

// The tokens after "name" spell a string option and "value", with no value after it.
bool uci_options_names_string(char** tokens, int count);

// "setoption name <name>" (at least three tokens): when the tokens after "name" spell a button,
// presses it (refused while a search runs, as other table commands) and returns true.
bool uci_options_press(char** tokens, int count);

#ifdef TAVREL_TUNE
// "spsa" in the tuning build: the Strong search's numbers as OpenBench's SPSA input takes them,
// one line each, with their current values.
void uci_options_print_spsa();
#endif
