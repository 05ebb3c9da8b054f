// The Strong search's numbers: margins, depths and divisors of its steps, one row each with the
// range a tuner may move it in. This table is the one place of each value. The normal build reads
// them as constants; the tuning build (TAVREL_TUNE) makes them variables that UCI options set.
#pragma once

// X(name, value, min, max)
#define STRONG_PARAMS(X)                                                              \
  /* Reverse futility: deepest depth, margin per ply. */                              \
  X(RFP_DEPTH, 8, 4, 12)                                                              \
  X(RFP_MARGIN, 75, 30, 150)                                                          \
  /* Null move: shallowest depth; reduction base + depth / divisor + eval surplus */  \
  /* over beta / divisor, the surplus term at most its cap; verified from a depth. */ \
  X(NMP_DEPTH, 3, 1, 6)                                                               \
  X(NMP_BASE, 3, 1, 6)                                                                \
  X(NMP_DEPTH_DIVISOR, 4, 2, 8)                                                       \
  X(NMP_EVAL_DIVISOR, 200, 80, 400)                                                   \
  X(NMP_EVAL_CAP, 3, 1, 6)                                                            \
  X(NMP_VERIFY_DEPTH, 12, 6, 20)                                                      \
  /* Internal iterative reduction: shallowest depth. */                               \
  X(IIR_DEPTH, 4, 2, 8)                                                               \
  /* Late-move pruning: deepest depth (its table has rows up to 8). */                \
  X(LMP_DEPTH, 8, 2, 8)                                                               \
  /* Futility of quiet moves: deepest depth, margin base + per ply. */                \
  X(FUTILITY_DEPTH, 8, 4, 12)                                                         \
  X(FUTILITY_BASE, 100, 0, 250)                                                       \
  X(FUTILITY_PER_DEPTH, 90, 30, 180)                                                  \
  /* History pruning of quiet moves: deepest depth, history floor per ply. */         \
  X(HISTORY_PRUNING_DEPTH, 3, 1, 6)                                                   \
  X(HISTORY_PRUNING_PER_DEPTH, 1500, 500, 4000)                                       \
  /* SEE pruning: quiet moves down to -margin * depth^2, captures -margin * depth. */ \
  X(SEE_QUIET_DEPTH, 8, 4, 12)                                                        \
  X(SEE_QUIET_MARGIN, 20, 5, 60)                                                      \
  X(SEE_CAPTURE_DEPTH, 6, 3, 10)                                                      \
  X(SEE_CAPTURE_MARGIN, 100, 30, 200)                                                 \
  /* Singular extension: shallowest depth, how far shallower the table's entry may */ \
  /* be, the margin below its score per ply. */                                       \
  X(SINGULAR_DEPTH, 8, 4, 12)                                                         \
  X(SINGULAR_TT_DEPTH_MARGIN, 3, 1, 6)                                                \
  X(SINGULAR_MARGIN, 2, 1, 6)                                                         \
  /* Late-move reductions: shallowest depth; base and divisor of the formula in */    \
  /* hundredths; history worth one ply. */                                            \
  X(LMR_DEPTH, 3, 2, 6)                                                               \
  X(LMR_BASE, 75, 0, 150)                                                             \
  X(LMR_DIVISOR, 225, 120, 400)                                                       \
  X(LMR_HISTORY_DIVISOR, 4000, 1500, 10000)                                           \
  /* History bonus of a cut: quadratic and linear per ply, its value past a depth. */ \
  X(HISTORY_BONUS_QUADRATIC, 16, 4, 40)                                               \
  X(HISTORY_BONUS_LINEAR, 32, 0, 100)                                                 \
  X(HISTORY_BONUS_DEPTH, 13, 6, 20)                                                   \
  X(HISTORY_BONUS_DEEP, 1600, 500, 4000)                                              \
  /* Capture search: margin of delta pruning. */                                      \
  X(QS_DELTA_MARGIN, 200, 50, 400)                                                    \
  /* Aspiration windows: first half-width, the depth they start at. */                \
  X(ASPIRATION_DELTA, 15, 5, 50)                                                      \
  X(ASPIRATION_DEPTH, 5, 2, 10)

namespace strong_params {

#ifdef TAVREL_TUNE
#define STRONG_PARAM_DECLARE(name, value, min, max) extern int name;
#else
#define STRONG_PARAM_DECLARE(name, value, min, max) constexpr int name = value;
#endif
STRONG_PARAMS(STRONG_PARAM_DECLARE)
#undef STRONG_PARAM_DECLARE

}  // namespace strong_params

#ifdef TAVREL_TUNE
#include <cstddef>

// The tuning build's rows: each number's name, variable, default and range, in table order.
struct StrongParam {
  const char* name;
  int* value;
  int default_value, min, max;
};
extern const StrongParam STRONG_PARAM_ROWS[];
extern const int STRONG_PARAM_COUNT;

// After a number changed: what is derived from them (the reduction table) follows.
void strong_params_changed();

// The row of that name (the same spelling, any case), or nullptr.
const StrongParam* strong_param_find(const char* name);

// The row as a line of OpenBench's SPSA input, "name, int, value, min, max, c_end, r_end" with
// its current value, a final step of a twentieth of the range (at least 0.5) and a final
// learning rate of 0.002; written into `text` (`room` bytes) as snprintf does.
int strong_param_spsa_line(const StrongParam& row, char* text, std::size_t room);
#endif
