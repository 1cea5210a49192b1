// Console keys as the run-time library gives them: the echo of a key, the two codes of a key
// without a character.
#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "platform/text.h"

namespace {

using plat::KeyModifier;

// A key below 32 shows as a caret and the character 64 above it, so 13 gives ^M. 127 gives ^?, 0
// shows nothing, and bytes from 128 up show as themselves.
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

// The first code is 224 for enhanced keys and for F11 and F12, and 0 otherwise. Alt with an
// enhanced key also gives 0, as Right gives 0, 157. The second code changes with the modifier, so
// Ctrl with F5 gives 98.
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
  // No codes come from Shift alone, or from Up with Alt without the enhanced flag; both calls
  // return false.
  EXPECT_FALSE(plat::ExtendedKeyCodes(0x2A /* Shift alone */, false, KeyModifier::kNone, codes));
  EXPECT_FALSE(plat::ExtendedKeyCodes(plat::kScanUp, false, KeyModifier::kAlt, codes));
}

// A Linux terminal that speaks UTF-8: a character is its code point, whatever bytes it takes.
TEST(ConsoleCharacters, TakeUtf8CharactersWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "a Linux terminal's UTF-8; a Windows console gives characters of its code page";
#else
  // The UTF-8 setting holds for the whole process, so the test turns it back off before it ends.
  plat::UseUtf8Console(1);
  const struct {
    const char* name;
    const char* text;
    std::vector<int> characters;
  } cases[] = {
      {"letters of two bytes", "\xC3\xA4\xC3\xB6\xC3\xBC", {0xE4, 0xF6, 0xFC}},
      {"beyond code page 1252", "a\xCE\xB2", {'a', 0x3B2}},
      {"three and four bytes", "\xE2\x82\xAC\xF0\x9F\x98\x80", {0x20AC, 0x1F600}},
      {"a character cut off at the end", "x\xC3", {'x', 0xFFFD}},
      {"a byte that begins none", "\xA4y", {0xFFFD, 'y'}},
      {"an overlong form", "\xC0\xAF", {0xFFFD, 0xFFFD}},
      {"a surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"a character broken off by another", "\xE2\x82z", {0xFFFD, 0xFFFD, 'z'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An invalid sequence yields one U+FFFD per byte, so a surrogate's three bytes give three. In
    // "\xE2\x82z" the z still decodes.
    EXPECT_EQ(c.characters, plat::ConsoleCharacters(c.text));
  }
  // ConsoleText encodes the other way, in two, two and three bytes here.
  EXPECT_EQ("\xC3\xA4\xCE\xB2\xE2\x82\xAC", plat::ConsoleText({0xE4, 0x3B2, 0x20AC}));

  // Not in UTF-8: every byte is a character.
  plat::UseUtf8Console(0);
  EXPECT_EQ((std::vector<int>{0xC3, 0xA4}), plat::ConsoleCharacters("\xC3\xA4"));
#endif
}

}  // namespace
