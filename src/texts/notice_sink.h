// The one way a line of the run reaches standard error, but for the error
// report and the refusals made before the run: warnings, notes and the
// progress line while the run goes on, and the warnings kept for the end
// of a completed run.
//
// A line that comes up during the run is written at once, after what
// standard output was given before it, unless the outlet holds it: on the
// terminal that shows the screen it would land in the middle of the
// screen, out of the renderer's sight, so there it waits for the end of
// the run and comes first below the screen's last output, in the order
// the lines came up. Of the progress lines that SIGUSR1 asks for, one at
// most is held, the latest: a storm of requests leaves one line, not one
// per record that saw a request.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace faprobe {

// Where the lines go at once, and when they are held instead.
struct NoticeOutlet {
  // Whether a line that comes up now is held for the end of the run; none:
  // never.
  std::function<bool()> holds;
  // Writes one line at once; none: the line is lost.
  std::function<void(const std::string&)> write;
};

struct NoticeSink {
  NoticeOutlet outlet;
  // The lines held for the end of the run, in the order they came up.
  std::vector<std::string> held;
  // Where in `held` the held progress line stands, when one is held.
  std::optional<std::size_t> progressAt;
  // The warnings that only a completed run gives, for its end.
  std::vector<std::string> atCompletion;
  // Whether a warning came up, at once, held or for the completion:
  // --strict makes that exit code 1 when the run completes.
  bool warned = false;
};

// A line that is not a warning (the audit's notes): written or held.
void Note(NoticeSink& sink, std::string line);

// The progress line: written or held as Note does, but held it replaces a
// progress line held before.
void NoteProgress(NoticeSink& sink, std::string line);

// A warning: written or held as Note does.
void Warn(NoticeSink& sink, std::string line);

// A warning that counts only when the run completes: it comes at the end,
// after the held lines, and a run that ends otherwise never shows it.
void WarnAtCompletion(NoticeSink& sink, std::string line);

// A line that comes up before the screen is drawn on the terminal that
// will show it: held for the end of the run whatever the outlet says.
void HoldForEnd(NoticeSink& sink, std::string line);

// The lines for standard error at the end of the run: the held ones, then
// for a completed run its completion warnings, then `ending`, the ending's
// own lines.
std::vector<std::string> LinesAtEnd(const NoticeSink& sink, bool completed,
                                    std::vector<std::string> ending);

}  // namespace faprobe
