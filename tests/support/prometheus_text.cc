/*
 * Checks a metrics text line by line and collects what it holds. ReadMetricsText sends lines that
 * start with # to ReadFamilyLine and all others to ReadSample, and itself keeps the rules that
 * span lines: a metric's samples stand together and no series comes twice. The first broken rule
 * ends the read, with the line number put before the reason, and nothing read so far is returned.
 * SampleValue then looks up one value in a finished read.
 */
#include "support/prometheus_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace faprobe::test {

namespace {

bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

bool IsMetricName(std::string_view name) {
  if (name.empty() || !IsNameStart(name[0])) return false;
  for (const char c : name) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}

// Label names follow the rule for metric names, less the colon.
bool IsLabelName(std::string_view name) {
  return IsMetricName(name) && name.find(':') == std::string_view::npos;
}

// Reads `name{labels} value` into `sample`; false with `error` set.
bool ReadSample(std::string_view line, MetricSample& sample, std::string& error) {
  std::size_t at = 0;
  while (at < line.size() && IsNameChar(line[at])) ++at;
  sample.name = std::string(line.substr(0, at));
  // The comma expression sets the reason and yields false; the other refusals here use the same
  // form.
  if (!IsMetricName(sample.name)) return (error = "a sample without a metric name"), false;
  if (at < line.size() && line[at] == '{') {
    ++at;
    // One label per turn. The comma after a value is taken inside the turn, so one before the
    // closing brace is accepted.
    while (at < line.size() && line[at] != '}') {
      const std::size_t nameStart = at;
      while (at < line.size() && IsNameChar(line[at])) ++at;
      const std::string label(line.substr(nameStart, at - nameStart));
      if (!IsLabelName(label)) return (error = "a label without a name"), false;
      if (line.substr(at, 2) != "=\"") return (error = "a label without =\""), false;
      at += 2;
      std::string value;
      while (at < line.size() && line[at] != '"') {
        if (line[at] == '\\') {
          // A backslash at the very end gives a zero byte here, which the next check refuses like
          // any unknown escape.
          const char next = at + 1 < line.size() ? line[at + 1] : '\0';
          if (next != '\\' && next != '"' && next != 'n') {
            return (error = "an escape the format does not have"), false;
          }
          value += next == 'n' ? '\n' : next;
          at += 2;
          continue;
        }
        value += line[at++];
      }
      if (at >= line.size()) return (error = "a label value without its end"), false;
      ++at;
      // The map takes the first value of a label only, so a failed insertion shows the name was
      // already there.
      if (!sample.labels.emplace(label, value).second) return (error = "a label twice"), false;
      if (at < line.size() && line[at] == ',') ++at;
    }
    if (at >= line.size()) return (error = "labels without their end"), false;
    ++at;
  }
  if (at >= line.size() || line[at] != ' ') return (error = "no blank before the value"), false;
  // Everything after the one blank is the value; a second blank means that more follows, such as a
  // timestamp.
  const std::string value(line.substr(at + 1));
  if (value.find(' ') != std::string::npos) return (error = "a timestamp or more after it"), false;
  char* end = nullptr;
  sample.value = std::strtod(value.c_str(), &end);
  // strtod must use up the whole text: for "12x" it stops before the x. Empty text needs its own
  // check, since there the end equals the start. NaN and +Inf are read as numbers.
  if (value.empty() || end != value.c_str() + value.size()) return (error = "a value"), false;
  return true;
}

// A line "# HELP name text" or "# TYPE name type"; other comments are let be.
bool ReadFamilyLine(std::string_view line, MetricsRead& read, const std::set<std::string>& seen,
                    std::string& error) {
  const bool help = line.starts_with("# HELP ");
  const bool type = line.starts_with("# TYPE ");
  if (!help && !type) return true;
  // Both prefixes are seven characters long.
  const std::string_view rest = line.substr(7);
  const std::size_t blank = rest.find(' ');
  const std::string name(rest.substr(0, blank));
  // This must come before the text is cut out at blank + 1: with no blank that sum would wrap to 0
  // and give the whole rest.
  if (!IsMetricName(name) || blank == std::string_view::npos) {
    return (error = "a HELP or TYPE line without a name and a text"), false;
  }
  // `seen` holds each metric that already has samples, the current one included.
  if (seen.count(name) != 0) return (error = "a HELP or TYPE line after samples"), false;
  // The two kinds are kept apart, so a metric may have one line of each, in either order.
  auto& lines = help ? read.help : read.types;
  if (!lines.emplace(name, std::string(rest.substr(blank + 1))).second) {
    return (error = "a second HELP or TYPE line"), false;
  }
  static const std::set<std::string> kTypes = {"counter", "gauge", "histogram", "summary",
                                               "untyped"};
  if (type && kTypes.count(std::string(rest.substr(blank + 1))) == 0) {
    return (error = "a type the format does not have"), false;
  }
  return true;
}

}  // namespace

std::optional<MetricsRead> ReadMetricsText(std::string_view text, std::string& error) {
  MetricsRead read;
  // Also lets the search for a line feed in the loop below find one for every line.
  if (!text.empty() && text.back() != '\n') {
    error = "the last line has no line feed";
    return std::nullopt;
  }
  std::set<std::string> done;  // metrics whose samples are over
  std::set<std::string> series;
  std::string current;
  std::size_t number = 0;
  for (std::size_t at = 0; at < text.size(); ++number) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const std::string where = "line " + std::to_string(number + 1) + ": ";
    if (line.starts_with("#")) {
      // The current metric is not in `done` yet, but a HELP or TYPE line for it would come after
      // samples just the same.
      std::set<std::string> seen = done;
      if (!current.empty()) seen.insert(current);
      if (!ReadFamilyLine(line, read, seen, error)) return error = where + error, std::nullopt;
      continue;
    }
    MetricSample sample;
    if (!ReadSample(line, sample, error)) return error = where + error, std::nullopt;
    // A new name closes the metric before it. Samples of a, b and a again fail at the third,
    // because a is in `done` by then.
    if (sample.name != current) {
      if (done.count(sample.name) != 0) {
        return error = where + "the samples of a metric apart", std::nullopt;
      }
      if (!current.empty()) done.insert(current);
      current = sample.name;
    }
    // The labels come from a map and so in sorted order: the same labels written in another order
    // give the same key and count as a repeat.
    std::string key = sample.name;
    for (const auto& [name, value] : sample.labels) key += "\n" + name + "=" + value;
    if (!series.insert(key).second) return error = where + "a sample twice", std::nullopt;
    read.samples.push_back(std::move(sample));
  }
  return read;
}

// Labels not asked for are ignored, so an empty `labels` matches every sample of that name. With
// none found the test fails and -1 comes back; with several it fails and the last one's value
// does.
double SampleValue(const MetricsRead& read, const std::string& name,
                   const std::map<std::string, std::string>& labels) {
  const MetricSample* found = nullptr;
  int count = 0;
  for (const MetricSample& sample : read.samples) {
    if (sample.name != name) continue;
    bool all = true;
    for (const auto& [label, value] : labels) {
      const auto it = sample.labels.find(label);
      all = all && it != sample.labels.end() && it->second == value;
    }
    if (!all) continue;
    found = &sample;
    ++count;
  }
  EXPECT_EQ(count, 1) << name;
  return found == nullptr ? -1 : found->value;
}

}  // namespace faprobe::test
