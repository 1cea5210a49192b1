#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "launcher/editions.h"
#include "launcher/launcher_app.h"
#include "launcher/launcher_dlg.h"
#include "launcher/staging.h"
#include "platform/ascii.h"
#include "platform/directory_lock.h"
#include "platform/files.h"
#include "platform/path_size.h"
#include "platform/process.h"
#include "support/paths.h"
#include "testbed/sample_medium.h"
#include "tests/unit/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/machine.h"
#endif

using namespace testing_support;

namespace {

class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    ShownMessages().clear();
    savedDir_ = CurrentDir();
    plat::SetEnvironmentValue("QVP_STANDIN_EXIT", nullptr);
  }
  void TearDown() override {
    plat::ChangeDirectory(savedDir_.c_str());
    plat::SetEnvironmentValue("QVP_STANDIN_EXIT", nullptr);
  }

  // A sample medium in a fresh directory, made the current directory as the user starts the
  // launcher there. Returns the directory with its trailing backslash.
  std::string EnterMedium(const std::string& name) {
    const std::string dir = MakeMediumIn(name, kSomeCabinets);
    EXPECT_EQ(0, plat::ChangeDirectory(dir.c_str()));
    return dir;
  }

  std::string savedDir_;
};

// BuildAndRun as the start-up calls it, on a source directory given whole, with the messages
// shown so far cleared.
int BuildAndRunFrom(const std::string& source) {
  ShownMessages().clear();
  CLauncherApp app;
  char sourceDir[plat::kPathSize];
  std::snprintf(sourceDir, sizeof sourceDir, "%s", source.c_str());
  return app.BuildAndRun(sourceDir, 0);
}

// Every file of the set, with its bytes, or "<missing>".
std::vector<std::pair<std::string, std::string>> MediumFiles(const std::string& medium) {
  std::vector<std::pair<std::string, std::string>> files;
  auto add = [&](const char* name) { files.emplace_back(name, ReadFile(medium + name).value_or("<missing>")); };
  for (const char* name : kRequiredFiles) add(name);
  for (const char* name : kDataCabinets) add(name);
  add(kSetupScript);
  return files;
}

TEST_F(Launcher, StartsTheChosenChildInTheEditionDirectory) {
  struct ChildCase {
    const char* name;
    int makeDisks;
    unsigned short edition;
    const char* program;
    const char* command;
    const char* answer;  // the batch file asks through Pickey, which finds no console here
  };
  const ChildCase cases[] = {
      {"install", 0, 0, "SETUP.EXE", "SETUP.EXE /SMS", ""},
      {"make-disks", 1, 0, "MAKEDISK.BAT", "MAKEDISK.BAT Drive? Quorvex32-Programming", "none"},
      {"last-edition", 0, kEditionCount - 1, "SETUP.EXE", "SETUP.EXE /SMS", ""},
  };
  for (const ChildCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string medium = EnterMedium(std::string("child-") + c.name);
    const std::string editionDir = medium + EditionDirectory(c.edition);
    CLauncherApp app;
    app.m_bMakeDisks = c.makeDisks;
    char sourceDir[plat::kPathSize];
    ASSERT_TRUE(plat::GetCurrentDir(sourceDir, sizeof sourceDir));
    EXPECT_EQ(1, app.BuildAndRun(sourceDir, c.edition));
    EXPECT_TRUE(ShownMessages().empty());
    EXPECT_EQ(medium, sourceDir) << "the source directory gets its backslash in place";
    const auto record = ReadChildRecord(editionDir + "\\");
    ASSERT_TRUE(record.has_value()) << "no child ran in " << editionDir;
    EXPECT_STRCASEEQ(c.program, record->program.c_str());
    EXPECT_EQ(c.command, record->command);
    EXPECT_EQ(c.answer, record->answer);
    EXPECT_STRCASEEQ(editionDir.c_str(), record->directory.c_str());
    EXPECT_STRCASEEQ(medium.substr(0, medium.size() - 1).c_str(), CurrentDir().c_str())
        << "the current directory is restored";
    EXPECT_FALSE(Exists(medium + "SETUP.EXE"));
  }
}

