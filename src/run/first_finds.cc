/*
 * Remembers each file's first find in a linear-probing hash table that doubles as it fills and
 * never drops an entry.
 */
#include "run/first_finds.h"

#include <utility>

namespace faprobe {

namespace {

constexpr std::size_t kFirstSlots = 1024;

// Inodes are often handed out in sequence: mixed well, they spread over
// the whole table.
uint64_t Mixed(const FileIdentity& file) {
  uint64_t x = file.inode ^ (file.device << 32 | file.device >> 32);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x;
}

}  // namespace

FirstFinds::Slot& FirstFinds::SlotOf(const FileIdentity& file) {
  const std::size_t mask = slots_.size() - 1;
  // The probe ends because Note keeps at least half the slots empty.
  for (std::size_t at = Mixed(file) & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.find.record == 0 || slot.file == file) return slot;
  }
}

void FirstFinds::Grow() {
  std::vector<Slot> old(slots_.empty() ? kFirstSlots : slots_.size() * 2);
  // Swapped first, since SlotOf probes slots_.
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.find.record != 0) SlotOf(slot.file) = slot;
  }
}

const FirstFind* FirstFinds::Note(const FileIdentity& file, const FirstFind& find) {
  // Growth comes before SlotOf, whose reference it would invalidate; with 512 of 1024 slots used,
  // the next call doubles the table.
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  Slot& slot = SlotOf(file);
  // The pointer holds only until the next growth.
  if (slot.find.record != 0) return &slot.find;
  slot.file = file;
  slot.find = find;
  ++used_;
  return nullptr;
}

}  // namespace faprobe
