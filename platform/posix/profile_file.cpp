#include "platform/posix/profile_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/posix/machine.h"
#include "platform/posix/profile_stats.h"

namespace plat {
namespace posix {

const char kWindowsDirectory[] = "C:\\windows";

namespace {

unsigned long g_filesRead = 0;

// The file a link of that name leads to, on the host; the name itself when it is no link.
std::string LinkTargetOnHost(const std::string& host) {
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return host;
  const std::string real = posix::RealPath(host);
  if (!real.empty()) return real;
  // A link to a file not there yet: the file is made where it points, as Windows writes
  // through a link.
  char resolved[PATH_MAX];
  const ssize_t n = readlink(host.c_str(), resolved, sizeof resolved - 1);
  if (n <= 0) return host;
  const std::string pointed(resolved, static_cast<size_t>(n));
  return pointed[0] == '/' ? pointed : host.substr(0, host.rfind('/') + 1) + pointed;
}

// The umask, without changing it even for a moment.
mode_t CurrentUmask() {
  FILE* status = std::fopen("/proc/self/status", "re");
  if (status != nullptr) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned mask = 0;
      if (std::sscanf(line, "Umask: %o", &mask) == 1) {
        std::fclose(status);
        return static_cast<mode_t>(mask);
      }
    }
    std::fclose(status);
  }
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// A rewrite's temporary is "<name>.qvptmp.XXXXXX" beside the file, held under an exclusive lock
// while it is written: one whose lock can be taken was left by a rewrite that never ended (a
// kill, a file size limit), and goes. Nothing else does, whatever its name.
const char kTemporaryInfix[] = ".qvptmp.";
const char kRandom[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kRandomLength = 6;

std::string RandomSuffix() {
  unsigned char bytes[kRandomLength];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Only another name to try: the exclusive create tells a name taken.
    static unsigned counter = 0;
    const unsigned long mix = (static_cast<unsigned long>(getpid()) << 16) ^ ++counter;
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(mix >> (i * 5));
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix += kRandom[b % (sizeof kRandom - 1)];
  return suffix;
}

void RemoveLeftTemporaries(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string directory = slash == 0 ? "/" : target.substr(0, slash);
  const std::string prefix = target.substr(slash + 1) + kTemporaryInfix;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0 ||
        name.find_first_not_of(kRandom, prefix.size()) != std::string::npos) {
      continue;
    }
    const int fd = openat(dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      unlinkat(dirfd(dir), name.c_str(), 0);
    }
    close(fd);
  }
  closedir(dir);
}

// The user's file stays the user's: its owner and group (where this process may set them), its
// mode and its extended attributes (the hidden attribute among them) go to the new file.
void KeepOwnership(int fd, const std::string& target, const struct stat& st) {
  if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
    // Not this process's to give away: the file becomes its writer's, as any rewrite would.
  }
  fchmod(fd, st.st_mode & 07777);
  const ssize_t size = listxattr(target.c_str(), nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<size_t>(size));
  const ssize_t got = listxattr(target.c_str(), names.data(), names.size());
  for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
    const char* name = names.data() + at;
    const ssize_t length = getxattr(target.c_str(), name, nullptr, 0);
    if (length < 0) continue;
    std::vector<char> value(static_cast<size_t>(length) + 1);
    const ssize_t read = getxattr(target.c_str(), name, value.data(), value.size());
    if (read >= 0) fsetxattr(fd, name, value.data(), static_cast<size_t>(read), 0);
  }
}

