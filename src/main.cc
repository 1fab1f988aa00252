// FAPROBE: checks the file areas of a ZORV board against the disk.
#include <exception>
#include <new>

#include "base/error.h"
#include "console/console.h"
#include "console/program_end.h"
#include "console/signals.h"
#include "console/standard_handles.h"
#include "hostdata/record_file.h"
#include "run/run.h"

int main(int argc, char** argv) {
  using namespace faprobe;
  // Before any file is opened: a closed standard handle would otherwise be
  // the number that the first configuration file gets, and the banner would
  // be written into it.
  if (!OpenClosedStandardHandles()) return 255;
  try {
    try {
      ConsoleStart();
      InstallSignalHandlers();
      RunFaprobe(CommandTextFromArguments(argc, argv));
    } catch (const std::bad_alloc&) {
      RaiseError(kOutOfMemory);
    }
  } catch (const RunError& error) {
    closeAll();
    return FinishAbort(error);
  } catch (const BreakRequested&) {
    closeAll();
    return FinishBreak();
  } catch (const ProgramExit& end) {
    closeAll();
    return FinishProgram(end.exitCode);
  } catch (...) {
    closeAll();
    return FinishAbort(
        RunError{kUnprintableError, ErrorAddressOf(std::source_location::current())});
  }
  return FinishProgram(0);
}
