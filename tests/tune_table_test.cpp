// The tuning build's table of the Strong search's numbers, compiled on its own with TAVREL_TUNE:
// rows that OpenBench's SPSA page and the UCI option list can take.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "search/strong/params.h"

namespace {

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, ',');) {
    const size_t a = f.find_first_not_of(' '), b = f.find_last_not_of(' ');
    fields.push_back(a == std::string::npos ? "" : f.substr(a, b - a + 1));
  }
  return fields;
}

TEST(TuneTable, RowsAreWholeAndDistinct) {
  ASSERT_GT(STRONG_PARAM_COUNT, 20);
  std::set<std::string> names;
  for (int i = 0; i < STRONG_PARAM_COUNT; i++) {
    const StrongParam& row = STRONG_PARAM_ROWS[i];
    // One word: OpenBench passes "NAME=value" pairs cut at blanks.
    for (const char* c = row.name; *c; c++)
      EXPECT_TRUE(std::isupper(static_cast<unsigned char>(*c)) || *c == '_' ||
                  std::isdigit(static_cast<unsigned char>(*c)))
          << row.name;
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_LT(row.min, row.max) << row.name;
    EXPECT_GE(row.default_value, row.min) << row.name;
    EXPECT_LE(row.default_value, row.max) << row.name;
    EXPECT_EQ(*row.value, row.default_value) << row.name;
    EXPECT_EQ(strong_param_find(row.name), &row);
  }
  EXPECT_EQ(strong_param_find("rfp_margin"), strong_param_find("RFP_MARGIN"));
  EXPECT_EQ(strong_param_find("RFP"), nullptr);
  EXPECT_EQ(strong_param_find(""), nullptr);
}

// Each line splits as OpenBench's page splits it: seven fields, the type "int", the current
// value, the range, a final step above zero and the final learning rate.
TEST(TuneTable, SpsaLinesTakeTheCurrentValue) {
  for (int i = 0; i < STRONG_PARAM_COUNT; i++) {
    const StrongParam& row = STRONG_PARAM_ROWS[i];
    char text[160];
    const int saved = *row.value;
    *row.value = row.max;
    ASSERT_LT(strong_param_spsa_line(row, text, sizeof text), static_cast<int>(sizeof text));
    *row.value = saved;
    const std::vector<std::string> f = fields_of(text);
    ASSERT_EQ(f.size(), 7u) << text;
    EXPECT_EQ(f[0], row.name);
    EXPECT_EQ(f[1], "int");
    EXPECT_EQ(std::stoi(f[2]), row.max);
    EXPECT_EQ(std::stoi(f[3]), row.min);
    EXPECT_EQ(std::stoi(f[4]), row.max);
    EXPECT_GE(std::stod(f[5]), 0.5) << text;
    EXPECT_LE(std::stod(f[5]), (row.max - row.min) / 2.0) << text;
    EXPECT_DOUBLE_EQ(std::stod(f[6]), 0.002);
  }
  const StrongParam& rfp = *strong_param_find("RFP_MARGIN");
  char text[160];
  strong_param_spsa_line(rfp, text, sizeof text);
  EXPECT_STREQ(text, "RFP_MARGIN, int, 75, 30, 150, 6, 0.002");
}

}  // namespace
