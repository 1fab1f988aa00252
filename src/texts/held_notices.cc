/*
 * Keeps the waiting lines in one vector with the index of its single progress line, which
 * appending at the back never shifts.
 */
#include "texts/held_notices.h"

#include <utility>

namespace faprobe {

void HoldNotice(HeldNotices& held, std::string line) { held.lines.push_back(std::move(line)); }

void HoldProgressLine(HeldNotices& held, std::string line) {
  if (held.progressAt) {
    held.lines.erase(held.lines.begin() + static_cast<std::ptrdiff_t>(*held.progressAt));
  }
  held.progressAt = held.lines.size();
  held.lines.push_back(std::move(line));
}

}  // namespace faprobe
