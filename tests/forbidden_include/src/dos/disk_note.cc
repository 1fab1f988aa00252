// A DOS file that calls the host itself instead of through the host
// layer: the folder check must refuse it.
#include <unistd.h>

#include <string>
