// The installation locator, called as the installer script calls it: through InstQVP's
// exports, in a machine with fixed drives C:, D:, E:, a floppy F: and network drives.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/locator.h"
#include "platform/ascii.h"
#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/path_size.h"
#include "platform/modules.h"
#include "setupext/exports.h"
#include "setupext/installation_check.h"
#include "tests/unit/test_support.h"

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/machine.h"
#endif

using namespace testing_support;

namespace {


const char kIni[] = "C:\\windows\\QV400.INI";
const char kOldIni[] = "C:\\windows\\QV300.INI";
const char kApplets[] = "[APPLETS]\r\nQuorvex Programming=33025,QVP4x.EXE\r\n";

// Leaves bytes other than zero where the next call's stack frames will lie, so that a byte which
// that call reads without having written it is not zero by chance.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void DirtyTheStack() {
  volatile char area[32768];
  for (std::size_t i = 0; i < sizeof area; ++i) area[i] = '\x5A';
}

// Creates a file and the directories above it.
void MakeFile(const std::string& path) {
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
    plat::MakeDirectory(path.substr(0, at).c_str());
  }
  ASSERT_TRUE(WriteFile(path, "marker")) << path;
}

class Locator : public LibraryTest {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, s_library) << kLibraryFile;
    find_ = Export<FindQuorvexCall>("FindQuorvex");
    inDirectory_ = Export<IsQuorvexInDirectoryCall>("IsQuorvexInDirectory");
    ASSERT_NE(nullptr, find_);
    ASSERT_NE(nullptr, inDirectory_);
    saved_ = CurrentDir();
  }

  void TearDown() override {
    for (const std::string& file : made_) {
      plat::SetHidden(file.c_str(), false);
      plat::DeleteFileAt(file.c_str());
    }
    for (const std::string& dir : hidden_) plat::SetHidden(dir.c_str(), false);
    plat::DeleteFileAt(kIni);
    plat::DeleteFileAt(kOldIni);
    plat::ChangeDirectory(saved_.c_str());
  }

  // The machine of one case: the product INI files and the files on the drives.
  void Arrange(const std::string& ini, const std::vector<std::string>& files, const std::string& oldIni = "") {
    plat::DeleteFileAt(kIni);
    plat::DeleteFileAt(kOldIni);
    if (!ini.empty()) {
      ASSERT_TRUE(WriteFile(kIni, ini));
    }
    if (!oldIni.empty()) {
      ASSERT_TRUE(WriteFile(kOldIni, oldIni));
    }
    for (const std::string& file : files) {
      MakeFile(file);
      made_.push_back(file);
    }
  }

  // One machine per case: its product INI file and files; ask is called on the case's directory
  // from C:\ and must give the case's result.
  struct DirectoryCase {
    const char* name;
    std::string ini;
    std::vector<std::string> files;
    const char* directory;
    int result;
  };
  template <class Ask>
  void ExpectForEach(const std::vector<DirectoryCase>& cases, Ask ask) {
    for (const DirectoryCase& c : cases) {
      SCOPED_TRACE(c.name);
      Arrange(c.ini, c.files);
      ASSERT_EQ(0, plat::ChangeDirectory("C:\\"));
      EXPECT_EQ(c.result, ask(c.directory));
      TearDown();
      made_.clear();
    }
  }

  void Hide(const std::string& path) {
    ASSERT_TRUE(plat::SetHidden(path.c_str(), true)) << path;
    hidden_.push_back(path);
  }

  FindQuorvexCall find_ = nullptr;
  IsQuorvexInDirectoryCall inDirectory_ = nullptr;
  std::string saved_;
  std::vector<std::string> made_;
  std::vector<std::string> hidden_;
};

struct FindCase {
  const char* name;
  std::string ini;
  std::vector<std::string> files;
  int result;
  const char* buffer;  // what FindQuorvex leaves in the buffer; null: untouched
  std::string oldIni;
};

