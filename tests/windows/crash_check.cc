// Ends with an access violation, for the Windows build's check that a
// program that crashes under wine fails its test instead of passing.
#include <cstdint>

int main() {
  // Read at run time, so the compiler cannot drop the store as undefined.
  volatile std::uintptr_t address = 0;
  *reinterpret_cast<volatile int*>(address) = 1;
  return 0;
}
