// Settings migration through the DoUpdate export, as the installer script calls it. The
// scenarios are data (tests/data/migration-scenarios.json): the old product INI files of the
// Windows directory, the target before, the directory argument, and the target's bytes after.
// Both builds run the same file against the same bytes.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "common/settings_migration.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/profile.h"
#include "setupext/exports.h"
#include "support/paths.h"
#include "tests/unit/json.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {


const char* const kOldFiles[] = {"QUORVX.INI", "QV200.INI", "QV300.INI", "QV400.INI"};
const char kWindowsDir[] = "C:\\windows\\";

class Migration : public LibraryTest {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, s_library) << kLibraryFile;
    doUpdate_ = Export<DoUpdateCall>("DoUpdate");
    ASSERT_NE(nullptr, doUpdate_);
  }
  void TearDown() override { RemoveOldFiles(); }

  static void RemoveOldFiles() {
    for (const char* name : kOldFiles) {
      const std::string path = std::string(kWindowsDir) + name;
      plat::SetReadOnly(path.c_str(), false);
      plat::DeleteFileAt(path.c_str());
    }
  }

  // The old files of one case, each with a modification time of its own (none the clock's), so
  // that no profile cache takes one for the file that had its name a moment before.
  void PlaceOldFiles(const Json& old) {
    RemoveOldFiles();
    for (const char* name : kOldFiles) {
      const Json& bytes = old[name];
      if (bytes.IsNull()) continue;
      const std::string path = std::string(kWindowsDir) + name;
      ASSERT_TRUE(WriteFile(path, bytes.text)) << path;
      ASSERT_TRUE(plat::SetLastWriteTime(path.c_str(), 1000000000ll + 100 * s_stamp++));
    }
  }

  static long long s_stamp;  // one count for the whole program: no two files share a time
  DoUpdateCall doUpdate_ = nullptr;
};
long long Migration::s_stamp = 0;

// The target file a directory argument names: the directory, one backslash, "QV400.INI".
std::string TargetOf(const std::string& directory) {
  if (directory.empty()) return std::string(kWindowsDir) + "QV400.INI";
  return directory + (directory.back() == '\\' ? "" : "\\") + "QV400.INI";
}

TEST_F(Migration, CarriesTheSectionsAsTheScenariosSay) {
  const auto text = ReadFile(std::string(support::OwnBinDirectory()) + "migration-scenarios.json");
  ASSERT_TRUE(text.has_value());
  Json doc;
  size_t where = 0;
  ASSERT_TRUE(ParseJson(*text, &doc, &where)) << "at " << where;
  ASSERT_FALSE(doc["scenarios"].items.empty());
  int n = 0;
  for (const Json& c : doc["scenarios"].items) {
    SCOPED_TRACE(c["name"].text);
    if (c["read_only"].boolean && ReadOnlyIgnoredHere()) {
      std::printf("(passed over here, run unprivileged: %s)\n", c["name"].text.c_str());
      continue;
    }
    PlaceOldFiles(c["old"]);
    std::string directory = c["directory"].text;
    const size_t at = directory.find("{dir}");
    if (at != std::string::npos) {
      std::string dir = FreshDir("migration" + std::to_string(n));
      dir.pop_back();
      directory.replace(at, 5, dir);
    }
    ++n;
    const std::string target = TargetOf(directory);
    const bool targetIsOld = target == std::string(kWindowsDir) + "QV400.INI";
    if (!c["target_before"].IsNull()) {
      ASSERT_TRUE(WriteFile(target, c["target_before"].text));
      if (c["read_only"].boolean) {
        ASSERT_TRUE(plat::SetReadOnly(target.c_str(), true));
      }
    }
    EXPECT_EQ(0, doUpdate_(directory.c_str()));
    if (c["target_after"].IsNull()) {
      EXPECT_FALSE(Exists(target));
    } else {
      EXPECT_EQ(c["target_after"].text, ReadFile(target).value_or("<no file>"));
    }
    // The old files are only read.
    for (const char* name : kOldFiles) {
      const std::string path = std::string(kWindowsDir) + name;
      if (c["old"][name].IsNull() || (targetIsOld && std::string(name) == "QV400.INI")) continue;
      EXPECT_EQ(c["old"][name].text, ReadFile(path).value_or("<gone>")) << name;
    }
    plat::SetReadOnly(target.c_str(), false);
    if (!targetIsOld) plat::DeleteFileAt(target.c_str());
  }
}

