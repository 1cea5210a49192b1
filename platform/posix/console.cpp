// Console key presses from the terminal (/dev/tty) in raw mode: the terminal's escape sequences
// for function and cursor keys turned into the keys' scan codes, and a character that a UTF-8
// terminal sends as several bytes read whole.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/cp1252.h"
#include "platform/posix/ansi.h"
#include "platform/posix/terminal.h"

namespace plat {

namespace {

int g_terminal = -2;  // not opened yet
int g_pendingByte = -1;  // a byte that broke off a character: it begins the next key

// One byte; a signal that stopped or continued the program does not count as a failed read.
bool ReadByte(int fd, unsigned char* byte) {
  ssize_t n;
  do {
    n = read(fd, byte, 1);
  } while (n < 0 && errno == EINTR);
  return n == 1;
}

KeyModifier ModifierOfParameter(int m) {
  switch (m) {
    case 2: return KeyModifier::kShift;
    case 3: return KeyModifier::kAlt;
    case 5: return KeyModifier::kCtrl;
    default: return KeyModifier::kNone;
  }
}

// Scan code of the key an escape sequence (after the Escape) names; 0 when unknown.
unsigned ScanCodeOfSequence(const std::string& seq, KeyModifier* modifier) {
  *modifier = KeyModifier::kNone;
  if (seq.size() < 2) return 0;
  const char final = seq.back();
  // The parameters between "[" or "O" and the final character, as "n" or "n;m".
  const std::string params = seq.substr(1, seq.size() - 2);
  int first = 0;
  int second = 0;
  const size_t semicolon = params.find(';');
  if (!params.empty()) first = std::atoi(params.c_str());
  if (semicolon != std::string::npos) second = std::atoi(params.c_str() + semicolon + 1);
  *modifier = ModifierOfParameter(second);
  switch (final) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    case 'P': return kScanF1;
    case 'Q': return kScanF1 + 1;
    case 'R': return seq[0] == 'O' || semicolon != std::string::npos ? kScanF1 + 2 : 0;
    case 'S': return kScanF1 + 3;
    case '~':
      switch (first) {
        case 1: case 7: return kScanHome;
        case 2: return kScanInsert;
        case 3: return kScanDelete;
        case 4: case 8: return kScanEnd;
        case 5: return kScanPageUp;
        case 6: return kScanPageDown;
        case 11: case 12: case 13: case 14: case 15: return kScanF1 + (first - 11);
        case 17: case 18: case 19: case 20: case 21: return kScanF1 + 5 + (first - 17);
        case 23: return kScanF11;
        case 24: return kScanF12;
        default: return 0;
      }
    default: return 0;
  }
}

// The rest of an escape sequence: "[" or "O", parameters, one final character.
std::string ReadSequence(int fd) {
  std::string seq;
  unsigned char byte;
  if (!ReadByte(fd, &byte)) return seq;
  seq += static_cast<char>(byte);
  if (byte != '[' && byte != 'O') return seq;
  while (posix::InputWaiting(fd, 50) && ReadByte(fd, &byte)) {
    seq += static_cast<char>(byte);
    if (byte >= 0x40 && byte <= 0x7E && !(seq.size() == 2 && byte == '[')) break;
  }
  return seq;
}

void Write(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// The rest of a character that a UTF-8 terminal sends as several bytes, after its first: they
// come together, so a short wait for each is enough. Its code point (U+FFFD for a broken one);
// a byte that is no part of it is kept for the next key.
unsigned ReadUtf8Character(int fd, unsigned char first) {
  std::string bytes(1, static_cast<char>(first));
  const unsigned length = Utf8SequenceLength(first);
  unsigned char next;
  while (bytes.size() < length && posix::InputWaiting(fd, 100) && ReadByte(fd, &next)) {
    if ((next & 0xC0) != 0x80) {
      g_pendingByte = next;
      break;
    }
    bytes += static_cast<char>(next);
  }
  unsigned used = 0;
  const unsigned cp = DecodeUtf8(bytes, 0, &used);
  return used == bytes.size() ? cp : 0xFFFD;
}

}  // namespace

bool ReadConsoleKeyPresses(ConsoleKeyTaker take, int* key) {
  if (g_terminal == -2) g_terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (g_terminal < 0) return false;
  posix::RawTerminal raw(g_terminal);
  for (;;) {
    unsigned char byte;
    if (g_pendingByte >= 0) {
      byte = static_cast<unsigned char>(g_pendingByte);
      g_pendingByte = -1;
    } else if (!ReadByte(g_terminal, &byte)) {
      return false;
    }
    ConsoleKeyPress press = {true, byte, 0, false, KeyModifier::kNone};
    if (byte == 27 && posix::InputWaiting(g_terminal, 30)) {
      // An escape sequence: a key without a character, taken as one of the grey keys.
      press.hasCharacter = false;
      press.scanCode = ScanCodeOfSequence(ReadSequence(g_terminal), &press.modifier);
      press.enhanced = true;
      if (press.scanCode == 0) continue;  // a sequence of no key known
    } else if (byte >= 0x80 && posix::HostSpeaksUtf8()) {
      press.character = static_cast<int>(ReadUtf8Character(g_terminal, byte));
    }
    if (take(press, key)) return true;
  }
}

// In UTF-8 a code past ASCII is a code point: a character shows as it was typed (U+FFFD for a
// broken one), the first code of a cursor key (224) as that character.
void EchoConsoleKey(int code) {
  if (g_terminal < 0) return;
  std::string text;
  if (posix::HostSpeaksUtf8() && code >= 0x80) {
    AppendUtf8(&text, static_cast<unsigned>(code));
  } else {
    text = EchoOfKey(code);
  }
  Write(g_terminal, text);
}

}  // namespace plat
