// Every input that once made a fuzz target find a fault, run again on each build: the profile
// fuzzer's through the profile functions (the Linux layer, and Windows' own under Wine), the
// image fuzzer's through the image reader and the manifest walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/manifest_checks.h"
#include "fuzz/profile_calls.h"
#include "platform/directory.h"
#include "setupext/image_reader.h"
#include "support/paths.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

std::vector<std::string> InputsOf(const std::string& dir) {
  std::vector<std::string> inputs;
  plat::DirectoryListing listing((dir + "*.*").c_str());
  plat::DirectoryEntry entry;
  while (listing.Next(&entry)) {
    if (!entry.directory) inputs.push_back(entry.name);
  }
  return inputs;
}

TEST(ImageFuzzRegressions, EveryInputKeepsTheReadersPromises) {
  const std::string dir = std::string(support::OwnBinDirectory()) + "fuzz-regressions\\image\\";
  const std::vector<std::string> inputs = InputsOf(dir);
  ASSERT_FALSE(inputs.empty()) << "no inputs in " << dir;
  const std::string work = FreshDir("image-regressions");
  for (const std::string& name : inputs) {
    SCOPED_TRACE(name);
    const auto bytes = ReadFile(dir + name);
    ASSERT_TRUE(bytes.has_value());
    const std::string file = work + "INPUT.EXE";
    ASSERT_TRUE(WriteFile(file, *bytes));
    const std::vector<unsigned char> manifest = ReadManifestResource(file.c_str());
    EXPECT_LE(manifest.size(), bytes->size());
    std::string why;
    EXPECT_TRUE(WalkKeepsItsPromises(manifest.data(), manifest.size(), &why)) << why;
    EXPECT_TRUE(WalkKeepsItsPromises(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(), &why))
        << why;
  }
}

TEST(ProfileFuzzRegressions, EveryInputKeepsTheCallersPromises) {
  const std::string dir = std::string(support::OwnBinDirectory()) + "fuzz-regressions\\profile\\";
  const std::vector<std::string> inputs = InputsOf(dir);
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
