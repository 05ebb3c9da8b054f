// The "genfens" command: balanced opening positions for testing and data generation, as
// distributed testing clients ask for them.
#pragma once

// "genfens N seed S book <file|None> [extra]" (the words after the command word; words after
// the book are passed over): prints N lines
// "info string genfens <FEN>", each a position reached by random plies from the initial
// position or from a position of the book file, kept when a short search scores it within a
// balanced margin. The same for the same seed. Empties the table and uses one thread while it
// runs.
void genfens_command(char** args, int count);
