#include "uci/options.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/castling.h"
#include "board/output.h"
#include "board/require.h"
#include "book/book.h"
#include "nnue/network.h"
#include "search/core/level.h"
#include "search/core/transpositions.h"
#include "search/search.h"
#include "search/strong/params.h"
#include "search/core/tablebases.h"
#include "threads/pool.h"
#include "uci/engine_state.h"

namespace {

long number(const char* value) { return strtol(value, nullptr, 10); }

bool truth(const char* value) { return !strcasecmp(value, "true"); }

void set_overhead(const Option& row, const char* text) {
  const long value = number(text);
  require(value <= row.max, "overhead was too big %d vs max %d\n", static_cast<int>(value),
          static_cast<int>(row.max));
  require(value >= row.min, "overhead was too small %d vs min %d\n", static_cast<int>(value),
          static_cast<int>(row.min));
  configured_overhead = value;
}

void set_hash(const Option& row, const char* text) {
  const long mb = number(text);
  require(mb <= row.max, "hash size was too big %lu vs max %d\n", static_cast<unsigned long>(mb),
          static_cast<int>(row.max));
  require(mb >= row.min, "hash size was too small %lu vs min %d\n", static_cast<unsigned long>(mb),
          static_cast<int>(row.min));
  if (!transpositions_resize(static_cast<int>(mb)))
    output_printf("info string hash of %ld MiB could not be allocated, table kept\n", mb);
}

void set_ponder(const Option&, const char* text) { is_ponder_enabled = truth(text); }

void set_own_book(const Option&, const char* text) { opening_set_enabled(truth(text)); }

void set_contempt(const Option& row, const char* text) {
  const long value = number(text);
  require(value <= row.max, "contempt was too big %d vs max %d\n", static_cast<int>(value),
          static_cast<int>(row.max));
  require(value >= row.min, "contempt was too small %d vs min %d\n", static_cast<int>(value),
          static_cast<int>(row.min));
  configured_contempt = static_cast<int16_t>(value);
}

// The index of `text` among the blank-separated `values`, or -1.
int combo_index(const char* values, const char* text) {
  const size_t length = strlen(text);
  for (int i = 0; *values; i++) {
    const char* end = strchr(values, ' ');
    const size_t n = end ? static_cast<size_t>(end - values) : strlen(values);
    if (n == length && !strncasecmp(values, text, n)) return i;
    values += n;
    if (*values) values++;
  }
  return -1;
}

void set_search_type(const Option& row, const char* text) {
  const int index = combo_index(row.values, text);
  if (index < 0) {
    output_printf("info string unknown %s '%s', kept\n", row.name, text);
    return;
  }
  configured_search_type = index == 1 ? SearchType::strong : SearchType::classic;
}

void clear_hash(const Option&, const char*) { transpositions_clear(); }

void set_standard_info(const Option&, const char* text) { search_standard_info = truth(text); }
void set_threads(const Option& row, const char* text) {
  const long value = number(text);
  require(value <= row.max, "threads were too many %d vs max %d\n", static_cast<int>(value),
          static_cast<int>(row.max));
  require(value >= row.min, "threads were too few %d vs min %d\n", static_cast<int>(value),
          static_cast<int>(row.min));
  if (!search_set_threads(static_cast<int>(value)))
    output_printf("info string %ld threads could not be started, %d run\n", value,
                  search_thread_count());
}

// Positions read from now on castle by the rules of the mode; so does the current one.
void set_chess960(const Option&, const char* text) {
  const bool on = truth(text);
  castling_set_chess960(on);
  castling_set_board_mode(curr_board, on);
}

void set_multipv(const Option& row, const char* text) {
  const long value = number(text);
  require(value <= row.max, "multipv was too big %d vs max %d\n", static_cast<int>(value),
          static_cast<int>(row.max));
  require(value >= row.min, "multipv was too small %d vs min %d\n", static_cast<int>(value),
          static_cast<int>(row.min));
  search_multipv = static_cast<int>(value);
}

void set_limit_strength(const Option&, const char* text) { level_limit_strength = truth(text); }

void set_elo(const Option& row, const char* text) {
  const long value = number(text);
  require(value <= row.max, "elo was too big %d vs max %d\n", static_cast<int>(value),
          static_cast<int>(row.max));
  require(value >= row.min, "elo was too small %d vs min %d\n", static_cast<int>(value),
          static_cast<int>(row.min));
  level_elo = static_cast<int>(value);
}

// The level's generator starts again from the seed at once, as at a new game.
void set_level_seed(const Option& row, const char* text) {
  const long value = number(text);
  require(value <= row.max, "level seed was too big %ld vs max %ld\n", value, row.max);
  require(value >= row.min, "level seed was too small %ld vs min %ld\n", value, row.min);
  level_seed = static_cast<uint32_t>(value);
  level_new_game();
}

#ifdef TAVREL_TUNE
// A number of the Strong search (strong_params.h), named as its row.
void set_strong_param(const Option& row, const char* text) {
  const long value = number(text);
  require(value <= row.max, "%s was too big %d vs max %d\n", row.name, static_cast<int>(value),
          static_cast<int>(row.max));
  require(value >= row.min, "%s was too small %d vs min %d\n", row.name, static_cast<int>(value),
          static_cast<int>(row.min));
  *strong_param_find(row.name)->value = static_cast<int>(value);
  strong_params_changed();
}
#define STRONG_PARAM_OPTION(name, value, min, max) \
  {#name, OptionType::spin, value, min, max, nullptr, set_strong_param},
#else
#define STRONG_PARAM_OPTION(name, value, min, max)
#endif

void set_syzygy_path(const Option&, const char* text) { tablebases_set_path(text); }

void set_syzygy_depth(const Option& row, const char* text) {
  const long value = number(text);
  require(value <= row.max, "syzygy probe depth was too big %d vs max %d\n",
          static_cast<int>(value), static_cast<int>(row.max));
  require(value >= row.min, "syzygy probe depth was too small %d vs min %d\n",
          static_cast<int>(value), static_cast<int>(row.min));
  tablebases_probe_depth = static_cast<int>(value);
}

void set_syzygy_rule50(const Option&, const char* text) { tablebases_rule50 = truth(text); }

void set_syzygy_limit(const Option& row, const char* text) {
  const long value = number(text);
  require(value <= row.max, "syzygy probe limit was too big %d vs max %d\n",
          static_cast<int>(value), static_cast<int>(row.max));
  require(value >= row.min, "syzygy probe limit was too small %d vs min %d\n",
          static_cast<int>(value), static_cast<int>(row.min));
  tablebases_set_probe_limit(static_cast<int>(value));
}

// A file that cannot be read leaves the network in use as it was.
void set_eval_file(const Option& row, const char* text) {
  const std::string error = nnue_load(text);
  if (error.empty())
    output_printf("info string %s %s in use\n", row.name, nnue_network_name().c_str());
  else
    output_printf("info string %s not loaded: %s; %s kept\n", row.name, error.c_str(),
                  nnue_network_name().c_str());
}

const Option OPTIONS[] = {
    {"Move Overhead", OptionType::spin, 0, 0, 50000, nullptr, set_overhead},
    {"Hash", OptionType::spin, TT_DEFAULT_MB, 1, 32766, nullptr, set_hash},
    {"Ponder", OptionType::check, 0, 0, 0, nullptr, set_ponder},
    {"OwnBook", OptionType::check, 0, 0, 0, nullptr, set_own_book},
    {"Contempt", OptionType::spin, 0, -250, 250, nullptr, set_contempt},
    {"Clear Hash", OptionType::button, 0, 0, 0, nullptr, clear_hash},
    {"Standard Info", OptionType::check, 0, 0, 0, nullptr, set_standard_info},
    {"Threads", OptionType::spin, 1, 1, POOL_HELPERS_MAX + 1, nullptr, set_threads},
    {"UCI_Chess960", OptionType::check, 0, 0, 0, nullptr, set_chess960},
    {"Search", OptionType::combo, 0, 0, 0, "Classic Strong", set_search_type},
    {"MultiPV", OptionType::spin, 1, 1, 256, nullptr, set_multipv},
    {"SyzygyPath", OptionType::string, 0, 0, 0, "", set_syzygy_path},
    {"SyzygyProbeDepth", OptionType::spin, 1, 1, 100, nullptr, set_syzygy_depth},
    {"Syzygy50MoveRule", OptionType::check, 1, 0, 0, nullptr, set_syzygy_rule50},
    {"SyzygyProbeLimit", OptionType::spin, 7, 0, 7, nullptr, set_syzygy_limit},
    {"UCI_LimitStrength", OptionType::check, 0, 0, 0, nullptr, set_limit_strength},
    {"UCI_Elo", OptionType::spin, LEVEL_ELO_DEFAULT, LEVEL_ELO_MIN, LEVEL_ELO_MAX, nullptr,
     set_elo},
    {"Level Seed", OptionType::spin, 0, 0, 2147483647, nullptr, set_level_seed},
    {"EvalFile", OptionType::string, 0, 0, 0, nnue_builtin_name(), set_eval_file},
    // The tuning build's numbers of the Strong search, after the options of every build.
    STRONG_PARAMS(STRONG_PARAM_OPTION)};
#undef STRONG_PARAM_OPTION

// Number of blank-separated words in the name.
int word_count(const char* name) {
  int n = 1;
  for (; *name; name++) n += *name == ' ';
  return n;
}

// Whether the `words` tokens spell `name`.
bool spells(const char* name, char** tokens, int words) {
  for (int i = 0; i < words; i++) {
    const size_t length = strlen(tokens[i]);
    if (strncasecmp(name, tokens[i], length)) return false;
    name += length;
    if (*name != (i + 1 < words ? ' ' : '\0')) return false;
    if (*name) name++;
  }
  return true;
}

}  // namespace

void uci_options_print(OutputText& out) {
  for (const Option& row : OPTIONS) {
    if (row.type == OptionType::button) {
      out.printf("option name %s type button\n", row.name);
    } else if (row.type == OptionType::check) {
      out.printf("option name %s type check default %s\n", row.name,
                 row.default_value ? "true" : "false");
    } else if (row.type == OptionType::combo) {
      // The default is the value default_value indexes; every value follows "var".
      const char* v = row.values;
      for (long i = 0; i < row.default_value; i++) v = strchr(v, ' ') + 1;
      out.printf("option name %s type combo default %.*s", row.name,
                 static_cast<int>(strcspn(v, " ")), v);
      for (v = row.values; *v;) {
        const size_t n = strcspn(v, " ");
        out.printf(" var %.*s", static_cast<int>(n), v);
        v += n;
        if (*v) v++;
      }
      out.text("\n");
    } else if (row.type == OptionType::string) {
      out.printf("option name %s type string default %s\n", row.name,
                 *row.values ? row.values : "<empty>");
    } else {
      out.printf("option name %s type spin default %ld min %ld max %ld\n", row.name,
                 row.default_value, row.min, row.max);
    }
  }
}

void uci_options_set(char** tokens, int count) {
  for (const Option& row : OPTIONS) {
    const int words = word_count(row.name);
    if (row.type == OptionType::string) {
      // "setoption", "name", the name's words, "value", then any number of words.
      if (count < words + 3 || !spells(row.name, tokens + 2, words) ||
          strcasecmp(tokens[words + 2], "value"))
        continue;
      std::string text;
      for (int i = words + 3; i < count; i++) {
        if (!text.empty()) text += ' ';
        text += tokens[i];
      }
      if (text == "<empty>") text.clear();
      row.set(row, text.c_str());
      return;
    }
    // "setoption", "name", the name's words, one word before the value, the value.
    if (row.type != OptionType::button && count == words + 4 &&
        spells(row.name, tokens + 2, words)) {
      row.set(row, tokens[count - 1]);
      return;
    }
  }
  // Shorter lines name no value: nothing to set, as before string options.
  if (count < 5) return;
  // The name may be as long as the line, more than an OutputText holds.
  output_printf("unknown option '%s'\n", tokens[2]);
}

bool uci_options_names_string(char** tokens, int count) {
  for (const Option& row : OPTIONS) {
    const int words = word_count(row.name);
    if (row.type == OptionType::string && count == words + 3 &&
        spells(row.name, tokens + 2, words) && !strcasecmp(tokens[count - 1], "value"))
      return true;
  }
  return false;
}

#ifdef TAVREL_TUNE
void uci_options_print_spsa() {
  OutputText out;
  char line[160];
  for (int i = 0; i < STRONG_PARAM_COUNT; i++) {
    strong_param_spsa_line(STRONG_PARAM_ROWS[i], line, sizeof line);
    out.printf("%s\n", line);
  }
}
#endif

bool uci_options_press(char** tokens, int count) {
  for (const Option& row : OPTIONS) {
    if (row.type != OptionType::button) continue;
    const int words = word_count(row.name);
    // "setoption", "name", the name's words; a value after them is not read.
    if ((count == words + 2 || count == words + 4) && spells(row.name, tokens + 2, words)) {
      // Buttons act on the table, which a running search uses.
      if (uci_require_idle("setoption")) row.set(row, nullptr);
      return true;
    }
  }
  return false;
}