TEST_F(Locator, FindQuorvexPrefersTheSettingsThenTheDefaultsThenTheDrives) {
  const std::string marker = kMarkerFile;
  const FindCase cases[] = {
      {"no APPLETS section", "[PATHS]\r\nX=1\r\n", {"C:\\QUORVEX4\\BIN\\" + marker}, 0, nullptr, ""},
      {"no QV400.INI at all", "", {"C:\\QUORVEX4\\BIN\\" + marker}, 0, nullptr, ""},
      {"first program without .EXE", "[APPLETS]\r\nEditor=33025,Editor\r\nB=1,QVP4x.EXE\r\n",
       {"C:\\QUORVEX4\\BIN\\" + marker}, 0, nullptr, ""},
      {"first program without a comma", "[APPLETS]\r\nEditor=QVP4x.EXE\r\n", {"C:\\QUORVEX4\\BIN\\" + marker}, 0,
       nullptr, ""},
      {"first program EMPTY", "[APPLETS]\r\nEditor=EMPTY\r\n", {"C:\\QUORVEX4\\BIN\\" + marker}, 0, nullptr, ""},
      {"the projects setting wins",
       std::string(kApplets) + "[PATHS]\r\nPROJECT PATH=D:\\WORK\\PROJECTS\r\n",
       {"D:\\WORK\\PROJECTS\\readme.txt", "D:\\WORK\\BIN\\" + marker, "C:\\QUORVEX4\\BIN\\" + marker}, 1,
       "D:\\WORK\\", ""},
      {"the old version's projects setting", kApplets,
       {"D:\\OLDWORK\\PROJECTS\\readme.txt", "D:\\OLDWORK\\BIN\\" + marker, "C:\\QUORVEX4\\BIN\\" + marker}, 1,
       "D:\\OLDWORK\\", "[PATHS]\r\nPROJECT PATH=D:\\OLDWORK\\PROJECTS\r\n"},
      {"a projects setting that does not exist", std::string(kApplets) + "[PATHS]\r\nPROJECT PATH=D:\\NONE\\P\r\n",
       {"C:\\QUORVEX32\\BIN\\" + marker}, 1, "C:\\QUORVEX32\\", ""},
      {"the first default directory first", kApplets,
       {"C:\\QUORVEX32\\BIN\\" + marker, "C:\\QUORVEX4\\BIN\\" + marker}, 1, "C:\\QUORVEX4\\", ""},
      {"drive C before drive D", kApplets, {"D:\\QUORVEX4\\BIN\\" + marker, "C:\\QUORVX\\BIN\\" + marker}, 1,
       "C:\\QUORVX\\", ""},
      {"in a subdirectory of BIN", kApplets, {"C:\\QUORVEX4\\BIN\\SUB\\" + marker}, 1, "C:\\QUORVEX4\\", ""},
      {"found by the walk of the drives", kApplets, {"E:\\APPS\\PLC\\BIN\\" + marker}, 1, "E:\\APPS\\PLC\\", ""},
      {"cut at the first BIN", kApplets, {"C:\\CABINET\\QUORVEX4\\BIN\\" + marker}, 1, "C:\\CA", ""},
      {"no BIN in the path", kApplets, {"E:\\TOOLS\\" + marker}, 0, "E:\\TOOLS\\Pelmo40.DLL", ""},
      {"only on a network drive", kApplets, {"N:\\QUORVEX4\\BIN\\" + marker}, 0, nullptr, ""},
      {"only on a floppy", kApplets, {"F:\\QUORVEX4\\BIN\\" + marker}, 0, nullptr, ""},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    Arrange(c.ini, c.files, c.oldIni);
    ASSERT_EQ(0, plat::ChangeDirectory("E:\\"));
    char buffer[plat::kPathSize];
    std::memset(buffer, '#', sizeof buffer);
    buffer[259] = '\0';
    EXPECT_EQ(c.result, find_(buffer));
    if (c.buffer != nullptr) {
      EXPECT_STRCASEEQ(c.buffer, buffer);
    } else {
      EXPECT_EQ(std::string(259, '#'), buffer) << "the buffer stays untouched";
    }
    EXPECT_STRCASEEQ("E:\\", CurrentDir().c_str()) << "the current drive and directory come back";
    TearDown();
    made_.clear();
  }
}

