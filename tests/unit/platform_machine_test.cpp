// The platform layer's machine: paths, current directories, drives and program start, as the
// rest of the system relies on them. The same cases hold for Windows (under Wine) and Linux.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_utils.h"
#include "platform/ascii.h"
#include "platform/command_line.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/paths.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

// Tests the platform layer's names, directories, drives, command lines and child processes.
// Machine saves the current directory in SetUp and restores it in TearDown, so a test that calls
// ChangeDirectory does not leave later tests in its directory; ProgramStart builds on it to start
// copies of StandinEngine and read back the record each child leaves. Errors from MakeDirectory
// and ChangeDirectory are compared as errno numbers.
class Machine : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = CurrentDir(); }
  void TearDown() override { plat::ChangeDirectory(saved_.c_str()); }
  std::string saved_;
};

TEST_F(Machine, NamesMatchWithoutRegardToCaseOrSlashes) {
  const std::string dir = FreshDir("Case-Match");
  ASSERT_EQ(0, plat::MakeDirectory((dir + "SubDir").c_str()));
  ASSERT_TRUE(WriteFile(dir + "SubDir\\File.TXT", "contents"));
  std::string lower = dir + "subdir\\file.txt";
  // The folded spelling of the path must still reach the file written as SubDir\File.TXT.
  lower = plat::FoldedName(lower);
  std::string slashes = dir + "SUBDIR/FILE.txt";
  // The third name goes into SubDir, out again through "..", and back, so "." and ".." components
  // must be resolved.
  for (const std::string& name : {lower, slashes, dir + "SubDir\\.\\..\\SubDir\\FILE.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ("contents", ReadFile(name).value_or("<missing>"));
  }
  EXPECT_TRUE(plat::IsDirectory((dir + "SUBDIR").c_str()));
  EXPECT_FALSE(plat::IsDirectory((dir + "SubDir\\File.TXT").c_str()));
  // 17 is EEXIST, since "subdir" names the existing SubDir in other letter case; 2 is ENOENT,
  // since the parent "absent" was never made.
  EXPECT_EQ(17, plat::MakeDirectory((dir + "subdir").c_str()));
  EXPECT_EQ(2, plat::MakeDirectory((dir + "absent\\child").c_str()));
}

TEST_F(Machine, ChangesTheCurrentDirectoryAndDrive) {
  const std::string dir = FreshDir("per-drive");
  ASSERT_EQ(0, plat::MakeDirectory((dir + "Inner").c_str()));
  ASSERT_TRUE(WriteFile(dir + "Inner\\here.txt", "on D"));
  ASSERT_EQ(0, plat::ChangeDirectory((dir + "Inner\\..\\Inner").c_str()));
  // The ".." in the path is resolved, and CurrentDir reports the directory without a trailing
  // separator.
  EXPECT_EQ(dir + "Inner", CurrentDir());
  // A relative name now resolves against Inner.
  EXPECT_EQ("on D", ReadFile("here.txt").value_or("<missing>"));

  ASSERT_EQ(0, plat::ChangeDirectory("E:\\"));
  // Changing to another drive's root switches the current drive, and a failed change (2, ENOENT)
  // leaves it on E:.
  EXPECT_EQ("E:\\", CurrentDir());
  EXPECT_EQ(2, plat::ChangeDirectory((dir + "absent").c_str()));
  EXPECT_EQ("E:\\", CurrentDir());
  ASSERT_EQ(0, plat::ChangeDirectory((dir + "Inner").c_str()));
  // A path on dir's drive makes it current again, so the earlier switch to E: did not stick.
  EXPECT_EQ(dir + "Inner", CurrentDir());
  // A file is no directory to enter.
  EXPECT_EQ(22, plat::ChangeDirectory((dir + "Inner\\here.txt").c_str()));
  EXPECT_EQ(dir + "Inner", CurrentDir());
}

// Drive letters are taken without regard to case, as the lowercase e: shows; Q: and Z: have no
// root directory here.
TEST_F(Machine, TellsEachDrivesType) {
  const struct {
    const char* root;
    plat::DriveType type;
  } cases[] = {
      {"C:\\", plat::DriveType::kFixed},
      {"D:\\", plat::DriveType::kFixed},
      {"e:\\", plat::DriveType::kFixed},
      {"F:\\", plat::DriveType::kRemovable},
      {"N:\\", plat::DriveType::kRemote},
      {"P:\\", plat::DriveType::kRemote},
      {"R:\\", plat::DriveType::kRemote},
      {"Q:\\", plat::DriveType::kNoRootDirectory},
      {"Z:\\", plat::DriveType::kNoRootDirectory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    EXPECT_EQ(c.type, plat::GetDriveTypeOf(c.root));
  }
}

// Backslashes stay literal unless a quote follows them: 2n backslashes before a quote give n and
// open or close quoting, 2n+1 give n and a literal quote. So a\\"b c" d gives "a\b c" and "d",
// a\"b gives a"b, and a\\b is left as it is.
TEST(CommandLine, SplitsAsTheRunTimeLibraryDoes) {
  const struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"SETUP.EXE /SMS", {"SETUP.EXE", "/SMS"}},
      {"MAKEDISK.BAT Drive? Quorvex32-Programming", {"MAKEDISK.BAT", "Drive?", "Quorvex32-Programming"}},
      {"  a\t\tb  ", {"a", "b"}},
      {"\"C:\\Program Files\\x.exe\" arg", {"C:\\Program Files\\x.exe", "arg"}},
      {"a\\\\\"b c\" d", {"a\\b c", "d"}},
      {"a\\\"b", {"a\"b"}},
      {"a\\\\b", {"a\\\\b"}},
      {"\"\"", {""}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.words, plat::SplitCommandLine(c.line));
  }
}