// A temporary made beside the target and locked, by its Windows and host paths; -1 when none
// could be made. One that another rewrite's clean-up removed before the lock is made anew.
int MakeTemporary(const ProfilePath& target, ProfilePath* temporary) {
  const FileCalls& io = CurrentFileCalls();
  const std::string name = target.host.substr(target.host.rfind('/') + 1) + kTemporaryInfix;
  const std::string windowsDirectory = target.windows.substr(0, target.windows.rfind('\\') + 1);
  const std::string hostDirectory = target.host.substr(0, target.host.rfind('/') + 1);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string suffix = RandomSuffix();
    *temporary = {windowsDirectory + name + suffix, hostDirectory + name + suffix};
    int error = 0;
    const int fd = io.open(temporary->windows.c_str(), OpenMode::kCreateNewPrivateBinary, &error);
    if (fd < 0) {
      if (error == kErrExists) continue;
      return -1;
    }
    const bool locked = flock(fd, LOCK_EX) == 0;
    struct stat made;
    const bool named = fstat(fd, &made) == 0 && made.st_nlink != 0;
    if (locked && named) return fd;
    // Made just now by this call and not held: never left behind for the next write to find.
    if (named) unlink(temporary->host.c_str());
    io.close(fd);
  }
  return -1;
}

}  // namespace

bool ResolveProfilePath(const char* fileName, ProfilePath* path) {
  const std::string named =
      std::strpbrk(fileName, "\\/:") == nullptr ? std::string(kWindowsDirectory) + "\\" + fileName : fileName;
  return FullWindowsPath(named.c_str(), &path->windows) && HostPath(path->windows.c_str(), &path->host);
}

// Only a regular file is read, opened without blocking: a FIFO or a device under an INI file's
// name would hold the reader up or never end. A file growing while it is read is read no
// further than a bound past the size it had.
bool ReadProfileFile(const ProfilePath& path, std::string* bytes, struct stat* info) {
  const FileCalls& io = CurrentFileCalls();
  int error = 0;
  const int fd = io.open(path.windows.c_str(), OpenMode::kReadBinary, &error);
  if (fd < 0) return false;
  struct stat& st = *info;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    io.close(fd);
    return false;
  }
  ++g_filesRead;
  const unsigned long long most = static_cast<unsigned long long>(st.st_size) + (1ull << 26);
  bytes->clear();
  char chunk[8192];
  int n;
  while ((n = io.read(fd, chunk, sizeof chunk, &error)) > 0 && bytes->size() <= most) {
    bytes->append(chunk, static_cast<size_t>(n));
  }
  io.close(fd);
  return n == 0;
}

bool RewriteTarget(const ProfilePath& path, ProfilePath* target) {
  const std::string host = LinkTargetOnHost(path.host);
  if (host == path.host) {
    *target = path;
    return true;
  }
  const size_t slash = host.rfind('/');
  const std::string name = host.substr(slash + 1);
  std::string directory;
  // A name holding a backslash would read as two names on Windows.
  if (name.empty() || name.find('\\') != std::string::npos ||
      !WindowsPathOfHost(slash == 0 ? "/" : host.substr(0, slash), &directory)) {
    return false;
  }
  if (directory.back() != '\\') directory += '\\';
  *target = {directory + name, host};
  return true;
}

// A file with several names (hard links) is replaced under this name only: the whole-file
// promise is kept, and the other names keep what they had.
bool ReplaceProfileFile(const ProfilePath& target, const std::string& bytes) {
  RemoveLeftTemporaries(target.host);
  const FileCalls& io = CurrentFileCalls();
  ProfilePath temporary;
  const int fd = MakeTemporary(target, &temporary);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    int error = 0;
    const size_t left = bytes.size() - done;
    const int n = io.write(fd, bytes.data() + done, left < (1u << 30) ? static_cast<unsigned>(left) : 1u << 30, &error);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && io.flush(fd) == 0;
  struct stat st;
  if (stat(target.host.c_str(), &st) == 0) {
    KeepOwnership(fd, target.host, st);
  } else {
    // A new file as any new file of this process: the umask says who may read it.
    ok = fchmod(fd, 0666 & ~CurrentUmask()) == 0 && ok;
  }
  if (ok && io.rename(temporary.windows.c_str(), target.windows.c_str())) {
    io.close(fd);
    return true;
  }
  unlink(temporary.host.c_str());
  io.close(fd);
  return false;
}

unsigned long ProfileFilesRead() { return g_filesRead; }

}  // namespace posix
}  // namespace plat
