// Fatal messages go to standard output; death tests read the child's standard error.
#pragma once

#include <unistd.h>

#include <cstdio>

template <typename F>
void fatal_on_stderr(F f) {
  fflush(stdout);
  dup2(2, 1);
  f();
}
