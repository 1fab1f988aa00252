// HostTree::MakeFifo, apart from the rest of the tree: a FIFO is a POSIX
// host's own, and the tests that make one run there only.
#include <sys/stat.h>

#include <stdexcept>

#include "support/host_tree.h"

namespace faprobe::test {

void HostTree::MakeFifo(std::string_view relative) const {
  if (mkfifo(Path(relative).c_str(), 0644) != 0) {
    throw std::runtime_error("test tree: mkfifo " + std::string(relative));
  }
}

}  // namespace faprobe::test
