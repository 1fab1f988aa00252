// Why a file lookup found nothing, as the lookup's own calls answered it
// (FileLookup::LastMiss): the note that the report gives for a missing
// file, so that its row never disagrees with the scan's outcome.
#pragma once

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

}  // namespace faprobe
