// The first record for which each host file was found, kept for the
// audit's duplicates: one slot of an open-addressing table per file, the
// device as a number into a short list of the devices seen, so a board of
// many files costs a few words each and no allocation per file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/file_identity.h"

namespace faprobe {

struct FirstFind {
  std::size_t area = 0;  // the audit's own number of the area
  int64_t record = 0;    // from 1
};

class FirstFinds {
 public:
  // The first find of `file`, or nothing when there was none: then `find`
  // is noted as its first.
  std::optional<FirstFind> Note(const FileIdentity& file, const FirstFind& find);
  std::size_t Size() const { return used_; }

 private:
  struct Slot {
    uint64_t inode = 0;
    int64_t record = 0;   // 0 marks a slot not in use
    uint32_t device = 0;  // into devices_
    uint32_t area = 0;
  };
  uint32_t DeviceNumber(uint64_t device);
  Slot& SlotOf(uint64_t inode, uint32_t device);
  void Grow();

  std::vector<uint64_t> devices_;
  std::vector<Slot> slots_;  // a power of two of them, at most three quarters in use
  std::size_t used_ = 0;
};

}  // namespace faprobe
