// Record counts of the board's files, from the length of the file in bytes
// as lengthInBytes gives it right after the open.
#pragma once

#include <cstdint>

namespace faprobe {

// DBGROUP.CFG: length / 128 rounded to the nearest whole number, an exact
// half to the even neighbour. A partial record of more than 64 bytes counts.
int64_t GroupRecordCount(int64_t lengthInBytes);
// DATABASE.CFG: length \ 131; a partial record does not count.
int64_t DatabaseRecordCount(int64_t lengthInBytes);
// An area database: length \ 582; a partial record does not count.
int64_t FileRecordCount(int64_t lengthInBytes);

}  // namespace faprobe
