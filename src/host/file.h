// Host files opened by descriptor: opened with every sharing allowed (deny
// none, as a DOS program asks), so the board may use them meanwhile; read
// and written at explicit offsets only.
//
// A path names a file of the board (its databases, its configuration and
// area files) unless it is said to be one that the user named: the files
// of the board are reached by every name as it is spelt, also one that
// Windows keeps for a device (NUL.ZIP, CON); a file the user named is
// taken as the host takes a typed name, so "NUL" is Windows' null device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace faprobe {

enum class FileAccess : uint8_t { kRead, kWrite, kReadWrite };

// Each open gives a descriptor, or -1 with the host's error in `err`. An
// open never waits for a FIFO's other end and never takes a terminal as
// the program's own.
int OpenFile(const std::string& path, FileAccess access, int& err);
// A new empty file, where none of that name is: refused when one is there.
int CreateNewFile(const std::string& path, int& err);
// A descriptor that can neither read nor write, for the file's status only.
int OpenForStatusOnly(const std::string& path, int& err);

// Opens `path`, a file the user named, for writing without following a
// symbolic link in its last name, without emptying it and without waiting
// for a FIFO's reader (its writes do not wait either until
// MakeWritesWait); with `createNew` only when no entry of that name is
// there, which the open then makes. Writes go to the descriptor's position.
int OpenOutputFile(const std::string& path, bool createNew, int& err);
// Opens `path`, a file the user named, for reading without following a
// symbolic link in its last name and without waiting for a FIFO's writer.
int OpenForReadingNoLink(const std::string& path, int& err);
// Makes the writes to `fd` wait for room from now on; 0, or the host's error.
int MakeWritesWait(int fd);
// Moves the position of `fd`'s writes to `offset`; 0, or the host's error.
int SetWritePosition(int fd, int64_t offset);
// Writes up to `count` bytes at `fd`'s position in one call: how many, or
// -1 with the host's error in `err`. Unlike the other calls, one that a
// signal interrupts before it moved a byte is not made again: it answers
// kHostInterrupted, so that a writer can give up its output once a
// terminating signal is pending (host/signals.h).
int64_t WriteAtPosition(int fd, const uint8_t* bytes, std::size_t count, int& err);
// Removes the file open as `fd`, which its open made as `path` (one the
// user named), and never another file: the entry `path` goes when a check
// made just before shows that it still leads to the open file
// (kHostReplaced: it leads to another, which stays; a file renamed away
// stays under its new name). On Windows
// the check and the deletion are made through one handle of the name, so
// that what goes is the file checked, when its last handle closes; on a
// POSIX host another program can still put a file under the name between
// the check and the unlink, the next call. 0, or the host's error.
int RemoveOpenFile(int fd, const std::string& path);

// Gives the file `from` the name `to`, in one step that replaces a file
// of that name (the name never stands for no file or half a file meanwhile);
// 0, or the host's error. Only for the program's own output files, after
// their checks.
int RenameOver(const std::string& from, const std::string& to);

// Where the last name of `path` begins: after its last separator ("/",
// and on Windows also "\\" and the ":" of a drive), or 0.
std::size_t LastNameAt(const std::string& path);

// The null device, open for reading and writing: reads end at once,
// writes go nowhere.
int OpenNullDevice(int& err);

// A descriptor of its own, read only, on the file open as `fd`: its
// offset and its closing are no concern of the other's. -1 with `err` set
// when none can be had.
int ReopenForReading(int fd, int& err);

// How many descriptors the process may hold at once; -1 when the host
// sets no limit.
int64_t DescriptorLimit();

// The host error that would refuse writing to `path`, 0 when the running
// user may write to it.
int WriteRefusal(const std::string& path);
// The host error that would refuse creating a file in `directory`, 0 when
// the running user may.
int CreateRefusal(const std::string& directory);

// Reads or writes up to `count` bytes at `offset` in one call (one that a
// signal interrupts is made again): how many, 0 at the end of the file,
// or -1 with the host's error in `err`.
int64_t ReadAt(int fd, uint8_t* bytes, std::size_t count, int64_t offset, int& err);
int64_t WriteAt(int fd, const uint8_t* bytes, std::size_t count, int64_t offset, int& err);

// The length of the file (where its end is now), or -1 with `err` set.
// Asks for nothing else, not even the file's times.
int64_t EndOfFile(int fd, int& err);
// Cuts the file to `length` bytes; 0, or the host's error. Only for the
// program's own output files, after their checks: a board file is never
// cut, emptied or replaced.
int CutFile(int fd, int64_t length);
// Makes the host store the file's data on the disk before it answers (its
// times need not be); 0, or the host's error. A file system that cannot
// flush a file answers 0: there is nothing more to ask of it.
int FlushToDisk(int fd);

// Closes a descriptor of a file or a directory.
void CloseDescriptor(int fd);

}  // namespace faprobe
