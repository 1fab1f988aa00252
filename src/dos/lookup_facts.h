// What one file lookup found, or why it found nothing, as the lookup's own
// calls answered it: the facts that the report and the audit give for a
// record, so that their rows can never disagree with the scan's outcome.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace faprobe {

enum class MissReason {
  kNone,             // found
  kNoSuchDrive,      // the drive is not mapped
  kNoSuchDirectory,  // a directory of the path is not there
  kNoSuchFile,       // no entry of that name
  kNotDosName,       // a last name that DOS cannot hold, such as A,B.ZIP
  kNotRegularFile,   // a directory, device, FIFO or socket (a broken link: no such file)
  kHidden,           // a name beginning with "."
};

// The words of the report for a reason; empty for kNone.
std::string_view MissReasonText(MissReason reason);

struct LookupFacts {
  MissReason reason = MissReason::kNoSuchFile;
  std::string hostPath;  // found: the host file
  int64_t size = 0;      // found: its size in bytes, all of it
  std::time_t modified = 0;
};

}  // namespace faprobe
