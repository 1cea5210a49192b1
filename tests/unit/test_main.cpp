// Runs every unit test. Message boxes are recorded instead of shown, so that no test waits for a
// user; a test reads them from ShownMessages().
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "platform/ui.h"
#include "tests/unit/test_support.h"

namespace {
void RecordMessage(const char* text, const char* caption, plat::MessageIcon icon) {
  testing_support::ShownMessages().push_back({text, caption, icon});
}
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::string casesOption = "--profile-cases=";
  const std::string readOnlyOption = "--read-only-cases=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(casesOption, 0) == 0) testing_support::SetProfileCasesPath(arg.substr(casesOption.size()));
    if (arg.rfind(readOnlyOption, 0) == 0) testing_support::SetReadOnlyCasesList(arg.substr(readOnlyOption.size()));
  }
  plat::SetMessageBoxHook(RecordMessage);
  // The same results whatever locale the tests run in; tests of UTF-8 terminals choose it.
  plat::UseUtf8Console(0);
  return RUN_ALL_TESTS();
}
