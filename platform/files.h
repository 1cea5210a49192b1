// Files and directories: the run-time library's low-level I/O and the few Windows file calls the
// system uses. Paths are Windows paths (drive letters, backslashes); results of the I/O routines
// are run-time library error numbers, which have the same values on both platforms.
#pragma once

#include <cstddef>

namespace plat {

enum ErrorNumber {
  kErrNone = 0,
  kErrNoEntry = 2,    // ENOENT
  kErrIo = 5,         // EIO
  kErrNoMemory = 12,  // ENOMEM
  kErrAccess = 13,    // EACCES
  kErrExists = 17,    // EEXIST
  kErrInvalid = 22,   // EINVAL
  kErrNoSpace = 28,   // ENOSPC
  kErrNameTooLong = 38,  // ENAMETOOLONG as the Windows run-time library numbers it
};

enum class OpenMode {
  kReadBinary,          // read only, untranslated
  kCreateNewBinary,     // write only, must not exist yet, read/write permission
  kTruncateBinary,      // write only, existing file cut to length zero
  kWriteExistingBinary, // write only, existing file left as it is
  kCreateNewPrivateBinary,  // as kCreateNewBinary, but only its owner may open it (a temporary
                            // whose permissions are set once it is written)
};

// What makes a file the same file under any of its names: the volume and the file's number on
// it (device and inode; volume serial number and file index on Windows).
struct FileIdentity {
  unsigned long long volume;
  unsigned long long index;
  unsigned long names;  // how many names the file has (hard links); not part of the identity
  bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
};

// A read-only view of a whole file, mapped into memory. `system` belongs to the back end.
struct FileView {
  const unsigned char* bytes;
  std::size_t size;
  void* system;
};

// The low-level calls, routed through one table so that tests can inject faults (a failed read
// or write, no memory) without touching the code under test.
struct FileCalls {
  // Returns a handle >= 0, or -1 with *error set.
  int (*open)(const char* path, OpenMode mode, int* error);
  // Returns the bytes read (0 at the end), or -1 with *error set.
  int (*read)(int handle, void* buffer, unsigned count, int* error);
  // Reads up to count bytes at offset (64 bits wide: files pass 4 GiB), whatever the handle's
  // position: the bytes read (fewer at the end of the file, 0 past it), or -1 with *error set.
  int (*read_at)(int handle, unsigned long long offset, void* buffer, unsigned count, int* error);
  // Returns the bytes written, or -1 with *error set.
  int (*write)(int handle, const void* buffer, unsigned count, int* error);
  void (*close)(int handle);
  // The file's length (64 bits wide: files pass 4 GiB), or -1 when it cannot be told.
  long long (*length)(int handle);
  // 1 at the end of the file, 0 before it, -1 when it cannot be told.
  int (*at_end)(int handle);
  // Which file an open handle is; false when it cannot be told.
  bool (*identity)(int handle, FileIdentity* id);
  // Cuts the file to length zero; 0, or the error number.
  int (*truncate)(int handle);
  void* (*allocate)(std::size_t size);
  void (*release)(void* block);
  // Available virtual memory of the process, in bytes.
  unsigned long (*available_memory)();
  // Maps all of an existing regular file read-only, sharing it for reading; false (view empty)
  // when the file cannot be opened or mapped, or is empty.
  bool (*map_whole_file)(const char* path, FileView* view);
  // Releases a view map_whole_file gave and empties it; an empty view is left alone.
  void (*unmap)(FileView* view);
  // DeleteFileA: true when the file was deleted. A directory is never deleted.
  bool (*remove)(const char* path);
  // Writes what the handle's file holds through to the disk (fsync, FlushFileBuffers); 0, or
  // the error number.
  int (*flush)(int handle);
  // MoveFileOver below: true when from took the name to.
  bool (*rename)(const char* from, const char* to);
};

// The table in effect, which every file call of the system goes through: the system's own, or
// one a test put in its place.
const FileCalls& CurrentFileCalls();
// Puts a test's table in place (null puts the system's own back).
void OverrideFileCalls(const FileCalls* calls);
// The system's own table, whatever a test put in place: for tests and tools whose own files must
// not meet the faults they inject.
const FileCalls& SystemFileCalls();

// _mkdir, _chdir: 0 or an error number.
int MakeDirectory(const char* path);
int ChangeDirectory(const char* path);
// _getcwd: the current directory into buffer; false when it does not fit (or, on Linux, when
// the host's directory has no Windows name).
bool GetCurrentDir(char* buffer, std::size_t size);
// The current directory as the user knows it, for a message, cut to fit: the host's own name
// where there is no Windows one.
void DescribeCurrentDir(char* buffer, std::size_t size);
// DeleteFileA through the table: true when the file was deleted.
bool DeleteFileAt(const char* path);
// True when a file or directory of that name exists.
bool PathExists(const char* path);
// True when the name itself is a link (a symbolic link, a junction: a reparse point), whatever
// it leads to.
bool IsLinkName(const char* path);
// SetFileTime: a file's last-write time, in seconds since 1970; for tests and tools.
bool SetLastWriteTime(const char* path, long long seconds);
// CreateHardLinkA: a second name for an existing file; for tests.
bool MakeHardLink(const char* existing, const char* newName);
// Sets or clears the read-only attribute of a file.
bool SetReadOnly(const char* path, bool readOnly);
// True when the path names an existing directory.
bool IsDirectory(const char* path);
// MoveFileExA with MOVEFILE_REPLACE_EXISTING, through the table: the file from takes the name
// to, in one step, within one drive. Whatever the name to stood for (a file, a link, one of
// several hard links) loses that name only. False when to is a directory or read-only.
bool MoveFileOver(const char* from, const char* to);
// RemoveDirectoryA: true when the directory, which must be empty, was removed.
bool RemoveDirectoryAt(const char* path);

}  // namespace plat
