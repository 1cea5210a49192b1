// Held directories on the host: file descriptors, each name opened or deleted relative to the
// descriptor of the directory it stands in (openat, unlinkat), never followed through a link.
#include "platform/held_directories.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/path_size.h"
#include "platform/posix/machine.h"

namespace plat {

namespace {

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
          static_cast<unsigned long>(st.st_nlink)};
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kDirectory;
  if (S_ISLNK(mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

int OpenRootOnHost(const char* path) {
  std::string host;
  if (path == nullptr || !posix::HostPath(path, &host)) return -1;
  return ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Another file system mounted on a directory is what a mount point (a reparse point) is on
// Windows: not entered.
bool IsMountRoot(int directory, const char* name) {
  struct statx sx;
  if (statx(directory, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx) != 0) return true;
  return (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

int OpenDirectoryOnHost(int directory, const char* name, const FileIdentity& expected) {
  if (IsMountRoot(directory, name)) return -1;
  const int fd = ::openat(directory, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !(IdentityOf(st) == expected)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool ListOnHost(int directory, std::vector<HeldEntry>* entries) {
  entries->clear();
  const int copy = ::dup(directory);
  if (copy < 0) return false;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return false;
  }
  rewinddir(dir);  // the copy shares the position with the held descriptor
  bool whole = true;
  for (;;) {
    errno = 0;
    const dirent* d = readdir(dir);
    if (d == nullptr) {
      whole = errno == 0;
      break;
    }
    const std::size_t length = std::strlen(d->d_name);
    if ((length == 1 && d->d_name[0] == '.') || (length == 2 && std::strcmp(d->d_name, "..") == 0)) continue;
    // No Windows name is that long, and a backslash would split one name in two.
    if (length >= kPathSize || std::strchr(d->d_name, '\\') != nullptr) continue;
    // Each name looked at itself: d_ino is not the file's number on every file system.
    struct stat st;
    if (fstatat(directory, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    HeldEntry entry{d->d_name, KindOf(st.st_mode), IdentityOf(st)};
    entries->push_back(std::move(entry));
  }
  closedir(dir);
  return whole;
}

int OpenFileOnHost(int directory, const char* name, int* error) {
  struct stat st;
  if (fstatat(directory, name, &st, 0) != 0) {
    // A link that leads nowhere, or round in a loop, leads to no file.
    *error = errno == ELOOP ? kErrNoEntry : posix::WindowsErrorNumber(errno);
    return -1;
  }
  // Looked at first so that a device is not even opened; opened without blocking so that a
  // FIFO put in its place meanwhile does not hold the reader up.
  if (!S_ISREG(st.st_mode)) {
    *error = kErrInvalid;
    return -1;
  }
  const int fd = posix::RegularFileOnly(::openat(directory, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC),
                                       kErrInvalid, error);
  // The random-access hint: a few blocks are read where the headers say, no read-ahead around them.
  if (fd >= 0) posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  return fd;
}

bool RemoveOnHost(int directory, const char* name, const FileIdentity& expected) {
  struct stat st;
  if (fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // Windows refuses to delete a read-only file, also for an administrator.
  if (!S_ISREG(st.st_mode) || !(IdentityOf(st) == expected) || posix::IsReadOnlyMode(st.st_mode)) return false;
  return ::unlinkat(directory, name, 0) == 0;
}

void CloseOnHost(int directory) { ::close(directory); }

const DirectoryCalls kHostCalls = {OpenRootOnHost, OpenDirectoryOnHost, ListOnHost, OpenFileOnHost, RemoveOnHost,
                                   CloseOnHost};

}  // namespace

const DirectoryCalls& SystemDirectoryCalls() { return kHostCalls; }

}  // namespace plat
