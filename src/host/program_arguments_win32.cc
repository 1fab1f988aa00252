/*
 * Builds the texts from the process's wide command line, or argument by argument from argv; both
 * ways end in NarrowText.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string_view>

#include "host/program_arguments.h"
#include "host/system_text_win32.h"

namespace faprobe {

namespace {

// An argument of the ANSI code page as UTF-8.
std::string Utf8OfCodePage(const char* argument) {
  // With -1 for the length, the count includes the NUL: "/S" gives 3, and the text is cut back to
  // 2.
  const int length = MultiByteToWideChar(CP_ACP, 0, argument, -1, nullptr, 0);
  if (length <= 0) return argument;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, argument, -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length - 1));  // the NUL
  return NarrowText(wide);
}

}  // namespace

std::vector<std::string> ArgumentTexts(int argc, const char* const* argv) {
  std::vector<std::string> texts;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr && count == argc) {
    for (int i = 0; i < argc; ++i) texts.push_back(NarrowText(wide[i]));
  } else {
    for (int i = 0; i < argc; ++i) texts.push_back(Utf8OfCodePage(argv[i]));
  }
  // The list and its strings are one block, freed once, after the texts are copied out.
  if (wide != nullptr) LocalFree(wide);
  return texts;
}

}  // namespace faprobe
