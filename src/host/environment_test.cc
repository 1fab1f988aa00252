/*
 * Checks the environment functions against the real process: a variable set and removed, and paths
 * resolved from a changed working directory. Both tests alter state that the whole process shares.
 */
#include "host/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace faprobe {
namespace {

bool HasEntry(std::string_view entry) {
  for (char** e = EnvironmentEntries(); *e != nullptr; ++e) {
    if (entry == *e) return true;
  }
  return false;
}

TEST(HostEnvironmentTest, SetAndRemoveShowInTheEntries) {
  SetEnvironmentValue("FAPROBE_TEST_VALUE", "one two");
  EXPECT_TRUE(HasEntry("FAPROBE_TEST_VALUE=one two"));
  ASSERT_NE(std::getenv("FAPROBE_TEST_VALUE"), nullptr);
  EXPECT_STREQ(std::getenv("FAPROBE_TEST_VALUE"), "one two");
  SetEnvironmentValue("FAPROBE_TEST_VALUE", std::nullopt);
  EXPECT_EQ(std::getenv("FAPROBE_TEST_VALUE"), nullptr);
  EXPECT_FALSE(HasEntry("FAPROBE_TEST_VALUE=one two"));
}

TEST(HostEnvironmentTest, RealPathResolvesDotsAndMatchesTheWorkingDirectory) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path / "board" / "files");
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path / "board");
  std::string cwd;
  std::string real;
  std::string direct;
  const bool haveCwd = ReadWorkingDirectory(cwd);
  // From board, "files/.." leads back to board and "files/." is files itself, so the result must
  // be the working directory plus "/files".
  const bool haveReal = RealPath("files/../files/.", real);
  const bool haveDirect = RealPath(cwd + "/files", direct);
  std::string missing;
  const bool haveMissing = RealPath("no-such-directory", missing);
  // The old directory comes back before the first ASSERT, because a failed one returns at once and
  // would leave later tests in the temporary directory. That is why the results wait in variables.
  std::filesystem::current_path(old);
  ASSERT_TRUE(haveCwd);
  ASSERT_TRUE(haveReal);
  ASSERT_TRUE(haveDirect);
  EXPECT_FALSE(haveMissing);
  EXPECT_EQ(real, cwd + "/files");
  EXPECT_EQ(direct, real);
  EXPECT_EQ(cwd.find('\\'), std::string::npos) << cwd;
  EXPECT_TRUE(cwd.ends_with("/board")) << cwd;
}

}  // namespace
}  // namespace faprobe
