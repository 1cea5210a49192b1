// Keys from the terminal: raw mode while reading, restored afterwards and on interruption.
#pragma once

namespace plat {
namespace posix {

enum : int { kKeyEnd = -1, kKeyIgnored = -2 };

// Reads one key for the terminal dialog and message boxes: from standard input, in raw mode when
// it is a terminal, one byte a key otherwise. A terminal's escape sequence (a cursor key) gives
// kKeyIgnored; a lone Escape gives 27; the end of input gives kKeyEnd.
int ReadDialogKey();

// Puts the terminal on fd into raw mode until the object dies; restores it also when the program
// is ended by a signal.
class RawTerminal {
 public:
  explicit RawTerminal(int fd);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  bool m_active = false;
};

// True when more input arrives on fd within the given milliseconds.
bool InputWaiting(int fd, int milliseconds);

}  // namespace posix
}  // namespace plat
