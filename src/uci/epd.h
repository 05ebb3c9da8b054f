// The "--epd" benchmark: timed searches over files of test positions.
#pragma once

// `args` are the command-line words after "--epd": milliseconds, rounds, files.
void testsuite_epd(int count, char** args);
