/*
 * Tests the Pickey prompt program through three entry points. ParseChoiceList turns the command
 * line into a ChoiceList of upper-cased codes. ChoicePosition finds a key's one-based place in
 * that list. RunPickey joins them with a key reader. The run tests give it ScriptedKey, which
 * serves g_keys in order and counts every call in g_reads, so that both globals must be reset
 * before each run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pickey/choice.h"
#include "platform/console.h"
#include "platform/text.h"

namespace {

// The switch is /C with an optional colon, as the only argument: "/CX:Y" keeps X:Y and "/c::"
// keeps one colon. A list of 254 characters is taken, and one of 255 is refused.
TEST(PickeyArguments, TakeTheListBehindTheSwitch) {
  const std::string list254(254, 'x');
  const std::string list255(255, 'x');
  const std::string list300(300, 'x');
  const struct {
    std::vector<std::string> args;  // behind the program name
    std::string expected;           // empty: rejected, exit code 0
  } cases[] = {
      {{}, "YN"},
      {{"/C:DAB"}, "DAB"},
      {{"/cdab"}, "DAB"},
      {{"/CX:Y"}, "X:Y"},
      {{"/c::"}, ":"},
      {{"/C:yny"}, "YNY"},
      {{"/C:a1!z"}, "A1!Z"},
      {{"/C:\xe4\xc4"}, "\xe4\xc4"},  // only a to z change case
      {{"/C:"}, ""},
      {{"/C"}, ""},
      {{"/X:YN"}, ""},
      {{"C:YN"}, ""},
      {{"-C:YN"}, ""},
      {{""}, ""},
      {{"/C:YN", "/C:AB"}, ""},
      {{"/C:YN", ""}, ""},
      {{"/C:" + list254}, std::string(254, 'X')},
      {{"/C:" + list255}, ""},
      {{"/C" + list255}, ""},
      {{"/C:" + list300}, ""},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"Pickey"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    // Only the first 12 characters of the first argument and its length go into the trace, which
    // keeps the 300-character cases readable.
    const std::string shown = c.args.empty() ? "(none)" : c.args[0].substr(0, 12) + "... " +
                                                              std::to_string(c.args[0].size());
    SCOPED_TRACE(shown + " args " + std::to_string(c.args.size()));
    ChoiceList list;
    const int length = ParseChoiceList(static_cast<int>(argv.size()), argv.data(), &list);
    if (c.expected.empty()) {
      EXPECT_EQ(0, length);
    } else {
      EXPECT_EQ(static_cast<int>(c.expected.size()), length);
      std::string got;
      for (int i = 0; i < list.length; ++i) got += static_cast<char>(list.codes[i]);
      EXPECT_EQ(c.expected, got);
    }
  }
}

// Positions count from 1, and 0 means no match. For "YNY", Y gives 1, the first listing. The key
// codes 0 and 224 match nothing unless listed, as "\xe0" does with 0xe0.
TEST(PickeyKeys, MatchTheFirstListedKey) {
  const struct {
    const char* list;
    int key;
    int position;
  } cases[] = {
      {"YN", 'y', 1},  {"YN", 'Y', 1},  {"YN", 'n', 2},   {"YN", 'N', 2},   {"YN", 'x', 0},
      {"YNY", 'Y', 1}, {"A1!", '1', 2}, {"A1!", '!', 3},  {"A1!", 'a', 1},  {"X:Y", ':', 2},
      {"\xe4", 0xe4, 1}, {"\xe4", 0xc4, 0}, {"\xe0", 0xe0, 1}, {"YN", 0, 0}, {"YN", 13, 0},
      {"H", 72, 1},    {"YN", 224, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " key " + std::to_string(c.key));
    ChoiceList list{{}, 0};
    for (const char* p = c.list; *p != '\0'; ++p) list.codes[list.length++] = static_cast<unsigned char>(*p);
    EXPECT_EQ(c.position, ChoicePosition(list, c.key));
  }
  // Characters past the byte range (code points on a Linux terminal in UTF-8) match only
  // themselves: alpha, beta.
  const ChoiceList greek{{0x3B1, 0x3B2}, 2};
  EXPECT_EQ(2, ChoicePosition(greek, 0x3B2));
  EXPECT_EQ(0, ChoicePosition(greek, 0x391)) << "only a to z change case";
  EXPECT_EQ(0, ChoicePosition(greek, 0xB2)) << "no code is cut to a byte";
}

// Keys a test hands to the program, one per read; past the end every read fails.
std::vector<int> g_keys;
size_t g_reads = 0;
// The call is counted even when it fails, so the cases can check that a run stops after
// kMaxFailedReads failed reads.
bool ScriptedKey(int* key) {
  const size_t i = g_reads++;
  if (i >= g_keys.size()) return false;
  *key = g_keys[i];
  return true;
}

// The exit code is the matched position, or 0 on refused arguments or failing reads. An arrow's
// 224 and 72 take two reads, and the 72 matches "H".
TEST(PickeyRun, PromptsUntilAListedKeyIsPressed) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<int> keys;
    int exitCode;
    size_t reads;
  } cases[] = {
      {"default list, n", {}, {'n'}, 2, 1},
      {"wrong keys first", {"/C:ABC"}, {'x', 'z', 'c'}, 3, 3},
      {"an arrow's two codes, the second matching", {"/C:H"}, {224, 72}, 1, 2},
      {"a function key, then y", {}, {0, 59, 'y'}, 1, 3},
      {"rejected: nothing is read", {"/X"}, {'y'}, 0, 0},
      {"no console: gives up", {}, {}, 0, kMaxFailedReads},
      {"a console that fails after a wrong key", {}, {'q'}, 0, 1 + kMaxFailedReads},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> argv = {"Pickey"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    g_keys = c.keys;
    g_reads = 0;
    EXPECT_EQ(c.exitCode, RunPickey(static_cast<int>(argv.size()), argv.data(), ScriptedKey));
    EXPECT_EQ(c.reads, g_reads);
  }
}

// On a Linux terminal that speaks UTF-8 a list of letters beyond code page 1252 is a list of
// characters, not of bytes.
TEST(PickeyRun, TakesUtf8LettersAsChoices) {
#ifdef _WIN32
  GTEST_SKIP() << "a Linux terminal's UTF-8; a Windows console gives characters of its code page";
#else
  plat::UseUtf8Console(1);
  // A list of Greek letters: each its own choice, the second key the second.
  g_keys = {0x3B1 + 5, 0x3B2};
  g_reads = 0;
  const char* argv[] = {"Pickey", "/C:\xCE\xB1\xCE\xB2"};
  EXPECT_EQ(2, RunPickey(2, argv, ScriptedKey));
  EXPECT_EQ(2u, g_reads);
  plat::UseUtf8Console(0);
#endif
}

}  // namespace
