#include "platform/posix/machine.h"

#include "platform/ascii.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <map>
#include <vector>

namespace plat {
namespace posix {

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return std::string();
  return resolved;
}

std::string OwnExecutable() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  return std::string(path, static_cast<std::size_t>(n));
}

namespace {

void LayOutPrefix(const std::string& prefix) {
  const std::string devices = prefix + "/dosdevices";
  mkdir(prefix.c_str(), 0755);
  mkdir(devices.c_str(), 0755);
  mkdir((prefix + "/drive_c").c_str(), 0755);
  mkdir((prefix + "/drive_c/windows").c_str(), 0755);
  if (symlink("../drive_c", (devices + "/c:").c_str()) != 0 && errno != EEXIST) return;
  if (symlink("/", (devices + "/z:").c_str()) != 0 && errno != EEXIST) return;
}

// The current directory, and each drive's own, live in the environment as Windows keeps the
// per-drive ones: process-wide, so that every module of the process (a program and the
// libraries it loads, each with its own copy of this code) sees the same, and inherited by
// children, which start in the same directory.
const char kCurrentVariable[] = "QVP_CWD";

std::string DriveVariable(char drive) { return std::string("QVP_CWD_") + drive; }

std::string FromEnvironment(const std::string& name) {
  const char* value = getenv(name.c_str());
  return value != nullptr ? value : "";
}

// The host's own idea of the current directory, the one that counts when the two differ.
std::string HostCurrent() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? RealPath(cwd) : std::string();
}

std::string DriveDirectory(char drive);

std::string Current() {
  const std::string host = HostCurrent();
  const std::string kept = FromEnvironment(kCurrentVariable);
  std::string keptHost;
  if (!kept.empty() && HostPath(kept.c_str(), &keptHost) && RealPath(keptHost) == host) return kept;
  std::string derived;
  if (!host.empty() && WindowsPathOfHost(host, &derived)) return derived;
  return std::string();  // the host's directory has no name on this machine
}

std::string DriveDirectory(char drive) {
  const std::string current = Current();
  if (current[0] == drive) return current;
  const std::string kept = FromEnvironment(DriveVariable(drive));
  if (!kept.empty() && kept[0] == drive) return kept;
  return std::string(1, drive) + ":\\";
}

char CurrentDrive() { return Current()[0]; }

}  // namespace

const std::string& PrefixDir() {
  static const std::string prefix = [] {
    std::string dir;
    const char* env = getenv("QVP_PREFIX");
    if (env != nullptr && env[0] != '\0') {
      dir = env;
    } else {
      const char* home = getenv("HOME");
      dir = std::string(home != nullptr ? home : "/tmp") + "/.qvp";
    }
    struct stat st;
    if (stat((dir + "/dosdevices").c_str(), &st) != 0) LayOutPrefix(dir);
    // Absolute, since the host's current directory follows the machine's.
    // Children inherit the same machine wherever they start.
    std::string absolute = RealPath(dir);
    if (absolute.empty()) absolute = dir;
    setenv("QVP_PREFIX", absolute.c_str(), 1);
    return absolute;
  }();
  return prefix;
}

std::string DriveRootOnHost(char letter) {
  const char lower = AsciiLower(letter);
  if (lower < 'a' || lower > 'z') return std::string();
  return RealPath(PrefixDir() + "/dosdevices/" + lower + ":");
}

bool FullWindowsPath(const char* path, std::string* full) {
  std::string p(path);
  if (p.empty()) return false;
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  char drive;
  std::string base;  // directory the rest is relative to, full form
  std::string rest;
  if (p.size() >= 2 && p[1] == ':') {
    if (!std::isalpha(static_cast<unsigned char>(p[0]))) return false;
    drive = AsciiUpper(p[0]);
    rest = p.substr(2);
    base = (!rest.empty() && rest[0] == '\\') ? std::string(1, drive) + ":\\" : DriveDirectory(drive);
  } else if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    return false;  // UNC names are not part of this machine
  } else {
    drive = CurrentDrive();
    if (drive == '\0') return false;  // relative to a directory that has no Windows name
    rest = p;
    base = (!rest.empty() && rest[0] == '\\') ? std::string(1, drive) + ":\\" : DriveDirectory(drive);
  }
  std::vector<std::string> parts;
  auto split = [&parts](const std::string& s) {
    size_t start = 0;
    while (start <= s.size()) {
      size_t end = s.find('\\', start);
      if (end == std::string::npos) end = s.size();
      std::string part = s.substr(start, end - start);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      start = end + 1;
    }
  };
  split(base.substr(3));
  split(rest);
  std::string out(1, drive);
  out += ":\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += parts[i];
  }
  *full = out;
  return true;
}

