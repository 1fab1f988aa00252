/*
 * Builds the whole text of a metrics file, in the Prometheus text format, by appending to one
 * string. MetricsText begins with kMetricsFirstLine, by which MetricsFile knows a file it may
 * replace, then adds the area families, the audit's and the run's own. Each Family writes its head
 * when constructed, so its samples must all follow before the next Family is made. Label values
 * are escaped before they reach Family, which copies them as they are.
 */
#include "outputs/metrics_text.h"

#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "base/visible_text.h"

namespace faprobe {

namespace {

// The figures of one area identifier: two records of DATABASE.CFG with the
// same identifier add up, so that no two samples have the same labels.
std::vector<AreaFigures> ByIdentifier(const RunFigures* figures) {
  // Areas keep the order of their first appearance: A with 3 found, B, then A with 2 found gives A
  // with 5, then B. Null figures give no areas, and the area families then consist of their head
  // lines alone.
  std::vector<AreaFigures> merged;
  if (figures == nullptr) return merged;
  for (const AreaFigures& area : figures->areas) {
    // Points into merged, so it holds only for this pass: the push_back below may move the
    // elements.
    AreaFigures* same = nullptr;
    for (AreaFigures& known : merged) {
      if (known.id == area.id) same = &known;
    }
    if (same == nullptr) {
      merged.push_back(area);
      continue;
    }
    same->found += area.found;
    same->missing += area.missing;
    same->skipped += area.skipped;
    same->foundBytes += area.foundBytes;
    same->newlyMissing += area.newlyMissing;
    same->back += area.back;
    same->sizeDiffers += area.sizeDiffers;
  }
  return merged;
}

// The samples of one metric are written by it, its family lines first.
class Family {
 public:
  // The board and the name are kept as views, so the caller's text must outlive the Family.
  Family(std::string& out, std::string_view board, std::string_view name, std::string_view help)
      : out_(out), board_(board), name_(name) {
    out_ += "# HELP " + std::string(name) + " " + std::string(help) + "\n";
    out_ += "# TYPE " + std::string(name) + " gauge\n";
  }
  // A sample with the board's label, `labels` after it (each ,name="value"
  // already escaped), and the value as written.
  void Sample(std::string_view labels, std::string_view value) {
    // The board label always comes first, which is why every further label brings its own comma:
    // {board="/board",area="A",state="found"} 5.
    out_ += name_;
    out_ += "{board=\"";
    out_ += board_;
    out_ += '"';
    out_ += labels;
    out_ += "} ";
    out_ += value;
    out_ += '\n';
  }
  void Sample(std::string_view labels, int64_t value) { Sample(labels, std::to_string(value)); }

 private:
  std::string& out_;
  std::string_view board_;
  std::string_view name_;
};

std::string AreaLabel(const AreaFigures& area) {
  std::string label = ",area=\"";
  // Escaping comes after the conversion, so a quote or backslash in the visible text is escaped
  // too.
  AppendLabelValue(VisibleCp437(std::string_view(&area.id, 1)), label);
  return label + "\"";
}

void AppendAreaFamilies(std::string& out, std::string_view board,
                        const std::vector<AreaFigures>& areas) {
  // The areas are gone through once per family, because the format wants all samples of a metric
  // in one group.
  Family records(out, board, "faprobe_records",
                 "File records of the chosen areas that the run found, missing or skipped.");
  for (const AreaFigures& area : areas) {
    const std::string label = AreaLabel(area);
    records.Sample(label + ",state=\"found\"", area.found);
    records.Sample(label + ",state=\"missing\"", area.missing);
    records.Sample(label + ",state=\"skipped\"", area.skipped);
  }
  Family changes(out, board, "faprobe_changes",
                 "Records changed since the last run that wrote them.");
  for (const AreaFigures& area : areas) {
    const std::string label = AreaLabel(area);
    changes.Sample(label + ",change=\"newly_missing\"", area.newlyMissing);
    changes.Sample(label + ",change=\"back\"", area.back);
    changes.Sample(label + ",change=\"size_differs\"", area.sizeDiffers);
  }
  Family bytes(out, board, "faprobe_found_bytes", "The sizes of the files found, in bytes.");
  for (const AreaFigures& area : areas) bytes.Sample(AreaLabel(area), area.foundBytes);
}

}  // namespace

void AppendLabelValue(std::string_view text, std::string& out) {
  // One pass over the input, so an added backslash is not escaped again: C:\BBS becomes C:\\BBS.
  for (const char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
}

std::string MetricsText(const MetricsReport& report) {
  std::string board;
  AppendLabelValue(VisibleHostText(report.board), board);
  std::string out(kMetricsFirstLine);
  AppendAreaFamilies(out, board, ByIdentifier(report.figures));
  // Without an audit its families are absent altogether, so no zero is mistaken for a clean
  // result.
  if (report.audit != nullptr) {
    Family findings(out, board, "faprobe_audit_findings", "Findings of the audit by kind.");
    findings.Sample(",kind=\"orphan\"", report.audit->orphans);
    findings.Sample(",kind=\"duplicate\"", report.audit->duplicates);
    findings.Sample(",kind=\"unmatchable\"", report.audit->unmatchable);
    Family orphanBytes(out, board, "faprobe_audit_orphan_bytes",
                       "The sizes of the orphans, in bytes.");
    orphanBytes.Sample({}, report.audit->orphanBytes);
  }
  // To the millisecond; a duration made of a count of nanoseconds needs
  // at most 15 characters.
  std::array<char, 32> text{};
  // to_chars ignores the locale, so the decimal sign is always a point: 2.5 gives 2.500. It writes
  // no terminating null, hence the length taken from the end pointer.
  const char* end = std::to_chars(text.data(), text.data() + text.size(), report.durationSeconds,
                                  std::chars_format::fixed, 3)
                        .ptr;
  const std::string_view seconds(text.data(), static_cast<std::size_t>(end - text.data()));
  // The temporary writes its head and its sample within this one statement, so nothing can come
  // between them.
  Family(out, board, "faprobe_run_duration_seconds", "How long the run took.").Sample({}, seconds);
  std::string ending = ",ending=\"";
  AppendLabelValue(report.ending, ending);
  ending += '"';
  Family(out, board, "faprobe_run_exit_code", "The run's exit code, and how it ended.")
      .Sample(ending, report.exitCode);
  Family(out, board, "faprobe_run_end_time_seconds",
         "When the run ended, in seconds since 1970 UTC.")
      .Sample({}, report.endTimeSeconds);
  return out;
}

}  // namespace faprobe
