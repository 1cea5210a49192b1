// Letter case as the system compares names.
#include <gtest/gtest.h>

#include "platform/ascii.h"

TEST(EqualIgnoringCase, FoldsOnlyTheLettersAToZ) {
  EXPECT_TRUE(plat::EqualIgnoringCase("Pelmo40.DLL", "PELMO40.dll"));
  EXPECT_FALSE(plat::EqualIgnoringCase("Pelmo40.DLL", "Pelmo40.DL"));
  // Bytes of 128 and above compare exactly: \xE4 and \xC4 (a and A with diaeresis in code page
  // 1252) are different names to every comparison of the system.
  EXPECT_FALSE(plat::EqualIgnoringCase("\xE4", "\xC4"));
  EXPECT_TRUE(plat::EqualIgnoringCase("\xE4x", "\xE4X"));
  EXPECT_FALSE(plat::EqualIgnoringCase("a\0b", 3, "A\0c", 3));
  EXPECT_TRUE(plat::EqualIgnoringCase("a\0b", 3, "A\0B", 3));
}
