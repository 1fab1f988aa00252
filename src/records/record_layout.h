// Offsets and widths of the fields FAPROBE uses in the board's records.
// Each layout is written here once; records.cc reads the fields and
// file_record_rules.cc writes them. Bytes not listed are never touched.
#pragma once

#include <cstddef>

namespace faprobe::layout {

// GroupRecord, DBGROUP.CFG, 128 bytes:
//   offset  width  field
//        0      1  groupType   "F" (0x46) marks a group of file areas
//        1      1  groupId     the group's identifier
//        2    126  -           not read
namespace group {
inline constexpr std::size_t kGroupType = 0;
inline constexpr std::size_t kGroupId = 1;
}  // namespace group

// SysPathsRecord, SYSPATHS.CFG, 360 bytes:
//   offset  width  field
//        0    280  -           not read
//      280     40  dataPath    directory of the area databases
//      320     40  -           not read
namespace syspaths {
inline constexpr std::size_t kDataPath = 280;
inline constexpr std::size_t kDataPathWidth = 40;
}  // namespace syspaths

// DatabaseRecord, DATABASE.CFG, 131 bytes:
//   offset  width  field
//        0      8  baseName    base name of the area database, blank padded
//        8     32  filePath    directory of the area's files
//       40     32  title       the area's title
//       72      2  -           not read
//       74      1  areaId      the area's identifier
//       75     56  -           not read
namespace database {
inline constexpr std::size_t kBaseName = 0;
inline constexpr std::size_t kBaseNameWidth = 8;
inline constexpr std::size_t kFilePath = 8;
inline constexpr std::size_t kFilePathWidth = 32;
inline constexpr std::size_t kTitle = 40;
inline constexpr std::size_t kTitleWidth = 32;
inline constexpr std::size_t kAreaId = 74;
}  // namespace database

// FileRecord, an area database, 582 bytes:
//   offset  width  field
//        0    334  -              never touched
//      334     40  stampText      date and time text of a found file (/D)
//      374      2  missingFlag    16-bit: 1 missing, 0 found
//      376      2  clearedWord    16-bit: always written 0
//      378      4  fileSize       32-bit: size of a found file (/S)
//      382     12  fileName       the file's name, only read
//      394     64  blankedText    always written as 64 blanks
//      458     20  -              never touched
//      478      4  raisedPartner  32-bit: set to 1 with raisedValue
//      482      4  raisedValue    32-bit signed: raised to 1 when below 1
//      486     96  -              never touched
namespace file {
inline constexpr std::size_t kStampText = 334;
inline constexpr std::size_t kStampTextWidth = 40;
inline constexpr std::size_t kMissingFlag = 374;
inline constexpr std::size_t kClearedWord = 376;
inline constexpr std::size_t kFileSize = 378;
inline constexpr std::size_t kFileName = 382;
inline constexpr std::size_t kFileNameWidth = 12;
inline constexpr std::size_t kBlankedText = 394;
inline constexpr std::size_t kBlankedTextWidth = 64;
inline constexpr std::size_t kRaisedPartner = 478;
inline constexpr std::size_t kRaisedValue = 482;
}  // namespace file

}  // namespace faprobe::layout
