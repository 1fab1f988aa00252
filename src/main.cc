// FAPROBE: checks the file areas of a ZORV board against the disk.
#include <exception>
#include <new>
#include <optional>

#include "base/error.h"
#include "console/console.h"
#include "console/program_end.h"
#include "console/signals.h"
#include "console/standard_handles.h"
#include "hostdata/record_file.h"
#include "run/long_options.h"
#include "run/run.h"

int main(int argc, char** argv) {
  using namespace faprobe;
  // Before any file is opened: a closed standard handle would otherwise be
  // the number that the first configuration file gets, and the banner would
  // be written into it.
  if (!OpenClosedStandardHandles()) return 255;
  // The long options come out of the arguments before the command text is
  // joined; help, version and a refused argument end here, before the
  // terminal or any file is touched.
  const LongOptions longOptions = ExtractLongOptions(argc, argv);
  if (const std::optional<int> exitCode = AnswerWithoutRunning(longOptions)) return *exitCode;
  try {
    try {
      ConsoleStart();
      InstallSignalHandlers();
      RunFaprobe(CommandTextFromArguments(static_cast<int>(longOptions.remaining.size()),
                                          longOptions.remaining.data()));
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
