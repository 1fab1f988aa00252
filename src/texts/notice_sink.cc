/*
 * Sorts each line as it comes by asking the outlet at that moment: write it now, or keep it in the
 * sink. Held lines and completion warnings gather in separate lists, which LinesAtEnd copies
 * together without emptying them, so a second call gives the same lines again.
 */
#include "texts/notice_sink.h"

#include <utility>

namespace faprobe {

namespace {

bool Holds(const NoticeSink& sink) { return sink.outlet.holds && sink.outlet.holds(); }

void WriteNow(const NoticeSink& sink, const std::string& line) {
  if (sink.outlet.write) sink.outlet.write(line);
}

}  // namespace

void Note(NoticeSink& sink, std::string line) {
  if (Holds(sink)) {
    sink.held.push_back(std::move(line));
  } else {
    WriteNow(sink, line);
  }
}

void NoteProgress(NoticeSink& sink, std::string line) {
  if (!Holds(sink)) {
    WriteNow(sink, line);
    return;
  }
  if (sink.progressAt) {
    sink.held.erase(sink.held.begin() + static_cast<std::ptrdiff_t>(*sink.progressAt));
  }
  // The index is taken after the erase and before the push, so it names the new line's own slot:
  // with w1, p1, w2 held, p2 removes slot 1 and lands in slot 2.
  sink.progressAt = sink.held.size();
  sink.held.push_back(std::move(line));
}

void Warn(NoticeSink& sink, std::string line) {
  sink.warned = true;
  Note(sink, std::move(line));
}

void WarnAtCompletion(NoticeSink& sink, std::string line) {
  sink.warned = true;
  sink.atCompletion.push_back(std::move(line));
}

void HoldForEnd(NoticeSink& sink, std::string line) { sink.held.push_back(std::move(line)); }

std::vector<std::string> LinesAtEnd(const NoticeSink& sink, bool completed,
                                    std::vector<std::string> ending) {
  std::vector<std::string> lines = sink.held;
  if (completed) lines.insert(lines.end(), sink.atCompletion.begin(), sink.atCompletion.end());
  lines.insert(lines.end(), ending.begin(), ending.end());
  return lines;
}

}  // namespace faprobe
