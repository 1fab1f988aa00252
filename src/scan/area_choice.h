// Which areas the run scans, as the area selection settles them: from the
// file-area groups of DBGROUP.CFG, else the list in parentheses on the
// command line, else the operator's answer. The scan only reads it.
#pragma once

#include <string>

#include "records/records.h"
#include "texts/warning_text.h"

namespace faprobe {

struct AreaChoice {
  std::string selectedAreas;                // in capitals; a set of characters
  AreaSource source = AreaSource::kPrompt;  // where selectedAreas came from
  SysPathsRecord sysPaths;                  // the data path of the area databases
};

}  // namespace faprobe