TEST_F(Launcher, AChildsExitCodeDoesNotChangeTheResult) {
  const std::string medium = EnterMedium("exit-code");
  plat::SetEnvironmentValue("QVP_STANDIN_EXIT", "7");
  CLauncherApp app;
  char sourceDir[plat::kPathSize];
  std::strcpy(sourceDir, medium.c_str());
  EXPECT_EQ(1, app.BuildAndRun(sourceDir, 0));
  ASSERT_TRUE(ReadChildRecord(medium + "STANDARD\\").has_value());
  EXPECT_TRUE(ShownMessages().empty());

  // The children really did end with that code, the batch file's as well.
  ASSERT_EQ(0, plat::ChangeDirectory((medium + "STANDARD").c_str()));
  for (const char* command : {kInstallCommand, kMakeDisksCommand}) {
    SCOPED_TRACE(command);
    plat::ProcessInfo child;
    ASSERT_TRUE(plat::StartProcess(command, &child));
    plat::CloseThreadHandle(&child);
    EXPECT_EQ(7ul, plat::WaitForProcess(child));
    plat::CloseProcessHandle(&child);
  }
}

TEST_F(Launcher, JoinsADriveRootWithOneBackslash) {
  // Drive E: is a scratch drive of its own; the medium lies at its root.
  const char* why = "";
  ASSERT_TRUE(BuildSampleMedium("E:\\", support::OwnBinDirectory(), 0, &why)) << why;
  ASSERT_EQ(0, plat::ChangeDirectory("E:\\"));
  CLauncherApp app;
  char sourceDir[plat::kPathSize];
  ASSERT_TRUE(plat::GetCurrentDir(sourceDir, sizeof sourceDir));
  EXPECT_STRCASEEQ("E:\\", sourceDir);
  EXPECT_EQ(1, app.BuildAndRun(sourceDir, 0));
  EXPECT_STRCASEEQ("E:\\", sourceDir);
  const auto record = ReadChildRecord("E:\\STANDARD\\");
  ASSERT_TRUE(record.has_value());
  EXPECT_STRCASEEQ("E:\\STANDARD", record->directory.c_str());
  EXPECT_STRCASEEQ("E:\\", CurrentDir().c_str());
}

