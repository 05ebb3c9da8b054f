// The option table: one row per option, pointing at its field of the engine's option values
// with its range, and the one setter that reads, checks and writes every row.
#include "uci/options.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <variant>

#include "board/output.h"
#include "board/require.h"
#include "search/search.h"
#include "threads/pool.h"
#include "uci/front_end.h"

namespace {

enum class OptionType { check, spin, button, combo, string };

// How a spin's range check prints a refused value: as an int, an unsigned long or a long.
enum class Shown : uint8_t { as_int, as_unsigned_long, as_long };

#ifdef TAVREL_TUNE
// A number of the Strong search (search/strong/params.h), kept in its own table.
struct StrongNumber {
  int* value;
  int default_value;
};
#else
struct StrongNumber {};
#endif

// Where a row's value lives; nothing for a button.
using OptionField =
    std::variant<std::monostate, bool EngineOptions::*, int EngineOptions::*,
                 int16_t EngineOptions::*, int64_t EngineOptions::*, uint32_t EngineOptions::*,
                 SearchType EngineOptions::*, std::string EngineOptions::*, StrongNumber>;

// A spin's range and the words of its check: a value out of [min, max] ends the program with
// "<subject> was too big <value> vs max <max>" (Words::were: "were too many", "were too few").
enum class Words : uint8_t { was, were };
struct Range {
  long min = 0, max = 0;
  const char* subject = nullptr;  // nullptr: the option's name
  Words words = Words::was;
  Shown shown = Shown::as_int;
};

struct Option {
  const char* name;  // words separated by single blanks ("Move Overhead")
  OptionType type;
  // check: a bool; spin: a number (its default is the field's); combo: a SearchType indexing
  // `values`; string: a text ("" is shown as "<empty>").
  OptionField field;
  // What the engine does once the value is written (nullptr: nothing more).
  void (Engine::*changed)(const EngineOptions& before) = nullptr;
  Range range = {};              // spin only
  const char* values = nullptr;  // combo: the values, separated by single blanks
};

long number(const char* value) { return strtol(value, nullptr, 10); }

bool truth(const char* value) { return !strcasecmp(value, "true"); }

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

#ifdef TAVREL_TUNE
#define STRONG_PARAM_OPTION(name, value, min, max) \
  {#name,                                          \
   OptionType::spin,                               \
   StrongNumber{&strong_params::name, value},      \
   &Engine::apply_strong_params,                   \
   {min, max}},
#else
#define STRONG_PARAM_OPTION(name, value, min, max)
#endif

using E = EngineOptions;
using O = OptionType;

const Option OPTIONS[] = {
    {"Move Overhead", O::spin, &E::configured_overhead, nullptr, {0, 50000, "overhead"}},
    {"Hash",
     O::spin,
     &E::hash_mb,
     &Engine::apply_hash,
     {1, 32766, "hash size", Words::was, Shown::as_unsigned_long}},
    {"Ponder", O::check, &E::is_ponder_enabled},
    {"OwnBook", O::check, &E::own_book, &Engine::apply_own_book},
    {"Contempt",
     O::spin,
     &E::configured_contempt,
     &Engine::apply_search_options,
     {-250, 250, "contempt"}},
    {"Clear Hash", O::button, {}, &Engine::clear_hash},
    {"Standard Info", O::check, &E::standard_info, &Engine::apply_search_options},
    {"Threads",
     O::spin,
     &E::threads,
     &Engine::apply_threads,
     {1, POOL_HELPERS_MAX + 1, "threads", Words::were}},
    {"UCI_Chess960", O::check, &E::chess960, &Engine::apply_chess960},
    {"Search",
     O::combo,
     &E::configured_search_type,
     &Engine::apply_search_options,
     {},
     "Classic Strong"},
    {"MultiPV", O::spin, &E::multipv, &Engine::apply_search_options, {1, 256, "multipv"}},
    {"SyzygyPath", O::string, &E::syzygy_path, &Engine::apply_syzygy_path},
    {"SyzygyProbeDepth",
     O::spin,
     &E::syzygy_probe_depth,
     &Engine::apply_search_options,
     {1, 100, "syzygy probe depth"}},
    {"Syzygy50MoveRule", O::check, &E::syzygy_rule50, &Engine::apply_search_options},
    {"SyzygyProbeLimit",
     O::spin,
     &E::syzygy_probe_limit,
     &Engine::apply_syzygy_limit,
     {0, 7, "syzygy probe limit"}},
    {"UCI_LimitStrength", O::check, &E::limit_strength, &Engine::apply_search_options},
    {"UCI_Elo",
     O::spin,
     &E::elo,
     &Engine::apply_search_options,
     {LEVEL_ELO_MIN, LEVEL_ELO_MAX, "elo"}},
    {"Level Seed",
     O::spin,
     &E::level_seed,
     &Engine::apply_level_seed,
     {0, 2147483647, "level seed", Words::was, Shown::as_long}},
    {"EvalFile", O::string, &E::eval_file, &Engine::apply_eval_file},
    // The tuning build's numbers of the Strong search, after the options of every build.
    STRONG_PARAMS(STRONG_PARAM_OPTION)};
#undef STRONG_PARAM_OPTION

// The one range check.
void check_range(const Option& row, long value) {
  const Range& r = row.range;
  const bool above = value > r.max;
  if (!above && value >= r.min) return;
  char shown[32];
  if (r.shown == Shown::as_unsigned_long)
    snprintf(shown, sizeof shown, "%lu", static_cast<unsigned long>(value));
  else if (r.shown == Shown::as_long)
    snprintf(shown, sizeof shown, "%ld", value);
  else
    snprintf(shown, sizeof shown, "%d", static_cast<int>(value));
  const char* verb = r.words == Words::were ? (above ? "were too many" : "were too few")
                                            : (above ? "was too big" : "was too small");
  require(false, "%s %s %s vs %s %ld\n", r.subject ? r.subject : row.name, verb, shown,
          above ? "max" : "min", above ? r.max : r.min);
}

// The row's value in `options` as the "uci" reply shows a number (check: 0 or 1; combo: the
// index; string: 0).
long value_of(const Option& row, const EngineOptions& options) {
  return std::visit(
      [&](auto field) -> long {
        using F = decltype(field);
        if constexpr (std::is_same_v<F, StrongNumber>) {
#ifdef TAVREL_TUNE
          return field.default_value;
#else
          return 0;
#endif
        } else if constexpr (std::is_same_v<F, std::monostate> ||
                             std::is_same_v<F, std::string EngineOptions::*>) {
          return 0;
        } else {
          return static_cast<long>(options.*field);
        }
      },
      row.field);
}

// Writes the spin value `value`, already in range, as the field's type holds it.
void write_number(const Option& row, EngineOptions& options, long value) {
  std::visit(
      [&](auto field) {
        using F = decltype(field);
        if constexpr (std::is_same_v<F, StrongNumber>) {
#ifdef TAVREL_TUNE
          *field.value = static_cast<int>(value);
#endif
        } else if constexpr (std::is_same_v<F, int EngineOptions::*> ||
                             std::is_same_v<F, int16_t EngineOptions::*> ||
                             std::is_same_v<F, int64_t EngineOptions::*> ||
                             std::is_same_v<F, uint32_t EngineOptions::*>) {
          using T = std::remove_reference_t<decltype(options.*field)>;
          options.*field = static_cast<T>(value);
        }
      },
      row.field);
}

// The one setter: reads `text` as the row's type, writes the field and lets the engine act on
// it. A button has no text (nullptr).
void set(Engine& engine, const Option& row, const char* text) {
  const EngineOptions before = engine.options;
  EngineOptions& options = engine.options;
  switch (row.type) {
    case OptionType::check:
      options.*std::get<bool EngineOptions::*>(row.field) = truth(text);
      break;
    case OptionType::spin: {
      const long value = number(text);
      check_range(row, value);
      write_number(row, options, value);
      break;
    }
    case OptionType::combo: {
      const int index = combo_index(row.values, text);
      if (index < 0) {
        output_printf("info string unknown %s '%s', kept\n", row.name, text);
        return;
      }
      options.*std::get<SearchType EngineOptions::*>(row.field) = static_cast<SearchType>(index);
      break;
    }
    case OptionType::string:
      options.*std::get<std::string EngineOptions::*>(row.field) = text;
      break;
    case OptionType::button:
      break;
  }
  if (row.changed) (engine.*row.changed)(before);
}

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
  static const EngineOptions defaults;
  for (const Option& row : OPTIONS) {
    const long value = value_of(row, defaults);
    if (row.type == OptionType::button) {
      out.printf("option name %s type button\n", row.name);
    } else if (row.type == OptionType::check) {
      out.printf("option name %s type check default %s\n", row.name, value ? "true" : "false");
    } else if (row.type == OptionType::combo) {
      // The default is the value the field's default indexes; every value follows "var".
      const char* v = row.values;
      for (long i = 0; i < value; i++) v = strchr(v, ' ') + 1;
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
      const std::string& text = defaults.*std::get<std::string EngineOptions::*>(row.field);
      out.printf("option name %s type string default %s\n", row.name,
                 text.empty() ? "<empty>" : text.c_str());
    } else {
      out.printf("option name %s type spin default %ld min %ld max %ld\n", row.name, value,
                 row.range.min, row.range.max);
    }
  }
}

void uci_options_set(Engine& engine, char** tokens, int count) {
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
      set(engine, row, text.c_str());
      return;
    }
    // "setoption", "name", the name's words, one word before the value, the value.
    if (row.type != OptionType::button && count == words + 4 &&
        spells(row.name, tokens + 2, words)) {
      set(engine, row, tokens[count - 1]);
      return;
    }
  }
  // Shorter lines name no value: nothing to set, and nothing to report.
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

bool uci_options_press(Engine& engine, char** tokens, int count) {
  for (const Option& row : OPTIONS) {
    if (row.type != OptionType::button) continue;
    const int words = word_count(row.name);
    // "setoption", "name", the name's words; a value after them is not read.
    if ((count == words + 2 || count == words + 4) && spells(row.name, tokens + 2, words)) {
      // Buttons act on the table, which a running search uses.
      if (uci_require_idle(engine, "setoption")) set(engine, row, nullptr);
      return true;
    }
  }
  return false;
}
