// Directory listings by a name pattern, held to what FindFirstFileA gives (recorded under Wine):
// wildcards, letter case, trailing dots, ".*", and a long name matching by its 8.3 alias's
// extension ("*.exe" takes "d.exex").
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/files.h"
#include "platform/wildcard.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

// Fills a fresh directory with the files below and one subdirectory, lists it through
// DirectoryListing with many patterns, and compares the sorted names with expected sets built from
// two base lists, all and exe, plus small variants. A second test calls MatchesFilePattern
// directly, without a disk.
const char* const kFiles[] = {"a.exe",  "B.EXE",   "c.exe.bak", "d.exex",   "e.ex",   "noext",
                              "abc.exe", "ab.exe", "x.y.exe",   "longname.executable", "QVP4x.EXE", "xy.exe"};
const char kDirectory[] = "sub.exe";  // directories are listed too

// Takes the vector by value and sorts that copy, so expected and listed names compare regardless
// of the order the listing returns them in.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Returns the sorted names of every entry the pattern matches, minus any "." and ".." entries; a
// listing that yields nothing gives an empty vector.
std::vector<std::string> List(const std::string& pattern) {
  std::vector<std::string> names;
  plat::DirectoryListing listing(pattern.c_str());
  plat::DirectoryEntry entry;
  // Next fills entry on each pass and returns false once no entry remains.
  while (listing.Next(&entry)) {
    const std::string name = entry.name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return Sorted(names);
}

TEST(DirectoryPattern, ListsWhatWindowsWildcardsMatch) {
  const std::string dir = FreshDir("pattern");
  for (const char* name : kFiles) ASSERT_TRUE(WriteFile(dir + name, "x")) << name;
  ASSERT_EQ(0, plat::MakeDirectory((dir + kDirectory).c_str()));

  const std::vector<std::string> all = {"a.exe",  "B.EXE", "c.exe.bak", "d.exex",    "e.ex",    "noext",  "abc.exe",
                                        "ab.exe", "x.y.exe", "longname.executable", "QVP4x.EXE", "xy.exe", "sub.exe"};
  // Names the exe patterns take: d.exex and longname.executable count by their 8.3 aliases'
  // extensions, and sub.exe is the directory; c.exe.bak, e.ex and noext are left out.
  const std::vector<std::string> exe = {"a.exe", "B.EXE", "d.exex", "abc.exe", "ab.exe", "x.y.exe",
                                        "longname.executable", "QVP4x.EXE", "xy.exe", "sub.exe"};
  std::vector<std::string> allButNoext = all;
  // The erase is sound only because noext is in all; find would return end otherwise.
  allButNoext.erase(std::find(allButNoext.begin(), allButNoext.end(), "noext"));
  std::vector<std::string> exeAndBak = exe;
  exeAndBak.push_back("c.exe.bak");
  std::vector<std::string> exeAndNoext = exe;
  // "*ex?" also takes noext: "no" for the star, then "ex", then "t" for the question mark.
  exeAndNoext.push_back("noext");
  // Each pattern is appended to dir, so it only ever matches within the fresh directory.
  struct Case {
    const char* pattern;
    std::vector<std::string> expected;
  } cases[] = {
      {"*.exe", exe},
      {"*.EXE", exe},
      {"*.exe.", exe},
      {"*.ex?", exe},
      {"*exe", exe},
      {"*ex?", exeAndNoext},
      {"*.exe*", exeAndBak},
      {"*.e*", allButNoext},
      {"*.*", all},
      {"*", all},
      {"*.", all},
      {"a?c.exe", {"abc.exe"}},
      {"ab?.exe", {"abc.exe"}},
      {"?.exe", {"a.exe", "B.EXE"}},
      {"??.exe", {"ab.exe", "xy.exe"}},
      {"qvp*.exe", {"QVP4x.EXE"}},
      {"a*.*e", {"a.exe", "ab.exe", "abc.exe"}},
      {"x.*", {"x.y.exe"}},
      {"noext.*", {"noext"}},
      {"noext.", {"noext"}},
      {"NOEXT", {"noext"}},
      {"noext?", {}},
      {"*.?", {}},
      {"*.ex??", {"d.exex"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // SCOPED_TRACE tags any mismatch with the pattern that caused it.
    EXPECT_EQ(Sorted(c.expected), List(dir + c.pattern));
  }
  // A pattern under a directory that does not exist lists nothing.
  EXPECT_EQ(std::vector<std::string>{}, List(dir + "missing\\*.exe"));
}

// The matcher alone: patterns no file name can hold stay linear, and a pattern longer than the
// name never matches past it.
TEST(DirectoryPattern, MatcherEndsOnHostilePatterns) {
  // With twenty stars against 250 letters, a matcher that retried every split of the name among
  // the stars would not finish before the final b fails.
  const std::string name(250, 'a');
  EXPECT_FALSE(plat::MatchesFilePattern(("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"), name.c_str()));
  EXPECT_TRUE(plat::MatchesFilePattern("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*", name.c_str()));
  // "a?" needs two characters and "a" has one, so the question mark must not match past the end of
  // the name.
  EXPECT_FALSE(plat::MatchesFilePattern("a?", "a"));
  // An empty pattern matches only the empty name.
  EXPECT_TRUE(plat::MatchesFilePattern("", ""));
  EXPECT_FALSE(plat::MatchesFilePattern("", "a"));
}

}  // namespace
