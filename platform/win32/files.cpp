/*
 * Windows back end of the file layer: run-time library descriptors carry every open file, and
 * calls that need more than the library offers reach the Win32 handle behind a descriptor through
 * _get_osfhandle. SystemFileCalls hands out one table of these calls; the rest are free functions
 * for directories, attributes, links and times. Failures come back as errno values, through an out
 * parameter or the return value, or as false.
 */
#include "platform/files.h"


#include <direct.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/win32/attributes.h"

namespace plat {

namespace {

// Both create modes open the same way here: _O_EXCL fails when the file exists, and read and write
// permission keep the new file writable. Truncate and write-existing need the file to exist.
int OpenWithCrt(const char* path, OpenMode mode, int* error) {
  int fd = -1;
  switch (mode) {
    case OpenMode::kReadBinary:
      fd = _open(path, _O_RDONLY | _O_BINARY);
      break;
    case OpenMode::kCreateNewBinary:
    case OpenMode::kCreateNewPrivateBinary:
      fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
      break;
    case OpenMode::kTruncateBinary:
      fd = _open(path, _O_WRONLY | _O_TRUNC | _O_BINARY);
      break;
    case OpenMode::kWriteExistingBinary:
      fd = _open(path, _O_WRONLY | _O_BINARY);
      break;
  }
  // error is written only on failure.
  if (fd < 0) *error = errno;
  return fd;
}

int ReadWithCrt(int handle, void* buffer, unsigned count, int* error) {
  const int n = _read(handle, buffer, count);
  if (n < 0) *error = errno;
  return n;
}

// A positioned read on the handle itself, so that the run-time library's position stays as it was.
int ReadAtWithCrt(int handle, unsigned long long offset, void* buffer, unsigned count, int* error) {
  const HANDLE os = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
  if (os == INVALID_HANDLE_VALUE) {
    *error = EBADF;
    return -1;
  }
  OVERLAPPED at = {};
  // The 64-bit offset is split in halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  if (!ReadFile(os, buffer, count, &read, &at)) {
    // Reading at or past the end reports 0 bytes, as _read does at end of file; other failures map
    // to EACCES or EIO.
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    *error = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return -1;
  }
  return static_cast<int>(read);
}

int WriteWithCrt(int handle, const void* buffer, unsigned count, int* error) {
  const int n = _write(handle, buffer, count);
  if (n < 0) *error = errno;
  return n;
}

void CloseWithCrt(int handle) { _close(handle); }

long long LengthWithCrt(int handle) { return _filelengthi64(handle); }

// By 64-bit positions, so that the end of a file past 4 GiB is found where it is.
int AtEndWithCrt(int handle) {
  const long long position = _telli64(handle);
  const long long length = _filelengthi64(handle);
  if (position < 0 || length < 0) return -1;
  // -1 on a failed query, 1 at or past the end, 0 before it.
  return position >= length ? 1 : 0;
}

bool IdentityWithCrt(int handle, FileIdentity* id) {
  const intptr_t os = _get_osfhandle(handle);
  BY_HANDLE_FILE_INFORMATION info;
  // Volume serial number, 64-bit file index and link count, the triple the directory listing
  // reports too, so two names of one file compare equal.
  if (os == -1 || !GetFileInformationByHandle(reinterpret_cast<HANDLE>(os), &info)) return false;
  *id = {info.dwVolumeSerialNumber,
         (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
         info.nNumberOfLinks};
  return true;
}

// 0 once the file is cut to zero bytes, errno otherwise.
int TruncateWithCrt(int handle) { return _chsize(handle, 0) == 0 ? 0 : errno; }

unsigned long AvailableVirtualMemory() {
  MEMORYSTATUS status;
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  return static_cast<unsigned long>(status.dwAvailVirtual);
}

// The file and its mapping are closed once the view exists: the view keeps them alive.
bool MapWholeFile(const char* path, FileView* view) {
  *view = {nullptr, 0, nullptr};
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // An empty file is refused, as is one too large to address in this process; the view then stays
  // cleared.
  if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0 ||
      static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX) {
    CloseHandle(file);
    return false;
  }
  const HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  CloseHandle(file);
  if (mapping == nullptr) return false;
  void* bytes = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  CloseHandle(mapping);
  if (bytes == nullptr) return false;
  *view = {static_cast<const unsigned char*>(bytes), static_cast<std::size_t>(size.QuadPart), bytes};
  return true;
}

void UnmapWholeFile(FileView* view) {
  // A view left cleared by a failed map is only reset again.
  if (view->system != nullptr) UnmapViewOfFile(view->system);
  *view = {nullptr, 0, nullptr};
}

bool RemoveFile(const char* path) { return DeleteFileA(path) != 0; }

int FlushWithCrt(int handle) { return _commit(handle) == 0 ? 0 : errno; }

bool MoveFileReplacing(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

// Positional: this order must follow the field order of FileCalls.
const FileCalls kCrtCalls = {OpenWithCrt,   ReadWithCrt,  ReadAtWithCrt,   WriteWithCrt,    CloseWithCrt,
                             LengthWithCrt, AtEndWithCrt, IdentityWithCrt, TruncateWithCrt,
                             std::malloc,   std::free,    AvailableVirtualMemory,
                             MapWholeFile,  UnmapWholeFile, RemoveFile, FlushWithCrt, MoveFileReplacing};

}  // namespace

const FileCalls& SystemFileCalls() { return kCrtCalls; }

int MakeDirectory(const char* path) { return _mkdir(path) == 0 ? 0 : errno; }

int ChangeDirectory(const char* path) { return _chdir(path) == 0 ? 0 : errno; }

bool GetCurrentDir(char* buffer, std::size_t size) {
  return _getcwd(buffer, static_cast<int>(size)) != nullptr;
}

void DescribeCurrentDir(char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return;
  char whole[32768];
  // 32768 characters hold the longest path Windows reports; a failed call or one needing more
  // leaves an empty string, and snprintf cuts the result to size.
  const DWORD length = GetCurrentDirectoryA(sizeof whole, whole);
  if (length == 0 || length >= sizeof whole) whole[0] = '\0';
  std::snprintf(buffer, size, "%s", whole);
}

bool IsLinkName(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  // Any reparse point counts, junctions as well as symbolic links.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool SetLastWriteTime(const char* path, long long seconds) {
  const HANDLE file = CreateFileA(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // FILETIME counts 100-nanosecond steps since 1601.
  const unsigned long long ticks = (static_cast<unsigned long long>(seconds) + 11644473600ull) * 10000000ull;
  FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // Only the last-write time changes; creation and access times are passed as null and kept.
  const bool set = SetFileTime(file, nullptr, nullptr, &time) != 0;
  CloseHandle(file);
  return set;
}

bool MakeHardLink(const char* existing, const char* newName) {
  // CreateHardLinkA takes the new name first, the reverse of this function's order.
  return CreateHardLinkA(newName, existing, nullptr) != 0;
}

bool PathExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

namespace win32 {

bool SetAttributeBit(const char* path, unsigned long bit, bool on) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // Only the given bit changes; the other attributes are written back as read.
  return SetFileAttributesA(path, on ? (attributes | bit) : (attributes & ~bit)) != 0;
}

}  // namespace win32

bool SetReadOnly(const char* path, bool readOnly) {
  return win32::SetAttributeBit(path, FILE_ATTRIBUTE_READONLY, readOnly);
}

bool IsDirectory(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool RemoveDirectoryAt(const char* path) { return RemoveDirectoryA(path) != 0; }

}  // namespace plat
