// The tuning build's variables behind the Strong search's numbers; the normal build reads the
// constants of strong_params.h and has nothing here.
#include "search/strong/params.h"

#ifdef TAVREL_TUNE
#include <strings.h>

#include <cstdio>

namespace strong_params {

#define STRONG_PARAM_DEFINE(name, value, min, max) int name = value;
STRONG_PARAMS(STRONG_PARAM_DEFINE)
#undef STRONG_PARAM_DEFINE

}  // namespace strong_params

#define STRONG_PARAM_ROW(name, value, min, max) {#name, &strong_params::name, value, min, max},
const StrongParam STRONG_PARAM_ROWS[] = {STRONG_PARAMS(STRONG_PARAM_ROW)};
#undef STRONG_PARAM_ROW
const int STRONG_PARAM_COUNT = sizeof STRONG_PARAM_ROWS / sizeof STRONG_PARAM_ROWS[0];

const StrongParam* strong_param_find(const char* name) {
  for (const StrongParam& row : STRONG_PARAM_ROWS)
    if (!strcasecmp(row.name, name)) return &row;
  return nullptr;
}

int strong_param_spsa_line(const StrongParam& row, char* text, std::size_t room) {
  const double step = (row.max - row.min) / 20.0;
  return std::snprintf(text, room, "%s, int, %d, %d, %d, %g, %g", row.name, *row.value, row.min,
                       row.max, step > 0.5 ? step : 0.5, 0.002);
}
#endif
