/*
 * Starts, waits for and ends child processes in the Windows manner, and tells the process its own
 * command line and program path. A command line's first word is found as a program the way Windows
 * searches, then run through fork and execve, a batch file through /bin/sh. A child's pid stands
 * for both its process and thread handle, so closing either only zeroes a field.
 */
#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/ascii.h"
#include "platform/posix/machine.h"

extern char** environ;

namespace plat {

using posix::FindNameInDirectory;

namespace {

// The arguments, kept before main so that the process can tell its own command line. Plain
// values: this runs before the program's static objects are made.
int g_argumentCount = 0;
char** g_arguments = nullptr;

// Run before main; glibc passes such constructors the program's argc and argv, which are kept for
// OwnCommandLine.
__attribute__((constructor)) void KeepArguments(int argc, char** argv) {
  g_argumentCount = argc;
  g_arguments = argv;
}

bool IsRegularFile(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HasExtension(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.rfind('.');
  // Only a dot after the last separator counts: "dir.d\prog" has none, so FindProgram also tries
  // "dir.d\prog.exe".
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::string OwnDirectory() {
  const std::string path = posix::OwnExecutable();
  return path.substr(0, path.rfind('/'));
}

// The program a command line's first word names, found as Windows finds it.
std::string FindProgram(const std::string& word) {
  std::vector<std::string> names = {word};
  if (!HasExtension(word)) names.push_back(word + ".exe");
  // A word with a separator or drive is a Windows path, taken only as written or with .exe, never
  // searched for.
  if (word.find_first_of("\\/:") != std::string::npos) {
    for (const std::string& name : names) {
      std::string host;
      if (posix::HostPath(name.c_str(), &host) && IsRegularFile(host)) return host;
    }
    return std::string();
  }
  // Search order: the program's own directory, the current one when it has a Windows name, then
  // each PATH entry; empty entries are skipped below.
  std::vector<std::string> directories = {OwnDirectory()};
  std::string current;
  if (posix::HostPath(posix::CurrentDirectory().c_str(), &current)) directories.push_back(current);
  const char* path = getenv("PATH");
  for (std::string rest = path != nullptr ? path : ""; !rest.empty();) {
    const size_t colon = rest.find(':');
    directories.push_back(rest.substr(0, colon));
    rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
  }
  for (const std::string& dir : directories) {
    if (dir.empty()) continue;
    for (const std::string& name : names) {
      const std::string found = FindNameInDirectory(dir, name);
      // Names match without regard to case, and in each directory the word is tried before its
      // .exe form.
      if (!found.empty() && IsRegularFile(dir + "/" + found)) return dir + "/" + found;
    }
  }
  return std::string();
}

bool IsBatchFile(const std::string& host) {
  const size_t dot = host.rfind('.');
  if (dot == std::string::npos) return false;
  const char* ext = host.c_str() + dot;
  return EqualIgnoringCase(ext, ".bat") || EqualIgnoringCase(ext, ".cmd");
}

std::string ShellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      // A quote ends the quoted run, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

bool StartProcess(const char* commandLine, ProcessInfo* info) {
  const std::vector<std::string> words = SplitCommandLine(commandLine);
  if (words.empty()) return false;
  const std::string program = FindProgram(words[0]);
  if (program.empty()) return false;

  // The program sees its words as typed; the first is the name it was called by.
  std::vector<std::string> arguments;
  if (IsBatchFile(program)) {
    // A batch file runs in the shell, which sees the command's name as $0.
    arguments = {"/bin/sh", "-c", ". " + ShellQuoted(program)};
  } else {
    // Windows has no execute permission: any image may be started.
    struct stat st;
    if (stat(program.c_str(), &st) == 0 && (st.st_mode & S_IXUSR) == 0) {
      // Adds an execute bit wherever a read bit is set: for mode 0644, (0444 >> 2) is 0111, giving
      // 0755.
      chmod(program.c_str(), st.st_mode | ((st.st_mode & 0444) >> 2));
    }
  }
  arguments.insert(arguments.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  const std::string file = IsBatchFile(program) ? std::string("/bin/sh") : program;

  // The child reports a failed exec through this pipe; it closes unread on success.
  int report[2];
  // Close-on-exec keeps the write end from reaching the program: a successful execve closes it,
  // and the read below sees end of file.
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (pid == 0) {
    execve(file.c_str(), argv.data(), environ);
    const int err = errno;
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int childErr = 0;
  ssize_t n;
  do {
    n = read(report[0], &childErr, sizeof childErr);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  // A full errno from the child means execve failed; the child has exited with 127 and is reaped
  // here.
  if (n == static_cast<ssize_t>(sizeof childErr)) {
    int status;
    waitpid(pid, &status, 0);
    return false;
  }
  info->process = static_cast<std::uintptr_t>(pid);
  info->thread = static_cast<std::uintptr_t>(pid);
  info->id = static_cast<unsigned long>(pid);
  return true;
}

void CloseThreadHandle(ProcessInfo* info) { info->thread = 0; }

unsigned long WaitForProcess(const ProcessInfo& info) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(static_cast<pid_t>(info.process), &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return 0xFFFFFFFFul;
  if (WIFEXITED(status)) return static_cast<unsigned long>(WEXITSTATUS(status));
  // A child ended by a signal gives 128 plus its number, as a shell reports it: SIGKILL gives 137.
  return 128ul + static_cast<unsigned long>(WTERMSIG(status));
}

void CloseProcessHandle(ProcessInfo* info) { info->process = 0; }

bool EndProcess(const ProcessInfo& info) {
  // Once CloseProcessHandle has zeroed the pid, no signal is sent and the result is false.
  return info.process != 0 && kill(static_cast<pid_t>(info.process), SIGKILL) == 0;
}

const char* OwnCommandLine() {
  static const std::string line = [] {
    std::string out;
    for (int i = 0; i < g_argumentCount; ++i) {
      const std::string a = g_arguments[i];
      if (i > 0) out += ' ';
      // Words that are empty or hold a space, tab or quote are wrapped in double quotes: prog and
      // a b give prog "a b".
      if (a.empty() || a.find_first_of(" \t\"") != std::string::npos) {
        out += '"' + a + '"';
      } else {
        out += a;
      }
    }
    return out;
  }();
  return line.c_str();
}

bool OwnProgramPath(char* buffer, unsigned size) {
  const std::string path = posix::OwnExecutable();
  if (path.empty()) return false;
  std::string windowsPath;
  // Uses the Windows form when the program lies in a drive, else the host path; size must also
  // hold the terminator.
  const std::string chosen = posix::WindowsPathOfHost(path, &windowsPath) ? windowsPath : path;
  if (chosen.size() + 1 > size) return false;
  std::memcpy(buffer, chosen.c_str(), chosen.size() + 1);
  return true;
}

bool SetEnvironmentValue(const char* name, const char* value) {
  return (value != nullptr ? setenv(name, value, 1) : unsetenv(name)) == 0;
}

}  // namespace plat
