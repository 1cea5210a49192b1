// Runs every unit test. Message boxes are recorded instead of shown, so that no test waits for a
// user; a test reads them from ShownMessages().
#include <gtest/gtest.h>

#include "platform/ui.h"
#include "tests/unit/test_support.h"

namespace {
void RecordMessage(const char* text, const char* caption, plat::MessageIcon icon) {
  testing_support::ShownMessages().push_back({text, caption, icon});
}
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  plat::SetMessageBoxHook(RecordMessage);
  return RUN_ALL_TESTS();
}
