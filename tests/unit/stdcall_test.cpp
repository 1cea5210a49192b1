// The calling convention of InstQVP's exports, measured on the stack: each removes exactly its
// argument bytes, as the installer script's declarations expect. 32-bit Windows only: elsewhere
// there is no such convention to keep.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/unit/test_support.h"

extern "C" uint32_t CallMeasuringStack(void* fn, uint32_t count, const uint32_t* args, int32_t* removed);

namespace {

TEST(InstQvpStack, EachExportRemovesExactlyItsArgumentBytes) {
  HMODULE library = LoadLibraryA("InstQVP.dll");
  ASSERT_NE(nullptr, library);
  const std::string dir = testing_support::FreshDir("stack");
  static char buffer[300];
  const uint32_t text = reinterpret_cast<uint32_t>(dir.c_str());
  const uint32_t out = reinterpret_cast<uint32_t>(buffer);
  const uint32_t empty = reinterpret_cast<uint32_t>("");
  const struct {
    const char* name;
    uint32_t count;
    uint32_t args[3];
    int32_t removed;
    int32_t result;  // -1: not checked here
  } cases[] = {
      {"FindQuorvex", 1, {out}, 4, -1},
      {"IsQuorvexInDirectory", 1, {text}, 4, 0},
      {"IsQuorvexRunning", 0, {}, 0, 0},
      {"GetString", 2, {1, out}, 8, 21},
      {"DoUpdate", 1, {text}, 4, 0},
      {"DoRestoreInfo", 3, {empty, text, 0}, 12, 0},
      {"ExamineQuorvexDirectory", 1, {text}, 4, 0},
      {"LastStepIncomplete", 0, {}, 0, 0},
      // A null pointer is refused on the way in, and the arguments still go.
      {"FindQuorvex", 1, {0}, 4, 0},
      {"IsQuorvexInDirectory", 1, {0}, 4, 0},
      {"GetString", 2, {1, 0}, 8, 0},
      {"DoUpdate", 1, {0}, 4, 0},
      {"DoRestoreInfo", 3, {0, 0, 1}, 12, 0},
      {"ExamineQuorvexDirectory", 1, {0}, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    void* fn = reinterpret_cast<void*>(GetProcAddress(library, c.name));
    ASSERT_NE(nullptr, fn);
    int32_t removed = -1;
    const uint32_t result = CallMeasuringStack(fn, c.count, c.args, &removed);
    EXPECT_EQ(c.removed, removed);
    if (c.result >= 0) {
      EXPECT_EQ(static_cast<uint32_t>(c.result), result);
    }
    if (std::string(c.name) == "GetString" && c.args[1] != 0) {
      EXPECT_STREQ("Quorvex32-Programming", buffer);
    }
  }
  FreeLibrary(library);
}

}  // namespace
