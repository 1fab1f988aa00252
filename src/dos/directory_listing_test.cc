/*
 * Checks directory listings against real entries made in a temporary directory. One test builds
 * files, a subdirectory, links and a FIFO, compares names, kinds and order, then stats entries
 * through the same listing. The other asks for a missing path and a plain file and expects the
 * matching errno values.
 */
#include "dos/directory_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "support/temp_dir.h"

namespace faprobe {
namespace {

namespace fs = std::filesystem;

TEST(DirectoryListingTest, EveryEntryWithItsKindInByteOrder) {
  test::TempDir dir;
  std::ofstream(dir.path / "b.txt") << "bee";
  std::ofstream(dir.path / "A.ZIP") << "a";
  fs::create_directory(dir.path / "SUB");
  fs::create_symlink(dir.path / "A.ZIP", dir.path / "link.zip");
  fs::create_directory_symlink(dir.path / "SUB", dir.path / "linkdir");
  fs::create_symlink(dir.path / "nowhere", dir.path / "broken");
  ASSERT_EQ(mkfifo((dir.path / "fifo").c_str(), 0600), 0);

  DirectoryListing listing(RealHost());
  ASSERT_EQ(listing.List(dir.path.string()), 0);
  std::vector<std::pair<std::string, EntryKind>> seen;
  for (const ListedEntry& entry : listing.Entries()) seen.emplace_back(entry.name, entry.kind);
  // Byte order puts capitals before small letters, so SUB precedes b.txt, and '.' (0x2E) before
  // 'r' (0x72) puts b.txt ahead of broken.
  const std::vector<std::pair<std::string, EntryKind>> expected = {
      {"A.ZIP", EntryKind::kRegular},     {"SUB", EntryKind::kDirectory},
      {"b.txt", EntryKind::kRegular},     {"broken", EntryKind::kBrokenLink},
      {"fifo", EntryKind::kOther},        {"link.zip", EntryKind::kRegular},
      {"linkdir", EntryKind::kDirectory},
  };
  EXPECT_EQ(seen, expected);

  // A link's status is its file's: the same identity, size and time.
  EntryStatus viaLink;
  EntryStatus direct;
  ASSERT_TRUE(listing.Status("link.zip", viaLink));
  ASSERT_TRUE(listing.Status("A.ZIP", direct));
  EXPECT_EQ(viaLink.identity, direct.identity);
  // The one byte written to A.ZIP; the link's own size would be the length of its target path.
  EXPECT_EQ(viaLink.size, 1);
  // Status follows links, so an entry that is listed as broken still has no status.
  EXPECT_FALSE(listing.Status("broken", viaLink));
  FileIdentity identity;
  int hostError = 0;
  ASSERT_TRUE(DirectoryIdentity(RealHost(), dir.path.string(), identity, hostError));
  struct stat status {};
  ASSERT_EQ(stat(dir.path.c_str(), &status), 0);
  EXPECT_EQ(identity, (FileIdentity{status.st_dev, status.st_ino}));
}

TEST(DirectoryListingTest, WhatCannotBeListedGivesTheHostError) {
  test::TempDir dir;
  std::ofstream(dir.path / "file") << "x";
  DirectoryListing listing(RealHost());
  EXPECT_EQ(listing.List((dir.path / "missing").string()), ENOENT);
  EXPECT_EQ(listing.List((dir.path / "file").string()), ENOTDIR);
  EXPECT_TRUE(listing.Entries().empty());
  FileIdentity identity;
  int hostError = 0;
  // The stat itself succeeds here; the error comes from the check of the kind that follows it.
  EXPECT_FALSE(DirectoryIdentity(RealHost(), (dir.path / "file").string(), identity, hostError));
  EXPECT_EQ(hostError, ENOTDIR);
}

}  // namespace
}  // namespace faprobe
