/*
 * Compares path conversions in both directions with exact strings. No file is opened, so the
 * drives, servers and names in the cases need not exist. Full paths have fixed answers in a table;
 * for the others the expected text is built from the working directory, which the tests read but
 * do not change.
 */
#include "host/path_win32.h"

#include <gtest/gtest.h>

#include <string>

#include "host/path_form.h"

namespace faprobe {
namespace {

std::wstring WorkingDirectory() {
  std::wstring buffer(32'768, L'\0');
  // The length given leaves out the terminating NUL. A failed call gives 0 and so an empty string,
  // which the caller's ASSERT_TRUE stops at.
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  buffer.resize(length);
  return buffer;
}

TEST(SystemPathTest, ReachesEveryNameInTheLongFormWithOneSeparator) {
  struct Case {
    std::string path;
    std::wstring system;
  };
  // In "C:/a//b/./c/../d/" the empty name and "." are skipped, ".." cuts "\a\b\c" back to "\a\b",
  // and "d" follows. In "C:/../.." nothing stands above the root to cut, so only its "\" is added.
  // A share's root includes its server and share names, so ".." after them removes neither.
  const Case cases[] = {
      {"C:", L"\\\\?\\C:\\"},  // the root of drive C, not its working directory
      {"C:/", L"\\\\?\\C:\\"},
      {"c:/Boards/Zorv/C", L"\\\\?\\c:\\Boards\\Zorv\\C"},
      {"C:\\Boards/Zorv\\C/FILES", L"\\\\?\\C:\\Boards\\Zorv\\C\\FILES"},
      {"C:/a//b/./c/../d/", L"\\\\?\\C:\\a\\b\\d"},
      {"C:/../..", L"\\\\?\\C:\\"},
      // Names Windows keeps for devices, and names with a dot or a blank at
      // their end, stay as they are.
      {"C:/FILES/NUL.ZIP", L"\\\\?\\C:\\FILES\\NUL.ZIP"},
      {"C:/FILES/CON", L"\\\\?\\C:\\FILES\\CON"},
      {"C:/FILES/CONIN$", L"\\\\?\\C:\\FILES\\CONIN$"},
      {"C:/FILES/READ.ME. ", L"\\\\?\\C:\\FILES\\READ.ME. "},
      {"//server/share/x", L"\\\\?\\UNC\\server\\share\\x"},
      {"\\\\server\\share", L"\\\\?\\UNC\\server\\share\\"},
      {"//server/share/../x", L"\\\\?\\UNC\\server\\share\\x"},
      // The long and the device forms are the system's own.
      {"\\\\?\\C:\\x/y", L"\\\\?\\C:\\x\\y"},
      {"//?/C:/x", L"\\\\?\\C:\\x"},
      {"\\\\.\\NUL", L"\\\\.\\NUL"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemPath(c.path), c.system) << c.path;
  }
}

TEST(SystemPathTest, APathWithoutADriveStartsFromTheWorkingDirectory) {
  const std::wstring cwd = WorkingDirectory();
  // An assertion that ends the test, since the lines below take the drive from the first two
  // characters.
  ASSERT_TRUE(cwd.size() >= 3 && cwd[1] == L':') << "the tests run on a drive";
  const std::wstring root = L"\\\\?\\" + cwd.substr(0, 2);
  // In a drive's root the directory already ends with "\": "C:\" is cut to "C:", so that "\sub"
  // does not follow a second separator.
  const std::wstring here = cwd.ends_with(L'\\') ? cwd.substr(0, cwd.size() - 1) : cwd;
  EXPECT_EQ(SystemPath("sub/NUL.ZIP"), L"\\\\?\\" + here + L"\\sub\\NUL.ZIP");
  EXPECT_EQ(SystemPath("."), L"\\\\?\\" + here);
  EXPECT_EQ(SystemPath("/tmp/board/c"), root + L"\\tmp\\board\\c");
  EXPECT_EQ(SystemPath("\\"), root + L"\\");
}

TEST(SystemPathTest, ThePathsTheSystemGivesComeInTheProgramsForm) {
  EXPECT_EQ(ProgramPath(L"\\\\?\\UNC\\server\\share\\x"), "//server/share/x");
  EXPECT_EQ(ProgramPath(L"\\\\?\\C:\\"), "C:/");
  EXPECT_EQ(ProgramPath(L"C:\\a\\NUL.ZIP"), "C:/a/NUL.ZIP");
  // There and back: ProgramPath drops the long form's prefix and SystemPath must restore it, or
  // NUL.ZIP could name the device again.
  EXPECT_EQ(SystemPath(ProgramPath(L"\\\\?\\C:\\a\\NUL.ZIP")), L"\\\\?\\C:\\a\\NUL.ZIP");
}

TEST(PathFormTest, AWrittenPathComesInAndAShownPathGoesOutWithTheHostsSeparator) {
  EXPECT_EQ(ProgramFormOfPath("E:\\Boards\\C\\"), "E:/Boards/C/");
  EXPECT_EQ(ProgramFormOfPath("\\\\server\\cdrom"), "//server/cdrom");
  EXPECT_EQ(ProgramFormOfPath("/tmp/board/c"), "/tmp/board/c");
  // Starting with some text shows that the path is added after it and does not replace it.
  std::string shown = "at ";
  AppendShownPath("E:/Boards/C/FILES/NUL.ZIP", shown);
  EXPECT_EQ(shown, "at E:\\Boards\\C\\FILES\\NUL.ZIP");
  shown.clear();
  AppendShownPath("//server/cdrom/X", shown);
  EXPECT_EQ(shown, "\\\\server\\cdrom\\X");
}

}  // namespace
}  // namespace faprobe
