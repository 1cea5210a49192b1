// Console key presses as the run-time library's _getche reads them, from the console input
// device.
#include <windows.h>

#include <string>

#include "platform/backend.h"
#include "platform/console.h"

namespace plat {

namespace {

HANDLE g_input = INVALID_HANDLE_VALUE;
HANDLE g_output = INVALID_HANDLE_VALUE;

KeyModifier ModifierOf(DWORD state) {
  if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) return KeyModifier::kAlt;
  if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) return KeyModifier::kCtrl;
  if (state & SHIFT_PRESSED) return KeyModifier::kShift;
  return KeyModifier::kNone;
}

}  // namespace

void EchoConsoleKey(int code) {
  if (g_output == INVALID_HANDLE_VALUE) {
    g_output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  }
  if (g_output == INVALID_HANDLE_VALUE) return;
  const std::string shown = EchoOfKey(code);
  DWORD written = 0;
  if (!shown.empty()) WriteConsoleA(g_output, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
}

bool ReadConsoleKeyPresses(ConsoleKeyTaker take, int* key) {
  if (g_input == INVALID_HANDLE_VALUE) {
    g_input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr);
  }
  if (g_input == INVALID_HANDLE_VALUE) return false;
  DWORD savedMode = 0;
  const bool haveMode = GetConsoleMode(g_input, &savedMode) != 0;
  SetConsoleMode(g_input, 0);
  // With processed input off, Windows gives Ctrl+C as a key. Wine's console raises it as a
  // signal all the same, and never as a key, which would end the program with exit code 0, a
  // rejected command line to the batch file: from the first read on, the signal is ignored.
  static const bool ignoring = SetConsoleCtrlHandler(nullptr, TRUE) != 0;
  (void)ignoring;
  bool ok = false;
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputA(g_input, &record, 1, &count) || count == 0) break;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
    const int c = static_cast<unsigned char>(k.uChar.AsciiChar);
    const ConsoleKeyPress press = {c != 0, c, k.wVirtualScanCode, (k.dwControlKeyState & ENHANCED_KEY) != 0,
                                   ModifierOf(k.dwControlKeyState)};
    if (take(press, key)) {
      ok = true;
      break;
    }
  }
  if (haveMode) SetConsoleMode(g_input, savedMode);
  return ok;
}

}  // namespace plat
