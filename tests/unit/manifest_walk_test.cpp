// The manifest walk on lists given as bytes: which full paths it counts, and which entries it
// passes over, for the installation directory in its usual forms and for hostile lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/text.h"
#include "setupext/manifest_walk.h"

namespace {

std::string List(std::initializer_list<const char*> parts) {
  std::string bytes;
  for (const char* part : parts) bytes += std::string(part) + '\0';
  return bytes + '\0';
}

std::vector<std::string> Counted(const FileReferenceSet& set) {
  std::vector<std::string> paths;
  for (const auto& [path, count] : set.Entries()) paths.push_back(path + "=" + std::to_string(count));
  return paths;
}

TEST(ManifestWalk, CountsThePathsInsideTheInstallationOnly) {
  const std::string longName(253, 'N');  // "C:\QVP\" and it: 260 characters
  struct Case {
    const char* name;
    const char* installDir;
    std::string list;
    std::vector<std::string> counted;  // "path=count", in the set's order
    std::size_t passedOver;
  } cases[] = {
      {"root then sections", "C:\\QVP", List({"A.INI", "\\BIN", "B.DLL", "\\PROGRAM\\BIN", "C.EXE"}),
       {"C:\\QVP\\A.INI=1", "C:\\QVP\\BIN\\B.DLL=1", "C:\\QVP\\PROGRAM\\BIN\\C.EXE=1"}, 0},
      {"a trailing backslash, letter case", "C:\\QVP\\", List({"\\bin", "b.dll", "\\BIN\\", "B.DLL"}),
       {"C:\\QVP\\bin\\b.dll=2"}, 0},
      {"a drive's root", "E:\\", List({"\\BIN", "B.DLL", "\\", "R.TXT"}), {"E:\\BIN\\B.DLL=1", "E:\\R.TXT=1"}, 0},
      {"a slash reads as a backslash", "C:\\QVP", List({"BIN/B.DLL", "\\BIN", "B.DLL"}), {"C:\\QVP\\BIN\\B.DLL=2"}, 0},
      {"no closing empty string", "C:\\QVP", std::string("\\BIN\0B.DLL\0C.DLL\0", 17),
       {"C:\\QVP\\BIN\\B.DLL=1", "C:\\QVP\\BIN\\C.DLL=1"}, 0},
      {"a last string without its zero", "C:\\QVP", std::string("\\BIN\0B.DLL\0C.DLL", 16), {"C:\\QVP\\BIN\\B.DLL=1"}, 0},
      {"the empty string ends the list", "C:\\QVP", std::string("\\BIN\0B.DLL\0\0C.DLL\0\0", 20),
       {"C:\\QVP\\BIN\\B.DLL=1"}, 0},
      {"parent parts", "C:\\QVP",
       List({"..\\X", "../X", "A\\..\\..\\X", "\\..", "Y", "\\BIN\\..\\..", "Y", "\\BIN/..", "Y", "\\BIN", "OK.DLL"}),
       {"C:\\QVP\\BIN\\OK.DLL=1"}, 9},
      {"drives, colons, UNC, absolute", "C:\\QVP",
       List({"C:\\X", "\\C:", "Y", "\\\\SERVER\\SHARE", "Y", "\\\\?\\C:\\", "Y", "/X", "A::$DATA", "\\BIN", "OK.DLL"}),
       {"C:\\QVP\\BIN\\OK.DLL=1"}, 9},
      {"devices and wildcards", "C:\\QVP",
       List({"NUL", "con.txt", "COM1", "lpt9.dll", "AUX ", "\\CONOUT$", "Y", "\\BIN", "*.*", "A?.DLL", "OK.DLL"}),
       {"C:\\QVP\\BIN\\OK.DLL=1"}, 9},
      {"parts of dots and blanks", "C:\\QVP", List({"...", ". .", "A\\...\\B", "\\. .", "Y", "\\BIN", "OK.DLL"}),
       {"C:\\QVP\\BIN\\OK.DLL=1"}, 5},
      {"devices behind dots and blanks", "C:\\QVP", List({"NUL.", "\\CON. ", "Y", "\\BIN", "COM1 .", "OK.DLL"}),
       {"C:\\QVP\\BIN\\OK.DLL=1"}, 4},
      {"names no file", "C:\\QVP", List({"BIN\\", "BIN/", "\\", "\\BIN", "SUB\\", "SUB//", "OK.DLL"}),
       {"C:\\QVP\\BIN\\OK.DLL=1"}, 4},
      // Spellings Windows reads as the one file: they count with it.
      {"trailing dots and blanks", "C:\\QVP",
       List({"B.DLL.", "B.DLL ", "B.DLL. .", "\\BIN.", "A.DLL", "A.DLL..", "\\PROGRAM.\\BIN.", "C.EXE",
             "SUB.\\D.DLL"}),
       {"C:\\QVP\\B.DLL=3", "C:\\QVP\\BIN\\A.DLL=2", "C:\\QVP\\PROGRAM\\BIN\\C.EXE=1",
        "C:\\QVP\\PROGRAM\\BIN\\SUB\\D.DLL=1"}, 0},
      // A directory on the way keeps its blanks and a second dot: another name, which is refused.
      {"a directory's blanks and two dots", "C:\\QVP",
       List({"\\BIN. \\", "A.DLL", "\\BIN..", "A.DLL", "\\BIN", "SUB..\\X.DLL", "SUB \\X.DLL", "OK.DLL"}),
       {"C:\\QVP\\BIN\\OK.DLL=1"}, 6},
      {"superscript port numbers are devices too", "C:\\QVP",
       List({"COM\xB9", "LPT\xB2.TXT", "\\COM\xB3", "X", "\\", "OK.DLL"}), {"C:\\QVP\\OK.DLL=1"}, 4},
      {"a section's trailing separators", "C:\\QVP",
       List({"\\BIN/", "A.DLL", "\\BIN\\", "A.DLL", "\\BIN\\/", "A.DLL", "\\BIN", "A.DLL"}), {"C:\\QVP\\BIN\\A.DLL=4"}, 0},
      {"doubled separators", "C:\\QVP",
       List({"BIN\\\\A.DLL", "BIN//A.DLL", "\\\\BIN", "A.DLL", "\\PROGRAM\\\\BIN", "C.EXE", "\\/BIN//", "A.DLL",
             "\\\\\\BIN", "a.dll"}),
       {"C:\\QVP\\BIN\\A.DLL=5", "C:\\QVP\\PROGRAM\\BIN\\C.EXE=1"}, 0},
      {"past 259 characters", "C:\\QVP", List({longName.c_str(), "\\BIN", "OK.DLL"}), {"C:\\QVP\\BIN\\OK.DLL=1"}, 1},
      {"a section past 259 characters", "C:\\QVP",
       List({("\\" + longName).c_str(), "Y", "\\BIN", "OK.DLL"}), {"C:\\QVP\\BIN\\OK.DLL=1"}, 2},
      {"nothing at all", "C:\\QVP", std::string(), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileReferenceSet set;
    std::vector<PassedOverEntry> passedOver;
    WalkManifest(set, c.installDir, reinterpret_cast<const unsigned char*>(c.list.data()), c.list.size(),
                 CountDirection::kUp, &passedOver);
    EXPECT_EQ(c.counted, Counted(set));
    EXPECT_EQ(c.passedOver, passedOver.size());
    // Counted down by the same list, everything comes back to 0 and nothing new enters.
    WalkManifest(set, c.installDir, reinterpret_cast<const unsigned char*>(c.list.data()), c.list.size(),
                 CountDirection::kDown);
    for (const auto& [path, count] : set.Entries()) EXPECT_EQ(0u, count) << path;
    EXPECT_EQ(c.counted.size(), set.Entries().size());
  }
}

TEST(ManifestWalk, ReferenceCountsNeitherWrapNorGoBelowZero) {
  FileReferenceSet set;
  set.CountDown("C:\\QVP\\ABSENT.DLL");
  EXPECT_TRUE(set.Entries().empty()) << "an absent path is not entered by a count down";
  for (int i = 0; i < 300; ++i) set.CountUp("C:\\QVP\\BIN\\SHARED.DLL");
  set.CountUp("c:\\qvp\\bin\\shared.dll");
  EXPECT_EQ(301u, set.Entries().at("C:\\QVP\\BIN\\SHARED.DLL"));
  for (int i = 0; i < 302; ++i) set.CountDown("C:\\QVP\\BIN\\SHARED.DLL");
  EXPECT_EQ(0u, set.Entries().at("C:\\QVP\\BIN\\SHARED.DLL"));
  // The order: ASCII with A to Z folded to lower case ('_' lies between upper and lower case).
  set.CountUp("C:\\QVP\\B_X");
  set.CountUp("C:\\QVP\\BA");
  std::vector<std::string> order;
  for (const auto& [path, count] : set.Entries()) order.push_back(path);
  EXPECT_EQ((std::vector<std::string>{"C:\\QVP\\B_X", "C:\\QVP\\BA", "C:\\QVP\\BIN\\SHARED.DLL"}), order);
}

// Under a double-byte code page, a character's trail byte may have the value of a backslash
// (0x5C) or a bar (0x7C): it is part of the character, neither a separator nor a forbidden
// character, and two characters that differ only there are two names. Each code page with a
// character of each kind, as a file's last character, inside a name and as a directory's.
TEST(ManifestWalk, TakesDoubleByteCharactersWhole) {
  struct Case {
    unsigned codePage;
    const char* backslashTrail;  // a character whose second byte is 0x5C
    const char* barTrail;        // one whose second byte is 0x7C
  } cases[] = {
      {932, "\x83\x5C", "\x83\x7C"},  // SO, a katakana with a bar-valued trail byte
      {936, "\x81\x5C", "\xB0\x7C"},
      {949, "\x81\x5C", "\xB0\x7C"},  // no such characters in 949; the pair is kept whole all the same
      {950, "\xA5\x5C", "\xA4\x7C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    plat::UseAnsiCodePage(c.codePage);
    const std::string b = c.backslashTrail;
    const std::string v = c.barTrail;
    const std::string list = std::string("DATA") + b + ".TXT" + '\0' + "DATA" + b + '\0' + "R" + v + ".TXT" + '\0' +
                             "\\D" + b + '\0' + "X" + v + b + '\0' + '\0';
    FileReferenceSet set;
    std::vector<PassedOverEntry> passedOver;
    WalkManifest(set, "C:\\QVP", reinterpret_cast<const unsigned char*>(list.data()), list.size(), CountDirection::kUp,
                 &passedOver);
    EXPECT_TRUE(passedOver.empty()) << passedOver.front().entry << ": " << passedOver.front().reason;
    const std::vector<std::string> counted = {
        "C:\\QVP\\D" + b + "\\X" + v + b + "=1", "C:\\QVP\\DATA" + b + "=1",
        "C:\\QVP\\DATA" + b + ".TXT=1", "C:\\QVP\\R" + v + ".TXT=1"};
    std::vector<std::string> sorted = Counted(set);
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = counted;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, sorted);
    // A trail byte that looks like a letter is no letter: two names, not one.
    FileReferenceSet two;
    const std::string pair = std::string("\x83\x41.DLL") + '\0' + "\x83\x61.DLL" + '\0' + '\0';
    WalkManifest(two, "C:\\QVP", reinterpret_cast<const unsigned char*>(pair.data()), pair.size(), CountDirection::kUp);
    EXPECT_EQ(2u, two.Entries().size());
  }
  plat::UseAnsiCodePage(0);
}

}  // namespace
