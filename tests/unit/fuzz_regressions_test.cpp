// Every input that once made the profile fuzzer find a fault, run again through the profile
// functions of each build: the Linux layer, and Windows' own under Wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/profile_calls.h"
#include "platform/directory.h"
#include "standins/sample_medium.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

TEST(ProfileFuzzRegressions, EveryInputKeepsTheCallersPromises) {
  const std::string dir = std::string(OwnBinDirectory()) + "fuzz-regressions\\profile\\";
  std::vector<std::string> inputs;
  plat::DirectoryListing listing((dir + "*.*").c_str());
  plat::DirectoryEntry entry;
  while (listing.Next(&entry)) {
    if (!entry.directory) inputs.push_back(entry.name);
  }
  ASSERT_FALSE(inputs.empty()) << "no inputs in " << dir;
  int n = 0;
  for (const std::string& name : inputs) {
    SCOPED_TRACE(name);
    const auto bytes = ReadFile(dir + name);
    ASSERT_TRUE(bytes.has_value());
    // A file of its own for each input: Windows may keep a profile file it read a moment ago.
    const std::string file = "FUZZREG" + std::to_string(n++) + ".INI";
    EXPECT_TRUE(RunProfileCalls(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), file.c_str()));
    plat::DeleteFileAt(("C:\\windows\\" + file).c_str());
  }
}

}  // namespace
