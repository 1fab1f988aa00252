#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdint>
#include <string_view>

#include "host/program_arguments.h"

namespace faprobe {

namespace {

void AppendUtf8(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 as UTF-8. A surrogate that pairs with none is written as UTF-8
// would write its number, three bytes that no reader of UTF-8 takes for a
// character.
std::string Utf8OfWide(std::wstring_view wide) {
  std::string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    uint32_t code = static_cast<uint16_t>(wide[i]);
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < wide.size()) {
      const uint32_t low = static_cast<uint16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(code, out);
  }
  return out;
}

// An argument of the ANSI code page as UTF-8.
std::string Utf8OfCodePage(const char* argument) {
  const int length = MultiByteToWideChar(CP_ACP, 0, argument, -1, nullptr, 0);
  if (length <= 0) return argument;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, argument, -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length - 1));  // the NUL
  return Utf8OfWide(wide);
}

}  // namespace

std::vector<std::string> ArgumentTexts(int argc, const char* const* argv) {
  std::vector<std::string> texts;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr && count == argc) {
    for (int i = 0; i < argc; ++i) texts.push_back(Utf8OfWide(wide[i]));
  } else {
    for (int i = 0; i < argc; ++i) texts.push_back(Utf8OfCodePage(argv[i]));
  }
  if (wide != nullptr) LocalFree(wide);
  return texts;
}

}  // namespace faprobe
