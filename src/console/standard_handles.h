// The three standard handles, made safe before anything else is opened.
#pragma once

namespace faprobe {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the run opens later can take a standard handle's number: a
// closed standard input reads as the end of input, a closed standard
// output or error is a redirected handle whose text goes nowhere. Answers
// false when a closed one could not be given /dev/null.
bool OpenClosedStandardHandles();

}  // namespace faprobe
