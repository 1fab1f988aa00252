// The line being typed for ReadLine, and what each key does to it. Pure:
// no screen and no terminal, so every key can be tried on its own.
#pragma once

#include <cstddef>
#include <string>

namespace faprobe {

// The longest line that can be typed; a character past it rings the bell.
inline constexpr std::size_t kLineLimit = 255;

// What a key made of the line.
enum class Edit {
  kNone,   // the line may have changed; typing goes on
  kEnter,  // Enter: the line is finished
  kBreak,  // Ctrl+C or Ctrl+Break
};

struct LineEditor {
  std::string line;
  std::size_t cursor = 0;  // 0 to line.size()
  bool overwrite = false;  // Ins switches between inserting and overwriting
};

// Applies one key (one character, or NUL and a scan code) to the line.
// Each character that could not be taken because the line is full adds
// one to `bells`.
Edit ApplyKey(LineEditor& editor, const std::string& key, int& bells);

}  // namespace faprobe
