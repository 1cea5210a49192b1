// Console keys, read one at a time as the run-time library's _getche reads them: no line
// editing, the key's character echoed to the console (not to standard output). A key without a
// character that the run-time library knows (function and cursor keys) gives two codes from two
// reads: 0 or 224 (echoed), then the key's own code (not echoed). Other keys without a
// character are skipped.
#pragma once

#include <string>

namespace plat {

// One key: its character's code as ConsoleCharacters (text.h) gives it, 0 to 255 in the ANSI
// code page on Windows, a code point on a Linux terminal that speaks UTF-8; false when the
// console cannot be opened or read. A key is one character, whatever bytes a terminal sends.
bool ReadConsoleKeyWithEcho(int* key);

// What the echo of a key shows, in the ANSI code page: nothing for code 0 (the first code of a
// function key), a caret and a character for a control key (^[ for Escape, ^M for Enter), the
// key's character otherwise. Never a raw control byte, which a terminal would take for a
// command (an Escape begins one) and which could move the cursor over the prompt.
std::string EchoOfKey(int code);

enum class KeyModifier { kNone, kShift, kCtrl, kAlt };

// The two codes the run-time library gives for a key without a character, by the key's scan
// code; enhanced: one of the grey keys beside the typing keys, rather than the numeric keypad's.
// False for keys it does not know.
bool ExtendedKeyCodes(unsigned scanCode, bool enhanced, KeyModifier modifier, int codes[2]);

// Scan codes of the keys above.
enum : unsigned {
  kScanF1 = 0x3B,
  kScanF10 = 0x44,
  kScanHome = 0x47,
  kScanUp = 0x48,
  kScanPageUp = 0x49,
  kScanLeft = 0x4B,
  kScanRight = 0x4D,
  kScanEnd = 0x4F,
  kScanDown = 0x50,
  kScanPageDown = 0x51,
  kScanInsert = 0x52,
  kScanDelete = 0x53,
  kScanF11 = 0x57,
  kScanF12 = 0x58,
};

}  // namespace plat
