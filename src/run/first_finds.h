// The first record for which each host file was found, kept for the
// audit's duplicates: one slot of an open-addressing table per file, so a
// board of many files costs a few words each and no allocation per file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/file_identity.h"

namespace faprobe {

struct FirstFind {
  std::size_t area = 0;  // the audit's own number of the area
  int64_t record = 0;    // from 1; 0 marks a slot not in use
};

class FirstFinds {
 public:
  // The first find of `file`, or null when there was none: then `find` is
  // noted as its first.
  const FirstFind* Note(const FileIdentity& file, const FirstFind& find);
  std::size_t Size() const { return used_; }

 private:
  struct Slot {
    FileIdentity file;
    FirstFind find;
  };
  Slot& SlotOf(const FileIdentity& file);
  void Grow();

  std::vector<Slot> slots_;  // a power of two of them, at most half in use
  std::size_t used_ = 0;
};

}  // namespace faprobe
