// What every fuzz target needs before its first input: the engine's tables, fatal input ends
// that unwind instead of exiting, and a quiet standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Thrown by the fatal handler: the engine refused the input, which ends the run cleanly.
struct FatalInput {};

// Builds the attack tables, shield masks and keys, installs the throwing fatal handler and
// sends standard output to /dev/null unless TAVREL_FUZZ_VERBOSE is set. Call once.
void fuzz_init();

// Reports a broken invariant on standard error and aborts, so the fuzzer keeps the input.
[[noreturn]] void fuzz_fail(const char* what, const std::string& input);

// The input as text; an embedded NUL ends it, as it would end a C string anyway.
std::string fuzz_text(const uint8_t* data, size_t size);
