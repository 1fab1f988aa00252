// The host's file system as the run sees it through DOS paths: the drive
// table, the directories listed so far, the resolved directories and the
// file lookups. The run holds one for its whole length and passes it to
// every lookup and every opening of a record file; what these keep between
// calls lives here and nowhere else. A fresh one reads the drive table
// from the environment at its first use. Everything below it reaches the
// host's files through `host` alone: the program passes the real host, a
// test one of its own.
#pragma once

#include "dos/dos_drives.h"
#include "dos/dos_path_resolve.h"
#include "dos/find_file.h"
#include "dos/host_directory.h"
#include "host/host.h"

namespace faprobe {

class HostFileSystem {
 public:
  explicit HostFileSystem(Host& theHost) : host(theHost) {}
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  Host& host;
  DriveTable drives;
  DirectoryIndexes directories{host};
  DosPathResolver paths{host, drives, directories};
  FileLookup lookup{host, paths, directories};
};

}  // namespace faprobe
