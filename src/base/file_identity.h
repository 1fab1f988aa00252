// Which file a host file is, however it is named: its device and inode.
#pragma once

#include <cstdint>

namespace faprobe {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace faprobe
