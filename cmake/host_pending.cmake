# The program's files that still call the host directly, not yet through
# the host layer (src/host). They shrink to nothing as their calls move.
#
# Files that include an operating-system header; the folder check lets
# only these pass outside src/host.
set(FAPROBE_OS_HEADER_PENDING
  console/signals.cc console/terminal_io.cc
  run/area_scan.cc run/ending_notice.cc
  run/lookahead_pool.cc run/lookahead_pool.h run/csv_output_file.cc
  main.cc)
# Files that the Windows build leaves out: these and the files that use
# them still build on Linux only.
set(FAPROBE_LINUX_ONLY_SOURCES
  console/console.cc console/signals.cc console/terminal_io.cc console/program_end.cc
  run/ending_notice.cc run/lookahead.cc run/lookahead_pool.cc
  run/scan_report.cc run/area_scan.cc run/run.cc run/start_up.cc run/end_run.cc
  run/run_stop.cc run/run_summary.cc run/shrunk_database.cc run/csv_output_file.cc
  run/audit_rows.cc run/file_audit.cc run/stderr_line.cc run/scan_warnings.cc
  run/progress_line.cc)
