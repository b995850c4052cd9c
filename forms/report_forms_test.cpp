// The escaping of the CSV and JSON forms, and their records for lines with no own name.
#include <gtest/gtest.h>

#include "forms/report_csv.h"
#include "forms/report_json.h"

namespace {

// One input with the exact text both escapers must append for it, so a row shows where the two
// forms part: CSV quotes only some fields, JSON quotes every string.
struct EscapeCase {
  std::string_view text;
  std::string_view csv;
  std::string_view json;
};

class Escaping : public testing::TestWithParam<EscapeCase> {};

TEST_P(Escaping, QuotesWhatMustBeQuoted) {
  std::string csv;
  append_csv_field(csv, GetParam().text);
  EXPECT_EQ(csv, GetParam().csv);
  std::string json;
  append_json_string(json, GetParam().text);
  EXPECT_EQ(json, GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Escaping,
    testing::Values(EscapeCase{"", "", "\"\""}, EscapeCase{"霊夢", "霊夢", "\"霊夢\""},
                    EscapeCase{"a,b", "\"a,b\"", "\"a,b\""},
                    EscapeCase{"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \\\"hi\\\"\""},
                    EscapeCase{"two\nlines\r", "\"two\nlines\r\"", "\"two\\u000alines\\u000d\""},
                    EscapeCase{" padded", "\" padded\"", "\" padded\""},
                    EscapeCase{"back\\slash\t", "back\\slash\t", "\"back\\\\slash\\u0009\""}));

TEST(ExportRecords, NameNoOwnAsEmptyOrNull) {
  // The date and rival are left to their defaults here, so the CSV record ends in two bare commas
  // and the JSON record in two nulls.
  const LineFields unknown_own{Own::no_name, Opponent{'b'}, Outcome::loss};
  std::string csv;
  append_export_csv(csv, 7, unknown_own);
  EXPECT_EQ(csv, "7,,魔理沙,loss,,\n");
  std::string json;
  append_export_json(json, true, 7, unknown_own);
  EXPECT_EQ(json,
            "\n  {\"number\": 7, \"own\": null, \"opponent\": \"魔理沙\", \"outcome\": \"loss\", "
            "\"date\": null, \"rival\": null}");
}

// A date as it was recorded, with its offset, and a rival's name escaped as each form escapes.
TEST(ExportRecords, EndInTheDateAndTheRival) {
  const LineFields won{Own{'a'}, Opponent{'b'}, Outcome::win};
  // The seconds are 07:45:03 UTC, and five and a half hours back give the local 02:15:03. The half
  // hour also checks the minutes of a negative offset.
  const FactTime date{1798184703, -5 * 3600 - 1800};
  std::string csv;
  append_export_csv(csv, 3, won, date, "たろう, \"二代目\"");
  EXPECT_EQ(csv, "3,霊夢,魔理沙,win,2026-12-25T02:15:03-05:30,\"たろう, \"\"二代目\"\"\"\n");
  std::string json;
  append_export_json(json, false, 3, won, date, "たろう, \"二代目\"");
  EXPECT_EQ(
      json,
      ",\n  {\"number\": 3, \"own\": \"霊夢\", \"opponent\": \"魔理沙\", \"outcome\": \"win\", "
      "\"date\": \"2026-12-25T02:15:03-05:30\", \"rival\": \"たろう, \\\"二代目\\\"\"}");
}

}  // namespace