class ProgramStart : public Machine {
 protected:
  // Removes STANDIN.LOG before each start, then starts the command line, closes the thread handle,
  // waits for the exit code, closes the process handle and reads the child's record from the
  // current directory. It gives nullopt at once when the start fails, leaving exitCode untouched.
  std::optional<ChildRecord> Run(const char* commandLine, unsigned long* exitCode) {
    plat::DeleteFileAt("STANDIN.LOG");
    plat::ProcessInfo child;
    if (!plat::StartProcess(commandLine, &child)) return std::nullopt;
    plat::CloseThreadHandle(&child);
    *exitCode = plat::WaitForProcess(child);
    plat::CloseProcessHandle(&child);
    return ReadChildRecord(CurrentDir() + "\\");
  }
};

TEST_F(ProgramStart, FindsABareNameAsWindowsDoes) {
  const std::string dir = FreshDir("program-search");
  const std::string ownDir = support::OwnBinDirectory();
  const std::string engine = std::string("StandinEngine") + support::kExecutableSuffix;
  ASSERT_EQ(0, CopyOneFile((ownDir + engine).c_str(), (dir + "Local.exe").c_str()));
  // Local.exe exists only in dir, while the engine under its own name sits in both places, so the
  // first case shows which directory the search tries first.
  ASSERT_EQ(0, CopyOneFile((ownDir + engine).c_str(), (dir + engine).c_str()));
  ASSERT_EQ(0, plat::ChangeDirectory(dir.c_str()));
  const struct {
    const char* commandLine;
    std::string ranFrom;  // the directory of the program that ran
  } cases[] = {
      // Beside the starting program comes before the current directory.
      {"standinengine /X", ownDir},
      // Only in the current directory, found without its extension and regardless of case.
      {"LOCAL /Y", dir},
      {"local.EXE", dir},
      // A path names the program itself.
      {"Local.exe", dir},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    // 99 is a sentinel that the wait must replace with the child's real code.
    unsigned long code = 99;
    const auto record = Run(c.commandLine, &code);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(0ul, code);
    // The child records the command line exactly as it was passed.
    EXPECT_EQ(c.commandLine, record->command);
    const std::string ranFrom = support::DirectoryOf(record->path);
    // Directories are compared without regard to case.
    EXPECT_STRCASEEQ(c.ranFrom.c_str(), ranFrom.c_str());
  }
  const std::string byPath = dir + "Local.exe /Z";
  unsigned long code = 99;
  const auto record = Run(byPath.c_str(), &code);
  ASSERT_TRUE(record.has_value());
  // A full path starts that very file, whatever the current directory holds.
  EXPECT_STRCASEEQ((dir + "Local.exe").c_str(), record->path.c_str());

  plat::ProcessInfo child;
  EXPECT_FALSE(plat::StartProcess("NoSuchProgram /X", &child));
  // An unknown bare name and an empty command line both fail to start.
  EXPECT_FALSE(plat::StartProcess("", &child));
}

TEST_F(ProgramStart, GivesTheChildsExitCode) {
  const std::string dir = FreshDir("exit-codes");
  ASSERT_EQ(0, plat::ChangeDirectory(dir.c_str()));
  for (const char* code : {"0", "1", "42", "255"}) {
    SCOPED_TRACE(code);
    // Each value set here must come back as the child's exit code, up to 255.
    plat::SetEnvironmentValue("QVP_STANDIN_EXIT", code);
    unsigned long exitCode = 9999;
    ASSERT_TRUE(Run("StandinEngine", &exitCode).has_value());
    EXPECT_EQ(std::stoul(code), exitCode);
  }
  // Passing nullptr here undoes the setting before the test ends.
  plat::SetEnvironmentValue("QVP_STANDIN_EXIT", nullptr);
}

}  // namespace
