/*
 * Joins the settings and the command text into one request, options before colours.
 */
#include "cli/run_request.h"

namespace faprobe {

RunRequest RequestFor(std::string_view commandText, const RunSettings& settings) {
  RunRequest request;
  request.settings = settings;
  request.commandText = std::string(commandText);
  request.options = ReadRunOptions(request.commandText);
  // Set before ColorSchemeFor reads it; a false noColor leaves "/M" standing.
  if (settings.noColor) request.options.monochrome = true;
  request.colors = ColorSchemeFor(request.options);
  return request;
}

}  // namespace faprobe
