#include "platform/files.h"


#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/machine.h"

namespace plat {

using posix::HostPath;
using posix::WindowsErrorNumber;

namespace {

int OpenOnHost(const char* path, OpenMode mode, int* error) {
  std::string host;
  if (!HostPath(path, &host)) {
    *error = kErrNoEntry;
    return -1;
  }
  struct stat st;
  const bool exists = stat(host.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    *error = kErrAccess;  // Windows does not open a directory as a file
    return -1;
  }
  // A FIFO would hold up the open, a device would be read without end: neither is a file here.
  if (exists && !S_ISREG(st.st_mode)) {
    *error = kErrAccess;
    return -1;
  }
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kReadBinary:
      flags |= O_RDONLY;
      break;
    case OpenMode::kCreateNewBinary:
    case OpenMode::kCreateNewPrivateBinary:
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
    case OpenMode::kTruncateBinary:
    case OpenMode::kWriteExistingBinary:
      flags |= O_WRONLY | (mode == OpenMode::kTruncateBinary ? O_TRUNC : 0);
      // Windows refuses to write a read-only file, also to an administrator.
      if (exists && posix::IsReadOnlyMode(st.st_mode)) {
        *error = kErrAccess;
        return -1;
      }
      break;
  }
  // Windows has no execute permission: any file may be started, so new files get it too.
  // Without blocking, and looked at again once open: a FIFO put under the name since the look
  // above neither holds the open up nor passes for a file.
  const mode_t permissions = mode == OpenMode::kCreateNewPrivateBinary ? 0600 : 0777;
  return posix::RegularFileOnly(::open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY, permissions), kErrAccess, error);
}

