#include "cli/command_text_check.h"

#include <algorithm>

#include "texts/warning_text.h"

namespace faprobe {

namespace {

// Whether a word that begins with "/" has an effect: "/M" anywhere in it
// selects monochrome, and one that ends in "/S" or "/D" with a blank after
// it sets that option.
bool NamesAnOption(std::string_view word) {
  return word.find("/M") != std::string_view::npos || word.ends_with("/S") || word.ends_with("/D");
}

}  // namespace

std::vector<std::string> CommandTextWarnings(std::string_view commandText,
                                             const RunOptions& options) {
  std::vector<std::string> lines;
  const std::size_t exclusion = commandText.find("/E");
  const std::string_view head = commandText.substr(0, exclusion);
  // The area list: from the first "(" to the first ")" after it. Its words
  // are the areas, whatever they hold.
  const std::size_t open = commandText.find('(');
  const std::size_t shut = commandText.find(')');
  const bool listed =
      open != std::string_view::npos && shut != std::string_view::npos && shut > open;
  std::vector<std::string_view> warned;
  std::size_t at = 0;
  while (at < head.size()) {
    const std::size_t blank = head.find(' ', at);
    const std::size_t end = blank == std::string_view::npos ? head.size() : blank;
    const std::string_view word = head.substr(at, end - at);
    const bool inList = listed && at <= shut && end > open;
    at = end + 1;
    if (word.empty() || inList || NamesAnOption(word)) continue;
    if (std::find(warned.begin(), warned.end(), word) != warned.end()) continue;
    warned.push_back(word);
    lines.push_back(word.starts_with('/') ? UnknownOptionWarning(word) : NoOptionWarning(word));
  }
  // The line's last word, when it is the option itself and nothing else
  // on the line set that option.
  if (exclusion == std::string_view::npos) {
    if (commandText.ends_with("/S") && !options.showSize) {
      lines.push_back(OptionWithoutBlankWarning("/S", commandText));
    } else if (commandText.ends_with("/D") && !options.stampDate) {
      lines.push_back(OptionWithoutBlankWarning("/D", commandText));
    }
  }
  return lines;
}

}  // namespace faprobe
