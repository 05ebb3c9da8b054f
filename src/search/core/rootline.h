// One line of a MultiPV iteration, as both searches keep them: a root move, its exact score
// and the plies to its mate.
#pragma once

#include <algorithm>

#include "board/board.h"

struct RootLine {
  Move move;
  int score;
  int mate_plies = -1;  // -1 for none
};

// Best first; lines of equal score keep the order they were found in. `Line` is RootLine or a
// search's line built on it.
template <class Line>
void sort_root_lines(Line* lines, unsigned count) {
  std::stable_sort(lines, lines + count,
                   [](const Line& a, const Line& b) { return a.score > b.score; });
}
