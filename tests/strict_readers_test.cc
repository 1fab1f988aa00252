// The strict readers that the tests of the JSON Lines and metrics outputs
// read them with: what they refuse, so that a test that passes through them
// shows the output is of its format.
#include <gtest/gtest.h>

#include <string>

#include "support/json_reader.h"
#include "support/prometheus_text.h"

namespace faprobe::test {
namespace {

TEST(StrictReadersTest, JsonThatIsNotStrictIsRefused) {
  const std::string refused[] = {
      "{\"a\":1,}",
      "{\"a\":NaN}",
      "{\"a\":1,\"a\":2}",
      "{\"a\":\"\x01\"}",
      "{\"a\":\"\x82\"}",
      "[1 2]",
      "01",
      "{\"a\":\"\\x82\"}",
      "{'a':1}",
      "{\"a\":1} x",
      "{\"a\":\"\\ud800\"}",
      "1.",
  };
  for (const std::string& text : refused) {
    std::string error;
    EXPECT_FALSE(ReadJson(text, error).has_value()) << text;
  }
  std::string error;
  const std::optional<JsonValue> value =
      ReadJson("{\"a\":[1,-2.5e3,true,null],\"b\":\"caf\\u00e9 \\\\x82\"}", error);
  ASSERT_TRUE(value.has_value()) << error;
  EXPECT_EQ(value->Member("b")->text, "café \\x82");
  EXPECT_EQ(value->Member("a")->items[1].number, "-2.5e3");
}

TEST(StrictReadersTest, MetricsThatBreakTheTextFormatAreRefused) {
  const std::string refused[] = {
      "m 1",                                    // no line feed at the end
      "m{a=\"1\"} 1 1700000000\n",              // a timestamp
      "m{a=\"x\\y\"} 1\n",                      // an escape the format lacks
      "m 1\nm 2\n",                             // a sample twice
      "m 1\nn 1\nm{a=\"1\"} 2\n",               // a metric's samples apart
      "# TYPE m gauge\n# TYPE m gauge\nm 1\n",  // TYPE twice
      "m 1\n# TYPE m gauge\n",                  // TYPE after the samples
      "1m 1\n",                                 // a name
      "m{1a=\"1\"} 1\n",                        // a label name
      "m one\n",                                // a value
      "# TYPE m thing\nm 1\n",                  // a type
  };
  for (const std::string& text : refused) {
    std::string error;
    EXPECT_FALSE(ReadMetricsText(text, error).has_value()) << text;
  }
  std::string error;
  const std::optional<MetricsRead> read = ReadMetricsText(
      "# faprobe metrics\n# HELP m It.\n# TYPE m gauge\nm{a=\"x\\\\y\\\"\"} 1.5\n", error);
  ASSERT_TRUE(read.has_value()) << error;
  EXPECT_EQ(SampleValue(*read, "m", {{"a", "x\\y\""}}), 1.5);
}

}  // namespace
}  // namespace faprobe::test
