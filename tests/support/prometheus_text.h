// A strict reader of the Prometheus text format as node_exporter's textfile
// collector takes it, for the tests of the metrics file: comment lines,
// "# HELP name text" and "# TYPE name type" before a metric's samples (each
// once, the samples of a metric together), samples "name{label="value",...}
// value" with names and label names of the format's characters, label
// values with only the escapes \\, \" and \n, a value that is a number, no
// timestamp (which the collector refuses), no two samples with the same
// name and labels, and every line ended by a line feed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace faprobe::test {

struct MetricSample {
  std::string name;
  std::map<std::string, std::string> labels;  // values with their escapes decoded
  double value = 0;
};

struct MetricsRead {
  std::vector<MetricSample> samples;
  std::map<std::string, std::string> types;  // metric name: its TYPE
  std::map<std::string, std::string> help;   // metric name: its HELP
};

// The samples of `text`, or nothing with `error` saying which line breaks
// the format.
std::optional<MetricsRead> ReadMetricsText(std::string_view text, std::string& error);

// The value of the one sample named `name` whose labels include `labels`;
// the test fails when there is not exactly one.
double SampleValue(const MetricsRead& read, const std::string& name,
                   const std::map<std::string, std::string>& labels);

}  // namespace faprobe::test
