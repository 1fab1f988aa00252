// The record layouts and the texts derived from them: dataDir, the area
// database path, lookupPath from the scan's own builder, the record rules, and
// the stamp text made from a packed date and time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/ascii_text.h"
#include "base/error.h"
#include "base/little_endian.h"
#include "dos/dos_date.h"
#include "fuzz_input.h"
#include "records/records.h"
#include "support/board_layout.h"
#include "support/record_check.h"

namespace {

using faprobe::fuzz::Check;
namespace layout = faprobe::test::layout;

// Makes a record from input of any length: missing bytes are zero and surplus ones are dropped.
// The empty case skips the copy because an empty part may have a null data pointer.
template <typename Record>
void Fill(Record& record, std::string_view bytes) {
  record.bytes.fill(0);
  if (!bytes.empty()) {
    std::memcpy(record.bytes.data(), bytes.data(), std::min(bytes.size(), record.bytes.size()));
  }
}

// The view points into the record, so it must not outlive it, and it shows later changes to it.
std::string_view Bytes(const faprobe::FileRecord& record) {
  return {reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size()};
}

// Blanks (only 0x20) off both ends.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // For "  ab " the first non-blank is at 2 and the last at 3, which gives a length of 2. The
  // expected lookupPath uses this function, not trimBlanks, so that a mistake in trimBlanks cannot
  // hide itself.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void CheckTrim(std::string_view text) {
  const std::string_view trimmed = faprobe::trimBlanks(text);
  Check(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '), "trim left a blank");
  Check(text.find(trimmed) != std::string_view::npos, "trim is not a part of the text");
  // The checks above also hold for an empty result; this one requires it when the text is empty or
  // all blanks.
  if (text.find_first_not_of(' ') == std::string_view::npos) Check(trimmed.empty(), "blanks kept");
}

void CheckDerivedTexts(const faprobe::SysPathsRecord& paths, const faprobe::DatabaseRecord& area,
                       const faprobe::FileRecord& file) {
  using namespace faprobe;
  CheckTrim(dataPath(paths));
  const std::string dir = dataDir(paths);
  const std::string_view trimmed = trimBlanks(dataPath(paths));
  Check(!dir.empty() && dir.back() == '\\', "dataDir ends in a backslash");
  // With the check before it, this allows one added backslash, and only where the trimmed path
  // lacks one: `C:\BBS` gives `C:\BBS\`, and a blank path gives `\` alone.
  Check(dir == std::string(trimmed) || dir == std::string(trimmed) + "\\", "dataDir is the trim");

  const std::string database = areaDatabasePath(dir, area);
  // The base name goes in at its full field width, so blanks that pad it stay in front of ".dat".
  Check(database == dir + std::string(baseName(area)) + ".dat", "area database path");

  // lookupPath as the scan builds it, against the record's bytes read by
  // the board's own layout.
  std::string lookupPath = "left from the record before";
  // The string starts out filled, so a builder that appended to the previous record's path instead
  // of replacing it would fail the comparison.
  BuildLookupPath(lookupPath, area, file);
  const std::string_view areaBytes(reinterpret_cast<const char*>(area.bytes.data()),
                                   area.bytes.size());
  const std::string_view fileBytes = Bytes(file);
  std::string expected(Trim(areaBytes.substr(layout::kFilePath, layout::kFilePathWidth)));
  // An area path of `C:\FILES` and a name of `A.ZIP` give `C:\FILES\A.ZIP` and a NUL; a blank area
  // path still gets its backslash.
  if (expected.empty() || expected.back() != '\\') expected += '\\';
  expected += Trim(fileBytes.substr(layout::kFileName, layout::kFileNameWidth));
  expected += '\0';
  Check(lookupPath == expected, "lookupPath is the area's path, one backslash, the name, a NUL");
  Check(title(area) == areaBytes.substr(layout::kTitle, layout::kTitleWidth) &&
            baseName(area) == areaBytes.substr(layout::kBaseName, layout::kBaseNameWidth) &&
            filePath(area) == areaBytes.substr(layout::kFilePath, layout::kFilePathWidth) &&
            fileName(file) == fileBytes.substr(layout::kFileName, layout::kFileNameWidth),
        "the text fields are the record's bytes where the board keeps them");
}

// Applies one of the two rules to a copy and compares it with the untouched original. Bits 0 and 1
// of `options` add the size and the stamp, and count only when `found` is set.
void CheckRules(const faprobe::FileRecord& original, bool found, std::string_view stamp,
                int32_t size, uint8_t options) {
  using namespace faprobe;
  FileRecord record = original;
  if (found) {
    ApplyFoundRule(record);
    if (options & 1) StoreFileSize(record, size);
    if (options & 2) StoreStampText(record, stamp);
  } else {
    ApplyMissingRule(record);
  }
  const test::RecordOutcome outcome = test::ClassifyRecord(Bytes(original), Bytes(record));
  Check(outcome != test::RecordOutcome::kBroken, "a rule changed more than it names");
  // Unchanged is accepted as well, because the input may already hold the values that the rule
  // would set.
  Check(outcome == test::RecordOutcome::kUnchanged ||
            outcome == (found ? test::RecordOutcome::kFound : test::RecordOutcome::kMissing),
        "the rule's outcome");
  Check(missingFlag(record) == (found ? 0 : 1), "missing flag");
  Check(raisedValue(record) >= 1, "raised value");
  if (found && (options & 1)) Check(fileSize(record) == size, "stored size");
  if (found && (options & 2)) {
    const std::string_view field = stampText(record);
    // The stamp field has 40 bytes: a stamp of 3 bytes must be followed by 37 blanks, and one of
    // 50 keeps its first 40 with no blanks after them.
    const std::size_t kept = std::min<std::size_t>(stamp.size(), 40);
    Check(field.substr(0, kept) == stamp.substr(0, kept), "stored stamp");
    Check(field.substr(kept) == std::string(40 - kept, ' '), "stamp filled with blanks");
  }
  // A rule applied a second time changes nothing more.
  FileRecord again = record;
  // Only the rule itself is repeated, not the size and stamp stores; the whole record is then
  // compared byte by byte.
  if (found) {
    ApplyFoundRule(again);
  } else {
    ApplyMissingRule(again);
  }
  Check(again.bytes == record.bytes, "a rule applied twice changed the record again");
}

// The two conversions stand outside the try, so they must give their fixed widths for every packed
// value; an error raised there would escape and end the run.
void CheckStamp(uint16_t packedDate, uint16_t packedTime) {
  using namespace faprobe;
  const std::string dateText = FileDateText(packedDate);
  const std::string timeText = FileTimeText(packedTime);
  Check(dateText.size() == 10 && timeText.size() == 8, "date and time text widths");
  try {
    const std::string stamp = LongDateText(dateText) + " " + timeText;
    Check(stamp.size() <= 40, "the stamp fits its field");
  } catch (const RunError& error) {
    // The month of a packed DOS date has four bits, so 0 and 13 to 15 can arrive here, and this is
    // the only error accepted for them.
    Check(error.number == kSubscriptOutOfRange, "a bad month is error 9");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  faprobe::fuzz::FuzzInput in{data, size};
  // The order of these reads is the input format: one option byte, then paths, area, file, stamp
  // and numbers. Changing it would give saved inputs another meaning.
  const uint8_t options = faprobe::fuzz::NextByte(in);
  faprobe::SysPathsRecord paths;
  faprobe::DatabaseRecord area;
  faprobe::FileRecord file;
  Fill(paths, faprobe::fuzz::NextPart(in));
  Fill(area, faprobe::fuzz::NextPart(in));
  Fill(file, faprobe::fuzz::NextPart(in));
  const std::string_view stamp = faprobe::fuzz::NextPart(in);
  const std::string_view numbers = faprobe::fuzz::NextPart(in);
  // Bytes 0 to 3 are the file size, 4 and 5 the packed date, 6 and 7 the packed time; those that
  // the input lacks stay zero.
  uint8_t word[8] = {};
  if (!numbers.empty()) std::memcpy(word, numbers.data(), std::min(numbers.size(), sizeof word));
  const int32_t size32 = faprobe::LoadI32LE(word, 0);

  CheckDerivedTexts(paths, area, file);
  // Bit 2 picks the rule: options 7 applies the found rule with size and stamp, while options 3
  // applies the missing rule and its two low bits have no effect.
  CheckRules(file, (options & 4) != 0, stamp, size32, options);
  CheckStamp(faprobe::LoadU16LE(word, 4), faprobe::LoadU16LE(word, 6));
  return 0;
}
