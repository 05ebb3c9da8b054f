// The fatal check: input the engine cannot go on from ends the process with a message.
#pragma once

// When `condition` is false, print the formatted message on standard output and end the
// process at once with status 1, running no destructors (or hand over to the installed fatal
// handler).
void require(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A fuzzing or test build installs a handler that unwinds instead of exiting; it must not
// return. nullptr restores the default ending.
using FatalHandler = void (*)();
void require_set_handler(FatalHandler handler);