TEST_F(Launcher, AStagingFailureShowsBothMessagesAndStartsNothing) {
  const struct {
    const char* name;
    const char* dir;
    const char* deleted;   // a file of the set taken away first
    const char* blocking;  // a file named like the edition directory, standing in its way
    const char* linked;    // a source that already has a second name in the edition directory
    const char* message;
  } cases[] = {
      {"a required file missing", "failure-missing", "os.dat", nullptr, nullptr, "Error copying: os.dat"},
      {"a file where the edition directory goes", "failure-blocked", nullptr, "STANDARD", nullptr,
       "Error copying: _INST32I.EX_"},
      {"the same, named in other letter case", "failure-blocked-lower", nullptr, "standard", nullptr,
       "Error copying: _INST32I.EX_"},
      {"an edition file that is a source under another name", "failure-linked", nullptr, nullptr,
       "_ISDEL.EXE", "Error copying: _ISDEL.EXE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string medium = EnterMedium(c.dir);
    if (c.deleted != nullptr) {
      ASSERT_TRUE(plat::DeleteFileAt((medium + c.deleted).c_str()));
    }
    if (c.blocking != nullptr) {
      ASSERT_TRUE(WriteFile(medium + c.blocking, "in the way"));
    }
    if (c.linked != nullptr) {
      ASSERT_EQ(0, plat::MakeDirectory((medium + "STANDARD").c_str()));
      ASSERT_TRUE(plat::MakeHardLink((medium + c.linked).c_str(), (medium + "STANDARD\\" + c.linked).c_str()));
    }
    const auto sources = MediumFiles(medium);
    EXPECT_EQ(0, BuildAndRunFrom(medium));
    ASSERT_EQ(2u, ShownMessages().size());
    EXPECT_EQ(c.message, ShownMessages()[0].text);
    EXPECT_EQ("Copy error", ShownMessages()[0].caption);
    EXPECT_EQ("\nError building STANDARD.", ShownMessages()[1].text);
    EXPECT_EQ(plat::MessageIcon::kStop, ShownMessages()[1].icon);
    EXPECT_EQ(std::string(CLauncherApp().AppName()), ShownMessages()[1].caption);
    EXPECT_FALSE(Exists(medium + "STANDARD\\STANDIN.LOG"));
    EXPECT_EQ(sources, MediumFiles(medium)) << "every source keeps its bytes";
    if (c.blocking != nullptr) {
      EXPECT_EQ("in the way", ReadFile(medium + c.blocking).value_or("<gone>"));
    }
  }
}

// Waits (20 seconds at most) until a file exists.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 400; ++i) {
    if (Exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Another process holding a medium's lock (the fixture program LockHolder), ended on every way
// out of a test: by itself when told to, else at once.
class LockHolderProcess {
 public:
  explicit LockHolderProcess(const std::string& medium) : medium_(medium) {
    started_ = plat::StartProcess(("LockHolder " + medium).c_str(), &info_);
    if (started_) plat::CloseThreadHandle(&info_);
  }
  ~LockHolderProcess() {
    if (started_) End(false);
  }
  bool Holding() { return started_ && WaitForFile(medium_ + "LOCKED"); }
  void End(bool byItself) {
    if (!started_) return;
    if (byItself) {
      WriteFile(medium_ + "RELEASE", "");
    } else {
      plat::EndProcess(info_);
    }
    plat::WaitForProcess(info_);
    plat::CloseProcessHandle(&info_);
    started_ = false;
  }

 private:
  std::string medium_;
  plat::ProcessInfo info_;
  bool started_ = false;
};

TEST_F(Launcher, ASecondLauncherOnTheSameMediumTouchesNothing) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "the first launcher is killed" : "the first launcher ends by itself");
    const std::string medium = EnterMedium(killed ? "twin-killed" : "twin-ended");
    LockHolderProcess first(medium);
    ASSERT_TRUE(first.Holding());
    const auto before = MediumFiles(medium);
    std::string otherCase = medium;
    otherCase = plat::FoldedName(otherCase);
    for (const std::string& name : {medium, otherCase}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(0, BuildAndRunFrom(name));
      ASSERT_EQ(1u, ShownMessages().size());
      EXPECT_EQ("Setup is already running from this medium.", ShownMessages()[0].text);
      EXPECT_EQ(plat::MessageIcon::kInformation, ShownMessages()[0].icon);
      EXPECT_FALSE(Exists(medium + "STANDARD"));
      EXPECT_EQ(before, MediumFiles(medium));
    }
    // However the first ends, the medium is free again.
    first.End(!killed);
    EXPECT_EQ(1, BuildAndRunFrom(medium));
    EXPECT_TRUE(ShownMessages().empty());
    EXPECT_TRUE(ReadChildRecord(medium + "STANDARD\\").has_value());
  }
}

TEST_F(Launcher, AnEditionDirectoryThatIsALinkIsNotUsed) {
  // The test machine's D:\SELFLINK\STANDARD leads back to the medium (every file would be copied
  // onto itself), D:\OFFLINK\STANDARD off the medium to D:\ELSEWHERE.
  for (const std::string medium : {"D:\\SELFLINK\\", "D:\\OFFLINK\\"}) {
    SCOPED_TRACE(medium);
    const char* why = "";
    ASSERT_TRUE(BuildSampleMedium(medium.c_str(), support::OwnBinDirectory(), kSomeCabinets, &why)) << why;
    const auto before = MediumFiles(medium);
    EXPECT_EQ(0, BuildAndRunFrom(medium));
    ASSERT_EQ(2u, ShownMessages().size());
    EXPECT_EQ("Error copying: _INST32I.EX_", ShownMessages()[0].text);
    EXPECT_EQ("\nError building STANDARD.", ShownMessages()[1].text);
    EXPECT_EQ(before, MediumFiles(medium));
  }
  EXPECT_EQ("not the medium's\n", ReadFile("D:\\ELSEWHERE\\SETUP.EXE").value_or("<gone>"));
  EXPECT_FALSE(Exists("D:\\ELSEWHERE\\_INST32I.EX_"));
}

