#include "cli/run_options.h"

#include <cstddef>

#include "base/ascii_text.h"

namespace faprobe {

RunOptions ReadRunOptions(std::string_view commandText) {
  RunOptions options;
  options.monochrome = commandText.find("/M") != std::string_view::npos;
  // "/E" takes the whole rest of the line: drive letters, and whatever else
  // follows, become the excluded set.
  const std::size_t e = commandText.find("/E");
  if (e != std::string_view::npos) {
    options.excludedDrives = AsciiUpper(trimBlanks(commandText.substr(e + 2)));
  }
  options.showSize = commandText.find("/S ") != std::string_view::npos;
  options.stampDate = commandText.find("/D ") != std::string_view::npos;
  return options;
}

ColorScheme ColorSchemeFor(const RunOptions& options) {
  if (!options.monochrome) return ColorScheme{};
  return ColorScheme{7, 7, 7, 7, 7};
}

}  // namespace faprobe
