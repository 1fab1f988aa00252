#include "dos/dos_drives.h"

#include <array>
#include <cstring>
#include <string>

#include "host/environment.h"
#include "host/path_form.h"

namespace faprobe {

namespace {

constexpr std::string_view kDrivePrefix = "FAPROBE_DRIVE_";
constexpr std::size_t kDriveCount = 26;

}  // namespace

struct DriveTable::State {
  std::string environment;  // the FAPROBE_DRIVE_X entries the table was built from
  std::string scratch;
  std::array<std::string, kDriveCount> roots;
  std::array<std::string, kDriveCount> realRoots;  // as the working directory names them
  bool built = false;                              // read from the environment
  std::string workingDirectory;  // the one currentDrive and namesStart were found for
  char currentDrive = kHostRootDrive;
  std::size_t namesStart = 0;
};

namespace {

void BuildRoots(DriveTable::State& table) {
  for (std::size_t i = 0; i < kDriveCount; ++i) {
    table.roots[i] = HostDriveRoot(static_cast<char>('A' + i));
    table.realRoots[i].clear();
  }
  std::string_view rest = table.environment;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    const std::string_view entry = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    // In the program's form ("/" between names), so that the paths built
    // on it part every name alike.
    std::string& root = table.roots[static_cast<std::size_t>(entry[kDrivePrefix.size()] - 'A')];
    root = ProgramFormOfPath(entry.substr(kDrivePrefix.size() + 2));
    while (root.size() > 1 && root.back() == '/') {
      root.pop_back();
    }
  }
  for (std::size_t i = 0; i < kDriveCount; ++i) {
    if (!table.roots[i].empty() && !RealPath(table.roots[i], table.realRoots[i])) {
      table.realRoots[i].clear();
    }
  }
}

// A root ("/", "C:/") ends with its "/"; any other directory does not.
bool Contains(std::string_view outer, std::string_view inner) {
  if (outer.ends_with('/')) {
    return inner.starts_with(outer);
  }
  // The byte after the prefix must be a separator: "/srv/a" holds "/srv/a/x" but not "/srv/ab".
  return inner.starts_with(outer) && (inner.size() == outer.size() || inner[outer.size()] == '/');
}

}  // namespace

DriveTable::DriveTable() : state_(std::make_unique<State>()) {}

DriveTable::~DriveTable() = default;

void DriveTable::Refresh() {
  State& table = *state_;
  if (table.built) {
    return;  // the environment does not change during a run
  }
  table.environment.clear();
  for (char** entry = EnvironmentEntries(); entry != nullptr && *entry != nullptr; ++entry) {
    if ((*entry)[0] != kDrivePrefix[0] ||
        std::strncmp(*entry, kDrivePrefix.data(), kDrivePrefix.size()) != 0) {
      continue;  // most entries end here, without measuring their length
    }
    const std::string_view text(*entry);
    // The length test comes first, since both the letter and the "=" are read after it.
    if (text.size() > kDrivePrefix.size() + 1 && text[kDrivePrefix.size()] >= 'A' &&
        text[kDrivePrefix.size()] <= 'Z' && text[kDrivePrefix.size() + 1] == '=') {
      table.environment.append(text);
      table.environment.push_back('\0');
    }
  }
  BuildRoots(table);
  table.built = true;
}

std::string_view DriveTable::HostDirectory(char letter) const {
  if (letter < 'A' || letter > 'Z') {
    return {};
  }
  return state_->roots[static_cast<std::size_t>(letter - 'A')];
}

std::string_view DriveTable::StartDirectory(char drive) const {
  return drive == kHostRootDrive ? std::string_view("/") : HostDirectory(drive);
}

bool DriveTable::GetCurrentDosDirectory(CurrentDosDirectory& out) {
  Refresh();  // the current drive is found among the drives' directories
  State& table = *state_;
  std::string& scratch = table.scratch;
  if (!ReadWorkingDirectory(scratch)) {
    return false;
  }
  if (scratch != table.workingDirectory) {
    table.workingDirectory.swap(scratch);
    const std::string_view cwd = table.workingDirectory;
    table.currentDrive = kHostRootDrive;
    std::size_t deepest = 0;
    for (std::size_t i = 0; i < kDriveCount; ++i) {
      const std::string& real = table.realRoots[i];
      // The longest root wins, and of equal roots the first letter. With D at "/srv" and E at
      // "/srv/area", "/srv/area/x" is on E and its names are "x".
      if (!real.empty() && (table.currentDrive == kHostRootDrive || real.size() > deepest) &&
          Contains(real, cwd)) {
        table.currentDrive = static_cast<char>('A' + i);
        deepest = real.size();
      }
    }
    if (table.currentDrive == kHostRootDrive) {
      table.namesStart = 1;
    } else {
      const std::string_view root =
          table.realRoots[static_cast<std::size_t>(table.currentDrive - 'A')];
      table.namesStart = root.ends_with('/') ? root.size() : root.size() + 1;
    }
  }
  out.drive = table.currentDrive;
  const std::string_view cwd = table.workingDirectory;
  // In the drive's own directory namesStart can lie one past the end, hence the test before
  // substr. The view points into workingDirectory and lasts until a later call finds another
  // directory.
  out.names = table.namesStart < cwd.size() ? cwd.substr(table.namesStart) : std::string_view{};
  return true;
}

}  // namespace faprobe
