// Keys without a character as the run-time library gives them, and console keys read one at a
// time on top of the back end's key presses.
#include "platform/console.h"

#include "platform/backend.h"

namespace plat {

namespace {

// The cursor block: the code with Ctrl and the code with Alt; plain and Shift give the scan
// code itself.
struct CursorKey {
  unsigned scan;
  int ctrl;
  int alt;
};
const CursorKey kCursorKeys[] = {
    {kScanHome, 0x77, 0x97},   {kScanUp, 0x8D, 0x98},     {kScanPageUp, 0x86, 0x99},
    {kScanLeft, 0x73, 0x9B},   {kScanRight, 0x74, 0x9D},  {kScanEnd, 0x75, 0x9F},
    {kScanDown, 0x91, 0xA0},   {kScanPageDown, 0x76, 0xA1}, {kScanInsert, 0x92, 0xA2},
    {kScanDelete, 0x93, 0xA3},
};

int g_pendingCode = -1;  // the second code of a two-code key, for the next read

// A character is its own code. A key without one that the run-time library knows gives two
// codes, the first now and the second from the next read; other keys are passed over.
bool TakeKeyPress(const ConsoleKeyPress& press, int* key) {
  int codes[2] = {press.character, -1};
  if (!press.hasCharacter && !ExtendedKeyCodes(press.scanCode, press.enhanced, press.modifier, codes)) return false;
  *key = codes[0];
  g_pendingCode = codes[1];
  EchoConsoleKey(codes[0]);
  return true;
}

}  // namespace

bool ReadConsoleKeyWithEcho(int* key) {
  if (g_pendingCode >= 0) {
    *key = g_pendingCode;
    g_pendingCode = -1;
    return true;
  }
  return ReadConsoleKeyPresses(TakeKeyPress, key);
}

bool ExtendedKeyCodes(unsigned scanCode, bool enhanced, KeyModifier modifier, int codes[2]) {
  if (scanCode >= kScanF1 && scanCode <= kScanF10) {
    const int offset = static_cast<int>(scanCode - kScanF1);
    static const int kBase[] = {0x3B, 0x54, 0x5E, 0x68};  // plain, Shift, Ctrl, Alt
    codes[0] = 0;
    codes[1] = kBase[static_cast<int>(modifier)] + offset;
    return true;
  }
  if (scanCode == kScanF11 || scanCode == kScanF12) {
    static const int kBase[] = {0x85, 0x87, 0x89, 0x8B};
    codes[0] = 0xE0;
    codes[1] = kBase[static_cast<int>(modifier)] + (scanCode == kScanF12 ? 1 : 0);
    return true;
  }
  for (const CursorKey& key : kCursorKeys) {
    if (key.scan != scanCode) continue;
    switch (modifier) {
      case KeyModifier::kNone:
      case KeyModifier::kShift:
        codes[0] = enhanced ? 0xE0 : 0;
        codes[1] = static_cast<int>(scanCode);
        return true;
      case KeyModifier::kCtrl:
        codes[0] = enhanced ? 0xE0 : 0;
        codes[1] = key.ctrl;
        return true;
      case KeyModifier::kAlt:
        if (!enhanced) return false;
        codes[0] = 0;
        codes[1] = key.alt;
        return true;
    }
  }
  return false;
}

}  // namespace plat
