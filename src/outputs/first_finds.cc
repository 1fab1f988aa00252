#include "outputs/first_finds.h"

#include <algorithm>

namespace faprobe {

namespace {

constexpr std::size_t kFirstSlots = 1024;

// Inodes are often handed out in sequence: mixed well, they spread over
// the whole table.
uint64_t Mixed(uint64_t inode, uint32_t device) {
  uint64_t x = inode ^ (static_cast<uint64_t>(device) << 48);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x;
}

}  // namespace

uint32_t FirstFinds::DeviceNumber(uint64_t device) {
  // A board lies on a few devices; the one of the last find comes first.
  const auto known = std::find(devices_.rbegin(), devices_.rend(), device);
  if (known != devices_.rend()) {
    return static_cast<uint32_t>(devices_.rend() - known - 1);
  }
  devices_.push_back(device);
  return static_cast<uint32_t>(devices_.size() - 1);
}

FirstFinds::Slot& FirstFinds::SlotOf(uint64_t inode, uint32_t device) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = Mixed(inode, device) & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.record == 0 || (slot.inode == inode && slot.device == device)) return slot;
  }
}

void FirstFinds::Grow() {
  std::vector<Slot> old(slots_.empty() ? kFirstSlots : slots_.size() * 2);
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.record != 0) SlotOf(slot.inode, slot.device) = slot;
  }
}

std::optional<FirstFind> FirstFinds::Note(const FileIdentity& file, const FirstFind& find) {
  if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
  const uint32_t device = DeviceNumber(file.device);
  Slot& slot = SlotOf(file.inode, device);
  if (slot.record != 0) return FirstFind{slot.area, slot.record};
  slot = {file.inode, find.record, device, static_cast<uint32_t>(find.area)};
  ++used_;
  return std::nullopt;
}

}  // namespace faprobe
