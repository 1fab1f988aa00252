/*
 * Tallies, before an area is written, the records whose lookup fails now, using the scan's own
 * record file and lookup buffers. The count grows in the caller's MissingShare as the loop runs,
 * so a pass stopped by a signal or ESC leaves a partial count there.
 */
#include "scan/missing_limit.h"

#include "base/ascii_text.h"
#include "dos/find_file.h"
#include "records/record_file.h"
#include "scan/area_scan.h"
#include "scan/progress_line.h"

namespace faprobe {

RunStop CountNewlyMissing(RunState& state, const DatabaseRecord& area, int64_t recordCount,
                          Lookahead& lookahead, MissingShare& share) {
  // Stays the full count even if the loop breaks early: 2 missing before a cut in a 10-record area
  // is 2 of 10.
  share.records = recordCount;
  share.newlyMissing = 0;
  // The area's lookahead of this pass ends on every way out of it.
  const AreaLookahead ahead(lookahead, state.scan.hostFiles, state.scan.areaFile, filePath(area),
                            recordCount);
  PassOverPoll poll(state.scan.clock);
  FileRecord record;
  for (int64_t n = 1; n <= recordCount; ++n) {
    if (RunStop stop = CheckWhilePassingOver(poll)) return stop;
    WriteProgressIfAsked(state);
    lookahead.Advance(n);
    if (!state.scan.areaFile.ReadWholeRecord(n, record.bytes)) break;
    if (missingFlag(record) == 1) continue;
    // Starts again from the area's directory, as the path still holds the previous record's file.
    state.scan.lookupPath.assign(trimBlanks(filePath(area)));
    BuildLookupPath(state.scan.lookupPath, area, record);
    if (FindFile(state.scan.hostFiles, state.scan.lookupPath, state.scan.lookupAttribute,
                 state.scan.findResult) != 0) {
      ++share.newlyMissing;
    }
  }
  return std::nullopt;
}

}  // namespace faprobe
