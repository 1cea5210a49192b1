// Key lists read from profile files: always ended inside their buffer, and never holding a name
// that was cut short.
#include <gtest/gtest.h>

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
  const std::string file = FreshDir("key-lists") + "keys.ini";
  // alpha\0beta\0gamma\0 takes 17 bytes, the list's end one more.
  ASSERT_TRUE(WriteFile(file, "[S]\r\nalpha=1\r\nbeta=2\r\ngamma=3\r\n[Gam]\r\nabc=1\r\n[Other]\r\n"));
  const struct {
    const char* name;
    const char* section;
    unsigned long size;
    std::vector<std::string> names;
  } cases[] = {
      {"room to spare", "S", 100, {"alpha", "beta", "gamma"}},
      {"the whole list fits", "S", 19, {"alpha", "beta", "gamma"}},
      {"all names fit but the list's end: the last name is a key", "S", 18, {"alpha", "beta", "gamma"}},
      {"the last name cut to gamm", "S", 17, {"alpha", "beta"}},
      {"the last name cut to gam", "S", 16, {"alpha", "beta"}},
      {"beta whole, at the very end", "S", 12, {"alpha", "beta"}},
      {"beta cut to bet", "S", 11, {"alpha"}},
      {"the first name cut", "S", 6, {}},
      {"too small for any list", "S", 2, {}},
      {"section names match in any case", "s", 100, {"alpha", "beta", "gamma"}},
      {"a missing section gives the default", "None", 100, {"EMPTY"}},
      {"a section without keys gives the default", "Other", 100, {"EMPTY"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> buffer(c.size, '\xCC');
    ReadKeyList(c.section, "EMPTY", buffer.data(), c.size, file.c_str());
    bool endedInside = false;
    EXPECT_EQ(c.names, NamesWithin(buffer, &endedInside));
    EXPECT_TRUE(endedInside) << "the list's empty name lies inside the buffer";
  }
}

TEST(ReadKeyList, WalksWithNextKeyToTheEmptyName) {
  const std::string file = FreshDir("key-walk") + "walk.ini";
  ASSERT_TRUE(WriteFile(file, "[Programs]\r\nEditor=1,ED.EXE\r\nMonitor=2,MON.EXE\r\n"));
  char buffer[9];  // Editor\0 and a cut Mo\0: the cut name goes
  ReadKeyList("Programs", "EMPTY", buffer, sizeof buffer, file.c_str());
  std::vector<std::string> names;
  for (const char* key = buffer; *key != '\0'; key = NextKey(key)) names.push_back(key);
  EXPECT_EQ(std::vector<std::string>{"Editor"}, names);
  EXPECT_EQ(0, ReadKeyList("Programs", "EMPTY", buffer, 0, file.c_str()));
}

}  // namespace
