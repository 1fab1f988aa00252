// The byte layout of the board's records, as the board's own files have
// it: offsets and widths in bytes, integers little-endian. Written here for
// the tests, the benchmark and the fuzz corpus, apart from the program's
// own layout (src/records), so that they check the program against the
// board's format instead of against itself. fuzz/make_corpus.py reads the
// values of this file, so each stays one "inline constexpr" line.
#pragma once

#include <cstddef>

namespace faprobe::test::layout {

// DBGROUP.CFG: one record per group.
inline constexpr std::size_t kGroupRecord = 128;
inline constexpr std::size_t kGroupType = 0;  // 'F' for a group of file areas
inline constexpr std::size_t kGroupId = 1;

// SYSPATHS.CFG: one record.
inline constexpr std::size_t kSysPathsRecord = 360;
inline constexpr std::size_t kDataPath = 280;  // the data directory, blank padded
inline constexpr std::size_t kDataPathWidth = 40;

// DATABASE.CFG: one record per file area.
inline constexpr std::size_t kDatabaseRecord = 131;
inline constexpr std::size_t kBaseName = 0;  // the area database's name, without ".dat"
inline constexpr std::size_t kBaseNameWidth = 8;
inline constexpr std::size_t kFilePath = 8;  // the area's directory
inline constexpr std::size_t kFilePathWidth = 32;
inline constexpr std::size_t kTitle = 40;
inline constexpr std::size_t kTitleWidth = 32;
inline constexpr std::size_t kAreaId = 74;

// An area database: one record per file.
inline constexpr std::size_t kFileRecord = 582;
inline constexpr std::size_t kStamp = 334;  // date and time text, blank padded
inline constexpr std::size_t kStampWidth = 40;
inline constexpr std::size_t kMissingFlag = 374;  // 16 bits: 0 found, 1 missing
inline constexpr std::size_t kClearedWord = 376;  // 16 bits, set to 0 by both rules
inline constexpr std::size_t kSize = 378;         // 32 bits: the file's size
inline constexpr std::size_t kFileName = 382;
inline constexpr std::size_t kFileNameWidth = 12;
inline constexpr std::size_t kBlanked = 394;  // text blanked by both rules
inline constexpr std::size_t kBlankedWidth = 64;
inline constexpr std::size_t kRaisedPartner = 478;  // 32 bits, set to 1 with the raised value
inline constexpr std::size_t kRaisedValue = 482;    // 32 bits, raised to 1 when below 1
inline constexpr std::size_t kRulesEnd = 486;       // nothing from here on is written

}  // namespace faprobe::test::layout
