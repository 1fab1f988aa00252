// Where the run's lines for standard error go while it goes on (see
// texts/notice_sink.h).
#pragma once

#include "texts/notice_sink.h"

namespace faprobe {

// Each line is written at once, standard output flushed first, so that
// where both go to one file or one terminal the line comes after the text
// written before it; on the terminal that shows the screen it is held
// instead.
NoticeOutlet StandardErrorOutlet();

// As StandardErrorOutlet, but no line is ever held.
NoticeOutlet StandardErrorOutletHoldingNothing();

}  // namespace faprobe
