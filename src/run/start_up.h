// The start of the run: screen, log line, start time, banner, and the
// warnings of the command text.
#pragma once

#include <cstdint>

#include "cli/run_request.h"
#include "texts/notice_sink.h"

namespace faprobe {

// Answers the start time in whole seconds since midnight, for the
// summary's elapsed time. Leaves the foreground at colorMain for the
// configuration check.
int32_t StartUp(const RunRequest& asked, NoticeSink& notices);

}  // namespace faprobe
