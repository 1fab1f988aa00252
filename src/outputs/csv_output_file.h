// A CSV file that a run writes beside the board (the report, the audit),
// named by the user on the command line. Opening it can destroy nothing:
//
// - a symbolic link in its last name is not followed, and nothing is
//   emptied when the file is opened;
// - opening never waits (a FIFO that no program reads is refused at once);
// - it is refused when it is one of the board's files (board_files.h: the
//   configuration files and the area databases, found as the run finds them),
//   when it is the file of another output of the run (the report and the
//   audit are never one file), or when it is not empty and does not begin
//   with the header of its kind;
// - every output of the run is opened and checked first, and only when
//   none is refused is each emptied and given its header.
//
// A refused file is left as it was, and so are the other outputs of the
// run (a file that an open made is removed again); the caller ends the
// run with kExitCannotCreate before the board is read. Rows are written
// whole or not at all: a row that a full disk cuts short is cut off the
// file again, and a reader that stops reading never keeps a terminating
// signal from ending the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_identity.h"
#include "host/file_handle.h"

namespace faprobe {

class Host;

// The exit code when the file cannot be made (the usual code of a file
// that cannot be created).
inline constexpr int kExitCannotCreate = 73;

struct CsvOutputFile {
  Host* host = nullptr;  // the host it is opened, checked and written through
  FileHandle handle;     // open for writing; not open before the open
  std::string path;      // as the user gave it
  std::string kind;      // "report", "audit"
  std::string header;    // its first line, with the line end (none: empty)
  // How a file that may be replaced begins (an earlier output of the kind,
  // in either format): the header among them.
  std::vector<std::string> starts;
  FileIdentity identity;    // of the file opened
  bool created = false;     // the open made the file
  bool regular = false;     // a regular file, whose torn row can be cut off
  int64_t wholeLength = 0;  // regular: the bytes of the header and whole rows
  std::string held;         // rows of AddCsvRow not yet written
};

// Opens `path` on `host` as a CSV file of the kind `kind` ("report",
// "audit") whose first line is `header`, without following a link, waiting or emptying
// it; StartCsvOutputFiles checks it and writes the header. A file that is
// not empty may be replaced when it begins with `header` or with one of
// `starts` (an earlier output of the kind in the other format). Gives the
// line for standard error that says why it could not be opened, or an
// empty text when `file` is open. The rows of a file in JSON Lines go
// through the same steps: only the header differs (it has none).
std::string OpenCsvOutputFile(Host& host, const std::string& path, std::string_view kind,
                              std::string_view header, CsvOutputFile& file,
                              std::vector<std::string> starts = {});

// The outputs of the run, each opened by OpenCsvOutputFile: refuses two
// that are the same file, then any that may not be replaced (the rules
// above), and only when none is refused empties each and writes its
// header. Gives the line for standard error that says why one was
// refused (or could not be started), or an empty text.
std::string StartCsvOutputFiles(const std::vector<CsvOutputFile*>& files);

// Closes an output that the run will not write: a file that its open made
// is removed again, and never another file that stands under its name by
// now (host/file.h, RemoveOpenFile: on a POSIX host a file renamed away
// meanwhile stays under its new name).
void AbandonCsvOutputFile(CsvOutputFile& file);

// Writes `row` (a header or a row with its line end, CR LF or LF) whole. Gives 0 or the
// host error that refused it; a regular file then holds only what it held
// before the row. Once a terminating signal is pending, a row that does not
// go forward is dropped whole (signals.h), and that is no failure.
int WriteCsvRow(CsvOutputFile& file, std::string_view row);

// Adds `row` for writing: to a regular file the rows go in blocks of 64 KiB
// (one write each instead of one per row), to anything else (a FIFO, a
// terminal) at once, as by WriteCsvRow. Gives 0 or the host error of a
// write that failed. A row must hold no line break of its own (the texts
// of a row are made visible first), so that the whole rows of a block
// that the disk took only in part can be kept.
int AddCsvRow(CsvOutputFile& file, std::string_view row);
// Writes the rows held. Gives 0 or the host error that refused them; the
// file then ends after the last row that was written whole.
int FlushCsvRows(CsvOutputFile& file);

// Whether `other`, a file open on `host`, is the file `file` opened.
bool IsSameFile(const CsvOutputFile& file, Host& host, const FileHandle& other);

}  // namespace faprobe
