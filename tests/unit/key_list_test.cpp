// Key lists read from profile files: always ended inside their buffer, and never holding a name
// that was cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/key_list.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

// The names of a list, walked the way the system walks one, but never past size bytes.
std::vector<std::string> NamesWithin(const std::vector<char>& buffer, bool* endedInside) {
  std::vector<std::string> names;
  std::size_t at = 0;
  *endedInside = false;
  while (at < buffer.size()) {
    std::size_t end = at;
    while (end < buffer.size() && buffer[end] != '\0') ++end;
    if (end == buffer.size()) return names;  // a name without its zero
    if (end == at) {
      *endedInside = true;
      return names;
    }
    names.emplace_back(&buffer[at], end - at);
    at = end + 1;
  }
  return names;
}

TEST(ReadKeyList, EndsTheListInsideItsBufferAndDropsACutName) {
  const std::string dir = FreshDir("key-lists");
  // alpha\0beta\0gamma\0 takes 17 bytes, the list's end one more. [Gam] is a section, no key.
  const std::string file = dir + "keys.ini";
  ASSERT_TRUE(WriteFile(file, "[S]\r\nalpha=1\r\nbeta=2\r\ngamma=3\r\n[Gam]\r\nabc=1\r\n[Other]\r\n"));
  // gammaray is cut to gam, which is a key of its own: a real key is kept.
  const std::string twins = dir + "twins.ini";
  ASSERT_TRUE(WriteFile(twins, "[K]\r\nalpha=1\r\ngammaray=2\r\ngam=3\r\n"));
  const struct {
    const char* name;
    std::string file;
    const char* section;
    unsigned long size;
    std::vector<std::string> names;
    unsigned long end;  // where the list's empty name lies
  } cases[] = {
      {"room to spare", file, "S", 100, {"alpha", "beta", "gamma"}, 17},
      {"the whole list fits", file, "S", 19, {"alpha", "beta", "gamma"}, 17},
      {"all names fit but the list's end: the last name is a key", file, "S", 18, {"alpha", "beta", "gamma"}, 17},
      {"the last name cut to gamm", file, "S", 17, {"alpha", "beta"}, 11},
      {"the last name cut to gam, a section's name", file, "S", 16, {"alpha", "beta"}, 11},
      {"beta whole, at the very end", file, "S", 12, {"alpha", "beta"}, 11},
      {"beta cut to bet", file, "S", 11, {"alpha"}, 6},
      {"the first name cut", file, "S", 6, {}, 0},
      {"too small for any list", file, "S", 2, {}, 0},
      {"section names match in any case", file, "s", 100, {"alpha", "beta", "gamma"}, 17},
      {"a missing section gives the default", file, "None", 100, {"EMPTY"}, 6},
      {"a section without keys gives the default", file, "Other", 100, {"EMPTY"}, 6},
      {"the default filling the buffer stays the default", file, "None", 7, {"EMPTY"}, 6},
      {"a cut name that is a key of its own", twins, "K", 11, {"alpha", "gam"}, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> buffer(c.size, '\xCC');
    const unsigned long end = ReadKeyList(c.section, "EMPTY", buffer.data(), c.size, c.file.c_str());
    bool endedInside = false;
    EXPECT_EQ(c.names, NamesWithin(buffer, &endedInside));
    EXPECT_TRUE(endedInside) << "the list's empty name lies inside the buffer";
    EXPECT_EQ(c.end, end);
  }
}

TEST(ReadKeyList, WalksWithNextKeyToTheEmptyName) {
  const std::string file = FreshDir("key-walk") + "walk.ini";
  ASSERT_TRUE(WriteFile(file, "[Programs]\r\nEditor=1,ED.EXE\r\nMonitor=2,MON.EXE\r\n"));
  char buffer[10];  // Editor\0 and Monitor cut to M\0: the cut name goes
  std::memset(buffer, 'x', sizeof buffer);
  ReadKeyList("Programs", "EMPTY", buffer, sizeof buffer, file.c_str());
  std::vector<std::string> names;
  for (const char* key = buffer; *key != '\0'; key = NextKey(key)) names.push_back(key);
  EXPECT_EQ(std::vector<std::string>{"Editor"}, names);
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(0u, ReadKeyList("Programs", "EMPTY", buffer, 0, file.c_str()));
  EXPECT_EQ(std::string(sizeof buffer, 'x'), std::string(buffer, sizeof buffer)) << "a size of 0 writes nothing";
}

}  // namespace