TEST_F(Migration, TakesTheKeysThatFitTheKeyListAndNoCutName) {
  // 700 names of 31 characters, 32 bytes with their zero: 624 fit the 20000 bytes whole, the
  // 625th is cut to "Key number 0624 with a long na", a key that does not exist.
  std::string fonts = "[Fonts]\r\n";
  for (int i = 0; i < 700; ++i) {
    char key[40];
    std::snprintf(key, sizeof key, "Key number %04d with a long nam", i);
    fonts += std::string(key) + "=v\r\n";
  }
  PlaceOldFiles([&] {
    Json old;
    old.kind = Json::Kind::kObject;
    old.fields["QV300.INI"].kind = Json::Kind::kString;
    old.fields["QV300.INI"].text = fonts;
    return old;
  }());
  std::string dir = FreshDir("migration-long-list");
  dir.pop_back();
  EXPECT_EQ(0, doUpdate_(dir.c_str()));
  const std::string after = ReadFile(TargetOf(dir)).value_or("");
  std::string expected = "[Fonts]\r\n";
  for (int i = 0; i < 624; ++i) {
    char key[40];
    std::snprintf(key, sizeof key, "Key number %04d with a long nam", i);
    expected += std::string(key) + "=v\r\n";
  }
  EXPECT_EQ(expected, after);
}

TEST_F(Migration, RefusesATargetPathPast151Characters) {
  Json old;
  old.kind = Json::Kind::kObject;
  old.fields["QV300.INI"].kind = Json::Kind::kString;
  old.fields["QV300.INI"].text = "[Fonts]\r\nA=3\r\n";
  PlaceOldFiles(old);
  const struct {
    size_t length;  // of the directory, without a backslash; the target adds 10 characters
    bool written;
    bool trailingBackslash;
  } cases[] = {{141, true, false}, {142, false, false}, {141, true, true}, {142, false, true}};
  const std::string base = FreshDir("migration-long-path");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + (c.trailingBackslash ? " and a backslash" : ""));
    const std::string dir = base + std::string(c.length - base.size() - 1, c.trailingBackslash ? 'b' : 'n') +
                            (c.written ? "w" : "r");
    ASSERT_EQ(c.length, dir.size());
    ASSERT_EQ(0, plat::MakeDirectory(dir.c_str()));
    EXPECT_EQ(0, doUpdate_((dir + (c.trailingBackslash ? "\\" : "")).c_str()));
    EXPECT_EQ(c.written, Exists(dir + "\\QV400.INI"));
    // Nothing under another name either: the path is never cut.
    std::vector<std::string> names;
    plat::DirectoryListing listing((dir + "\\*.*").c_str());
    plat::DirectoryEntry entry;
    while (listing.Next(&entry)) {
      if (std::string(entry.name) != "." && std::string(entry.name) != "..") names.push_back(entry.name);
    }
    EXPECT_EQ(c.written ? std::vector<std::string>{"QV400.INI"} : std::vector<std::string>{}, names);
  }
}

}  // namespace

namespace {

// An older settings file that is there but cannot be read (held open by another program under
// Windows, a read refused on Linux): the step says it is incomplete, and writes no value it did
// not read; once the file can be read, the step carries it.
TEST(MigrationSources, OneThatCannotBeReadLeavesTheStepIncomplete) {
  const char source[] = "C:\\windows\\QV300.INI";
  const std::string dir = FreshDir("migration-unreadable");
  ASSERT_TRUE(WriteFile(source, "[Fonts]\r\nEditor=Courier New,10\r\n"));
  auto editor = [&] {
    char value[32];
    plat::GetProfileValue("Fonts", "Editor", "<none>", value, sizeof value, (dir + "QV400.INI").c_str());
    return std::string(value);
  };
  {
#ifdef _WIN32
    const HANDLE held = CreateFileA(source, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
#else
    plat::FileCalls calls = plat::SystemFileCalls();
    calls.open = [](const char* path, plat::OpenMode mode, int* error) {
      if (support::BaseName(path) == "QV300.INI") {
        *error = plat::kErrAccess;
        return -1;
      }
      return plat::SystemFileCalls().open(path, mode, error);
    };
    ScopedFileCalls refusing(calls);
#endif
    EXPECT_FALSE(UpdateSettings(dir.c_str()));
#ifdef _WIN32
    CloseHandle(held);
#endif
  }
  EXPECT_EQ("<none>", editor()) << "nothing written that was not read";
  EXPECT_TRUE(UpdateSettings(dir.c_str()));
  EXPECT_EQ("Courier New,10", editor());
  plat::DeleteFileAt(source);
}

}  // namespace