TEST_F(Launcher, AChildThatCannotStartIsNamedByItsCommandLine) {
  const std::string medium = FreshDir("cannot-start");
  ASSERT_EQ(0, plat::MakeDirectory((medium + "STANDARD").c_str()));
  ASSERT_EQ(0, plat::ChangeDirectory(medium.c_str()));
  const struct {
    int makeDisks;
    const char* message;
  } cases[] = {
      {0, "Unable to launch Quorvex32 setup file: SETUP.EXE /SMS"},
      {1, "Unable to launch Quorvex32 setup file: MAKEDISK.BAT Drive? Quorvex32-Programming"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ShownMessages().clear();
    ASSERT_EQ(0, plat::ChangeDirectory(medium.c_str()));
    CLauncherApp app;
    app.m_bMakeDisks = c.makeDisks;
    EXPECT_EQ(0, app.RunEditionSetup(0));
    ASSERT_EQ(1u, ShownMessages().size());
    EXPECT_EQ(c.message, ShownMessages()[0].text);
    EXPECT_EQ(plat::MessageIcon::kStop, ShownMessages()[0].icon);
    EXPECT_STRCASEEQ((medium + "STANDARD").c_str(), CurrentDir().c_str())
        << "left in the edition directory";
  }
}

TEST_F(Launcher, RefusesSilentlyWhatItCannotRun) {
  const std::string medium = EnterMedium("refuses");
  CLauncherApp app;
  // No edition with that index: nothing happens, not even a message.
  for (unsigned short edition : {kEditionCount, static_cast<unsigned short>(0xFFFF)}) {
    SCOPED_TRACE(edition);
    char sourceDir[plat::kPathSize];
    std::strcpy(sourceDir, medium.c_str());
    EXPECT_EQ(0, app.BuildAndRun(sourceDir, edition));
    EXPECT_EQ(0, app.RunEditionSetup(edition));
  }
  // Not even when the source directory has no room for its backslash: the edition comes first.
  char fullSourceDir[plat::kPathSize];
  std::memset(fullSourceDir, 'A', sizeof fullSourceDir);
  std::memcpy(fullSourceDir, "D:\\", 3);
  fullSourceDir[259] = '\0';
  EXPECT_EQ(0, app.BuildAndRun(fullSourceDir, kEditionCount));
  // An edition directory that does not exist cannot be entered.
  EXPECT_EQ(0, app.RunEditionSetup(3));
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_STRCASEEQ(medium.substr(0, medium.size() - 1).c_str(), CurrentDir().c_str());
  EXPECT_FALSE(Exists(medium + "STANDARD"));
  EXPECT_TRUE(Exists(medium + "SETUP.EXE"));
}

TEST_F(Launcher, RefusesASourceDirectoryWithNoRoomForItsBackslash) {
  CLauncherApp app;
  char sourceDir[plat::kPathSize];
  std::memset(sourceDir, 'A', sizeof sourceDir);
  std::memcpy(sourceDir, "D:\\", 3);
  sourceDir[259] = '\0';
  EXPECT_EQ(0, app.BuildAndRun(sourceDir, 0));
  ASSERT_EQ(1u, ShownMessages().size());
  // The edition, not a path cut at the message's end.
  EXPECT_EQ("Path too long to build STANDARD.\nMove the setup files to a directory with a shorter path.",
            ShownMessages()[0].text);
  EXPECT_EQ(plat::MessageIcon::kStop, ShownMessages()[0].icon);
  EXPECT_EQ(259u, std::strlen(sourceDir));
}

TEST(EditionTable, HoldsElevenDistinctSingleLevelNames) {
  std::set<std::string> seen;
  for (unsigned short i = 0; i < kEditionCount; ++i) {
    const std::string name = EditionDirectory(i);
    SCOPED_TRACE(name);
    EXPECT_GE(name.size(), 1u);
    EXPECT_LE(name.size(), 8u);
    EXPECT_EQ(std::string::npos, name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    EXPECT_TRUE(seen.insert(name).second);
  }
  EXPECT_EQ(nullptr, EditionDirectory(kEditionCount));
}

TEST(LauncherDialog, ButtonsEndTheDialogAsTheUserChose) {
  const struct {
    int button;
    int result;
    int makeDisks;
  } cases[] = {
      {plat::kIdOk, plat::kIdOk, 0},
      {3, plat::kIdOk, 1},
      {plat::kIdCancel, plat::kIdCancel, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    CLauncherDlg dialog;
    EXPECT_EQ(0, dialog.m_bMakeDisks);
    EXPECT_EQ(102u, dialog.TemplateId());
    dialog.OnButton(c.button);
    EXPECT_TRUE(dialog.m_bEnded);
    EXPECT_EQ(c.result, dialog.m_nModalResult);
    EXPECT_EQ(c.makeDisks, dialog.m_bMakeDisks);
    EXPECT_EQ(dialog.m_hIcon, dialog.DispatchQueryDragIcon());
  }
}


// On Linux a name may hold a backslash, which Windows reads as two names: such a directory is
// neither a source nor a destination, and the other place its name reads as stays untouched.
TEST_F(Launcher, RefusesALinuxDirectoryWhoseNameHoldsABackslash) {
#ifdef _WIN32
  GTEST_SKIP() << "only a Linux name can hold a backslash";
#else
  const std::string top = FreshDir("backslash");
  std::string host;
  ASSERT_TRUE(plat::posix::HostPath(top.c_str(), &host));
  ASSERT_EQ(0, mkdir((host + "/med\\ium").c_str(), 0777));
  // What the name reads as on Windows: med, then ium, holding a medium.
  ASSERT_EQ(0, plat::MakeDirectory((top + "med").c_str()));
  const std::string misread = MakeMediumIn("backslash\\med\\ium", kSomeCabinets);
  const auto before = MediumFiles(misread);
  ASSERT_EQ(0, chdir((host + "/med\\ium").c_str()));
  CLauncherApp app;
  EXPECT_EQ(0, app.RunFromCurrentDirectory(0));
  ASSERT_EQ(1u, ShownMessages().size());
  EXPECT_EQ(0u, ShownMessages()[0].text.find("Setup cannot run from this directory:\n/"));
  EXPECT_NE(std::string::npos, ShownMessages()[0].text.find("/med\\ium")) << ShownMessages()[0].text;
  EXPECT_EQ(plat::MessageIcon::kStop, ShownMessages()[0].icon);
  EXPECT_EQ(before, MediumFiles(misread));
  EXPECT_FALSE(Exists(misread + "STANDARD"));
  struct stat st;
  EXPECT_NE(0, stat((host + "/med\\ium/STANDARD").c_str(), &st));
#endif
}

// A current directory outside every drive of the machine (here the machine's own directory)
// has no Windows path either; it once passed for C:\.
TEST_F(Launcher, RefusesALinuxDirectoryOutsideEveryDrive) {
#ifdef _WIN32
  GTEST_SKIP() << "every Windows directory lies on a drive";
#else
  const std::string outside = plat::posix::PrefixDir();
  ASSERT_EQ(0, chdir(outside.c_str()));
  CLauncherApp app;
  EXPECT_EQ(0, app.RunFromCurrentDirectory(0));
  ASSERT_EQ(1u, ShownMessages().size());
  EXPECT_EQ("Setup cannot run from this directory:\n" + outside, ShownMessages()[0].text);
  struct stat st;
  EXPECT_NE(0, stat((outside + "/STANDARD").c_str(), &st));
  EXPECT_FALSE(Exists("C:\\STANDARD"));
#endif
}

}  // namespace
