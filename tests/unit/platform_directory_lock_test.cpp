// The lock a launcher holds on its medium's directory.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/ascii.h"
#include "platform/directory_lock.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

// Takes a DirectoryLock on a fresh directory and checks its state: kHeld for the first holder,
// kHeldElsewhere for the same directory named by its folded spelling, kHeld for another directory,
// and kUnavailable for a path that was never created.
TEST(DirectoryLock, OneHolderPerDirectoryWhateverItsName) {
  const std::string dir = FreshDir("lock");
  std::string lower = dir;
  lower = plat::FoldedName(lower);
  using State = plat::DirectoryLock::State;
  {
    plat::DirectoryLock first(dir.c_str());
    EXPECT_EQ(State::kHeld, first.state());
    plat::DirectoryLock second(lower.c_str());
    EXPECT_EQ(State::kHeldElsewhere, second.state());
    plat::DirectoryLock other(FreshDir("lock-other").c_str());
    EXPECT_EQ(State::kHeld, other.state()) << "another directory has a lock of its own";
  }
  // The inner block's end destroyed all three locks, so the same directory can be locked anew.
  plat::DirectoryLock again(dir.c_str());
  EXPECT_EQ(State::kHeld, again.state()) << "free again once the holder is gone";
  plat::DirectoryLock missing((dir + "absent").c_str());
  EXPECT_EQ(State::kUnavailable, missing.state());
}
