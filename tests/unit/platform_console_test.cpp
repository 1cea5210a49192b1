// Console keys as the run-time library gives them: the echo of a key, the two codes of a key
// without a character.
#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "platform/text.h"

namespace {

using plat::KeyModifier;

TEST(KeyEcho, ShowsControlKeysAsACaretAndACharacter) {
  const struct {
    int key;
    const char* shown;
  } cases[] = {
      {'a', "a"}, {'Y', "Y"},   {27, "^["}, {13, "^M"},       {10, "^J"}, {3, "^C"},
      {1, "^A"},  {31, "^_"},   {127, "^?"}, {0, ""},        {224, "\xE0"}, {0xE4, "\xE4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.shown, plat::EchoOfKey(c.key));
  }
}

TEST(ExtendedKeys, GiveTheRunTimeLibrarysTwoCodes) {
  using plat::KeyModifier;
  const struct {
    unsigned scan;
    bool enhanced;
    KeyModifier modifier;
    int first, second;
  } cases[] = {
      {plat::kScanUp, true, KeyModifier::kNone, 224, 72},
      {plat::kScanDown, true, KeyModifier::kShift, 224, 80},
      {plat::kScanLeft, true, KeyModifier::kCtrl, 224, 115},
      {plat::kScanRight, true, KeyModifier::kAlt, 0, 157},
      {plat::kScanHome, false, KeyModifier::kNone, 0, 71},  // keypad 7 without Num Lock
      {plat::kScanDelete, true, KeyModifier::kNone, 224, 83},
      {plat::kScanF1, false, KeyModifier::kNone, 0, 59},
      {plat::kScanF10, false, KeyModifier::kShift, 0, 93},
      {plat::kScanF1 + 4, false, KeyModifier::kCtrl, 0, 98},
      {plat::kScanF1 + 1, false, KeyModifier::kAlt, 0, 105},
      {plat::kScanF11, false, KeyModifier::kNone, 224, 133},
      {plat::kScanF12, false, KeyModifier::kAlt, 224, 140},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.scan) + (c.enhanced ? " enhanced" : ""));
    int codes[2] = {-1, -1};
    ASSERT_TRUE(plat::ExtendedKeyCodes(c.scan, c.enhanced, c.modifier, codes));
    EXPECT_EQ(c.first, codes[0]);
    EXPECT_EQ(c.second, codes[1]);
  }
  int codes[2];
  EXPECT_FALSE(plat::ExtendedKeyCodes(0x2A /* Shift alone */, false, KeyModifier::kNone, codes));
  EXPECT_FALSE(plat::ExtendedKeyCodes(plat::kScanUp, false, KeyModifier::kAlt, codes));
}

}  // namespace
