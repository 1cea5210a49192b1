#include "platform/posix/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace plat {
namespace posix {

namespace {

int g_rawFd = -1;
struct termios g_saved;
struct sigaction g_previous[32];
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RestoreTerminal() {
  if (g_rawFd >= 0) {
    tcsetattr(g_rawFd, TCSADRAIN, &g_saved);
    g_rawFd = -1;
  }
}

void OnSignal(int signo) {
  RestoreTerminal();
  sigaction(signo, &g_previous[signo], nullptr);
  raise(signo);
}

}  // namespace

RawTerminal::RawTerminal(int fd) {
  if (g_rawFd >= 0 || !isatty(fd) || tcgetattr(fd, &g_saved) != 0) return;
  struct termios raw = g_saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  for (int signo : kSignals) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigaction(signo, &action, &g_previous[signo]);
  }
  if (tcsetattr(fd, TCSANOW, &raw) != 0) return;
  g_rawFd = fd;
  m_active = true;
}

RawTerminal::~RawTerminal() {
  if (!m_active) return;
  RestoreTerminal();
  for (int signo : kSignals) sigaction(signo, &g_previous[signo], nullptr);
}

bool InputWaiting(int fd, int milliseconds) {
  struct pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, milliseconds) > 0;
}

int ReadDialogKey() {
  const int fd = 0;
  RawTerminal raw(fd);
  unsigned char byte;
  if (read(fd, &byte, 1) != 1) return kKeyEnd;
  if (byte == 3 && isatty(fd)) return 27;  // Ctrl+C in raw mode: cancel, as Escape
  if (byte != 27 || !isatty(fd)) return byte;
  // A cursor or function key arrives as Escape followed at once by more bytes.
  if (!InputWaiting(fd, 30)) return 27;
  unsigned char rest[16];
  while (InputWaiting(fd, 5) && read(fd, rest, sizeof rest) > 0) {
  }
  return kKeyIgnored;
}

}  // namespace posix
}  // namespace plat
