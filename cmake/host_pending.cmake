# The program's files that still call the host directly, not yet through
# the host layer (src/host): none now. A file named here would be let pass
# by the folder check with its operating-system header, and the Windows
# build would leave it out.
set(FAPROBE_OS_HEADER_PENDING)
set(FAPROBE_LINUX_ONLY_SOURCES)
