// The engines' work directories: made fresh and marked, removed with what they hold; those a
// killed run left are removed by the next, and nothing else that shares their pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/work_directory.h"
#include "platform/files.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

TEST(WorkDirectory, IsMadeFreshAndMarkedAndGoesWithWhatItHolds) {
  const std::string parent = FreshDir("work-own");
  std::string first, second;
  {
    const WorkDirectory one(parent);
    const WorkDirectory two(parent);
    first = one.Path();
    second = two.Path();
    EXPECT_EQ(parent + "QVP0.TMP\\", first);
    EXPECT_EQ(parent + "QVP1.TMP\\", second) << "never shared with another run";
    EXPECT_TRUE(Exists(first + kWorkMarker));
    ASSERT_TRUE(WriteFile(first + "0.NEW", "half a file"));
  }
  EXPECT_FALSE(Exists(first));
  EXPECT_FALSE(Exists(second));
  EXPECT_TRUE(plat::IsDirectory(parent.c_str()));
}

// Each row lays out one directory in a fresh parent; the pattern is "QVP*.TMP".
TEST(WorkDirectory, OnlyWhatAKilledRunLeftIsRemoved) {
  const char marker[] = "QVPSETUP.OWN";
  const struct {
    const char* what;
    std::vector<std::string> files;        // below the parent; a trailing backslash makes a directory
    bool emptyIsLeft;
    int removed;
    std::vector<std::string> kept;         // what must still be there afterwards
  } rows[] = {
      {"a marked one, with a file half-written", {"QVP0.TMP\\QVPSETUP.OWN", "QVP0.TMP\\3.NEW"}, true, 1, {}},
      {"an empty one, killed before its marker", {"QVP2.TMP\\"}, true, 1, {}},
      {"an empty one, where empty is not enough", {"QVP2.TMP\\"}, false, 0, {"QVP2.TMP"}},
      {"the user's, unmarked", {"QVP5.TMP\\NOTES.TXT"}, true, 0, {"QVP5.TMP\\NOTES.TXT"}},
      {"a marked one holding the work directory of an unpacking into it",
       {"QVP0.TMP\\QVPSETUP.OWN", "QVP0.TMP\\QVP0.TMP\\QVPSETUP.OWN", "QVP0.TMP\\QVP0.TMP\\0.NEW"}, true, 1, {}},
      {"a marked one holding a directory of someone else's: its own files go, it stays marked",
       {"QVP0.TMP\\QVPSETUP.OWN", "QVP0.TMP\\1.NEW", "QVP0.TMP\\KEEP\\MINE.TXT"}, true, 0,
       {"QVP0.TMP\\KEEP\\MINE.TXT", "QVP0.TMP\\QVPSETUP.OWN"}},
      {"an empty one by a name WorkDirectory never gives", {"QVPNEW.TMP\\"}, true, 0, {"QVPNEW.TMP"}},
      {"a marked one by another name", {"QVPX.DIR\\QVPSETUP.OWN", "QVPX.DIR\\1.NEW"}, true, 0, {"QVPX.DIR\\1.NEW"}},
      {"a file of the pattern's name", {"QVP3.TMP"}, true, 0, {"QVP3.TMP"}},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string parent = FreshDir("work-left-" + std::to_string(n++));
    for (const std::string& file : row.files) {
      if (file.back() == '\\') {
        ASSERT_EQ(0, plat::MakeDirectory((parent + file.substr(0, file.size() - 1)).c_str()));
        continue;
      }
      for (std::size_t at = file.find('\\'); at != std::string::npos; at = file.find('\\', at + 1)) {
        plat::MakeDirectory((parent + file.substr(0, at)).c_str());
      }
      ASSERT_TRUE(WriteFile(parent + file, file == marker ? "ours" : "bytes"));
    }
    EXPECT_EQ(row.removed, RemoveLeftWorkDirectories(parent, kWorkDirectoryPattern, row.emptyIsLeft));
    for (const std::string& kept : row.kept) EXPECT_TRUE(Exists(parent + kept)) << kept;
    if (row.removed != 0) {
      EXPECT_FALSE(Exists(parent + row.files[0].substr(0, row.files[0].find('\\')))) << "removed whole";
    }
  }
}

// The running one's own stays, and a link of the pattern's name is never followed: what it
// leads to is not the engine's (D:\LINKEDQVP\HELP of the test machine leads to HELPELSEWHERE).
TEST(WorkDirectory, NeitherTheRunningOneNorALinkIsRemoved) {
  const std::string parent = FreshDir("work-except");
  const WorkDirectory running(parent);
  ASSERT_FALSE(running.Path().empty());
  EXPECT_EQ(0, RemoveLeftWorkDirectories(parent, kWorkDirectoryPattern, true, running.Path()));
  EXPECT_TRUE(Exists(running.Path() + kWorkMarker));

  ASSERT_TRUE(plat::IsLinkName("D:\\LINKEDQVP\\HELP"));
  ASSERT_TRUE(WriteFile("D:\\HELPELSEWHERE\\" + std::string(kWorkMarker), "as if ours"));
  EXPECT_EQ(0, RemoveLeftWorkDirectories("D:\\LINKEDQVP", "HELP", true));
  EXPECT_TRUE(Exists("D:\\HELPELSEWHERE\\" + std::string(kWorkMarker)));
  plat::DeleteFileAt(("D:\\HELPELSEWHERE\\" + std::string(kWorkMarker)).c_str());
}

}  // namespace
