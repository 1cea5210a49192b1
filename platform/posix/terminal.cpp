#include "platform/posix/terminal.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace plat {
namespace posix {

namespace {

// Read by the signal handlers: the terminal in raw mode, -1 when none is.
volatile sig_atomic_t g_rawFd = -1;
struct termios g_saved;  // the terminal as the program found it
struct termios g_raw;    // the terminal as keys are read
struct sigaction g_previous[32];
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RestoreTerminal() {
  const int fd = g_rawFd;
  if (fd >= 0) {
    tcsetattr(fd, TCSADRAIN, &g_saved);
    g_rawFd = -1;
  }
}

void OnEndingSignal(int signo) {
  RestoreTerminal();
  sigaction(signo, &g_previous[signo], nullptr);
  raise(signo);
}

bool InForeground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

// Puts the terminal back the way keys are read, when this program has it (in the foreground).
void ResumeRawMode() {
  const int fd = g_rawFd;
  if (fd >= 0 && InForeground(fd)) tcsetattr(fd, TCSANOW, &g_raw);
}

// A stop (Ctrl+Z, or kill -TSTP): the terminal goes back to the shell as it was, the program
// stops, and when it continues it reads keys as before.
void OnStop(int) {
  const int savedErrno = errno;
  const int fd = g_rawFd;
  if (fd >= 0 && InForeground(fd)) tcsetattr(fd, TCSANOW, &g_saved);
  struct sigaction stop;
  std::memset(&stop, 0, sizeof stop);
  stop.sa_handler = SIG_DFL;
  struct sigaction mine;
  sigaction(SIGTSTP, &stop, &mine);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // the stop happens here
  sigprocmask(SIG_BLOCK, &only, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  ResumeRawMode();
  errno = savedErrno;
}

// A continue after a stop that could not be caught (SIGSTOP).
void OnContinue(int) {
  const int savedErrno = errno;
  ResumeRawMode();
  errno = savedErrno;
}

void Handle(int signo, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigaction(signo, &action, &g_previous[signo]);
  // A signal the program was started to ignore stays ignored.
  if (g_previous[signo].sa_handler == SIG_IGN) sigaction(signo, &g_previous[signo], nullptr);
}

void RestoreHandlers() {
  for (int signo : kEndingSignals) sigaction(signo, &g_previous[signo], nullptr);
  sigaction(SIGTSTP, &g_previous[SIGTSTP], nullptr);
  sigaction(SIGCONT, &g_previous[SIGCONT], nullptr);
}

}  // namespace

RawTerminal::RawTerminal(int fd) {
  if (g_rawFd >= 0 || !isatty(fd) || tcgetattr(fd, &g_saved) != 0) return;
  struct termios raw = g_saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_raw = raw;
  // Known to the handlers before the terminal changes, so that no signal in between leaves it
  // raw for the shell.
  g_rawFd = fd;
  for (int signo : kEndingSignals) Handle(signo, OnEndingSignal);
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    g_rawFd = -1;
    RestoreHandlers();
    return;
  }
  m_active = true;
}

RawTerminal::~RawTerminal() {
  if (!m_active) return;
  RestoreTerminal();
  RestoreHandlers();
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
