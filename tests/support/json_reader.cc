/*
 * Parses JSON by recursive descent. A Reader keeps its position in the text and the first error;
 * Value picks a method by the next byte, and Array and Object call back into Value for what they
 * hold. A method that fails gives false or nothing, its callers stop at once, and Document turns
 * the recorded reason into a message with the byte reached. ReadJsonLines runs a fresh Reader on
 * each line and reports a bad one as a failed gtest expectation, so reading goes on with the next
 * line.
 */
#include "support/json_reader.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "base/utf8.h"

namespace faprobe::test {

namespace {

// Only views the text, which must outlive the Reader. Neither the position nor the error is reset,
// so one Reader serves one document.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Writes `error` only on failure. The position given is where reading stopped: "[1 2]" gives "no
  // comma between the items at byte 3".
  std::optional<JsonValue> Document(std::string& error) {
    std::optional<JsonValue> value = Value();
    Blanks();
    if (value && at_ != text_.size()) Fail("text after the value");
    // The error decides, not the value: for "1 2" a value was read, but the text after it makes
    // the whole result nothing.
    if (!error_.empty()) {
      error = error_ + " at byte " + std::to_string(at_);
      return std::nullopt;
    }
    return value;
  }

 private:
  // Keeps the first reason, so that a caller adding its own more general one does not hide what
  // went wrong further in.
  void Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
  }
  bool AtEnd() const { return at_ >= text_.size(); }
  // A zero byte in the text looks the same as the end here, so callers for which that matters ask
  // AtEnd as well.
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
  void Blanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
      ++at_;
    }
  }
  bool Take(char c) {
    if (Peek() != c || AtEnd()) return false;
    ++at_;
    return true;
  }
  // Takes the word whole or leaves the position alone. What follows is not looked at: "nullx"
  // reads as null, and the x is then refused by whoever reads on.
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // Leaves the position right after the value; blanks behind it are for the caller to skip.
  std::optional<JsonValue> Value() {
    Blanks();
    JsonValue value;
    if (Peek() == '{' && !AtEnd()) return Object();
    if (Peek() == '[' && !AtEnd()) return Array();
    if (Peek() == '"' && !AtEnd()) {
      value.kind = JsonValue::Kind::kString;
      if (!String(value.text)) return std::nullopt;
      return value;
    }
    // A new JsonValue is already of kind null, so nothing needs setting.
    if (Word("null")) return value;
    if (Word("true") || Word("false")) {
      value.kind = JsonValue::Kind::kBool;
      // The position is now just past the word, so the two bytes before it are "ue" for true and
      // "se" for false.
      value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return value;
    }
    return Number();
  }

  // Checks the form and keeps the spelling, without converting, so that tests can compare digits
  // exactly as they were written.
  std::optional<JsonValue> Number() {
    const std::size_t start = at_;
    Take('-');
    // A leading 0 must stand alone: "01" ends the number after the 0, and the 1 is then refused as
    // text after the value.
    if (Take('0')) {
    } else if (Peek() >= '1' && Peek() <= '9') {
      while (Peek() >= '0' && Peek() <= '9' && !AtEnd()) ++at_;
    } else {
      Fail("no value");
      return std::nullopt;
    }
    if (Take('.')) {
      // Reading goes on after this Fail; the loop below finds no digit, and the check of error_
      // before the value is built gives up.
      if (!(Peek() >= '0' && Peek() <= '9')) Fail("no digit after the point");
      while (Peek() >= '0' && Peek() <= '9' && !AtEnd()) ++at_;
    }
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!(Peek() >= '0' && Peek() <= '9')) Fail("no digit in the exponent");
      while (Peek() >= '0' && Peek() <= '9' && !AtEnd()) ++at_;
    }
    if (!error_.empty()) return std::nullopt;
    JsonValue value;
    value.kind = JsonValue::Kind::kNumber;
    value.number = std::string(text_.substr(start, at_ - start));
    return value;
  }

  // Four hex digits of either case, the highest first: "20AC" gives 0x20AC. False at the end of
  // the text or at another character, with no reason recorded.
  bool Hex4(uint32_t& code) {
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = Peek();
      if (AtEnd()) return false;
      ++at_;
      code <<= 4;
      if (c >= '0' && c <= '9') {
        code |= static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        code |= static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        code |= static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  // Expects the position just after the backslash. False leaves the reason to String, which names
  // the same one for every bad escape.
  bool Escape(std::string& out) {
    const char c = Peek();
    if (AtEnd()) return false;
    ++at_;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u': {
        uint32_t code = 0;
        if (!Hex4(code)) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
          uint32_t low = 0;
          // A high surrogate means nothing alone: the escape of a low one must follow directly.
          if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
          return false;
        }
        AppendUtf8(static_cast<char32_t>(code), out);
        return true;
      }
      default:
        return false;
    }
  }

  // The length of the well-formed UTF-8 sequence at at_, or 0.
  std::size_t Utf8Length() const {
    // The lead byte gives the length. 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could
    // only begin an overlong one, and from 0xF5 on the code would pass 0x10FFFF.
    const auto lead = static_cast<uint8_t>(text_[at_]);
    std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                                                        : 0;
    if (length == 0 || at_ + length > text_.size()) return 0;
    // Drops the length bits of the lead, then adds six bits per following byte: E2 82 AC gives 2,
    // 0x82, 0x20AC.
    uint32_t code = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<uint8_t>(text_[at_ + i]);
      if ((next & 0xC0) != 0x80) return 0;
      code = (code << 6) | (next & 0x3Fu);
    }
    const uint32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Refuses what the lead byte alone cannot rule out: overlong forms (E0 80 80 gives 0, below
    // 0x800), surrogates (ED A0 80 gives 0xD800) and codes above the last one.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
  }

  // The caller has seen the opening quote. Decoded bytes are appended to `out`, which may hold
  // part of the string when this fails.
  bool String(std::string& out) {
    ++at_;  // the opening quote
    while (true) {
      if (AtEnd()) {
        Fail("a string without its end");
        return false;
      }
      // Unsigned, because where char is signed a byte from 0x80 up would be negative and pass for
      // a control character.
      const auto byte = static_cast<uint8_t>(text_[at_]);
      if (byte == '"') {
        ++at_;
        return true;
      }
      if (byte < 0x20) {
        Fail("a control character in a string");
        return false;
      }
      if (byte == '\\') {
        ++at_;
        if (!Escape(out)) {
          Fail("an escape the standard does not name");
          return false;
        }
        continue;
      }
      if (byte < 0x80) {
        out += text_[at_++];
        continue;
      }
      const std::size_t length = Utf8Length();
      if (length == 0) {
        Fail("a byte that is no part of well-formed UTF-8");
        return false;
      }
      out.append(text_.substr(at_, length));
      at_ += length;
    }
  }

  std::optional<JsonValue> Array() {
    ++at_;
    JsonValue value;
    value.kind = JsonValue::Kind::kArray;
    Blanks();
    if (Take(']')) return value;
    while (true) {
      // After a comma an item is required, so "[1,]" fails in Value at the bracket.
      std::optional<JsonValue> item = Value();
      if (!item) return std::nullopt;
      value.items.push_back(std::move(*item));
      Blanks();
      if (Take(']')) return value;
      if (!Take(',')) {
        Fail("no comma between the items");
        return std::nullopt;
      }
    }
  }

  std::optional<JsonValue> Object() {
    ++at_;
    JsonValue value;
    value.kind = JsonValue::Kind::kObject;
    Blanks();
    if (Take('}')) return value;
    while (true) {
      Blanks();
      std::string name;
      // After a comma this also refuses a closing brace. When String fails, its own reason was
      // recorded first and stays.
      if (Peek() != '"' || AtEnd() || !String(name)) {
        Fail("a member without a name in quotes");
        return std::nullopt;
      }
      if (value.Member(name) != nullptr) {
        Fail("the member " + name + " twice");
        return std::nullopt;
      }
      Blanks();
      if (!Take(':')) {
        Fail("no colon after a member's name");
        return std::nullopt;
      }
      std::optional<JsonValue> member = Value();
      if (!member) return std::nullopt;
      value.members.push_back(JsonMember{std::move(name), std::move(*member)});
      Blanks();
      if (Take('}')) return value;
      if (!Take(',')) {
        Fail("no comma between the members");
        return std::nullopt;
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

// The pointer leads into `members` and holds only until that vector changes. A value that is no
// object has no members and gives null.
const JsonValue* JsonValue::Member(std::string_view name) const {
  for (const auto& [key, value] : members) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::optional<JsonValue> ReadJson(std::string_view text, std::string& error) {
  return Reader(text).Document(error);
}

// A line that cannot be read is left out of the rows, so later rows then move up by one. An empty
// line counts as a bad one.
std::vector<JsonValue> ReadJsonLines(std::string_view text) {
  std::vector<JsonValue> rows;
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "the last line has no line feed";
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    std::string error;
    std::optional<JsonValue> value = ReadJson(line, error);
    EXPECT_TRUE(value.has_value()) << error << ": " << line;
    if (value) {
      EXPECT_EQ(value->kind, JsonValue::Kind::kObject) << line;
      rows.push_back(std::move(*value));
    }
    // For a last line without a line feed this is one past the size, which ends the loop too.
    at = end + 1;
  }
  return rows;
}

std::vector<std::string> MemberNames(const JsonValue& object) {
  std::vector<std::string> names;
  for (const auto& member : object.members) names.push_back(member.first);
  return names;
}

}  // namespace faprobe::test
