/*
 * Runs a table of typed lines through AnswerFromLine, where nullopt stands for a refused line and
 * an empty string for an accepted empty answer.
 */
#include "console/line_answer.h"

#include <gtest/gtest.h>

namespace faprobe {
namespace {

TEST(LineAnswer, AnswersAndRefusals) {
  struct Case {
    std::string_view line;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"  fgh  ", "fgh"},
      {"F,G", std::nullopt},
      {"\"F,G\"", "F,G"},
      {"", ""},
      {"    ", ""},
      {"\t\n fgh", "fgh"},
      {"\"  open quote", "  open quote"},
      {"\"a\"  \t", "a"},
      {"\"a\"b", std::nullopt},
      {"a\"b", "a\"b"},
      {"FG ,", std::nullopt},
      {",", std::nullopt},
      {"Mixed Case x", "Mixed Case x"},
      {"ab\t", "ab\t"},  // only blanks are trimmed from an unquoted answer
  };
  for (const Case& c : cases) {
    // The brackets make leading and trailing blanks visible when a case fails.
    EXPECT_EQ(AnswerFromLine(c.line), c.want) << "[" << c.line << "]";
  }
}

}  // namespace
}  // namespace faprobe
