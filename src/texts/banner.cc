/*
 * Fills in the start banner, adding the version text to the first line; the empty strings are its
 * blank lines.
 */
#include "texts/banner.h"

#include "base/version.h"

namespace faprobe {

std::array<std::string, 6> BannerLines() {
  return {
      "        FAPROBE v" + std::string(kVersionText) + "  June 28, 1993",
      "       (c) 2026 the FAPROBE developers",
      "",
      "     This version works with ZORV  v6.10",
      "",
      "",
  };
}

}  // namespace faprobe
