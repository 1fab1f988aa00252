// A console header that reaches into run control: the folder check must
// refuse it.
#pragma once

#include "base/error.h"
#include "run/run.h"
