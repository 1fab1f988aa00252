// The metrics file of --metrics=FILE (metrics_text.h: what it holds). It is
// written once, at the end of the run, however the run ends (completed, ESC,
// a signal, an error): first to ".FILE.tmp.PID" in FILE's directory, a name
// the textfile collector does not read, then renamed over FILE, so a scrape
// never sees half a file.
//
// FILE is refused before the run, by the report's rules: a symbolic link
// (not followed), one of the board's configuration files, the file of
// another output of the run, anything but a regular file, and a file that is
// not empty and does not begin with "# faprobe metrics". The same checks
// are made again just before the rename, with the area databases the run
// opened among the files refused (an empty one passes the first checks),
// so the rename never replaces a board file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/file_handle.h"
#include "outputs/csv_output_file.h"
#include "outputs/metrics_text.h"

namespace faprobe {

class Host;

class MetricsFile {
 public:
  // The file is checked, written and renamed through `host`.
  explicit MetricsFile(Host& host) : host_(host) {}
  MetricsFile(const MetricsFile&) = delete;
  MetricsFile& operator=(const MetricsFile&) = delete;
  ~MetricsFile() { Abandon(); }

  // Checks `path` and makes the temporary file beside it. `outputs` are the
  // run's other files. Gives an empty text, or the line for standard error
  // that says why it is refused (the run then ends with kExitCannotCreate).
  std::string Open(const std::string& path, const std::vector<const CsvOutputFile*>& outputs);
  const std::string& Path() const { return path_; }
  bool IsOpen() const { return handle_.isOpen(); }

  // Writes `report` and renames it over the file. Gives an empty text, or
  // the line for standard error that says why the file was not written
  // (the file is then left as it was, and the temporary file removed).
  std::string Write(const MetricsReport& report);

  // Removes the temporary file, when the run does not go on to write it.
  void Abandon();

  // Notes an area database that the run opened: an empty one passes the
  // checks of Open, and the rename must never replace it.
  void NoteBoardFile(const FileIdentity& identity) { boardFiles_.push_back(identity); }

 private:
  Host& host_;
  std::string path_;
  std::string temporary_;
  FileHandle handle_;
  std::vector<FileIdentity> others_;      // the run's other outputs
  std::vector<FileIdentity> boardFiles_;  // the area databases the run opened
};

}  // namespace faprobe
