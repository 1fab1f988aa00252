/*
 * Builds the box as six strings by padding or cutting each text to kInside characters and setting
 * it between two frame characters. Widths are counted in bytes, so one byte has to stand for one
 * screen column, as it does in code page 437 but not in UTF-8.
 */
#include "texts/title_box.h"

#include "base/version.h"

namespace faprobe {

namespace {

constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD';
constexpr char kVertical = '\xBA';
constexpr std::size_t kInside = 77;

std::string Framed(std::string_view inside) {
  std::string line(1, kVertical);
  line += inside;
  line += kVertical;
  return line;
}

}  // namespace

std::string CentredAmongBlanks(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  // The division rounds down: "ab" in 5 gets 1 blank here, and the append below adds the other 2.
  const std::size_t left = (width - text.size()) / 2;
  std::string line(left, ' ');
  line += text;
  line.append(width - line.size(), ' ');
  return line;
}

std::array<std::string, 6> TitleBoxLines() {
  return {
      kTopLeft + std::string(kInside, kHorizontal) + kTopRight,
      Framed(CentredAmongBlanks("FAPROBE  v" + std::string(kVersionText), kInside)),
      Framed(CentredAmongBlanks(kTitleBoxNotice, kInside)),
      Framed(std::string(kInside, ' ')),
      Framed(CentredAmongBlanks(kTitleBoxAddress, kInside)),
      kBottomLeft + std::string(kInside, kHorizontal) + kBottomRight,
  };
}

}  // namespace faprobe
