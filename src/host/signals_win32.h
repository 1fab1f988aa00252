// The event that a terminating signal sets, for the waits of the Windows
// back ends: a wait for input that also waits for it returns at once.
#pragma once

#include <windows.h>

namespace faprobe {

HANDLE StopNoticeEvent();

}  // namespace faprobe