TEST_F(Locator, FindQuorvexSkipsHiddenEntries) {
  Arrange(kApplets, {"C:\\QUORVEX4\\BIN\\SECRET\\Pelmo40.DLL"});
  Hide("C:\\QUORVEX4\\BIN\\SECRET");
  char buffer[plat::kPathSize] = "";
  EXPECT_EQ(0, find_(buffer));
  TearDown();
  made_.clear();
  hidden_.clear();

  Arrange(kApplets, {"C:\\QUORVEX32\\BIN\\Pelmo40.DLL"});
  Hide("C:\\QUORVEX32\\BIN\\Pelmo40.DLL");
  EXPECT_EQ(0, find_(buffer));
}

TEST_F(Locator, IsQuorvexInDirectoryLooksBelowBin) {
  ExpectForEach({
      {"marker in BIN", kApplets, {"D:\\INST1\\BIN\\Pelmo40.DLL"}, "D:\\INST1", 1},
      {"with a trailing backslash", kApplets, {"D:\\INST2\\BIN\\Pelmo40.DLL"}, "d:\\inst2\\", 1},
      {"marker deeper in BIN", kApplets, {"D:\\INST3\\BIN\\X\\Y\\Pelmo40.DLL"}, "D:\\INST3", 1},
      {"a listed program instead of the marker", kApplets, {"D:\\INST4\\BIN\\qvp4x.exe"}, "D:\\INST4", 1},
      {"keys skipped until one fits",
       "[APPLETS]\r\nA=EMPTY\r\nB=no program\r\nC=12,nocomma.EXE;x\r\nD=7,Tool.exe extra\r\n",
       {"D:\\INST5\\BIN\\TOOL.EXE"}, "D:\\INST5", 1},
      {"a program not listed", kApplets, {"D:\\INST6\\BIN\\other.exe"}, "D:\\INST6", 0},
      {"no BIN directory", kApplets, {"D:\\INST7\\Pelmo40.DLL"}, "D:\\INST7", 0},
      {"no APPLETS section", "[PATHS]\r\nX=1\r\n", {"D:\\INST8\\BIN\\Pelmo40.DLL"}, "D:\\INST8", 0},
      {"a drive that does not exist", kApplets, {}, "Q:\\INST", 0},
  }, inDirectory_);
}

// The locator's 0 is "not found"; the engines ask what lies there before they put a new
// installation in one of the known directories: nothing, an installation, the package's
// programs that the product INI file does not name (its settings lost), or a BIN that cannot
// be read.
TEST_F(Locator, ExamineQuorvexDirectoryTellsNotFoundFromNothingThere) {
  const auto examine = Export<ExamineQuorvexDirectoryCall>("ExamineQuorvexDirectory");
  ASSERT_NE(nullptr, examine);
  const std::string settingsLost = "[Install]\r\nInstalledBy=Vovaviv\r\n";
  ExpectForEach({
      {"no such directory", kApplets, {}, "D:\\EXAMINE0", 0},
      {"an installation", kApplets, {"D:\\EXAMINE1\\BIN\\Pelmo40.DLL"}, "D:\\EXAMINE1", 1},
      {"the user's files only", "", {"D:\\EXAMINE2\\BIN\\README.TXT", "D:\\EXAMINE2\\NOTES.TXT"}, "D:\\EXAMINE2", 0},
      {"a main program, no product INI file", "", {"D:\\EXAMINE3\\BIN\\QVP3x.EXE"}, "D:\\EXAMINE3", 2},
      {"the marker, no APPLETS", settingsLost, {"D:\\EXAMINE4\\BIN\\pelmo40.dll"}, "d:\\examine4\\", 2},
      {"version 3 of the OEM line, no APPLETS", settingsLost, {"D:\\EXAMINE5\\BIN\\qvpoem3x.exe"}, "D:\\EXAMINE5", 2},
      {"version 4 of the OEM line, APPLETS naming another", kApplets, {"D:\\EXAMINE6\\BIN\\QVPOEM4x.EXE"},
       "D:\\EXAMINE6", 2},
      // Releases before 3 never wrote QV400.INI: a new installation goes beside them.
      {"version 2.2, no product INI file", "", {"D:\\EXAMINE10\\BIN\\QVP22.EXE", "D:\\EXAMINE10\\BIN\\QVDDE.EXE"},
       "D:\\EXAMINE10", 0},
      {"a main program's name on a directory", "", {"D:\\EXAMINE7\\BIN\\QVP4x.EXE\\X.TXT"}, "D:\\EXAMINE7", 0},
  }, examine);
  EXPECT_EQ(0, examine(nullptr));
}