int ReadOnHost(int handle, void* buffer, unsigned count, int* error) {
  ssize_t n;
  do {
    n = ::read(handle, buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) *error = WindowsErrorNumber(errno);
  return static_cast<int>(n);
}

int ReadAtOnHost(int handle, unsigned long long offset, void* buffer, unsigned count, int* error) {
  if (offset > static_cast<unsigned long long>(INT64_MAX)) return 0;
  ssize_t n;
  do {
    n = ::pread(handle, buffer, count, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  if (n < 0) *error = WindowsErrorNumber(errno);
  return static_cast<int>(n);
}

int WriteOnHost(int handle, const void* buffer, unsigned count, int* error) {
  ssize_t n;
  do {
    n = ::write(handle, buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) *error = WindowsErrorNumber(errno);
  return static_cast<int>(n);
}

void CloseOnHost(int handle) { ::close(handle); }

long long LengthOnHost(int handle) {
  struct stat st;
  if (fstat(handle, &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

bool IdentityOnHost(int handle, FileIdentity* id) {
  struct stat st;
  if (fstat(handle, &st) != 0) return false;
  *id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
         static_cast<unsigned long>(st.st_nlink)};
  return true;
}

int TruncateOnHost(int handle) { return ftruncate(handle, 0) == 0 ? 0 : WindowsErrorNumber(errno); }

int AtEndOnHost(int handle) {
  struct stat st;
  const off_t position = lseek(handle, 0, SEEK_CUR);
  if (position < 0 || fstat(handle, &st) != 0) return -1;
  return position >= st.st_size ? 1 : 0;
}

unsigned long AvailableMemoryOnHost() {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize < 0) return 0;
  // A 32-bit process never has more than 2 GiB of address space to give.
  const unsigned long long bytes = static_cast<unsigned long long>(pages) * pageSize;
  return bytes > 0x7FFFFFFFull ? 0x7FFFFFFFul : static_cast<unsigned long>(bytes);
}

// Opened without blocking, so that a FIFO or a device under an executable's name is refused
// rather than waited on; only a regular file is mapped.
bool MapWholeFileOnHost(const char* path, FileView* view) {
  *view = {nullptr, 0, nullptr};
  std::string host;
  if (!HostPath(path, &host)) return false;
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<unsigned long long>(st.st_size) > SIZE_MAX) {
    ::close(fd);
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);  // the mapping keeps the file
  if (bytes == MAP_FAILED) return false;
  // The random-access hint: only the pages touched are read, not the ones around them.
  posix_madvise(bytes, size, POSIX_MADV_RANDOM);
  *view = {static_cast<const unsigned char*>(bytes), size, bytes};
  return true;
}

void UnmapOnHost(FileView* view) {
  if (view->system != nullptr) munmap(view->system, view->size);
  *view = {nullptr, 0, nullptr};
}

// A link is deleted itself, never what it names; a read-only file stays, as on Windows.
bool RemoveOnHost(const char* path) {
  std::string host;
  if (!HostPath(path, &host)) return false;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (!S_ISLNK(st.st_mode) && posix::IsReadOnlyMode(st.st_mode)) return false;
  return ::unlink(host.c_str()) == 0;
}

int FlushOnHost(int handle) { return fsync(handle) == 0 ? 0 : WindowsErrorNumber(errno); }

bool RenameOnHost(const char* from, const char* to) {
  std::string hostFrom, hostTo;
  struct stat st;
  if (!HostPath(from, &hostFrom) || !HostPath(to, &hostTo)) return false;
  // Windows refuses to replace a read-only file, also for an administrator.
  if (lstat(hostTo.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && posix::IsReadOnlyMode(st.st_mode)))) {
    return false;
  }
  return ::rename(hostFrom.c_str(), hostTo.c_str()) == 0;
}

const FileCalls kHostCalls = {OpenOnHost,     ReadOnHost,     ReadAtOnHost,   WriteOnHost, CloseOnHost,
                              LengthOnHost,   AtEndOnHost,    IdentityOnHost, TruncateOnHost,
                              std::malloc,    std::free,      AvailableMemoryOnHost,
                              MapWholeFileOnHost, UnmapOnHost, RemoveOnHost, FlushOnHost, RenameOnHost};

}  // namespace

const FileCalls& SystemFileCalls() { return kHostCalls; }

int MakeDirectory(const char* path) {
  std::string host;
  if (!HostPath(path, &host)) return kErrNoEntry;
  if (::mkdir(host.c_str(), 0777) != 0) return WindowsErrorNumber(errno);
  return 0;
}

int ChangeDirectory(const char* path) { return posix::SetCurrentDirectory(path); }

bool GetCurrentDir(char* buffer, std::size_t size) {
  const std::string current = posix::CurrentDirectory();
  if (buffer == nullptr || current.empty() || current.size() + 1 > size) return false;
  std::memcpy(buffer, current.c_str(), current.size() + 1);
  return true;
}

void DescribeCurrentDir(char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return;
  std::snprintf(buffer, size, "%s", posix::HostCurrentDirectory().c_str());
}

bool IsLinkName(const char* path) {
  std::string host;
  struct stat st;
  return HostPath(path, &host) && lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool SetLastWriteTime(const char* path, long long seconds) {
  std::string host;
  if (!HostPath(path, &host)) return false;
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  return utimensat(AT_FDCWD, host.c_str(), times, 0) == 0;
}

bool MakeHardLink(const char* existing, const char* newName) {
  std::string from;
  std::string to;
  return HostPath(existing, &from) && HostPath(newName, &to) && ::link(from.c_str(), to.c_str()) == 0;
}

bool PathExists(const char* path) {
  std::string host;
  struct stat st;
  return HostPath(path, &host) && stat(host.c_str(), &st) == 0;
}

bool SetReadOnly(const char* path, bool readOnly) {
  std::string host;
  struct stat st;
  if (!HostPath(path, &host) || stat(host.c_str(), &st) != 0) return false;
  const mode_t mode = readOnly ? (st.st_mode & ~static_cast<mode_t>(0222))
                               : (st.st_mode | ((st.st_mode & 0444) >> 1));
  return chmod(host.c_str(), mode) == 0;
}

bool IsDirectory(const char* path) {
  std::string host;
  struct stat st;
  return HostPath(path, &host) && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveDirectoryAt(const char* path) {
  std::string host;
  return HostPath(path, &host) && rmdir(host.c_str()) == 0;
}

}  // namespace plat
