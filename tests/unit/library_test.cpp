// InstQVP loaded as the installer script loads it: by file name, its exports bound by their
// plain names.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "common/file_utils.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/path_size.h"
#include "platform/profile.h"
#include "setupext/export_guard.h"
#include "setupext/exports.h"
#include "support/paths.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

const char* const kTarnModule = kTarnModuleFile.c_str();

using InstQvp = LibraryTest;

// The script binds exports by their plain names, so all eight must resolve, while the listed
// decorated spellings (leading underscore, "@" and a byte count) and the lower-cased "findquorvex"
// must not.
TEST_F(InstQvp, ExportsExactlyThePlainNames) {
  ASSERT_NE(nullptr, s_library) << kLibraryFile;
  for (const char* name : {"FindQuorvex", "IsQuorvexInDirectory", "IsQuorvexRunning", "GetString",
                           "DoUpdate", "DoRestoreInfo", "ExamineQuorvexDirectory", "LastStepIncomplete"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(nullptr, plat::ModuleExport(s_library, name));
  }
  for (const char* name : {"_FindQuorvex@4", "FindQuorvex@4", "_GetString@8", "GetString@8",
                           "_IsQuorvexRunning@0", "_DoRestoreInfo@12", "findquorvex"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(nullptr, plat::ModuleExport(s_library, name));
  }
}

TEST_F(InstQvp, GetStringReadsTheLibrarysOwnTable) {
  ASSERT_NE(nullptr, s_library);
  const auto getString = Export<GetStringCall>("GetString");
  ASSERT_NE(nullptr, getString);
  // Worked ids: 0x10001 and -65535 (0xFFFF0001) both keep low 16 bits 1, 0x7FFF0006 keeps 6, and
  // 0x10000 keeps 0, which has no string.
  const struct {
    int id;
    const char* text;  // null: the table has no such string
  } cases[] = {
      {1, "Quorvex32-Programming"},
      {6, "Installation disk %d"},
      {0, nullptr},
      {7, nullptr},
      {999, nullptr},  // the test program's own table has this one; the library's does not
      {-1, nullptr},
      // Only the number's low 16 bits count, as Windows reads them.
      {0x10001, "Quorvex32-Programming"},
      {0x7FFF0006, "Installation disk %d"},
      {-65535, "Quorvex32-Programming"},
      {0x10000, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    char buffer[300];
    // The '#' fill shows whether the call wrote a terminator and where it stopped; for a missing
    // string only the zero return is checked.
    std::memset(buffer, '#', sizeof buffer);
    const int n = getString(c.id, buffer);
    if (c.text == nullptr) {
      EXPECT_EQ(0, n);
    } else {
      EXPECT_EQ(static_cast<int>(std::strlen(c.text)), n);
      EXPECT_STREQ(c.text, buffer);
    }
  }
  // A string longer than the buffer is cut to 255 characters and ended.
  char buffer[300];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(255, getString(100, buffer));
  EXPECT_EQ(255u, std::strlen(buffer));
  const char start[] = "Quorvex32-Programming for industrial controllers.";
  // sizeof start - 1 drops the terminator, so only the leading text is compared, not the end of
  // the cut string.
  EXPECT_EQ(0, std::strncmp(buffer, start, sizeof start - 1));
  // Byte 255 is the terminator, as strlen shows, and an untouched byte 256 shows that nothing was
  // written past it.
  EXPECT_EQ('#', buffer[256]);
}

TEST_F(InstQvp, ANullPointerGivesZeroAndTouchesNothing) {
  ASSERT_NE(nullptr, s_library);
  // A machine where the locator finds an installation: without its check, FindQuorvex would
  // write it through the null pointer.
  ASSERT_TRUE(WriteFile("C:\\windows\\QV400.INI", "[APPLETS]\r\nQuorvex Programming=33025,QVP4x.EXE\r\n"));
  plat::MakeDirectory("C:\\QUORVEX4");
  plat::MakeDirectory("C:\\QUORVEX4\\BIN");
  ASSERT_TRUE(WriteFile("C:\\QUORVEX4\\BIN\\Pelmo40.DLL", "marker"));
  char found[plat::kPathSize] = "";
  // This call with a real buffer must find the installation, so the zero from the null call below
  // comes from the null check and not from an empty machine.
  ASSERT_EQ(1, Export<FindQuorvexCall>("FindQuorvex")(found));
  // Saved so the test can show that none of the null calls changed the current directory.
  const std::string saved = CurrentDir();
  EXPECT_EQ(0, Export<FindQuorvexCall>("FindQuorvex")(nullptr));
  EXPECT_EQ(0, Export<IsQuorvexInDirectoryCall>("IsQuorvexInDirectory")(nullptr));
  EXPECT_EQ(0, Export<GetStringCall>("GetString")(1, nullptr));
  EXPECT_EQ(0, Export<DoUpdateCall>("DoUpdate")(nullptr));
  EXPECT_EQ(0, Export<DoRestoreInfoCall>("DoRestoreInfo")("", nullptr, 1));
  EXPECT_EQ(0, Export<DoRestoreInfoCall>("DoRestoreInfo")(nullptr, nullptr, 0));
  EXPECT_EQ(saved, CurrentDir());
  // value_or turns a deleted file into a failed comparison instead of an exception.
  EXPECT_EQ("[APPLETS]\r\nQuorvex Programming=33025,QVP4x.EXE\r\n",
            ReadFile("C:\\windows\\QV400.INI").value_or("<gone>"));
  EXPECT_TRUE(Exists("C:\\QUORVEX4\\BIN\\Pelmo40.DLL"));
  // Removing the INI file and marker keeps later tests from finding this installation.
  plat::DeleteFileAt("C:\\windows\\QV400.INI");
  plat::DeleteFileAt("C:\\QUORVEX4\\BIN\\Pelmo40.DLL");
}

// RunGuarded passes a normal result through and maps every thrown type tried here (bad_alloc,
// another std::exception, a plain int) to 0.
TEST(ExportGuard, NothingThrownLeavesAnExport) {
  EXPECT_EQ(7, RunGuarded([] { return 7; }));
  EXPECT_EQ(0, RunGuarded([]() -> int { throw std::bad_alloc(); }));
  EXPECT_EQ(0, RunGuarded([]() -> int { throw std::runtime_error("inside a body"); }));
  EXPECT_EQ(0, RunGuarded([]() -> int { throw 42; }));
}

TEST_F(InstQvp, TheSettingsAndRestoreExportsAlwaysGiveZero) {
  ASSERT_NE(nullptr, s_library);
  const auto doUpdate = Export<DoUpdateCall>("DoUpdate");
  const auto doRestore = Export<DoRestoreInfoCall>("DoRestoreInfo");
  ASSERT_NE(nullptr, doUpdate);
  ASSERT_NE(nullptr, doRestore);
  const std::string dir = FreshDir("exports-zero");
  // Both exports give 0, in a fresh directory and with either flag to DoRestoreInfo.
  EXPECT_EQ(0, doUpdate(dir.c_str()));
  EXPECT_EQ(0, doRestore("", dir.c_str(), 1));
  EXPECT_EQ(0, doRestore("", dir.c_str(), 0));
}

// The zero of DoUpdate and DoRestoreInfo hides whether they made every change; our engines ask
// LastStepIncomplete right after. A step refused whole counts as incomplete, and so does a
// setting that could not be written (a read-only target).
TEST_F(InstQvp, LastStepIncompleteTellsWhatTheirZeroHides) {
  ASSERT_NE(nullptr, s_library);
  const auto doUpdate = Export<DoUpdateCall>("DoUpdate");
  const auto doRestore = Export<DoRestoreInfoCall>("DoRestoreInfo");
  const auto incomplete = Export<LastStepIncompleteCall>("LastStepIncomplete");
  ASSERT_NE(nullptr, incomplete);
  const std::string dir = FreshDir("last-step");
  // Adding 160 characters makes the directory too long for the settings file, so DoUpdate must
  // refuse the whole step.
  const std::string tooLong = dir + std::string(160, 'L');
  const char oldIni[] = "C:\\windows\\QV300.INI";
  ASSERT_TRUE(WriteFile(oldIni, "[Fonts]\r\nEditor=Courier New,10\r\n"));
  const std::string readOnlyDir = FreshDir("last-step-read-only");
  ASSERT_TRUE(WriteFile(readOnlyDir + "QV400.INI", "[Install]\r\nInstalledBy=Vovaviv\r\n"));
  ASSERT_TRUE(plat::SetReadOnly((readOnlyDir + "QV400.INI").c_str(), true));
  const struct {
    const char* name;
    std::function<int()> step;
    int incomplete;
    bool readOnly;
  } rows[] = {
      {"settings carried", [&] { return doUpdate(dir.c_str()); }, 0, false},
      {"a directory too long for the settings file", [&] { return doUpdate(tooLong.c_str()); }, 1, false},
      {"no directory for the settings", [&] { return doUpdate(nullptr); }, 1, false},
      {"samples marked, nothing to retire", [&] { return doRestore("", dir.c_str(), 1); }, 0, false},
      {"no installation directory", [&] { return doRestore("", nullptr, 0); }, 1, false},
      {"a read-only settings file", [&] { return doUpdate(readOnlyDir.c_str()); }, 1, true},
  };
  // The rows run in order, and incomplete() is asked right after each step, so every answer
  // describes only that step.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The read-only row expects 1 only if the write really fails, so it is skipped where
    // ReadOnlyIgnoredHere() reports true.
    if (row.readOnly && ReadOnlyIgnoredHere()) continue;
    EXPECT_EQ(0, row.step());
    EXPECT_EQ(row.incomplete, incomplete());
  }
  char carried[32];
  // With the empty default, a missing key reads back as "" and fails the comparison; "Courier
  // New,10" fits easily in 32 bytes.
  plat::GetProfileValue("Fonts", "Editor", "", carried, sizeof carried, (dir + "QV400.INI").c_str());
  EXPECT_STREQ("Courier New,10", carried) << "the first row's settings reached the file";
  // Clearing the flag lets cleanup and later runs overwrite the file.
  plat::SetReadOnly((readOnlyDir + "QV400.INI").c_str(), false);
  plat::DeleteFileAt(oldIni);
}

TEST_F(InstQvp, IsQuorvexRunningAsksOnlyThisProcessForTheSevenNames) {
  ASSERT_NE(nullptr, s_library);
  const auto isRunning = Export<IsQuorvexRunningCall>("IsQuorvexRunning");
  ASSERT_NE(nullptr, isRunning);
  EXPECT_EQ(0, isRunning()) << "no module of the list is loaded yet";

  const std::string dir = FreshDir("running-check");
  // Eight rows expect 1, but tarn250.dll repeats TARN250.DLL in other letters, which leaves seven
  // distinct names matched without regard to case.
  const std::string original = std::string(support::OwnBinDirectory()) + kTarnModule;
  const struct {
    const char* fileName;
    int expected;
  } cases[] = {
      {"TARNEXT.DLL", 1}, {"TARN250.DLL", 1}, {"tarn250.dll", 1}, {"Tarn251.Dll", 1},
      {"TARN300.DLL", 1}, {"TARN350.DLL", 1}, {"TARN400.DLL", 1}, {"TARN42.DLL", 1},
      {"TARN4.DLL", 0},   {"TARN420.DLL", 0}, {"XTARN42.DLL", 0}, {"TARN42.EXE", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    const std::string copy = dir + c.fileName;
    // CopyOneFile reports success with 0.
    ASSERT_EQ(0, CopyOneFile(original.c_str(), copy.c_str()));
    void* module = plat::LoadModule(copy.c_str());
    ASSERT_NE(nullptr, module);
    // Only the file name of the loaded copy differs from row to row, so the result depends on the
    // name alone.
    EXPECT_EQ(c.expected, isRunning());
    plat::UnloadModule(module);
    // Unloading must bring the answer back to 0, so no row's match carries over into the next.
    EXPECT_EQ(0, isRunning()) << "unloaded again";
  }
}

}  // namespace
