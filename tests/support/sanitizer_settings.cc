/*
 * Merges the sanitizer variables of the current process into an environment meant for a child
 * program.
 */
#include "support/sanitizer_settings.h"

#include <cstdlib>
#include <string_view>

namespace faprobe::test {

std::vector<std::string> WithSanitizerSettings(std::vector<std::string> environment) {
  for (const std::string_view name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    const char* inherited = std::getenv(std::string(name).c_str());
    // An empty setting counts as unset, so it adds no entry.
    if (inherited == nullptr || *inherited == '\0') continue;
    const std::string prefix = std::string(name) + "=";
    bool merged = false;
    for (std::string& variable : environment) {
      if (variable.starts_with(prefix)) {
        // An inherited a=1 and an own b=2 become NAME=a=1:b=2; the own options stand last because
        // later ones override earlier ones.
        variable = prefix + inherited + ":" + variable.substr(prefix.size());
        merged = true;
        break;
      }
    }
    if (!merged) environment.push_back(prefix + inherited);
  }
  return environment;
}

}  // namespace faprobe::test
