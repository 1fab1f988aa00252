// The host layer may call the host; the folder check lets this one pass.
#include <sys/stat.h>
#include <unistd.h>

#include "base/error.h"