// A BIN that is there but cannot be opened or listed is "cannot look", never "nothing there".
TEST_F(Locator, ExamineInstallationSaysWhenBinCannotBeRead) {
  Arrange("", {"D:\\EXAMINE8\\BIN\\QVP3x.EXE"});
  static bool failOpen = false;
  plat::DirectoryCalls calls = plat::SystemDirectoryCalls();
  calls.open_root = [](const char* path) { return failOpen ? -1 : plat::SystemDirectoryCalls().open_root(path); };
  calls.list = [](int, std::vector<plat::HeldEntry>*) { return false; };
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "the open fails" : "the listing fails");
    failOpen = open;
    ScopedDirectoryCalls faulty(calls);
    EXPECT_EQ(InstallationState::kUnreadable, ExamineInstallation("D:\\EXAMINE8"));
    EXPECT_EQ(InstallationState::kNothing, ExamineInstallation("D:\\EXAMINE9")) << "not there at all";
  }
}

TEST_F(Locator, IsQuorvexInDirectoryWalksOnlyTheKeysThatFitItsList) {
  // Key names of more than the 1000 bytes the list holds: the list is cut, and the walk must
  // end inside it (the sanitizer build checks that it does).
  std::string applets = "[APPLETS]\r\n";
  for (int i = 0; i < 40; ++i) {
    char key[64];
    std::snprintf(key, sizeof key, "Quorvex program number %02d with a long title", i);
    applets += std::string(key) + "=" + std::to_string(33000 + i) + ",PROG" + std::to_string(i) + ".EXE\r\n";
  }
  ASSERT_GT(applets.size(), 1800u);
  const struct {
    const char* name;
    const char* program;
    int result;
  } cases[] = {
      {"a program whose key is in the list", "D:\\CUTLIST1\\BIN\\PROG5.EXE", 1},
      // 43 characters a name: 22 names fill 968 of the 1000 bytes, the 23rd is cut.
      {"the last key that fits whole", "D:\\CUTLIST2\\BIN\\PROG21.EXE", 1},
      {"the key that is cut", "D:\\CUTLIST3\\BIN\\PROG22.EXE", 0},
      {"a key far past the list", "D:\\CUTLIST4\\BIN\\PROG39.EXE", 0},
      {"no program at all", "D:\\CUTLIST5\\BIN\\other.txt", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Arrange(applets, {c.program});
    const std::string program = c.program;
    const std::string dir = program.substr(0, program.find("\\BIN\\"));
    DirtyTheStack();
    EXPECT_EQ(c.result, inDirectory_(dir.c_str()));
    TearDown();
    made_.clear();
  }
}

TEST_F(Locator, IsQuorvexInDirectoryLeavesItsDriveCurrent) {
  Arrange(kApplets, {"D:\\KEEP\\BIN\\Pelmo40.DLL"});
  ASSERT_EQ(0, plat::ChangeDirectory("D:\\"));
  ASSERT_EQ(0, plat::ChangeDirectory("C:\\windows"));
  EXPECT_EQ(1, inDirectory_("D:\\KEEP"));
  EXPECT_EQ(4, plat::GetCurrentDrive());
  EXPECT_STRCASEEQ("D:\\", CurrentDir().c_str());
  // A drive that does not exist changes nothing.
  EXPECT_EQ(0, inDirectory_("Q:\\KEEP"));
  EXPECT_STRCASEEQ("D:\\", CurrentDir().c_str());
}

TEST(CutPathAtBin, CutsBeforeTheFirstBinAnywhere) {
  const struct {
    const char* path;
    int result;
    const char* cut;
  } cases[] = {
      {"C:\\QUORVEX4\\BIN\\Pelmo40.DLL", 1, "C:\\QUORVEX4\\"},
      {"C:\\QUORVEX4\\bin\\sub\\Pelmo40.DLL", 1, "C:\\QUORVEX4\\"},
      {"C:\\CABINET\\QUORVEX4\\BIN\\Pelmo40.DLL", 1, "C:\\CA"},
      {"C:\\TOOLS\\Pelmo40.DLL", 0, "C:\\TOOLS\\Pelmo40.DLL"},
      {"BIN", 1, ""},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    char path[plat::kPathSize];
    std::strcpy(path, c.path);
    EXPECT_EQ(c.result, CutPathAtBin(path));
    EXPECT_STREQ(c.cut, path);
  }
}

TEST(FindFileInTree, PassesOverPathsThatWouldNotFit) {
  // Files whose full paths are made to measure, whatever the test's own directory is called:
  // one of 260 characters (one more than a path holds) is never found, nor cut into another
  // path; one of 259 is found, spelled as the listing spells it.
  std::string deep = FreshDir("deep-tree");
  const std::string top = deep;
  while (deep.size() < 200) {
    deep += "DEEPDIR\\";
    ASSERT_EQ(0, plat::MakeDirectory(deep.c_str())) << deep;
  }
  const std::string tooLong = std::string(260 - deep.size() - 4, 'o') + ".MRK";
  const std::string fits = std::string(259 - deep.size() - 4, 'f') + ".mrk";
  ASSERT_EQ(260u, (deep + tooLong).size());
  ASSERT_TRUE(WriteFile(deep + tooLong, "x"));
  ASSERT_TRUE(WriteFile(deep + fits, "x"));
  char found[plat::kPathSize];
  std::strcpy(found, "untouched");
  EXPECT_EQ(0, FindFileInTree(tooLong.c_str(), found, top.c_str()));
  EXPECT_STREQ("untouched", found);
  std::string fitsUpper = fits;
  fitsUpper = plat::UpperCased(fitsUpper);
  EXPECT_EQ(1, FindFileInTree(fitsUpper.c_str(), found, top.c_str()));
  EXPECT_STREQ((deep + fits).c_str(), found);
}

TEST(FindFileInTree, EntersEachDirectoryOnceWhateverLinksLeadThere) {
  // The test machine's E:\LINKS: A holds two links to B, B two links back to A, and B the file.
  // Every FindQuorvex that walks the fixed drives goes through it too.
  char found[plat::kPathSize] = "untouched";
  EXPECT_EQ(0, FindFileInTree("Absent.MRK", found, "E:\\LINKS"));
  EXPECT_STREQ("untouched", found);
  EXPECT_EQ(1, FindFileInTree("found.mrk", found, "E:\\LINKS\\A"));
  const std::string path = found;
  EXPECT_EQ(0u, path.find("E:\\LINKS\\A\\toB")) << path;
  EXPECT_EQ(path.size() - 10, path.find("\\Found.MRK")) << path;
}


// Links on the Linux machine: a tree whose links lead back up must still end.
TEST(FindFileInTree, EndsInATreeWhoseLinksLeadBackUp) {
#ifdef _WIN32
  GTEST_SKIP() << "the links are the host's symbolic links; a Windows program under Wine cannot make them";
#else
  const std::string top = FreshDir("link-loop");
  ASSERT_EQ(0, plat::MakeDirectory((top + "A").c_str()));
  ASSERT_EQ(0, plat::MakeDirectory((top + "B").c_str()));
  std::string a;
  std::string b;
  ASSERT_TRUE(plat::posix::HostPath((top + "A").c_str(), &a));
  ASSERT_TRUE(plat::posix::HostPath((top + "B").c_str(), &b));
  // Two links to the top in each of two directories: without care, a walk of 2^n paths.
  for (const std::string& dir : {a, b}) {
    ASSERT_EQ(0, symlink("..", (dir + "/up1").c_str()));
    ASSERT_EQ(0, symlink("..", (dir + "/up2").c_str()));
  }
  ASSERT_EQ(0, symlink(b.c_str(), (a + "/toB").c_str()));  // a link sideways is followed
  ASSERT_TRUE(WriteFile(top + "B\\Found.MRK", "x"));
  char found[plat::kPathSize] = "";
  EXPECT_EQ(0, FindFileInTree("Absent.MRK", found, top.c_str()));
  EXPECT_EQ(1, FindFileInTree("Found.MRK", found, (top + "A").c_str()));
  EXPECT_STREQ((top + "A\\toB\\Found.MRK").c_str(), found);
#endif
}

}  // namespace
