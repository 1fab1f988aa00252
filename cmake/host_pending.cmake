# The program's files that still call the host directly, not yet through
# the host layer (src/host). They shrink to nothing as their calls move.
#
# Files that include an operating-system header; the folder check lets
# only these pass outside src/host.
set(FAPROBE_OS_HEADER_PENDING run/csv_output_file.cc)
# Files that the Windows build leaves out: these and the files that use
# them still build on Linux only.
set(FAPROBE_LINUX_ONLY_SOURCES run/csv_output_file.cc)
