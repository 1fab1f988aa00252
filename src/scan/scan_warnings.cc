/*
 * Puts the scan's odd findings into warnings, some sent at once and others held for the run's
 * completion. The checks share areaIdsSeen: the last record's identifier is added to it, and the
 * chosen identifiers are then compared with it, so that comparison has to come after all the
 * records are read.
 */
#include "scan/scan_warnings.h"

#include <string>

#include "base/ascii_text.h"
#include "records/record_file.h"
#include "texts/notice_sink.h"
#include "texts/warning_text.h"

namespace faprobe {

namespace {

// Blanks and NULs only: a field that holds nothing.
bool HoldsNothing(std::string_view field) {
  // The length 2 is needed: without it the view would end at the NUL and hold the blank alone.
  return field.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos;
}

AreaName NameOf(const DatabaseRecord& area) {
  return AreaName{static_cast<char>(areaId(area)), title(area)};
}

}  // namespace

void CheckLastDatabaseRecord(RunState& state, int64_t areaCount) {
  if (areaCount < 1) return;
  DatabaseRecord last;
  state.scan.configFile.ReadRecord(areaCount, last.bytes);
  const uint8_t id = areaId(last);
  // Marked before the test for an empty record, so the identifier counts as seen even when no
  // warning follows.
  state.found.areaIdsSeen[id] = true;
  const char idText = static_cast<char>(id);
  if (HoldsNothing(std::string_view(&idText, 1)) && HoldsNothing(filePath(last)) &&
      HoldsNothing(title(last))) {
    return;
  }
  Warn(state.notices, LastRecordWarning(NameOf(last), trimBlanks(filePath(last)), areaCount));
}

void CheckAreaDatabase(RunState& state, const DatabaseRecord& area, std::string_view dosPath,
                       const OpenedDatabase& opened) {
  // Tested first, so a database just created gets this warning alone and not the one for a length
  // below one record as well.
  if (opened.created) {
    Warn(state.notices, CreatedDatabaseWarning(NameOf(area), dosPath, opened.hostPath,
                                               trimBlanks(dataPath(state.areas.sysPaths)),
                                               BoardWritesOf(state.asked.settings)));
  } else if (opened.length < kFileRecordLength) {
    Warn(state.notices, EmptyDatabaseWarning(NameOf(area), dosPath, opened.length));
  }
}

void CheckChosenIdentifiers(RunState& state) {
  // Keeps a repeated identifier to one warning: a choice of "XXY" with neither area seen warns
  // once for X and once for Y.
  std::array<bool, 256> warned{};
  for (const char c : state.areas.selectedAreas) {
    // A char may be signed, so a value above 127 has to become unsigned before it indexes the
    // arrays.
    const auto id = static_cast<uint8_t>(c);
    if (state.found.areaIdsSeen[id] || warned[id]) continue;
    warned[id] = true;
    Warn(state.notices, UnknownAreaWarning(c, state.areas.source));
  }
}

void AddCompletionWarnings(RunState& state) {
  const RunCounters& counters = state.found.counters;
  if (counters.processed == 0) {
    WarnAtCompletion(state.notices,
                     NothingProcessedWarning(counters.directories, state.areas.selectedAreas));
  }
  if (counters.missing != 0) {
    // Both counters are widened through unsigned, so the sum stays right after one has passed
    // 2,147,483,647 and turned negative.
    const int64_t lookedUp = static_cast<int64_t>(static_cast<uint32_t>(counters.found)) +
                             static_cast<uint32_t>(counters.missing);
    WarnAtCompletion(state.notices, MissingFilesWarning(static_cast<uint32_t>(counters.missing),
                                                        lookedUp, state.found.areasWithMissing,
                                                        ReportPathOf(state.asked.settings)));
  }
  // Files back alone are good news: a clean night leaves standard error
  // empty.
  const RunFigures& figures = *state.asked.settings.figures;
  // The settings' figures pointer must be set by now, as it is read without a test.
  if (figures.newlyMissing != 0 || figures.sizeDiffers != 0) {
    WarnAtCompletion(state.notices,
                     ChangesWarning(figures.newlyMissing, figures.back, figures.sizeDiffers,
                                    ReportPathOf(state.asked.settings)));
  }
}

}  // namespace faprobe
