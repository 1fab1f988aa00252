/*
 * Maps a MissReason to its fixed report text through one switch; the views point at string
 * literals, so they stay valid for the program's whole run.
 */
#include "dos/miss_reason.h"

namespace faprobe {

std::string_view MissReasonText(MissReason reason) {
  switch (reason) {
    case MissReason::kNone:
      return {};
    case MissReason::kNoSuchDrive:
      return "no such drive";
    case MissReason::kNoSuchDirectory:
      return "no such directory";
    case MissReason::kNoSuchFile:
      return "no such file";
    case MissReason::kNotDosName:
      return "not a name DOS can hold";
    case MissReason::kNotRegularFile:
      return "not a regular file";
    case MissReason::kHidden:
      return "hidden";
  }
  // Reached only for a value outside the enumerators.
  return {};
}

}  // namespace faprobe