std::string FindNameInDirectory(const std::string& directory, const std::string& name) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return std::string();
  std::string found;
  while (const dirent* entry = readdir(dir)) {
    if (EqualIgnoringCase(entry->d_name, name.c_str())) {
      found = entry->d_name;
      if (found == name) break;  // an exact match wins over a case-folded one
    }
  }
  closedir(dir);
  return found;
}

bool HostPath(const char* path, std::string* host) {
  std::string full;
  if (!FullWindowsPath(path, &full)) return false;
  std::string out = DriveRootOnHost(full[0]);
  if (out.empty()) return false;
  bool matching = true;  // once a component is missing, the rest cannot exist either
  size_t start = 3;
  while (start < full.size()) {
    size_t end = full.find('\\', start);
    if (end == std::string::npos) end = full.size();
    std::string part = full.substr(start, end - start);
    struct stat st;
    if (matching && lstat((out + "/" + part).c_str(), &st) == 0) {
      // Spelled as on disk already: no need to read the directory.
    } else if (matching) {
      std::string found = FindNameInDirectory(out, part);
      if (found.empty()) {
        matching = false;
      } else {
        part = found;
      }
    }
    if (out.empty() || out.back() != '/') out += '/';
    out += part;
    start = end + 1;
  }
  *host = out;
  return true;
}

bool WindowsPathOfHost(const std::string& host, std::string* windowsPath) {
  const std::string real = RealPath(host);
  if (real.empty()) return false;
  char bestDrive = 0;
  std::string bestRoot;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const std::string root = DriveRootOnHost(letter);
    if (root.empty()) continue;
    const bool inside = real == root ||
                        (real.compare(0, root.size(), root) == 0 &&
                         (root == "/" || real[root.size()] == '/'));
    if (inside && (bestDrive == 0 || root.size() > bestRoot.size())) {
      bestDrive = letter;
      bestRoot = root;
    }
  }
  if (bestDrive == 0) return false;
  std::string rest = real.substr(bestRoot == "/" ? 1 : bestRoot.size());
  if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
  // A name holding a backslash would read as two names on Windows, naming another place.
  if (rest.find('\\') != std::string::npos) return false;
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  *windowsPath = std::string(1, AsciiUpper(static_cast<char>(bestDrive))) + ":\\" + rest;
  return true;
}

std::string CurrentDirectory() { return Current(); }

std::string HostCurrentDirectory() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string();
}

int SetCurrentDirectory(const char* path) {
  std::string full;
  std::string host;
  if (!FullWindowsPath(path, &full) || !HostPath(full.c_str(), &host)) return 2;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return WindowsErrorNumber(errno);
  if (!S_ISDIR(st.st_mode)) return 22;  // as Windows answers for a file
  if (chdir(host.c_str()) != 0) return WindowsErrorNumber(errno);
  setenv(kCurrentVariable, full.c_str(), 1);
  setenv(DriveVariable(full[0]).c_str(), full.c_str(), 1);
  return 0;
}

int WindowsErrorNumber(int hostErrno) {
  switch (hostErrno) {
    case 0: return 0;
    case ENOENT: case ENOTDIR: return 2;
    case EIO: return 5;
    case EBADF: return 9;
    case ENOMEM: return 12;
    case EACCES: case EPERM: case EISDIR: case EROFS: case ETXTBSY: case EBUSY: return 13;
    case EEXIST: return 17;
    case EINVAL: return 22;
    case EMFILE: case ENFILE: return 24;
    case EFBIG: return 27;
    case ENOSPC: case EDQUOT: return 28;
    case ENAMETOOLONG: return 38;
    case ENOTEMPTY: return 41;
    default: return 5;
  }
}

int RegularFileOnly(int fd, int notRegular, int* error) {
  if (fd < 0) {
    *error = WindowsErrorNumber(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *error = notRegular;
    return -1;
  }
  return fd;
}

bool IsReadOnlyOnHost(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && IsReadOnlyMode(st.st_mode);
}

}  // namespace posix
}  // namespace plat
